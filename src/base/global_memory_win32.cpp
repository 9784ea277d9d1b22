#include "base/global_memory_win32.h"

#include <cstring>

namespace tavelo {

UniqueGlobal CopyToGlobal(const void* bytes, size_t size) {
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory) return memory;
    // The guard unlocks on return, so the caller receives an unlocked block.
    GlobalLockGuard lock(memory.Get());
    if (!lock.Data()) return UniqueGlobal();
    std::memcpy(lock.Data(), bytes, size);
    return memory;
}

}  // namespace tavelo
