// The code page 936 crossings between the system's GBK texts and the UTF-16
// that the W functions of Windows take. Explicit, so Chinese shows correctly
// whatever the system's ANSI code page is.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace tavelo {

std::wstring GbkToWide(std::string_view gbk);
Text WideToGbk(std::wstring_view wide);

}  // namespace tavelo
