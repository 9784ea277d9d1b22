// Which version of a file a reply carries, by its validators (ETag,
// Last-Modified): parts of two versions must never make one file.
#pragma once

#include <string>
#include <string_view>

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
