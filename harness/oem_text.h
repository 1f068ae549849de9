#pragma once
/// 1251 text back in code page 866, as exports are written and as the scan
/// hands its runs over to the error store (866, each line with its line end).

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "scan/doc_record.h"

namespace tovlin::harness {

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

/// `ansi` byte by byte through OemFor.
inline std::string AnsiToOem(std::string_view ansi) {
    std::string oem;
    oem.reserve(ansi.size());
    for (char c : ansi) oem += OemFor(c);
    return oem;
}

/// 1251 lines as the scan hands them over: 866, each line ended by LF, or by
/// CR LF where the line itself ends in CR (as it stood in the export).
inline std::string OemRun(const Lines& ansiLines) {
    std::string run;
    for (const std::string& line : ansiLines) {
        run += AnsiToOem(line);
        if (!line.empty() && line.back() == '\r') run += '\r';
        run += '\n';
    }
    return run;
}

}  // namespace tovlin::harness
