/*
 * Turns a record's number line into a 32-bit value and defines the title markers. ParseNumber
 * gives a whole line to a fresh NumberParser; a long line can be fed in pieces, since all progress
 * between bytes lives in the parser.
 */
#include "scan/export_format.h"

#include <algorithm>
#include <climits>

namespace tovlin {

namespace {
constexpr char kStart[] =
    "\x04\x04\xC7\xC0\xC3"
    "-------------------------------------------------------------";
constexpr char kEnd[] =
    "\x04\x04!!!"
    "-------------------------------------------------------------";
// 5 lead bytes and 61 dashes; sizeof also counts the closing zero, which the views leave out.
static_assert(sizeof kStart - 1 == 66 && sizeof kEnd - 1 == 66);
}  // namespace

const std::string_view kTitleStartMarker(kStart, 66);
const std::string_view kTitleEndMarker(kEnd, 66);

std::int32_t ParseNumber(std::string_view line) {
    NumberParser parser;
    parser.Feed(line);
    return parser.Value();
}

void NumberParser::Feed(std::string_view piece) {
    constexpr std::int64_t kBeyond = static_cast<std::int64_t>(INT32_MAX) + 1;
    for (const char c : piece) {
        const bool digit = c >= '0' && c <= '9';
        switch (m_state) {
            case State::Space:
                if (c == ' ' || (c >= '\t' && c <= '\r')) continue;
                if (c == '+' || c == '-') {
                    m_negative = c == '-';
                    m_state = State::Sign;
                    continue;
                }
                break;
            case State::Sign:
            case State::Digits: break;
            // Once a non-digit has ended the number, later pieces change nothing.
            case State::Done: return;
        }
        if (!digit) {
            m_state = State::Done;
            return;
        }
        // Sticks at 2147483648, so no run of digits overflows 64 bits, yet "-2147483648" keeps its
        // full magnitude for Value() to negate.
        m_value = std::min(m_value * 10 + (c - '0'), kBeyond);
        m_state = State::Digits;
    }
}

std::int32_t NumberParser::Value() const {
    const std::int64_t value = m_negative ? -m_value : m_value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace tovlin
