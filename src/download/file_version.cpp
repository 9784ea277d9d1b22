#include "download/file_version.h"

#include <cctype>

#include "net/address.h"

namespace tavelo::engine {

bool SameVersion(const FileVersion& first, const FileVersion& reply) {
    if (!first.etag.empty() && !reply.etag.empty()) return first.etag == reply.etag;
    // Reached also when just one side has an ETag.
    if (!first.lastModified.empty() && !reply.lastModified.empty())
        return first.lastModified == reply.lastModified;
    return true;
}

// The view points into first, which must outlive it unchanged.
std::string_view IfRangeValue(const FileVersion& first) {
    // A weak ETag may not be used in If-Range.
    if (!first.etag.empty() && first.etag.rfind("W/", 0) != 0) return first.etag;
    return first.lastModified;
}

std::string VersionHost(std::string_view address) {
    const auto parts = SplitAddress(address);
    if (!parts) return {};
    std::string host = parts->hostName;
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host + ":" + std::to_string(parts->port);
}

bool HostVersions::Matches(const std::string& host, const FileVersion& reply) {
    std::lock_guard lock(mutex_);
    for (const auto& [name, version] : hosts_) {
        if (name == host) return SameVersion(version, reply);
    }
    hosts_.emplace_back(host, reply);
    return true;
}

std::string HostVersions::IfRange(const std::string& host) const {
    std::lock_guard lock(mutex_);
    for (const auto& [name, version] : hosts_) {
        if (name == host) return std::string(IfRangeValue(version));
    }
    return {};
}

}  // namespace tavelo::engine
