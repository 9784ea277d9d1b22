// Test-only: the test binary's own operator new, which can make one
// allocation on a thread other than the test's own fail with std::bad_alloc.
#pragma once

namespace allocation_cap {

// Arms the cap: the n-th allocation from now on another thread than the
// caller's throws (n > 0); 0 disarms it.
void FailNthForeignAllocation(int n);
// Whether the armed failure has happened.
bool Fired();

}  // namespace allocation_cap
