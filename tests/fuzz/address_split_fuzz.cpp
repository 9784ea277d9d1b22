// The shared address split: any bytes split into parts that give the address
// back up to its fragment, or are refused.
#include <cctype>
#include <cstdint>

#include "fuzz_check.h"
#include "net/address.h"

using namespace tavelo;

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
    std::optional<Address> parts = SplitAddress(address);
    if (!parts) return 0;
    static const char* const kSchemes[] = {"http://", "https://", "ftp://", "mms://", "rtsp://"};
    // The value of the enumerator is the index, so kSchemes must keep the order of Scheme and have
    // an entry for each of its values.
    std::string_view scheme = kSchemes[static_cast<int>(parts->scheme)];
    Check(StartsWithNoCase(address, scheme), "the scheme is the one written");
    Check(!parts->path.empty() && parts->path[0] == '/', "the path begins with a slash");
    Check(parts->path.find('?') == std::string::npos, "the query is not in the path");
    Check(parts->query.empty() || parts->query[0] == '?', "the query begins with its mark");
    // Without a "#", find gives npos and substr keeps the whole address.
    const std::string_view beforeFragment = address.substr(0, address.find('#'));
    // An "@" with nothing before it leaves the user information empty.
    const std::string_view written = beforeFragment.substr(scheme.size());
    const std::string rest = parts->hostPart + parts->Target();
    Check(written == parts->userInfo + "@" + rest || (parts->userInfo.empty() && written == rest),
          "user information, host part, path and query give the address back up to its "
          "fragment");
    Check(parts->Target().find('#') == std::string::npos, "no fragment in the target");
    Check(parts->hostPart.find('@') == std::string::npos, "no user information in the host");
    Check(parts->port >= 1, "a real port");
    Check(!parts->hostName.empty(), "a host name");
    // rfind with position 0 is a prefix test: "h:81" begins with "h", and "[::1]:81" with "::1" in
    // brackets.
    Check(parts->hostPart.rfind(parts->hostName, 0) == 0 ||
              parts->hostPart.rfind("[" + parts->hostName + "]", 0) == 0,
          "the host name (in brackets for a literal) begins the host part");
    return 0;
}
