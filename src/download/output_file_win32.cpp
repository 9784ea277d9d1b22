// The file calls over Win32: the whole room allocated at creation, then a
// file mapping and one view of it, which the writes copy into.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/encoding_win32.h"
#include "base/unique_file_win32.h"
#include "base/unique_handle_win32.h"
#include "download/output_file.h"
#include "download/output_file_platform.h"

namespace tavelo::engine {

namespace output_file_platform {

struct OpenFile {
    UniqueFile file;
    UniqueHandle<HANDLE, CloseHandle> mapping;  // none for an empty file
    char* view = nullptr;
    int64_t size = 0;
};

void CloseFile::operator()(OpenFile* file) const {
    const std::unique_ptr<OpenFile> owned(file);
    if (owned->view != nullptr) UnmapViewOfFile(owned->view);
    owned->mapping.Reset();
    owned->file.Reset();
}

namespace {

// Whether the disk that holds path has size bytes free for this user (true
// when it cannot tell: the allocation below still decides).
bool RoomFor(const std::wstring& path, int64_t size) {
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return true;
    return available.QuadPart >= static_cast<uint64_t>(size);
}

bool DiskFull(DWORD error) {
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

bool Map(OpenFile& file) {
    if (file.size == 0) return true;
    file.mapping.Reset(CreateFileMappingW(file.file.Get(), nullptr, PAGE_READWRITE,
                                          static_cast<DWORD>(file.size >> 32),
                                          static_cast<DWORD>(file.size & 0xFFFFFFFF), nullptr));
    if (!file.mapping) return false;
    file.view = static_cast<char*>(
        MapViewOfFile(file.mapping.Get(), FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(file.size)));
    return file.view != nullptr;
}

}  // namespace

Created CreateSized(const std::string& path, int64_t size, File& file) {
    const std::wstring wide = GbkToWide(path);
    if (!RoomFor(wide, size)) return Created::kNoRoom;
    auto open = std::make_unique<OpenFile>();
    open->file.Reset(CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!open->file) return Created::kFailed;
    // The space is allocated before mapping: a page of the view that the disk
    // cannot hold would fault at its first write.
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // A system that does not know the allocation request (Wine answers it
    // with "not implemented") has had the free space looked at above.
    const HANDLE handle = open->file.Get();
    const bool allocated =
        SetFileInformationByHandle(handle, FileAllocationInfo, &allocation, sizeof allocation) ||
        !DiskFull(GetLastError());
    if (!allocated || !SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(handle)) {
        const DWORD error = GetLastError();
        open.reset();
        DeleteFileW(wide.c_str());
        return !allocated || DiskFull(error) ? Created::kNoRoom : Created::kFailed;
    }
    open->size = size;
    if (!Map(*open)) {
        open.reset();
        DeleteFileW(wide.c_str());
        return Created::kFailed;
    }
    file.reset(open.release());
    return Created::kDone;
}

// The whole file's space was allocated when it was created.
bool WriteAt(OpenFile& file, int64_t offset, const char* bytes, int64_t length) {
    if (file.view == nullptr || offset < 0 || length > file.size - offset) return false;
    std::memcpy(file.view + offset, bytes, static_cast<std::size_t>(length));
    return true;
}

}  // namespace output_file_platform

bool LocalFileExists(const std::string& path) {
    return GetFileAttributesW(GbkToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int64_t LocalFileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(GbkToWide(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool RemoveLocalFile(const std::string& path) {
    return DeleteFileW(GbkToWide(path).c_str()) != 0;
}

}  // namespace tavelo::engine
