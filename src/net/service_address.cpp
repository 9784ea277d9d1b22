#include "net/service_address.h"

namespace tavelo {

Text ServiceAddress(std::string_view serviceHost, std::string_view path) {
    Text address = "http://";
    address += serviceHost;
    address += path;
    return address;
}

}  // namespace tavelo
