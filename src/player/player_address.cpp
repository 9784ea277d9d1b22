#include "player/player_address.h"

#include "player/url_escape.h"

namespace tavelo {

Text PlayerAddress(std::string_view host, std::string_view link) {
    Text address = "http://";
    address.append(host).append("/index1.php#!u=").append(UrlEscape(link));
    return address;
}

}  // namespace tavelo
