/*
 * Builds small grids from literal lines and checks that byte positions and display columns map to
 * each other, with tab stops eight columns apart. The grids are then asked for cells, widths, the
 * end position and word bounds. Word checks run on Windows-1251 text, where a Russian letter is
 * one byte, so offsets can be counted by letter.
 */
#include "review/text_grid.h"

#include <gtest/gtest.h>

#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::Cp1251;

TEST(TextGrid, TabsAdvanceToTheNextStop) {
    struct Case {
        std::string line;
        std::size_t width;
        std::vector<std::size_t> columns;  // of each byte, then of the end
    };
    const Case cases[] = {
        {"", 0, {0}},
        {"abc", 3, {0, 1, 2, 3}},
        {"\t", 8, {0, 8}},
        {"a\tb", 9, {0, 1, 8, 9}},
        {"1234567\tx", 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"12345678\tx", 17, {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 17}},
        {"\t\t", 16, {0, 8, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TextGrid grid({c.line});
        EXPECT_EQ(grid.Width(0), c.width);
        EXPECT_EQ(grid.MaxWidth(), c.width);
        // The columns list has one entry more than the line has bytes. The last one is the end
        // position, whose column equals the width: 9 for "a\tb".
        for (std::size_t b = 0; b < c.columns.size(); ++b) EXPECT_EQ(grid.ColumnOf({0, b}), c.columns[b]) << b;
        // Every byte's own column leads back to it.
        for (std::size_t b = 0; b < c.line.size(); ++b) EXPECT_EQ(grid.ByteAt(0, c.columns[b]), b) << b;
    }
}

TEST(TextGrid, ByteAtTakesTheNearerSideOfATab) {
    const TextGrid grid({"a\tb"});  // a: 0, tab: 1-7, b: 8
    // The tab starts at column 1 and the next byte at column 8. Column 4 is nearer to 1, so it
    // gives byte 1; column 5 is nearer to 8, so it gives byte 2. Columns past the end stay at byte
    // 3, the line's size.
    const std::size_t expected[] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3};
    for (std::size_t column = 0; column < std::size(expected); ++column)
        EXPECT_EQ(grid.ByteAt(0, column), expected[column]) << column;
}

TEST(TextGrid, CellsShowTheColumnsAsked) {
    const TextGrid grid({"abcdef", "a\tb", ""});
    struct Case {
        std::size_t line, first, count;
        std::string cells;
    };
    // A window may start inside a tab: columns 3 to 8 of the second line are five blanks and then
    // b. The result is cut at the line's end, not padded to count.
    const Case cases[] = {
        {0, 0, 3, "abc"}, {0, 4, 10, "ef"},    {0, 6, 5, ""},  {0, 100, 5, ""}, {1, 0, 20, "a       b"},
        {1, 3, 3, "   "}, {1, 3, 6, "     b"}, {1, 8, 1, "b"}, {1, 9, 4, ""},   {2, 0, 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.Cells(c.line, c.first, c.count), c.cells) << c.line << " " << c.first;
}

TEST(TextGrid, LongestLineSetsTheWidth) {
    const std::string longLine(1000000, 'x');
    const TextGrid grid({"short", longLine, "\t\t"});
    EXPECT_EQ(grid.LineCount(), 3u);
    EXPECT_EQ(grid.MaxWidth(), longLine.size());
    EXPECT_EQ(grid.Cells(1, 999998, 10), "xx");
    // The end position counts bytes, not columns: the last line is 16 columns wide but ends at
    // byte 2.
    EXPECT_EQ(grid.End(), (TextPos{2, 2}));
}

TEST(TextGrid, WordsOfRussianText) {
    const std::string line = Cp1251("Приказ №5 от  12.03.2019, ёлка_1");
    const TextGrid grid({line});
    auto word = [&](std::size_t at) {
        auto [b, e] = grid.WordAt({0, at});
        return line.substr(b, e - b);
    };
    EXPECT_EQ(word(0), Cp1251("Приказ"));
    EXPECT_EQ(word(3), Cp1251("Приказ"));
    EXPECT_EQ(word(6), " ");
    EXPECT_EQ(word(8), "5");
    EXPECT_EQ(word(12), "  ");
    EXPECT_EQ(word(line.size()), Cp1251("ёлка_1"));
    // Byte 7 is the number sign, which is no word byte, yet the jump stops there. From byte 10 the
    // jump passes both blanks and lands on 14.
    EXPECT_EQ(grid.NextWordStart({0, 0}), 7u);
    EXPECT_EQ(grid.NextWordStart({0, 10}), 14u);
    EXPECT_EQ(grid.PreviousWordStart({0, 14}), 10u);
    EXPECT_EQ(grid.PreviousWordStart({0, 3}), 0u);
    EXPECT_EQ(grid.NextWordStart({0, line.size()}), line.size());
    EXPECT_TRUE(IsWordByte1251(0xA8));   // Ё
    EXPECT_TRUE(IsWordByte1251(0xB3));   // і
    EXPECT_FALSE(IsWordByte1251(0xB9));  // №
    EXPECT_FALSE(IsWordByte1251('-'));
}

}  // namespace
}  // namespace tovlin
