/*
 * Turns one key press into a new caret state, using only the grid and the old state, so it holds
 * nothing between calls. The switch works out the new caret position, and the single return
 * derives the anchor and the wanted column from it. CDocTextCtrl::OnKeyDown calls it and stores
 * the result.
 */
#include "review/caret_move.h"

#include <algorithm>

namespace tovlin {

CaretState MoveCaretByKey(const TextGrid& grid, const CaretState& state, CaretKey key, bool extend, bool word,
                          std::size_t pageRows) {
    const TextPos from = std::min(state.anchor, state.caret), to = std::max(state.anchor, state.caret);
    const bool selected = state.anchor != state.caret;
    // The grid must have at least one line, or this unsigned subtraction wraps to a huge index.
    const std::size_t lastLine = grid.LineCount() - 1;
    TextPos p = state.caret;
    bool vertical = false;
    switch (key) {
        case CaretKey::Left:
            if (selected && !extend)
                p = from;
            else if (p.byte == 0)
                p = p.line > 0 ? TextPos{p.line - 1, grid.Line(p.line - 1).size()} : p;
            else
                p.byte = word ? grid.PreviousWordStart(p) : p.byte - 1;
            break;
        case CaretKey::Right:
            if (selected && !extend)
                p = to;
            else if (p.byte == grid.Line(p.line).size())
                p = p.line < lastLine ? TextPos{p.line + 1, 0} : p;
            else
                p.byte = word ? grid.NextWordStart(p) : p.byte + 1;
            break;
        case CaretKey::Up:
            // Uses the wanted column, not the caret's own: from column 40 through a line of 5 the
            // caret comes back to 40 on the next long line.
            if (p.line > 0) p = {p.line - 1, grid.ByteAt(p.line - 1, state.wantedColumn)};
            vertical = true;
            break;
        case CaretKey::Down:
            if (p.line < lastLine) p = {p.line + 1, grid.ByteAt(p.line + 1, state.wantedColumn)};
            vertical = true;
            break;
        case CaretKey::PageUp:
            // Compared before subtracting, as the values are unsigned: with a page of 20, row 30
            // goes to 10 and row 5 to 0.
            p.line = p.line > pageRows ? p.line - pageRows : 0;
            p.byte = grid.ByteAt(p.line, state.wantedColumn);
            vertical = true;
            break;
        case CaretKey::PageDown:
            p.line = std::min(p.line + pageRows, lastLine);
            p.byte = grid.ByteAt(p.line, state.wantedColumn);
            vertical = true;
            break;
        case CaretKey::Home: p = word ? TextPos{} : TextPos{p.line, 0}; break;
        case CaretKey::End: p = word ? grid.End() : TextPos{p.line, grid.Line(p.line).size()}; break;
    }
    return {extend ? state.anchor : p, p, vertical ? state.wantedColumn : grid.ColumnOf(p)};
}

}  // namespace tovlin
