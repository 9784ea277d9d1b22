// The file calls over POSIX: ftruncate and mmap, the room looked at with
// statvfs and each range reserved with posix_fallocate before it is written.
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "download/mapped_file.h"
#include "download/mapped_file_platform.h"

namespace tavelo::engine {

namespace mapped_file_platform {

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
    // A page of a sparse mapping that the disk cannot hold would end the
    // process at its first write. The room is looked at now, and each range is
    // reserved before it is written (Reserve): reserving it all here would
    // hold back every other connection (200 MiB take 125 ms on tmpfs).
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

char* Map(OpenFile& file, int64_t size) {
    void* mapped = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE,
                          MAP_SHARED, file.fd, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
}

void Unmap(char* data, int64_t size) {
    ::munmap(data, static_cast<std::size_t>(size));
}

bool Reserve(OpenFile& file, int64_t offset, int64_t length) {
    return ::posix_fallocate(file.fd, static_cast<off_t>(offset), static_cast<off_t>(length)) == 0;
}

}  // namespace mapped_file_platform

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
