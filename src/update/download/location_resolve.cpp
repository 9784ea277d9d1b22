/*
 * Turns the Location value of a redirect into an absolute http address, using the address that was
 * requested as the base. ResolveLocation first screens the bytes and drops the fragment, then
 * chooses by the form of the reference: with a scheme, with only an authority, or relative to the
 * base. The first two go through FromAuthority, while the last merges paths itself. Either way the
 * assembled address must pass SplitAddress before it is returned.
 */
#include "update/download/location_resolve.h"

#include <cctype>

#include "update/download/address_split.h"

namespace {

// Covers the space, all control characters and DEL; bytes from 0x80 up pass.
bool UnsafeByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}

// The scheme of a reference ("http" of "http:..."), or empty when it has none.
std::string_view SchemeOf(std::string_view reference) {
    if (reference.empty() || !std::isalpha(static_cast<unsigned char>(reference.front())))
        return {};
    for (std::size_t i = 1; i < reference.size(); ++i) {
        const char c = reference[i];
        if (c == ':') return reference.substr(0, i);
        // A "/" or "?" ends the search, so the colon in "dir/a:b" is not taken for the end of a
        // scheme.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

bool IsHttp(std::string_view scheme) {
    if (scheme.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(scheme[i])) != "http"[i]) return false;
    }
    return true;
}

// Dot-segment removal of a path that begins with "/".
std::string RemoveDotSegments(std::string_view path) {
    // Segments move from the front of path to output, and ".." takes the last one back off. For
    // "/a/b/../c", output grows to "/a/b", shrinks to "/a" at "/../", and ends as "/a/c".
    std::string output;
    while (!path.empty()) {
        if (path.substr(0, 3) == "../") {
            path.remove_prefix(3);
        } else if (path.substr(0, 2) == "./" || path.substr(0, 3) == "/./") {
            path.remove_prefix(2);
        } else if (path == "/.") {
            path = "/";
        } else if (path.substr(0, 4) == "/../" || path == "/..") {
            // The slash after ".." stays in path because it begins the next segment. A final "/.."
            // becomes "/", so the result still ends in a slash.
            path = path.size() == 3 ? std::string_view("/") : path.substr(3);
            const std::size_t last = output.rfind('/');
            // With nothing left to remove, output stays empty, so "/../x" gives "/x" and cannot
            // climb above the root.
            output.erase(last == std::string::npos ? 0 : last);
        } else if (path == "." || path == "..") {
            path = {};
        } else {
            // The search starts at 1 to skip the segment's own leading slash; each pass moves one
            // segment such as "/a".
            const std::size_t next = path.find('/', 1);
            const std::size_t take = next == std::string_view::npos ? path.size() : next;
            output.append(path.substr(0, take));
            path.remove_prefix(take);
        }
    }
    return output.empty() ? "/" : output;
}

// Splits a path-and-query into its path and its query (with "?").
std::pair<std::string_view, std::string_view> PathAndQuery(std::string_view target) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) return {target, {}};
    return {target.substr(0, question), target.substr(question)};
}

// "//authority/path?query" into an absolute address, or nothing.
std::optional<std::string> FromAuthority(std::string_view rest) {
    // Callers have already checked for the leading "//" that is removed here.
    rest.remove_prefix(2);
    const std::size_t end = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, end);
    std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    auto [path, query] = PathAndQuery(target);
    std::string address = "http://" + std::string(authority) +
                          (path.empty() ? std::string("/") : RemoveDotSegments(path)) +
                          std::string(query);
    if (!SplitAddress(address)) return std::nullopt;
    return address;
}

}  // namespace

std::optional<std::string> ResolveLocation(std::string_view base, std::string_view location) {
    for (char c : location) {
        // A CR or LF let through here could break up the request line or a header later built from
        // the address.
        if (UnsafeByte(c)) return std::nullopt;
    }
    // When there is no "#", find returns npos and the whole reference is kept.
    location = location.substr(0, location.find('#'));
    const auto baseParts = SplitAddress(base);
    if (!baseParts || baseParts->protocol != Protocol::kHttp) return std::nullopt;
    const std::string_view scheme = SchemeOf(location);
    if (!scheme.empty()) {
        if (!IsHttp(scheme)) return std::nullopt;
        const std::string_view rest = location.substr(scheme.size() + 1);
        // Forms such as "http:file" that name a scheme but no authority are refused.
        if (rest.substr(0, 2) != "//") return std::nullopt;
        return FromAuthority(rest);
    }
    if (location.substr(0, 2) == "//") return FromAuthority(location);

    const std::string origin = "http://" + baseParts->hostPart;
    const std::string_view baseTarget =
        std::string_view(baseParts->path).substr(0, baseParts->path.find('#'));
    auto [basePath, baseQuery] = PathAndQuery(baseTarget);
    auto [path, query] = PathAndQuery(location);
    std::string merged;
    if (path.empty()) {
        merged = std::string(basePath);
        // An empty reference keeps the base query, whereas a bare "?" counts as a query of its own
        // and replaces it.
        if (query.empty()) query = baseQuery;
    } else if (path.front() == '/') {
        merged = RemoveDotSegments(path);
    } else {
        const std::size_t slash = basePath.rfind('/');
        // The last segment of the base path is replaced: "/a/b.zip" with "../c.zip" merges to
        // "/a/../c.zip" and ends as "/c.zip". The temporary string lives until the call returns,
        // which is long enough for the view passed in.
        merged = RemoveDotSegments(std::string(basePath.substr(0, slash + 1)) + std::string(path));
    }
    std::string address = origin + merged + std::string(query);
    if (!SplitAddress(address)) return std::nullopt;
    return address;
}
