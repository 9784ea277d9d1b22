// The file calls over POSIX: ftruncate, the room looked at with statvfs, and
// pwrite, which says when the disk is full (a write through a mapping would
// end the process there, and would fault in every page it touches).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "download/output_file.h"
#include "download/output_file_platform.h"

namespace tavelo::engine {

namespace output_file_platform {

struct OpenFile {
    int fd = -1;
};

void CloseFile::operator()(OpenFile* file) const {
    const std::unique_ptr<OpenFile> owned(file);
    if (owned->fd >= 0) ::close(owned->fd);
}

Created CreateSized(const std::string& path, int64_t size, File& file) {
    auto open = std::make_unique<OpenFile>();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Created::kFailed;
    const auto fail = [&](Created result) {
        ::close(fd);
        ::unlink(path.c_str());
        return result;
    };
    // Sparse: the room is looked at now, and a write that finds the disk
    // full later (room taken meanwhile) says so.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        return fail(errno == ENOSPC || errno == EFBIG ? Created::kNoRoom : Created::kFailed);
    }
    struct statvfs disk;
    if (::fstatvfs(fd, &disk) == 0 && disk.f_blocks > 0 &&
        static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize) < size) {
        return fail(Created::kNoRoom);
    }
    open->fd = fd;
    file.reset(open.release());
    return Created::kDone;
}

bool WriteAt(OpenFile& file, int64_t offset, const char* bytes, int64_t length) {
    while (length > 0) {
        const ssize_t n =
            ::pwrite(file.fd, bytes, static_cast<std::size_t>(length), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        offset += n;
        length -= n;
    }
    return true;
}

}  // namespace output_file_platform

bool LocalFileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

int64_t LocalFileSize(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

bool RemoveLocalFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

}  // namespace tavelo::engine
