/*
 * Splits seconds into hours, minutes and seconds and prints the hours only when there are some:
 * 3725 gives "1:02:05", 59 gives "00:59".
 */
#include "platform/time_span.h"

#include <cstdio>

namespace tovlin {

std::string FormatElapsed(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char buf[48];
    const long long h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    if (h == 0)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, s);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, s);
    return buf;
}

}  // namespace tovlin
