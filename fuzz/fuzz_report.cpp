// Any bytes as one error of the report: its line has the layout "%3i. %6i   "
// then "Не найден вид документа \"KIND\"" and CR LF, checked here against a
// layout built apart from the report's own, and comes back from UTF-8 (as the
// checker prints it) byte for byte, but for the one byte 1251 leaves unassigned.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/codepage.h"
#include "review/report.h"

namespace {

// The row index type of the report line, whatever its width.
template <typename F>
struct IndexOf;
template <typename R, typename Out, typename I, typename... Rest>
struct IndexOf<R (*)(Out, I, Rest...)> {
    using type = I;
};
using Index = IndexOf<decltype(&tovlin::AppendReportLine)>::type;

std::string RightAligned(std::string digits, std::size_t width) {
    return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

template <typename T>
T Take(std::string_view& in) {
    T value{};
    const std::size_t n = std::min(sizeof value, in.size());
    std::memcpy(&value, in.data(), n);
    in.remove_prefix(n);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // Rows count from 1: the index runs to one below the type's largest value.
    const auto index =
        static_cast<Index>(Take<std::uint64_t>(in) % static_cast<std::uint64_t>(std::numeric_limits<Index>::max()));
    const auto number = Take<std::int32_t>(in);
    const std::string_view kind = in;

    std::string line = "previous line\r\n";
    tovlin::AppendReportLine(line, index, number, tovlin::ErrorText(kind));

    const std::string expected = "previous line\r\n" +
                                 RightAligned(std::to_string(static_cast<std::uint64_t>(index) + 1), 3) + ". " +
                                 RightAligned(std::to_string(number), 6) + "   " +
                                 tovlin::Utf8ToAnsi("Не найден вид документа \"") + std::string(kind) + "\"\r\n";
    if (line != expected) std::abort();

    const std::string back = tovlin::Utf8ToAnsi(tovlin::AnsiToUtf8(line));
    if (back.size() != line.size()) std::abort();
    for (std::size_t i = 0; i < line.size(); ++i)
        if (back[i] != (line[i] == '\x98' ? '?' : line[i])) std::abort();
    return 0;
}
