#include "download/mapped_file.h"

namespace tavelo::engine {

namespace platform = mapped_file_platform;

MappedFile::~MappedFile() {
    Close();
}

bool MappedFile::Create(const std::string& path, int64_t size) {
    Close();
    noRoom_ = false;
    // Copied before the file exists: a copy that fails then leaves nothing.
    path_ = path;
    const platform::Created created = platform::CreateSized(path, size, file_);
    if (created != platform::Created::kDone) {
        noRoom_ = created == platform::Created::kNoRoom;
        return false;
    }
    size_ = size;
    if (size > 0) {
        data_ = platform::Map(*file_, size);
        if (data_ == nullptr) {
            Discard();
            return false;
        }
    }
    return true;
}

bool MappedFile::Reserve(int64_t offset, int64_t length) {
    return length <= 0 || (file_ && platform::Reserve(*file_, offset, length));
}

void MappedFile::Close() {
    // Unmapped before the file closes; the pointer is then nulled, so a second Close does nothing.
    if (data_ != nullptr) platform::Unmap(data_, size_);
    data_ = nullptr;
    file_.reset();
}

void MappedFile::Discard() {
    // Read before Close clears file_: after a failed creation path_ may name a file that was
    // already there, which must stay.
    const bool created = file_ != nullptr;
    Close();
    if (created) RemoveLocalFile(path_);
}

}  // namespace tavelo::engine
