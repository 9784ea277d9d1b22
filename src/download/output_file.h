// A new local file of a fixed size, written at offsets by the connections,
// and the few file questions the engine asks. Paths are byte texts (GBK on
// Windows). The system calls are behind output_file_platform.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "download/output_file_platform.h"

namespace tavelo::engine {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file (it must not exist yet) with size bytes; false when
    // the disk has not that much room. On failure nothing is left behind.
    bool Create(const std::string& path, int64_t size);
    // Whether the last Create failed for want of room on the disk.
    bool LastCreateFailedForRoom() const { return noRoom_; }
    // Writes [offset, offset + length) of the file; false when the disk
    // cannot hold them (or the file is closed). Threads may write at the same
    // time as long as their ranges do not overlap.
    bool WriteAt(int64_t offset, const char* bytes, int64_t length);
    // Closes; the file stays.
    void Close();
    // Closes and deletes the file.
    void Discard();

  private:
    std::string path_;
    bool noRoom_ = false;
    output_file_platform::File file_;
};

bool LocalFileExists(const std::string& path);
int64_t LocalFileSize(const std::string& path);  // -1 when it cannot be read
bool RemoveLocalFile(const std::string& path);

}  // namespace tavelo::engine
