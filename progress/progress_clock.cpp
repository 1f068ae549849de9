#include "progress/progress_clock.h"

#include <cmath>
#include <cstdio>

namespace tovlin {

namespace {
// A double truncated toward zero into 64 bits; what does not fit counts as 0.
std::int64_t TruncOrZero(double v) {
    if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0) return 0;
    return static_cast<std::int64_t>(v);
}
}  // namespace

std::int32_t RemainingSeconds(std::uint64_t length, std::uint64_t position, std::int64_t elapsed) {
    const double t = (static_cast<double>(length) / static_cast<double>(position)) * static_cast<double>(elapsed) - 1.0;
    // Only the low 32 bits of the estimate take part, as a signed value.
    const auto r0 = static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncOrZero(t)));
    const std::int64_t r = static_cast<std::int64_t>(r0) - elapsed;
    if (r < 0) return 0;
    return r > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(r);
}

std::string FormatRemaining(std::int32_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02i:%02i", seconds / 60, seconds % 60);
    return buf;
}

int PercentOf(std::uint64_t position, std::uint64_t length) {
    const double p = (static_cast<double>(position) / static_cast<double>(length)) * 100.0;
    return static_cast<int>(static_cast<std::uint32_t>(TruncOrZero(p)));
}

}  // namespace tovlin
