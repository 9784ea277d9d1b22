// The download engine's address split: any bytes split into parts that give
// the address back up to its fragment, or are refused.
#include <cctype>
#include <cstdint>

#include "fuzz_check.h"
#include "update/download/address_split.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view address(reinterpret_cast<const char*>(data), size);
    std::optional<AddressParts> parts = SplitAddress(address);
    if (!parts) return 0;
    static const char* const kSchemes[] = {"http://", "ftp://", "mms://", "rtsp://"};
    std::string_view scheme = kSchemes[static_cast<int>(parts->protocol)];
    Check(StartsWithNoCase(address, scheme), "the scheme is the one written");
    Check(!StartsWithNoCase(address, "https://"), "https is refused");
    Check(!parts->path.empty() && parts->path[0] == '/', "the path begins with a slash");
    const std::string_view beforeFragment = address.substr(0, address.find('#'));
    Check(beforeFragment.substr(scheme.size()) == parts->hostPart + parts->path,
          "host part and path give the address back up to its fragment");
    Check(parts->path.find('#') == std::string::npos, "no fragment in the path");
    Check(parts->hostPart.find('@') == std::string::npos, "no user information in the host");
    Check(parts->port >= 1, "a real port");
    Check(parts->hostPart.rfind(parts->hostName, 0) == 0, "the host name begins the host part");
    return 0;
}
