#include "scan/export_format.h"

#include <climits>

namespace tovlin {

namespace {
constexpr char kStart[] =
    "\x04\x04\xC7\xC0\xC3"
    "-------------------------------------------------------------";
constexpr char kEnd[] =
    "\x04\x04!!!"
    "-------------------------------------------------------------";
static_assert(sizeof kStart - 1 == 66 && sizeof kEnd - 1 == 66);
}  // namespace

const std::string_view kTitleStartMarker(kStart, 66);
const std::string_view kTitleEndMarker(kEnd, 66);

std::int32_t ParseNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    std::int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > static_cast<std::int64_t>(INT32_MAX) + 1) value = static_cast<std::int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace tovlin
