#include "download/file_preparation.h"

#include <string>

#include "download/auto_rename.h"

namespace tavelo::engine {

bool PrepareFile(DownloadTask& task, int64_t total) {
    const std::string wanted = task.localPath;
    if (LocalFileExists(wanted)) {
        std::string path = wanted;
        const FileExistsAnswer answer =
            task.listener ? task.listener->OnFileExists(LocalFileSize(wanted), total, path)
                          : FileExistsAnswer::kFreeName;
        if (answer == FileExistsAnswer::kFreeName) {
            auto free = FreeName(wanted, LocalFileExists);
            if (!free) {
                task.Log("no free file name");
                return task.failure.Set(FailureReason::kNoFreeName);
            }
            task.localPath = std::move(*free);
        } else if (answer == FileExistsAnswer::kUsePath) {
            // The same bound as for the path the task was given.
            if (path.size() >= kLocalPathBuffer) {
                task.Log("the rewritten path is longer than 259 bytes");
                return task.failure.Set(FailureReason::kCannotCreateFile);
            }
            task.localPath = std::move(path);
        } else {
            return task.failure.Set(FailureReason::kFileExists);
        }
    }
    if (!task.file.Create(task.localPath, total)) {
        task.Log("cannot create " + task.localPath);
        return task.failure.Set(task.file.LastCreateFailedForRoom()
                                    ? FailureReason::kDiskFull
                                    : FailureReason::kCannotCreateFile);
    }
    task.fileCreated = true;
    return true;
}

}  // namespace tavelo::engine
