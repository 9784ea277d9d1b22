#pragma once

#include <cstdint>

namespace tavelo {

// The progress bar position for doneLength bytes of updateFileSize: the
// percentage rounded half away from zero (with a small bias that absorbs
// floating-point error), truncated to 64 bits, of which the low 32 bits are
// the result. 0 while the size is unknown (0). Not limited to 0..100: the bar
// does that itself.
int32_t ProgressPosition(int64_t doneLength, int64_t updateFileSize);

}  // namespace tavelo
