#include "net/location_resolve.h"

#include <cctype>

#include "net/address.h"

namespace tavelo {

namespace {

bool UnsafeByte(char c) {
    // Where char is signed, bytes above 0x7F would be negative and count as below 0x20 without
    // this cast.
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
        // A "/" or "?" before the colon ends the search, so "a/b:c" is a relative path.
        // "host:80/x" does yield the scheme "host".
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Dot-segment removal of a path that begins with "/".
std::string RemoveDotSegments(std::string_view path) {
    // Each round drops a dot segment or moves one segment to output. "/a/b/../c" puts "/a" and
    // "/b" there, "/../" takes "/b" back, and "/c" follows: "/a/c".
    std::string output;
    while (!path.empty()) {
        if (path.substr(0, 3) == "../") {
            path.remove_prefix(3);
        } else if (path.substr(0, 2) == "./" || path.substr(0, 3) == "/./") {
            // Takes two characters even of "/./", so that the second slash starts the next
            // segment.
            path.remove_prefix(2);
        } else if (path == "/.") {
            path = "/";
        } else if (path.substr(0, 4) == "/../" || path == "/..") {
            // A closing "/.." leaves "/", so "/a/b/.." becomes "/a/". Above the root there is
            // nothing to erase and output stays empty.
            path = path.size() == 3 ? std::string_view("/") : path.substr(3);
            const std::size_t last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (path == "." || path == "..") {
            path = {};
        } else {
            // The search skips the segment's own leading slash; at least one character is taken,
            // so the loop ends.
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

// The address if it splits and the rule may go there.
std::optional<std::string> Checked(std::string address, const RedirectRule& rule) {
    const auto parts = SplitAddress(address);
    if (!parts || !rule.ReachesScheme(parts->scheme)) return std::nullopt;
    return address;
}

// scheme + "//authority/path?query" into an absolute address, or nothing.
std::optional<std::string> FromAuthority(std::string_view scheme, std::string_view rest,
                                         const RedirectRule& rule) {
    // Callers must have seen the "//" that is removed here.
    rest.remove_prefix(2);
    const std::size_t end = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, end);
    std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    auto [path, query] = PathAndQuery(target);
    return Checked(Lower(scheme) + "://" + std::string(authority) +
                       (path.empty() ? std::string("/") : RemoveDotSegments(path)) +
                       std::string(query),
                   rule);
}

}  // namespace

std::optional<std::string> ResolveLocation(std::string_view base, std::string_view location,
                                           const RedirectRule& rule) {
    // Runs before the fragment is cut, so a space inside the fragment refuses the Location too.
    for (char c : location)
        if (UnsafeByte(c)) return std::nullopt;
    location = WithoutFragment(location);
    const auto baseParts = SplitAddress(base);
    if (!baseParts) return std::nullopt;
    // SplitAddress has accepted base, so it starts with a known scheme and its first colon ends
    // that scheme.
    const std::string_view baseScheme = base.substr(0, base.find(':'));
    const std::string_view scheme = SchemeOf(location);
    if (!scheme.empty()) {
        const std::string_view rest = location.substr(scheme.size() + 1);
        // Refuses references such as "mailto:x" and "http:path", which have a scheme but no
        // authority.
        if (rest.substr(0, 2) != "//") return std::nullopt;
        return FromAuthority(scheme, rest, rule);
    }
    if (location.substr(0, 2) == "//") return FromAuthority(baseScheme, location, rule);

    auto [path, query] = PathAndQuery(location);
    std::string merged;
    // "?q" keeps the base's path and replaces its query; an empty reference, or a bare fragment,
    // keeps both.
    if (path.empty()) {
        merged = baseParts->path;
        if (query.empty()) query = baseParts->query;
    } else if (path.front() == '/') {
        merged = RemoveDotSegments(path);
    } else {
        // The base's last segment gives way: "/a/b" with "c" becomes "/a/c". The base path starts
        // with "/", so a slash is found.
        const std::size_t slash = baseParts->path.rfind('/');
        merged = RemoveDotSegments(baseParts->path.substr(0, slash + 1) + std::string(path));
    }
    // hostPart carries the port and any brackets but not the user information, so the base's
    // credentials do not enter the new address.
    return Checked(Lower(baseScheme) + "://" + baseParts->hostPart + merged + std::string(query),
                   rule);
}

}  // namespace tavelo
