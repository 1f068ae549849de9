#pragma once
/// Texts of time spans.

#include <cstdint>
#include <string>

namespace tovlin {

/// Elapsed seconds as "MM:SS" under an hour and "H:MM:SS" from one hour on.
/// Negative spans read as 0.
std::string FormatElapsed(std::int64_t seconds);

}  // namespace tovlin
