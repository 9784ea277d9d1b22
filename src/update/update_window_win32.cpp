#include "update/update_window.h"

#include <windows.h>

#include <memory>

#include "base/encoding_win32.h"
#include "base/unique_file_win32.h"
#include "forms/forms.h"
#include "ui/runtime.h"
#include "update/program_file_check.h"
#include "update/update_request.h"
#include "update/update_session.h"

namespace tavelo {

namespace {

// UpdateWindow's controls by their role here.
constexpr ControlRef kProgressBar = forms::UpdateWindow::进度条1;

// Made by the first UpdateWindowCreated, released by the end of the program.
std::unique_ptr<UpdateSession> session;

bool IsWin32X86ProgramFile(const Text& path) {
    const UniqueFile file(CreateFileW(GbkToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    return IsWin32X86Program([&file](uint32_t offset, char* out, std::size_t size) {
        LARGE_INTEGER at;
        at.QuadPart = offset;
        DWORD read = 0;
        return SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) &&
               ReadFile(file.Get(), out, static_cast<DWORD>(size), &read, nullptr) && read == size;
    });
}

// A failed download leaves the program as it was: once the user has read
// the box, the update window goes, MainWindow takes input again and the
// prompt is hidden. On the user-interface thread.
void SayTheDownloadFailed() {
    const Text title = "提示";
    ShowMessageBox("下载失败，请稍后再试。", box_style::kIconWarning, &title);
    CloseWindow(forms::UpdateWindow::Self);
}

void SayTheDownloadIsComplete() {
    const Text title = "提示";
    ShowMessageBox("下载完成", box_style::kIconInformation, &title);
    RemoveSelfAndExit();
}

// The program as the task thread may reach it: the runtime's calls for any
// thread and the file system. What the user sees is posted to the
// user-interface thread, so that the task ends at once and no box belongs
// to another thread.
class RuntimeSurroundings final : public UpdateSurroundings {
  public:
    bool ProgramIsEnding() const override { return tavelo::ProgramIsEnding(); }
    bool IsProgramFile(const Text& path) const override { return IsWin32X86ProgramFile(path); }
    void RemoveFile(const Text& path) override { DeleteFileW(GbkToWide(path).c_str()); }
    void Install() override { RunOnUiThread(SayTheDownloadIsComplete); }
    void ReportFailure() override { RunOnUiThread(SayTheDownloadFailed); }
};

// Lives as long as the process: a task released at the end still reports to it.
RuntimeSurroundings surroundings;

}  // namespace

void UpdateWindowCreated(std::string_view serviceHost) {
    if (!session) session = std::make_unique<UpdateSession>();
    const DownloadRequest updateRequest = UpdateRequest(serviceHost, ProgramDirectory());
    // A task that cannot start (a program directory too long for the path
    // buffer, for one) is a failed download, not a window that waits for ever.
    if (!session->Start(updateRequest, surroundings)) surroundings.ReportFailure();
}

void ProgressTick() {
    SetProperty(kProgressBar, prop::kProgressPosition, session ? session->Progress() : 0);
}

void RemoveSelfAndExit() {
    // Windows refuses to delete a running program's file; the outcome is ignored.
    DeleteFileW(GbkToWide(ProgramDirectory() + "/" + ProgramFileName()).c_str());
    EndProgram(0);
}

void ReleaseUpdateSession() {
    if (session) session->Release();
    session.reset();
}

}  // namespace tavelo
