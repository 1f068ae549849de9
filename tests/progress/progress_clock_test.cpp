/*
 * Table tests of the arithmetic behind a progress display: the time left, its text and the
 * percentage. A row holds one call's inputs and its expected result, and a failure prints the
 * inputs.
 */
#include "progress/progress_clock.h"

#include <gtest/gtest.h>

namespace tovlin {
namespace {

// The rows fit T = E * L / P - 1, truncated toward zero, and R = T - E, with a negative R given as
// 0. For L = 1000, P = 250, E = 10: T = 40 - 1 = 39, R = 29.
TEST(ProgressClock, RemainingSeconds) {
    struct Case {
        std::uint64_t length, position;
        std::int64_t elapsed;
        std::int32_t remaining;
    };
    const Case cases[] = {
        {1000, 250, 10, 29},      // T = 39
        {1000, 500, 4000, 3999},  // whole hours count as well
        {100, 1, 60, 5939},       // T = 5999
        {10, 3, 1, 1},            // T = 2.33 truncates to 2
        {3, 2, 1, 0},             // T = 0.5 truncates to 0, R = -1
        {1000, 1000, 10, 0},      // done: R = -1
        {1000, 2000, 10, 0},      // beyond the length
        {1000, 250, 0, 0},        // T = -1
        {1000, 0, 10, 0},         // nothing reported yet
        {0, 0, 10, 0},            // empty file
        {0, 100, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemainingSeconds(c.length, c.position, c.elapsed), c.remaining)
            << "L=" << c.length << " P=" << c.position << " E=" << c.elapsed;
}

// There is no hour field: minutes run on past 59, so 3999 = 66 * 60 + 39 gives 66:39.
TEST(ProgressClock, FormatRemaining) {
    struct Case {
        std::int32_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "00:00"},    {29, "00:29"},   {59, "00:59"},    {60, "01:00"},      {3599, "59:59"},
        {3999, "66:39"}, {4000, "66:40"}, {6000, "100:00"}, {60000, "1000:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatRemaining(c.seconds), c.text) << c.seconds;
}

// The percentage is truncated and not capped at 100, and a zero length gives 0 instead of dividing
// by it.
TEST(ProgressClock, PercentOf) {
    struct Case {
        std::uint64_t position, length;
        int percent;
    };
    const Case cases[] = {
        {250, 1000, 25},   {0, 1000, 0},      {999, 1000, 99},
        {1000, 1000, 100}, {1500, 1000, 150}, {1, 3, 33},
        {5, 0, 0},         {0, 0, 0},         {1ull << 40, 1ull << 40, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentOf(c.position, c.length), c.percent) << c.position << " of " << c.length;
}

}  // namespace
}  // namespace tovlin
