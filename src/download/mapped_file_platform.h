// The calls in which POSIX files and Windows file mappings differ.
// mapped_file.cpp holds the order over them: create with its room, map,
// unmap, close, delete on failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tavelo::engine::mapped_file_platform {

// A file open for writing through a mapping, with what the system keeps for
// it; each back end defines it.
struct OpenFile;
// Closes what the back end opened.
struct CloseFile {
    void operator()(OpenFile* file) const;
};
using File = std::unique_ptr<OpenFile, CloseFile>;

enum class Created { kDone, kNoRoom, kFailed };
// Creates path, which must not exist yet, with size bytes: into file with
// kDone; on failure nothing is left open and no file left behind. kNoRoom: the
// disk cannot hold size bytes.
Created CreateSized(const std::string& path, int64_t size, File& file);
// Maps the file's size bytes for writing (size > 0); nullptr when it cannot.
char* Map(OpenFile& file, int64_t size);
void Unmap(char* data, int64_t size);
// See MappedFile::Reserve.
bool Reserve(OpenFile& file, int64_t offset, int64_t length);

}  // namespace tavelo::engine::mapped_file_platform
