// Which version of a file a reply carries, by its validators (ETag,
// Last-Modified): parts of two versions must never make one file.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelo::engine {

struct FileVersion {
    std::string etag;
    std::string lastModified;
};

// False only when both sides carry the same kind of validator and it differs:
// the ETag where both have one, else Last-Modified. Without validators no
// client can tell a changed file, so that counts as the same.
bool SameVersion(const FileVersion& first, const FileVersion& reply);

// The value of If-Range for the later ranged requests: a strong ETag, else
// the Last-Modified date, else empty (no If-Range).
std::string_view IfRangeValue(const FileVersion& first);

// The host a version belongs to: the lower-case name and the port of an
// absolute address; empty when it cannot be split.
std::string VersionHost(std::string_view address);

// The first validators of each host. Mirrors behind one address carry
// validators of their own, so a reply is compared only with its own host's;
// across hosts only the size, which the caller checks, must agree.
class HostVersions {
  public:
    // False when the host named another version before; the first reply of
    // a host sets its version.
    bool Matches(const std::string& host, const FileVersion& reply);
    // The If-Range value for a request to the host: empty while it has not
    // answered yet.
    std::string IfRange(const std::string& host) const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, FileVersion>> hosts_;
};

}  // namespace tavelo::engine
