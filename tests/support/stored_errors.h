#pragma once
// Records given as 1251 lines turned into the runs that the scan hands over
// to the error store (866, each line with its line end).

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/codepage.h"
#include "scan/doc_record.h"
#include "tests/support/memory_scratch.h"

namespace tovlin::test {

/// The 866 byte that the scan reads as the 1251 byte `ansi`; a byte that no
/// 866 byte becomes is refused (std::invalid_argument).
inline char OemFor(char ansi) {
    static const auto inverse = [] {
        std::array<int, 256> table;
        table.fill(-1);
        for (int c = 255; c >= 0; --c) table[OemToAnsi(static_cast<unsigned char>(c))] = c;
        return table;
    }();
    const int oem = inverse[static_cast<unsigned char>(ansi)];
    if (oem >= 0) return static_cast<char>(oem);
    throw std::invalid_argument("no 866 byte reads as 1251 byte " + std::to_string(static_cast<unsigned char>(ansi)));
}

/// 1251 lines as the scan hands them over: 866, each line ended by LF, or by
/// CR LF where the line itself ends in CR (as it stood in the export).
inline std::string OemRun(const Lines& ansiLines) {
    std::string run;
    for (const std::string& line : ansiLines) {
        for (char c : line) run += OemFor(c);
        if (!line.empty() && line.back() == '\r') run += '\r';
        run += '\n';
    }
    return run;
}

/// Adds a record given as 1251 lines to anything that takes the scan's
/// runs (the view, the error list, the store).
template <class Target>
void AddErrorLines(Target& target, std::int32_t number, const Lines& kinds, const Lines& tagNineLines,
                   const Lines& textLines) {
    target.AddError(number, kinds, OemRun(tagNineLines), OemRun(textLines));
}

}  // namespace tovlin::test
