/*
 * Claims and frees the one prober slot by compare-and-swap, so a connection clears only its own
 * claim.
 */
#include "download/retry_gate.h"

namespace tavelo::engine {

bool RetryGate::Probe(int connection) {
    int none = -1;
    return prober_.compare_exchange_strong(none, connection) || none == connection;
}

void RetryGate::Leave(int connection) {
    int self = connection;
    prober_.compare_exchange_strong(self, -1);
}

}  // namespace tavelo::engine
