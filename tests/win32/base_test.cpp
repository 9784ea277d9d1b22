// The Win32 base: an owned file handle, whose "none" is INVALID_HANDLE_VALUE.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/unique_file_win32.h"

using namespace tavelo;

namespace {

std::wstring TestFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// Opened for reading with no sharing: a second open fails while one is held.
UniqueFile OpenAlone(const std::wstring& path) {
    return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(UniqueFile, AFailedOpenIsEmptyAndAHeldFileIsClosedWhenItsOwnerGoes) {
    const UniqueFile missing = OpenAlone(TestFile(L"tavelo-no-such-file.bin"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(UniqueFile());

    const std::wstring path = TestFile(L"tavelo-unique-file.bin");
    {
        const UniqueFile made(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(made);
    }
    {
        UniqueFile first = OpenAlone(path);
        ASSERT_TRUE(first);
        EXPECT_FALSE(OpenAlone(path)) << "the first owner holds the file";
        UniqueFile moved = std::move(first);
        EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): the moved-from owner is empty
        EXPECT_TRUE(moved);
        EXPECT_FALSE(OpenAlone(path)) << "a move hands the file on, still open";
        moved.Reset();
        EXPECT_FALSE(moved);
        EXPECT_TRUE(OpenAlone(path)) << "Reset closed it";
    }
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

}  // namespace
