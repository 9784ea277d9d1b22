#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "download/mapped_file.h"

MappedFile::~MappedFile() {
    Close();
}

bool MappedFile::Create(const std::string& path, int64_t size) {
    Close();
    noRoom_ = false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    path_ = path;
    file_ = fd;
    size_ = size;
    // A page of a sparse mapping that the disk cannot hold would end the
    // process at its first write. The room is looked at now, and each range is
    // reserved before it is written (Reserve): reserving it all here would
    // hold back every other connection (200 MiB take 125 ms on tmpfs).
    struct statvfs disk;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        noRoom_ = errno == ENOSPC || errno == EFBIG;
        Discard();
        return false;
    }
    if (::fstatvfs(fd, &disk) == 0 && disk.f_blocks > 0 &&
        static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize) < size) {
        Discard();
        noRoom_ = true;
        return false;
    }
    if (size > 0) {
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE,
                              MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) {
            Discard();
            return false;
        }
        data_ = static_cast<char*>(mapped);
    }
    return true;
}

bool MappedFile::Reserve(int64_t offset, int64_t length) {
    return length <= 0 || ::posix_fallocate(static_cast<int>(file_), static_cast<off_t>(offset),
                                            static_cast<off_t>(length)) == 0;
}

void MappedFile::Close() {
    if (data_ != nullptr) ::munmap(data_, static_cast<std::size_t>(size_));
    if (file_ >= 0) ::close(static_cast<int>(file_));
    data_ = nullptr;
    file_ = -1;
}

void MappedFile::Discard() {
    const bool created = file_ >= 0;
    Close();
    if (created) ::unlink(path_.c_str());
}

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
