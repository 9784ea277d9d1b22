// The download request of the update, as a value.
#pragma once

#include <string_view>

#include "download/download_request.h"

namespace tavelo {

// The new program file from host into programDirectory over five connections,
// with the update's time-outs; every other field keeps the request's default.
DownloadRequest UpdateRequest(std::string_view host, std::string_view programDirectory);

}  // namespace tavelo
