#include "update/update_download_events.h"

namespace tavelo {

void UpdateDownloadListener::OnTotalSize(int64_t total, const std::string&) {
    fileSize_.store(total);
}

void UpdateDownloadListener::OnTaskEnded(const TaskEnd& end) {
    bytesAtEnd_.store(end.bytes);
    // A task stopped on purpose, or because the program ends, says nothing.
    if (silenced_.load() || around_.ProgramIsEnding()) return;
    if (end.succeeded) {
        const Text path(end.localPath);
        if (around_.IsProgramFile(path)) {
            around_.Install();
            return;
        }
        // A complete file that is no 32-bit Windows program (an error page
        // served with 200, a captive portal's page) is a failed download.
        around_.RemoveFile(path);
    }
    around_.ReportFailure();
}

}  // namespace tavelo
