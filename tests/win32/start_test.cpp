// The program's start on real windows: MainWindow's created handler, which
// runs the version check, loads ListWindow and places both windows.
#include <windows.h>

#include <string>

#include "base/unique_file_win32.h"
#include "program_fixture_win32.h"

using namespace forms;
using namespace tavelo;

namespace {

TEST_F(ProgramTest, StartsWithoutAServiceAndWithoutAPrompt) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    PumpFor(50);
    EXPECT_TRUE(IsWindowVisible(WindowHandle(MainWindow::Self)));
    EXPECT_TRUE(IsLoaded(ListWindow::Self));
    EXPECT_FALSE(GetVisible(MainWindow::图片框3));
    EXPECT_EQ(TreeCount(ListWindow::树型框1), 0);
    // Placed on the right of the screen, ListWindow docked against it.
    EXPECT_EQ(GetLeft(MainWindow::Self), GetSystemMetrics(SM_CXSCREEN) - 1003 - 20);
    EXPECT_EQ(GetLeft(ListWindow::Self), GetLeft(MainWindow::Self) - 232);
    EXPECT_EQ(GetTop(ListWindow::Self), GetTop(MainWindow::Self));
}

bool WriteFileOf(const Text& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    const UniqueFile file(CreateFileW(GbkToWide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, attributes, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), "x", 1, &written, nullptr) && written == 1;
}

void RemoveFile(const Text& path) {
    const std::wstring wide = GbkToWide(path);
    // DeleteFileW refuses a read-only file, so the attribute is cleared first. For a missing file
    // both calls fail, which is ignored.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(wide.c_str());
}

TEST_F(ProgramTest, TheStartDeletesTheStrayTemporaryFileAndNothingElse) {
    const Text stray = ProgramDirectory() + "/gx.tmp";
    const Text neighbour = ProgramDirectory() + "/gx.tmp1";
    ASSERT_TRUE(WriteFileOf(stray));
    ASSERT_TRUE(WriteFileOf(neighbour));
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    EXPECT_FALSE(FileExists(stray));
    EXPECT_TRUE(FileExists(neighbour));
    EXPECT_TRUE(IsLoaded(ListWindow::Self));
    RemoveFile(neighbour);
}

TEST_F(ProgramTest, AFailedDeletionOfTheTemporaryFileIsIgnored) {
    // Missing, or read-only (the deletion is refused): the start goes on.
    const Text stray = ProgramDirectory() + "/gx.tmp";
    for (bool present : {false, true}) {
        RemoveFile(stray);
        if (present) {
            ASSERT_TRUE(WriteFileOf(stray, FILE_ATTRIBUTE_READONLY));
        }
        ASSERT_TRUE(LoadWindow(MainWindow::Self, false)) << present;
        EXPECT_TRUE(IsWindowVisible(WindowHandle(MainWindow::Self))) << present;
        EXPECT_TRUE(IsLoaded(ListWindow::Self)) << present;
        CloseProgramWindows();
    }
    RemoveFile(stray);
}

}  // namespace
