/*
 * Compares the validators of two replies and picks the one to send back in If-Range.
 */
#include "download/file_version.h"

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
