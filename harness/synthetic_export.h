#pragma once
/// Synthetic exports for the benchmarks, the tests that need many errors and
/// the pictures: realistic records in code page 866 with CR LF line ends.

#include <cstdint>
#include <string>
#include <vector>

namespace tovlin::harness {

struct ExportShape {
    double faultyShare = 0.10;  ///< records whose title names none of their kinds
    std::uint32_t randomState = 20261216;
};

/// Appends records to `out` until it holds at least `bytes` bytes. Returns
/// the number of records written.
std::uint64_t AppendExport(std::string& out, std::uint64_t bytes, const ExportShape& shape);

/// The dict.dat bytes of the dictionary the synthetic exports are checked
/// with, after `firstKinds` (UTF-8).
std::string SyntheticDictionary(const std::vector<std::string>& firstKinds = {});

}  // namespace tovlin::harness
