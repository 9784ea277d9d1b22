#include "net/transfer_deadline.h"

#include <algorithm>

namespace tavelo {

void TransferDeadline::Received(uint64_t bytes, uint64_t nowMs) {
    received_ += bytes;
    sinceProgress_ += bytes;
    if (limits_.progressBytes == 0 || sinceProgress_ < limits_.progressBytes) return;
    // The remainder counts on: 250 KiB against 100 leaves 50.
    sinceProgress_ %= limits_.progressBytes;
    deadlineMs_ = std::max(deadlineMs_, nowMs + limits_.progressGraceMs);
}

}  // namespace tavelo
