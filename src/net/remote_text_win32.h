// One blocking HTTP GET of a small text resource of the service.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <string_view>

#include "net/bytes_to_text.h"

// The body of the reply; empty when nothing came, the address cannot be used,
// or the reply's status is not 2xx.
Bytes HttpGetBytes(std::string_view address);

// BytesToText(HttpGetBytes(address)).
Text FetchRemoteText(std::string_view address);

// The process's one HTTP client, opened by the first fetch; nullptr before.
HINTERNET HttpClientHandle();

// Closes the client at the end of the program.
void CloseHttpClient();
