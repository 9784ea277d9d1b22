// What the tests of the fetch look at and change; the program uses none of it.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "net/transfer_deadline.h"

namespace tavelo {

// The process's one HTTP client, opened by the first fetch; nullptr before.
HINTERNET HttpClientHandle();

// The limits of one fetch's time (the program keeps the defaults).
void SetTransferLimits(const TransferLimits& limits);

// Forgets the hosts that let a fetch time out.
void ForgetSilentHosts();

}  // namespace tavelo
