#include "download/file_preparation.h"

#include <cstring>
#include <string>

namespace engine {

bool PrepareFile(DownloadTask& task, int64_t total) {
    const std::string wanted = task.localPath;
    if (LocalFileExists(wanted)) {
        const int32_t answer =
            task.param.eventCallback == nullptr
                ? 0
                : task.param.eventCallback(static_cast<int32_t>(DownloadEvent::kFileExists),
                                           static_cast<intptr_t>(LocalFileSize(wanted)),
                                           static_cast<int32_t>(total), 0, task.Reference());
        task.localPath[kLocalPathBuffer - 1] = '\0';
        if (answer == 0) {
            auto free = FreeName(wanted, LocalFileExists);
            if (!free) {
                task.Log(3, "no free file name");
                return task.SetFailure(FailureReason::kNoFreeName);
            }
            std::memcpy(task.localPath, free->c_str(), free->size() + 1);
        } else if (answer != 2) {
            return task.SetFailure(FailureReason::kFileExists);
        }
    }
    std::lock_guard lock(task.partsMutex);
    if (!task.file.Create(task.localPath, total)) {
        task.Log(3, std::string("cannot create ") + task.localPath);
        return task.SetFailure(task.file.LastCreateFailedForRoom()
                                   ? FailureReason::kDiskFull
                                   : FailureReason::kCannotCreateFile);
    }
    task.fileCreated = true;
    return true;
}

}  // namespace engine
