#pragma once
/// The arithmetic of the scan's progress dialog, kept apart from its window.

#include <cstdint>
#include <string>

namespace tovlin {

/// Seconds still needed at the average rate so far: trunc((L / P) * E - 1) - E,
/// at least 0. A position of 0 (nothing reported yet) or an estimate that is
/// not finite gives 0.
std::int32_t RemainingSeconds(std::uint64_t length, std::uint64_t position, std::int64_t elapsed);

/// "%02i:%02i" of minutes and seconds; minutes are not wrapped at 60.
std::string FormatRemaining(std::int32_t seconds);

/// trunc(position / length * 100); 0 when the length is 0.
int PercentOf(std::uint64_t position, std::uint64_t length);

}  // namespace tovlin
