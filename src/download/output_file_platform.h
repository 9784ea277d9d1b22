// The calls in which POSIX files and Windows files differ. output_file.cpp
// holds the order over them: create with its room, write, close, delete on
// failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tavelo::engine::output_file_platform {

// A file open for writing, with what the system keeps for it; each back end
// defines it.
struct OpenFile;
// Closes what the back end opened.
struct CloseFile {
    void operator()(OpenFile* file) const;
};
using File = std::unique_ptr<OpenFile, CloseFile>;

enum class Created { kDone, kNoRoom, kFailed };
// Creates path, which must not exist yet, with size bytes, ready for WriteAt:
// into file with kDone; on failure nothing is left open and no file left
// behind. kNoRoom: the disk cannot hold size bytes.
Created CreateSized(const std::string& path, int64_t size, File& file);
// See OutputFile::WriteAt (length > 0).
bool WriteAt(OpenFile& file, int64_t offset, const char* bytes, int64_t length);

}  // namespace tavelo::engine::output_file_platform
