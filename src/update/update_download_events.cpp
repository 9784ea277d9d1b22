#include "update/update_download_events.h"

#include "download/download.h"

int32_t HandleUpdateDownloadEvent(UpdateSurroundings& around, std::atomic<double>& fileSize,
                                  DownloadEvent event, int32_t value, intptr_t task) {
    if (event == DownloadEvent::kTotalSize) {
        fileSize.store(static_cast<double>(value));
    } else if (event == DownloadEvent::kTaskEnded) {
        // A task stopped because the program ends says nothing.
        if (around.ProgramIsEnding()) return 0;
        if (TaskSucceeded(task)) {
            const Text path = TaskLocalPath(task);
            if (around.IsProgramFile(path)) {
                around.Install();
                return 0;
            }
            // A complete file that is no 32-bit Windows program (an error page
            // served with 200, a captive portal's page) is a failed download.
            around.RemoveFile(path);
        }
        around.ReportFailure();
    }
    return 0;
}
