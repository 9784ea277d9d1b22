#include <windows.h>

#include <string>

#include "base/encoding_win32.h"
#include "download/mapped_file.h"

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

HANDLE AsHandle(intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

MappedFile::~MappedFile() {
    Close();
}

bool MappedFile::Create(const std::string& path, int64_t size) {
    Close();
    noRoom_ = false;
    const std::wstring wide = GbkToWide(path);
    if (!RoomFor(wide, size)) {
        noRoom_ = true;
        return false;
    }
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    path_ = path;
    file_ = reinterpret_cast<intptr_t>(file);
    size_ = size;
    // The space is allocated before mapping: a page of the view that the disk
    // cannot hold would fault at its first write.
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // A system that does not know the allocation request (Wine answers it
    // with "not implemented") has had the free space looked at above.
    const bool allocated =
        SetFileInformationByHandle(file, FileAllocationInfo, &allocation, sizeof allocation) ||
        (GetLastError() != ERROR_DISK_FULL && GetLastError() != ERROR_HANDLE_DISK_FULL);
    if (!allocated || !SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        const DWORD error = GetLastError();
        Discard();
        noRoom_ = !allocated || error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
        return false;
    }
    if (size > 0) {
        const HANDLE mapping =
            CreateFileMappingW(file, nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                               static_cast<DWORD>(size & 0xFFFFFFFF), nullptr);
        if (mapping == nullptr) {
            Discard();
            return false;
        }
        mapping_ = reinterpret_cast<intptr_t>(mapping);
        void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(size));
        if (view == nullptr) {
            Discard();
            return false;
        }
        data_ = static_cast<char*>(view);
    }
    return true;
}

// The whole file's space was allocated when it was created.
bool MappedFile::Reserve(int64_t, int64_t) {
    return true;
}

void MappedFile::Close() {
    if (data_ != nullptr) UnmapViewOfFile(data_);
    if (mapping_ != -1) CloseHandle(AsHandle(mapping_));
    if (file_ != -1) CloseHandle(AsHandle(file_));
    data_ = nullptr;
    mapping_ = -1;
    file_ = -1;
}

void MappedFile::Discard() {
    const bool created = file_ != -1;
    Close();
    if (created) DeleteFileW(GbkToWide(path_).c_str());
}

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
