// A new local file of a fixed size, mapped whole into memory for writing, and
// the few file questions the engine asks. Paths are byte texts (GBK on Windows).
// The system calls are behind mapped_file_platform.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "download/mapped_file_platform.h"

namespace tavelo::engine {

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Creates the file (it must not exist yet), gives it size bytes and maps
    // them; false when the disk has not that much room. On failure nothing is
    // left behind.
    bool Create(const std::string& path, int64_t size);
    // Whether the last Create failed for want of room on the disk.
    bool LastCreateFailedForRoom() const { return noRoom_; }
    char* Data() const { return data_; }
    // Makes sure the disk holds the bytes of [offset, offset + length) before
    // they are written through the mapping (a page that cannot be had would
    // fault); false when it cannot. Ranges of different threads may be
    // reserved at the same time as long as they do not overlap.
    bool Reserve(int64_t offset, int64_t length);
    // Unmaps and closes; the file stays.
    void Close();
    // Unmaps, closes and deletes the file.
    void Discard();

  private:
    std::string path_;
    char* data_ = nullptr;
    int64_t size_ = 0;
    bool noRoom_ = false;
    mapped_file_platform::File file_;
};

bool LocalFileExists(const std::string& path);
int64_t LocalFileSize(const std::string& path);  // -1 when it cannot be read
bool RemoveLocalFile(const std::string& path);

}  // namespace tavelo::engine
