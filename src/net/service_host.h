// The service host, a build setting: every remote address of the program is
// "http://" + kServiceHost + a path. Each executable defines it (app/service_host.cpp).
#pragma once

#include <string_view>

#include "text/text.h"

extern const char kServiceHost[];

inline Text ServiceAddress(std::string_view path) {
    return Text("http://") + kServiceHost + Text(path);
}
