// The shared loopback test server, seen from inside Wine: its port, the files
// it serves and its request log (paths come from the build).
#pragma once

#include <string>

namespace tavelo::test {

// 0 when the server has not written its port file.
int ServerPort();
// Writes a page that the server will serve as /normal/<name>.
bool WriteServedPage(const std::string& name, const std::string& body);
// Everything the server has logged so far: raw request lines and headers.
std::string ServerLog();

}  // namespace tavelo::test
