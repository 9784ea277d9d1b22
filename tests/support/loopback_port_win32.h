// Loopback ports for tests that need one nobody listens on.
#pragma once

#include <cstdint>

// A loopback port nobody listens on now: bound once, then let go. A test
// may listen on it next, or use it as a port that refuses.
uint16_t UnusedLoopbackPort();
