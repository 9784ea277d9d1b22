// Whether a downloaded file is a 32-bit x86 Windows program: the update keeps
// nothing else (an error page served with 200 is no program).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tavelo {

// Reads size bytes at offset into out; false unless all of them are there.
using ReadBytesAt = std::function<bool(uint32_t offset, char* out, std::size_t size)>;

// The file that readAt reads: its DOS header ("MZ", e_lfanew at 0x3C) names
// a PE signature with machine i386. Reads the two headers only.
bool IsWin32X86Program(const ReadBytesAt& readAt);

// The same over a whole file's bytes in memory.
bool IsWin32X86Program(std::string_view file);

}  // namespace tavelo
