#pragma once
/// Texts of the error list and of the report file, in 1251.

#include <cstdint>
#include <string>
#include <string_view>

namespace tovlin {

/// "Не найден вид документа \"KIND\"" in 1251; `firstKind` as read.
std::string ErrorText(std::string_view firstKind);
/// Appends ErrorText(firstKind) to `out`.
void AppendErrorText(std::string& out, std::string_view firstKind);

/// Appends report line `index` (from 0): "%3i. %6i   %s" and CR LF. The row
/// number is 64-bit: a streamed export may hold more than 2^31 errors.
void AppendReportLine(std::string& out, std::uint64_t index, std::int32_t number, std::string_view errorText);

}  // namespace tovlin
