/*
 * Recognises a PE file by its header bytes: PeHeaderOffset finds the place, IsI386PeSignature
 * judges the bytes there, and input that is too short fails before it is read.
 */
#include "update/program_file_check.h"

namespace {

uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    uint32_t value = 0;
    // Runs from the last byte to the first: 4C 01 gives 0x01, then 0x014C.
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

std::optional<uint32_t> PeHeaderOffset(std::string_view dosHeader) {
    if (dosHeader.size() < kDosHeaderSize || dosHeader.substr(0, 2) != "MZ") return std::nullopt;
    const uint32_t offset = LittleEndian(dosHeader, 0x3C, 4);
    if (offset < kDosHeaderSize) return std::nullopt;  // it would lie inside the DOS header
    return offset;
}

bool IsI386PeSignature(std::string_view bytes) {
    constexpr uint32_t kMachineI386 = 0x014C;
    return bytes.size() >= kPeSignatureSize &&
           bytes.substr(0, 4) == std::string_view("PE\0\0", 4) &&
           LittleEndian(bytes, 4, 2) == kMachineI386;
}

bool IsWin32X86Program(std::string_view file) {
    const auto offset = PeHeaderOffset(file);
    // The bound keeps substr from throwing; an offset equal to the size leaves an empty view,
    // which fails.
    return offset && *offset <= file.size() && IsI386PeSignature(file.substr(*offset));
}
