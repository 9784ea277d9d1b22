#include "update/progress_position.h"

#include <cmath>

namespace tavelo {

namespace {

double RoundHalfAwayFromZero(double value) {
    if (value == 0 || std::isnan(value)) return value;
    double whole = 0;
    double fraction = std::modf(std::fabs(value) + 0.000000000001, &whole);
    if (fraction >= 0.5) whole += 1;
    return std::copysign(whole, value);
}

// A value with no 64-bit integer form counts as 0; a plain cast would be
// undefined there.
int64_t TruncateToInt64(double value) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return 0;
    return static_cast<int64_t>(value);
}

}  // namespace

int32_t ProgressPosition(int64_t doneLength, int64_t updateFileSize) {
    // Dividing by a zero size gives no finite quotient; skip the division.
    if (updateFileSize == 0) return 0;
    double percent = static_cast<double>(doneLength) / static_cast<double>(updateFileSize) * 100;
    int64_t whole = TruncateToInt64(RoundHalfAwayFromZero(percent));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

}  // namespace tavelo
