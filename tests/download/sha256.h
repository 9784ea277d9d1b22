// SHA-256 of a byte string, as lowercase hex, for comparing downloaded files.
#pragma once

#include <string>
#include <string_view>

std::string Sha256Hex(std::string_view bytes);
