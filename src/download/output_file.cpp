#include "download/output_file.h"

namespace tavelo::engine {

namespace platform = output_file_platform;

OutputFile::~OutputFile() {
    Close();
}

bool OutputFile::Create(const std::string& path, int64_t size) {
    Close();
    noRoom_ = false;
    // Copied before the file exists: a copy that fails then leaves nothing.
    path_ = path;
    const platform::Created created = platform::CreateSized(path, size, file_);
    noRoom_ = created == platform::Created::kNoRoom;
    return created == platform::Created::kDone;
}

bool OutputFile::WriteAt(int64_t offset, const char* bytes, int64_t length) {
    return length <= 0 || (file_ && platform::WriteAt(*file_, offset, bytes, length));
}

void OutputFile::Close() {
    file_.reset();
}

void OutputFile::Discard() {
    const bool created = file_ != nullptr;
    Close();
    if (created) RemoveLocalFile(path_);
}

}  // namespace tavelo::engine
