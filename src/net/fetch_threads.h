// Threads that carry out the fetches, kept from one fetch to the next:
// starting a thread costs about a millisecond under Wine, as much as reading
// a megabyte. A fetch whose caller has left keeps its thread until the
// transfer lets go of it, so a new thread starts whenever none is free.
#pragma once

#include <functional>

namespace tavelo {

// Runs work on a free fetch thread; false when no thread could be had. The
// work must not throw.
bool RunOnFetchThread(std::function<void()> work);

}  // namespace tavelo
