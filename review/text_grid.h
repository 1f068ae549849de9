#pragma once
/// Lines of 1251 text on a fixed-pitch grid: the column a byte stands in, the
/// byte a column shows, and what a row shows from some column on. A tab
/// advances to the next multiple of eight columns; every other byte takes one
/// column. Lines without a tab, by far the most, cost nothing to look up; a
/// line with tabs is walked from its start.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovlin {

/// A place between two bytes of the text: a line and a byte offset in it.
struct TextPos {
    std::size_t line = 0;
    std::size_t byte = 0;
    auto operator<=>(const TextPos&) const = default;
};

class TextGrid {
public:
    static constexpr std::size_t kTabWidth = 8;

    TextGrid() = default;
    /// Lays out `lines`; the grid keeps the views, so the bytes must outlive it.
    explicit TextGrid(std::vector<std::string_view> lines);

    std::size_t LineCount() const { return m_lines.size(); }
    std::string_view Line(std::size_t line) const { return m_lines[line]; }
    /// Columns that line `line` takes.
    std::size_t Width(std::size_t line) const { return m_widths[line]; }
    /// The widest line's columns.
    std::size_t MaxWidth() const { return m_maxWidth; }

    /// The column at which the byte at `pos` starts (the line's width at its end).
    std::size_t ColumnOf(TextPos pos) const;
    /// The place in line `line` nearest to the left edge of `column`; past
    /// the end of the line, its end.
    std::size_t ByteAt(std::size_t line, std::size_t column) const;
    /// What columns `first` to `first + count - 1` of line `line` show: its
    /// bytes with tabs as spaces; shorter where the line ends before.
    std::string Cells(std::size_t line, std::size_t first, std::size_t count) const;

    /// The start and the end of the word or the run of other bytes at `pos`,
    /// as a double click selects it.
    std::pair<std::size_t, std::size_t> WordAt(TextPos pos) const;
    /// The place a word jump leaves `pos` for, forward or back; it stays in
    /// the line.
    std::size_t NextWordStart(TextPos pos) const;
    std::size_t PreviousWordStart(TextPos pos) const;

    /// The last place of the text.
    TextPos End() const;

private:
    std::vector<std::string_view> m_lines;
    std::vector<std::size_t> m_widths;
    std::vector<bool> m_hasTabs;
    std::size_t m_maxWidth = 0;
};

/// Whether a 1251 byte belongs to a word: a letter of any case, a digit or "_".
bool IsWordByte1251(unsigned char c);

}  // namespace tovlin
