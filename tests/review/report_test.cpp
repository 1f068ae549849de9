/*
 * Checks the bytes of the error report apart from any window or file. ErrorText makes the message
 * for one kind, and AppendReportLine adds a numbered line with a given text to the end of a
 * string. Tables of cases pair each input with the exact result, from ordinary rows to the limits
 * of the integer types.
 */
#include "review/report.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Hex;

TEST(Report, ErrorTextKeepsTheKindAsRead) {
    struct Case {
        std::string kind;
        std::string text;
    };
    const std::string prefix = Cp1251("Не найден вид документа \"");
    const Case cases[] = {
        {Cp1251("Приказ"), prefix + Cp1251("Приказ") + "\""},
        {Cp1251("приказ "), prefix + Cp1251("приказ ") + "\""},
        {Cp1251("О  внесении"), prefix + Cp1251("О  внесении") + "\""},
        {"", prefix + "\""},
    };
    // Compared as hex, so that a mismatch in 1251 bytes or in spaces can be read in the output.
    for (const auto& c : cases) EXPECT_EQ(Hex(ErrorText(c.kind)), Hex(c.text)) << Hex(c.kind);
    // The prefix itself, byte for byte, as 1251.
    EXPECT_EQ(Hex(prefix), "CD E5 20 ED E0 E9 E4 E5 ED 20 E2 E8 E4 20 E4 EE EA F3 EC E5 ED F2 E0 20 22");
}

TEST(Report, LineLayout) {
    struct Case {
        int index;
        std::int32_t number;
        const char* head;
    };
    // The row takes at least 3 places and the number at least 7: index 9 with number 5 gives "
    // 10." and then "      5". Wider values push the rest to the right and are not cut.
    const Case cases[] = {
        {0, 512, "  1.    512   "},
        {9, 5, " 10.      5   "},
        {98, 0, " 99.      0   "},
        {99, 123456, "100. 123456   "},
        {998, -7, "999.     -7   "},
        {999, 1, "1000.      1   "},
        {123455, 1, "123456.      1   "},
        {0, 1234567, "  1. 1234567   "},
        {0, -12345, "  1. -12345   "},
        {0, -123456, "  1. -123456   "},
        {0, INT32_MAX, "  1. 2147483647   "},
        {0, INT32_MIN, "  1. -2147483648   "},
    };
    const std::string text = Cp1251("Не найден вид документа \"Приказ\"");
    for (const auto& c : cases) {
        std::string out = "before";
        AppendReportLine(out, c.index, c.number, text);
        EXPECT_EQ(out, "before" + std::string(c.head) + text + "\r\n") << c.index << ", " << c.number;
    }
}

// A streamed export may bring more errors than a 32-bit row number can count.
TEST(Report, RowNumbersBeyondThirtyTwoBits) {
    struct Case {
        std::uint64_t index;
        const char* head;
    };
    // UINT64_MAX - 1 is the largest index whose row number, one more, still fits in 64 bits.
    const Case cases[] = {
        {2147483646u, "2147483647.      7   "},
        {2147483647u, "2147483648.      7   "},
        {4294967295u, "4294967296.      7   "},
        {4294967296u + 4u, "4294967301.      7   "},
        {UINT64_MAX - 1, "18446744073709551615.      7   "},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendReportLine(out, c.index, 7, "x");
        EXPECT_EQ(out, std::string(c.head) + "x\r\n") << c.index;
    }
}

}  // namespace
}  // namespace tovlin
