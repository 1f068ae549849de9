/*
 * Checks how one key press turns a caret state into the next over a fixed grid of text rows. A
 * table gives each start state, key, modifiers and expected result; a single loop runs
 * MoveCaretByKey on them and compares anchor, caret and wanted column together. A second test
 * presses the keys on an empty text, where nothing may move.
 */
#include "review/caret_move.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tovlin {

// gtest finds this by argument-dependent lookup when a comparison fails, so it stays outside the
// unnamed namespace below; in there the lookup would miss it.
void PrintTo(const CaretState& s, std::ostream* os) {
    *os << "anchor " << s.anchor.line << ":" << s.anchor.byte << " caret " << s.caret.line << ":" << s.caret.byte
        << " column " << s.wantedColumn;
}

namespace {

// Row ends to read the expected values by: 0:10, 1:2, 2:3, 3:11 and 4:0. Byte and column differ
// only past the tab, so the end of row 2 is byte 3 but column 9.
TEST(CaretMove, KeysMoveTheCaretOverTheGrid) {
    // The rows as the detail dialog lays them out: the lines, then the empty
    // row after the last line end. Row 2 has a tab: "a" at column 0, the tab
    // from 1 to 7, "b" at 8.
    const TextGrid grid({"alpha beta", "ab", "a\tb", "longer line", ""});
    using K = CaretKey;
    // A caret with nothing selected, remembering column `w`.
    const auto at = [](std::size_t line, std::size_t byte, std::size_t w) {
        return CaretState{{line, byte}, {line, byte}, w};
    };
    struct Case {
        const char* what;
        CaretState from;
        CaretKey key;
        bool shift, ctrl;
        CaretState to;
    };
    // Sideways moves, Home and End set the wanted column to where the caret lands; vertical moves
    // carry it on unchanged. So Down from 0:9 stops at 1:2 still wanting 9, and a further Down
    // reaches 2:3. Within the tab the nearer edge wins: column 5 is 3 from its end at 8 and 4 from
    // its start at 1, giving byte 2, while column 4 gives byte 1. In both collapse cases the caret
    // stands at the opposite end from the result, so a plain step from the caret would fail them.
    const Case cases[] = {
        {"left steps a byte back", at(0, 3, 3), K::Left, false, false, at(0, 2, 2)},
        {"left at a line start goes to the end of the line above", at(1, 0, 0), K::Left, false, false, at(0, 10, 10)},
        {"left at the start of the text stays", at(0, 0, 0), K::Left, false, false, at(0, 0, 0)},
        {"left collapses a selection to its start", {{0, 2}, {1, 1}, 1}, K::Left, false, false, at(0, 2, 2)},
        {"shift+left grows the selection", {{0, 2}, {1, 1}, 1}, K::Left, true, false, {{0, 2}, {1, 0}, 0}},
        {"ctrl+left jumps to the word start", at(0, 10, 10), K::Left, false, true, at(0, 6, 6)},
        {"ctrl+left at a line start still goes up", at(1, 0, 0), K::Left, false, true, at(0, 10, 10)},
        {"right steps a byte on", at(0, 3, 3), K::Right, false, false, at(0, 4, 4)},
        {"right at a line end goes to the next line start", at(0, 10, 10), K::Right, false, false, at(1, 0, 0)},
        {"right at the end of the text stays", at(4, 0, 0), K::Right, false, false, at(4, 0, 0)},
        {"right collapses a selection to its end", {{1, 1}, {0, 2}, 2}, K::Right, false, false, at(1, 1, 1)},
        {"ctrl+right jumps over the word and the space", at(0, 0, 0), K::Right, false, true, at(0, 6, 6)},
        {"right over a tab counts its columns", at(2, 1, 1), K::Right, false, false, at(2, 2, 8)},
        {"down keeps to the wanted column past a short line", at(0, 9, 9), K::Down, false, false, {{1, 2}, {1, 2}, 9}},
        {"ctrl+down moves as down does", at(0, 5, 5), K::Down, false, true, {{1, 2}, {1, 2}, 5}},
        {"down lands after the tab past its middle", at(1, 2, 5), K::Down, false, false, {{2, 2}, {2, 2}, 5}},
        {"down beyond the tab line's end stops at its end", at(1, 2, 9), K::Down, false, false, {{2, 3}, {2, 3}, 9}},
        {"down on the last row stays", at(4, 0, 7), K::Down, false, false, at(4, 0, 7)},
        {"up keeps to the wanted column", {{3, 4}, {3, 4}, 4}, K::Up, false, false, {{2, 1}, {2, 1}, 4}},
        {"up on the first row stays", at(0, 3, 3), K::Up, false, false, at(0, 3, 3)},
        {"shift+down selects from the anchor", at(0, 3, 3), K::Down, true, false, {{0, 3}, {1, 2}, 3}},
        {"page down moves a page of rows", at(0, 3, 3), K::PageDown, false, false, {{2, 1}, {2, 1}, 3}},
        {"page down stops at the last row", at(3, 3, 3), K::PageDown, false, false, {{4, 0}, {4, 0}, 3}},
        {"page up moves a page of rows", at(3, 6, 6), K::PageUp, false, false, {{1, 2}, {1, 2}, 6}},
        {"page up stops at the first row", at(1, 1, 1), K::PageUp, false, false, at(0, 1, 1)},
        {"home goes to the line start", at(3, 6, 6), K::Home, false, false, at(3, 0, 0)},
        {"ctrl+home goes to the start of the text", at(3, 6, 6), K::Home, false, true, at(0, 0, 0)},
        {"end goes to the line end, in columns past a tab", at(2, 0, 0), K::End, false, false, at(2, 3, 9)},
        {"ctrl+end goes to the end of the text", at(1, 1, 1), K::End, false, true, at(4, 0, 0)},
        {"shift+end selects to the line end", at(3, 2, 2), K::End, true, false, {{3, 2}, {3, 11}, 11}},
        {"shift+home keeps the selection's anchor", {{3, 2}, {3, 11}, 11}, K::Home, true, false, {{3, 2}, {3, 0}, 0}},
    };
    // Small enough for five rows to show both a full page, row 0 to 2, and a cut one: row 3 would
    // go to 5 but stops at 4, and row 1 must stop at 0 rather than wrap below zero.
    constexpr std::size_t kPage = 2;
    for (const Case& c : cases) EXPECT_EQ(MoveCaretByKey(grid, c.from, c.key, c.shift, c.ctrl, kPage), c.to) << c.what;
}

TEST(CaretMove, AnEmptyTextKeepsTheCaretAtItsStart) {
    // An empty text is still one empty row, so 0:0 is a valid place for the caret.
    const TextGrid grid({""});
    // The page of 10 is longer than the grid, so the page keys have to stop at the only row. The
    // wanted column must stay 0 too, since whole states are compared.
    for (CaretKey key : {CaretKey::Left, CaretKey::Right, CaretKey::Up, CaretKey::Down, CaretKey::PageUp,
                         CaretKey::PageDown, CaretKey::Home, CaretKey::End})
        for (bool ctrl : {false, true})
            EXPECT_EQ(MoveCaretByKey(grid, {}, key, false, ctrl, 10), CaretState{})
                << static_cast<int>(key) << " ctrl " << ctrl;
}

}  // namespace
}  // namespace tovlin
