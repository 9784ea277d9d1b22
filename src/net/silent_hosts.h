// Hosts that let a fetch time out. A host that accepted and did not answer
// within the time-out will not answer a moment later either: for a while,
// fetches from it give nothing at once instead of waiting the time-out again
// (at start-up four fetches follow each other, so a silent service would
// otherwise cost four time-outs before any window shows).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tavelo {

class SilentHosts {
  public:
    explicit SilentHosts(uint64_t quietMs = 15000) : quietMs_(quietMs) {}

    void MarkSilent(const std::string& host, uint64_t nowMs) { until_[host] = nowMs + quietMs_; }
    // True while host is within its quiet time; a host past it is forgotten.
    bool IsSilent(const std::string& host, uint64_t nowMs);
    void Forget() { until_.clear(); }

  private:
    uint64_t quietMs_;
    std::map<std::string, uint64_t> until_;
};

}  // namespace tavelo
