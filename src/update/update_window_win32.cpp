#include "update/update_window.h"

#include <windows.h>

#include <memory>

#include "base/encoding_win32.h"
#include "base/unique_handle_win32.h"
#include "forms/forms.h"
#include "ui/runtime.h"
#include "update/program_file_check.h"
#include "update/progress_position.h"
#include "update/update_download_events.h"
#include "update/update_texts.h"

using namespace forms;

std::atomic<int64_t> updateFileSize{0};
// One 64-bit store and load, no lock (cmpxchg8b on x86).
static_assert(std::atomic<int64_t>::is_always_lock_free);

namespace {

// A failed download leaves the program as it was: the update window goes,
// MainWindow takes input again and the prompt is hidden.
void CloseUpdateWindow() {
    CloseWindow(UpdateWindow::Self);
}

// Reads the DOS header and the PE signature it points to.
bool IsWin32X86ProgramFile(const Text& path) {
    const HANDLE opened = CreateFileW(GbkToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    const UniqueHandle<HANDLE, CloseHandle> owned(opened);
    const HANDLE file = owned.Get();
    auto readAt = [file](uint32_t offset, char* out, DWORD size) {
        LARGE_INTEGER at;
        at.QuadPart = offset;
        DWORD read = 0;
        return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
               ReadFile(file, out, size, &read, nullptr) && read == size;
    };
    char dos[kDosHeaderSize];
    char signature[kPeSignatureSize];
    bool program = false;
    if (readAt(0, dos, sizeof dos)) {
        const auto offset = PeHeaderOffset(std::string_view(dos, sizeof dos));
        program = offset && readAt(*offset, signature, sizeof signature) &&
                  IsI386PeSignature(std::string_view(signature, sizeof signature));
    }
    return program;
}

void ReportFailedDownload() {
    const Text title = "提示";
    ShowMessageBox("下载失败，请稍后再试。", box_style::kIconWarning, &title);
    RunOnUiThread(CloseUpdateWindow);
}

// The program as the task thread may reach it: the runtime's calls for any
// thread, the file system, and task-modal message boxes of that thread's own.
class RuntimeSurroundings final : public UpdateSurroundings {
  public:
    bool ProgramIsEnding() const override { return ::ProgramIsEnding(); }
    bool IsProgramFile(const Text& path) const override { return IsWin32X86ProgramFile(path); }
    void RemoveFile(const Text& path) override { DeleteFileW(GbkToWide(path).c_str()); }
    void Install() override {
        const Text title = "提示";
        ShowMessageBox("下载完成", box_style::kIconInformation, &title);
        RemoveSelfAndExit();
    }
    void ReportFailure() override { ReportFailedDownload(); }
};

}  // namespace

void UpdateWindowCreated(std::string_view serviceHost) {
    updateTask->address = UpdateAddress(serviceHost);
    updateTask->stopWaitMs = 1000;
    updateTask->connections = 5;
    updateTask->localPath = UpdateLocalPath(ProgramDirectory());
    updateTask->connectTimeoutMs = 5000;
    updateTask->sendTimeoutMs = 5000;
    updateTask->receiveTimeoutMs = 10000;
    updateTask->receiveBlock = 10240;
    static RuntimeSurroundings surroundings;
    // A task that cannot start (a program directory too long for the path
    // buffer, for one) is a failed download, not a window that waits for ever.
    if (!downloader->AddTask(
            *updateTask, std::make_shared<UpdateDownloadListener>(surroundings, updateFileSize)))
        ReportFailedDownload();
}

void ProgressTick() {
    SetProperty(UpdateWindow::进度条1, prop::kProgressPosition,
                ProgressPosition(downloader->DoneLength(), updateFileSize.load()));
}

void RemoveSelfAndExit() {
    // Windows refuses to delete a running program's file; the outcome is ignored.
    DeleteFileW(GbkToWide(ProgramDirectory() + "/" + ProgramFileName()).c_str());
    EndProgram(0);
}
