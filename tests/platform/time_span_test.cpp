/*
 * Checks elapsed-time text from a table: minutes and seconds below an hour, an unpadded hour in
 * front from 3600 seconds on, and 00:00 for a negative count.
 */
#include "platform/time_span.h"

#include <gtest/gtest.h>

namespace tovlin {
namespace {

TEST(TimeSpan, FormatElapsed) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "00:00"},      {59, "00:59"},       {60, "01:00"},         {3599, "59:59"}, {3600, "1:00:00"},
        {3725, "1:02:05"}, {36000, "10:00:00"}, {360000, "100:00:00"}, {-5, "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatElapsed(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace tovlin
