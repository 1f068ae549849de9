#pragma once
/// Distinct synthetic document kinds for the dictionary benchmarks.

#include <cstdint>
#include <string>

namespace tovlin::harness {

/// Kind number `n` in code page 866: 8 to 16 capital letters, a space, and
/// `n` written in four letters, so no two kinds are equal.
std::string SyntheticKind866(std::uint32_t n);

}  // namespace tovlin::harness
