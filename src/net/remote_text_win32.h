// One blocking HTTP GET of a small text resource of the service.
#pragma once

#include <string_view>

#include "net/bytes_to_text.h"

namespace tavelo {

// The body of the reply; empty when nothing came, the address cannot be used,
// or the reply's status is not 2xx. Holds its caller for at most about 30 s
// unless the reply keeps delivering (transfer_deadline.h); a host that let a
// fetch time out gives nothing at once for a while (silent_hosts.h).
Bytes HttpGetBytes(std::string_view address);

// BytesToText(HttpGetBytes(address)).
Text FetchRemoteText(std::string_view address);

// Closes the client at the end of the program.
void CloseHttpClient();

}  // namespace tavelo
