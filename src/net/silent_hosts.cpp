#include "net/silent_hosts.h"

namespace tavelo {

bool SilentHosts::IsSilent(const std::string& host, uint64_t nowMs) {
    auto it = until_.find(host);
    if (it == until_.end()) return false;
    if (nowMs < it->second) return true;
    until_.erase(it);
    return false;
}

}  // namespace tavelo
