/*
 * Resets a request by assigning a freshly built one over it.
 */
#include "download/download_request.h"

// Whatever the caller had set is lost, so this must run before any field is filled in.
void SetTaskDefaults(DownloadRequest& request) {
    request = DownloadRequest{};
}
