#pragma once
/// Where the keys of a read-only text view move its caret and selection, as
/// a function over the text grid, apart from any window.

#include <cstddef>

#include "review/text_grid.h"

namespace tovlin {

/// The keys that move the caret; each stands for its number pad twin too.
enum class CaretKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

/// The caret, the other end of the selection and the column that moving up
/// and down keeps to, however short the lines passed on the way.
struct CaretState {
    TextPos anchor, caret;
    std::size_t wantedColumn = 0;
    bool operator==(const CaretState&) const = default;
};

/// The state after `key`, with Shift (`extend`: the selection grows from its
/// anchor) and Ctrl (`word`: Left and Right jump by words, Home and End go to
/// the text's ends). Left and Right without Shift first collapse a selection
/// to its side; a page is `pageRows` rows. `state` must lie within `grid`.
CaretState MoveCaretByKey(const TextGrid& grid, const CaretState& state, CaretKey key, bool extend, bool word,
                          std::size_t pageRows);

}  // namespace tovlin
