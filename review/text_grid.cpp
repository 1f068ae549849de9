/*
 * Converts between byte offsets and screen columns for lines of single-byte text, and finds word
 * boundaries in them. The constructor measures each line once; the column lookups then treat byte
 * and column as the same number unless the line was flagged as holding a tab. Word searches work
 * on bytes alone and ignore columns. Byte offsets past a line's end are clamped, but line indexes
 * are not checked, so callers must keep them in range.
 */
#include "review/text_grid.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace tovlin {

namespace {

// The result is strictly past `column`, so a tab takes at least one column: 7 gives 8, and 8 gives
// 16.
std::size_t NextTabStop(std::size_t column) { return (column / TextGrid::kTabWidth + 1) * TextGrid::kTabWidth; }

// Columns of `line` up to byte `end`.
std::size_t ColumnsUpTo(std::string_view line, std::size_t end) {
    std::size_t column = 0;
    // `end` must not exceed the line's size. For "a\tb" and end 2, the column goes to 1, then 8.
    for (std::size_t i = 0; i < end; ++i) column = line[i] == '\t' ? NextTabStop(column) : column + 1;
    return column;
}

enum class ByteClass { Space, Word, Other };

ByteClass ClassOf(unsigned char c) {
    if (c == ' ' || c == '\t') return ByteClass::Space;
    return IsWordByte1251(c) ? ByteClass::Word : ByteClass::Other;
}

}  // namespace

bool IsWordByte1251(unsigned char c) {
    if ((c >= '0' && c <= '9') || c == '_') return true;
    // A letter is recognised by having a case partner: capitals differ from their lower-case
    // entry, small letters from their upper-case one, so both tables are needed.
    return kUpper1251[c] != c || kLower1251[c] != c;
}

TextGrid::TextGrid(std::vector<std::string_view> lines) : m_lines(std::move(lines)) {
    m_widths.reserve(m_lines.size());
    m_hasTabs.reserve(m_lines.size());
    for (std::string_view line : m_lines) {
        // An empty view may hold a null pointer, which memchr must not be given.
        const bool tabs = !line.empty() && std::memchr(line.data(), '\t', line.size()) != nullptr;
        m_hasTabs.push_back(tabs);
        m_widths.push_back(tabs ? ColumnsUpTo(line, line.size()) : line.size());
        m_maxWidth = std::max(m_maxWidth, m_widths.back());
    }
}

std::size_t TextGrid::ColumnOf(TextPos pos) const {
    const std::string_view line = m_lines[pos.line];
    const std::size_t byte = std::min(pos.byte, line.size());
    return m_hasTabs[pos.line] ? ColumnsUpTo(line, byte) : byte;
}

std::size_t TextGrid::ByteAt(std::size_t lineIndex, std::size_t column) const {
    const std::string_view line = m_lines[lineIndex];
    if (!m_hasTabs[lineIndex]) return std::min(column, line.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const std::size_t next = line[i] == '\t' ? NextTabStop(at) : at + 1;
        // Only a tab can be split. For one spanning columns 0 to 8, column 4 ties and stays before
        // it, while column 5 lands after it.
        if (column < next) return column - at <= next - column ? i : i + 1;
        at = next;
    }
    return line.size();
}

std::string TextGrid::Cells(std::size_t lineIndex, std::size_t first, std::size_t count) const {
    const std::string_view line = m_lines[lineIndex];
    if (!m_hasTabs[lineIndex]) {
        // substr throws when its start lies past the end.
        if (first >= line.size()) return {};
        return std::string(line.substr(first, count));
    }
    std::string out;
    std::size_t column = 0;
    const std::size_t last = first + count;  // one past
    for (std::size_t i = 0; i < line.size() && column < last; ++i) {
        const std::size_t next = line[i] == '\t' ? NextTabStop(column) : column + 1;
        // A tab cut by the window yields only its visible part: "a\tb" from column 3 gives five
        // spaces, then "b".
        if (next > first) {
            if (line[i] == '\t')
                out.append(std::min(next, last) - std::max(column, first), ' ');
            else
                out += line[i];
        }
        column = next;
    }
    return out;
}

std::pair<std::size_t, std::size_t> TextGrid::WordAt(TextPos pos) const {
    const std::string_view line = m_lines[pos.line];
    if (line.empty()) return {0, 0};
    // A place at the end of the line means the byte before it.
    const std::size_t at = std::min(pos.byte, line.size() - 1);
    const ByteClass kind = ClassOf(static_cast<unsigned char>(line[at]));
    std::size_t begin = at, end = at + 1;
    while (begin > 0 && ClassOf(static_cast<unsigned char>(line[begin - 1])) == kind) --begin;
    while (end < line.size() && ClassOf(static_cast<unsigned char>(line[end])) == kind) ++end;
    return {begin, end};
}

std::size_t TextGrid::NextWordStart(TextPos pos) const {
    const std::string_view line = m_lines[pos.line];
    std::size_t i = std::min(pos.byte, line.size());
    if (i == line.size()) return i;
    // From offset 0 of "foo  bar" this passes "foo", then the blanks, and stops at 5.
    const ByteClass kind = ClassOf(static_cast<unsigned char>(line[i]));
    while (i < line.size() && ClassOf(static_cast<unsigned char>(line[i])) == kind) ++i;
    while (i < line.size() && ClassOf(static_cast<unsigned char>(line[i])) == ByteClass::Space) ++i;
    return i;
}

std::size_t TextGrid::PreviousWordStart(TextPos pos) const {
    const std::string_view line = m_lines[pos.line];
    std::size_t i = std::min(pos.byte, line.size());
    while (i > 0 && ClassOf(static_cast<unsigned char>(line[i - 1])) == ByteClass::Space) --i;
    // Only blanks came before, so no byte is left to classify.
    if (i == 0) return 0;
    const ByteClass kind = ClassOf(static_cast<unsigned char>(line[i - 1]));
    while (i > 0 && ClassOf(static_cast<unsigned char>(line[i - 1])) == kind) --i;
    return i;
}

TextPos TextGrid::End() const {
    // Without lines, size() - 1 would wrap around; the place returned then names no existing line.
    if (m_lines.empty()) return {};
    return {m_lines.size() - 1, m_lines.back().size()};
}

}  // namespace tovlin
