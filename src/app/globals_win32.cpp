#include "app/globals.h"

#include <memory>

#include "ui/browser/browser_hooks_win32.h"
#include "update/update_window.h"

Download* downloader = nullptr;
DownloadRequest* updateTask = nullptr;

namespace {

std::unique_ptr<Download> g_downloader;
std::unique_ptr<DownloadRequest> g_updateTask;
std::unique_ptr<SubclassRegistry> g_subclassRegistry;

}  // namespace

void InitGlobals() {
    g_downloader = std::make_unique<Download>();
    g_updateTask = std::make_unique<DownloadRequest>();
    g_subclassRegistry = std::make_unique<SubclassRegistry>();
    downloader = g_downloader.get();
    updateTask = g_updateTask.get();
    subclassRegistry = g_subclassRegistry.get();
}

void OnProgramExit() {
    // A running task is stopped; the replaced window procedures stay.
    if (g_downloader) g_downloader->Release();
    // Each plain pointer is cleared before its object is destroyed, so code that runs during the
    // destruction finds null there.
    downloader = nullptr;
    g_downloader.reset();
    updateTask = nullptr;
    g_updateTask.reset();
    subclassRegistry = nullptr;
    g_subclassRegistry.reset();
}
