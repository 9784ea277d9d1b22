#include "update/version_order.h"

#include "text/text.h"

namespace tavelo {

bool IsNewerVersion(std::string_view own, std::string_view remote) {
    return TextCompare(own, remote) < 0;
}

}  // namespace tavelo
