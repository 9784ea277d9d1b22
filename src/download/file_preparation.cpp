#include "download/file_preparation.h"

#include <string>
#include <utility>

#include "base/log.h"
#include "download/auto_rename.h"

namespace tavelo::engine {

namespace {

bool Refuse(FailureRecord& failure, std::string_view why, FailureReason reason) {
    Log("download", why);
    return failure.Set(reason);
}

}  // namespace

bool PrepareFile(TaskFile& file, DownloadListener* listener, FailureRecord& failure,
                 int64_t total) {
    const std::string wanted = file.path;
    if (LocalFileExists(wanted)) {
        std::string path = wanted;
        const FileExistsAnswer answer =
            listener ? listener->OnFileExists(LocalFileSize(wanted), total, path)
                     : FileExistsAnswer::kFreeName;
        if (answer == FileExistsAnswer::kFreeName) {
            auto free = FreeName(wanted, LocalFileExists);
            if (!free) return Refuse(failure, "no free file name", FailureReason::kNoFreeName);
            file.path = std::move(*free);
        } else if (answer == FileExistsAnswer::kUsePath) {
            // The same bound as for the path the task was given.
            if (path.size() >= kLocalPathBuffer) {
                return Refuse(failure, "the rewritten path is longer than 259 bytes",
                              FailureReason::kCannotCreateFile);
            }
            file.path = std::move(path);
        } else {
            return failure.Set(FailureReason::kFileExists);
        }
    }
    if (!file.output.Create(file.path, total)) {
        return Refuse(failure, "cannot create " + file.path,
                      file.output.LastCreateFailedForRoom() ? FailureReason::kDiskFull
                                                            : FailureReason::kCannotCreateFile);
    }
    file.created = true;
    return true;
}

}  // namespace tavelo::engine
