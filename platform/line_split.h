#pragma once
/// Lines kept as one run, each with its line end, as they stood in a file.

#include <string_view>

namespace tovlin {

/// Calls `take(line)` for each line of `run`: the run is split at LF and the
/// CR before each LF is dropped; a piece after the last LF is a line of its
/// own, and an empty run has no lines. A CR that is not before an LF stays.
template <class Take>
void ForEachLine(std::string_view run, Take&& take) {
    while (!run.empty()) {
        const std::size_t lf = run.find('\n');
        std::string_view line = run.substr(0, lf);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        take(line);
        run.remove_prefix(lf == std::string_view::npos ? run.size() : lf + 1);
    }
}

}  // namespace tovlin
