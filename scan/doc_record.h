#pragma once
/// One parsed record of an export file.

#include <cstdint>
#include <string>
#include <vector>

namespace tovlin {

/// Ordered lines of 1251 text.
using Lines = std::vector<std::string>;

/// A document of the export: its number in the database and the lines of its
/// fields 5 (kinds), 9 and 18 (text), all in 1251.
struct DocRecord {
    std::int32_t number = 0;
    Lines kinds;
    Lines tagNineLines;
    Lines textLines;

    bool operator==(const DocRecord&) const = default;
};

/// Where a record's bytes stand in the export: [begin, end).
struct RecordPlace {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

}  // namespace tovlin
