#include "update/program_file_check.h"

#include <optional>

namespace tavelo {

namespace {

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kPeSignatureSize = 6;  // "PE\0\0" and the machine

uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    uint32_t value = 0;
    // Runs from the last byte to the first: 4C 01 gives 0x01, then 0x014C.
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The offset of the PE header named by a DOS header, or nothing when the
// bytes are not one.
std::optional<uint32_t> PeHeaderOffset(std::string_view dosHeader) {
    if (dosHeader.substr(0, 2) != "MZ") return std::nullopt;
    const uint32_t offset = LittleEndian(dosHeader, 0x3C, 4);
    if (offset < kDosHeaderSize) return std::nullopt;  // it would lie inside the DOS header
    return offset;
}

bool IsI386PeSignature(std::string_view bytes) {
    constexpr uint32_t kMachineI386 = 0x014C;
    return bytes.substr(0, 4) == std::string_view("PE\0\0", 4) &&
           LittleEndian(bytes, 4, 2) == kMachineI386;
}

}  // namespace

bool IsWin32X86Program(const ReadBytesAt& readAt) {
    char dos[kDosHeaderSize];
    if (!readAt(0, dos, sizeof dos)) return false;
    const auto offset = PeHeaderOffset(std::string_view(dos, sizeof dos));
    char signature[kPeSignatureSize];
    return offset && readAt(*offset, signature, sizeof signature) &&
           IsI386PeSignature(std::string_view(signature, sizeof signature));
}

bool IsWin32X86Program(std::string_view file) {
    return IsWin32X86Program([file](uint32_t offset, char* out, std::size_t size) {
        if (offset > file.size() || file.size() - offset < size) return false;
        file.copy(out, size, offset);
        return true;
    });
}

}  // namespace tavelo
