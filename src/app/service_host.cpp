#include "app/service_host.h"

namespace tavelo {

namespace {

Text& Host() {
    static Text host;
    return host;
}

}  // namespace

const Text& ServiceHost() {
    return Host();
}

void SetServiceHost(std::string_view host) {
    Host() = Text(host);
}

}  // namespace tavelo
