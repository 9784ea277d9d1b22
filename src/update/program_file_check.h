// Whether a downloaded file is a 32-bit x86 Windows program: the update keeps
// nothing else (an error page served with 200 is no program).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kPeSignatureSize = 6;  // "PE\0\0" and the machine

// The offset of the PE header named by a DOS header ("MZ", e_lfanew at 0x3C),
// or nothing when the bytes are not one.
std::optional<uint32_t> PeHeaderOffset(std::string_view dosHeader);

// Whether the bytes at that offset are the PE signature with machine i386.
bool IsI386PeSignature(std::string_view bytes);

// Both steps over a whole file's bytes.
bool IsWin32X86Program(std::string_view file);
