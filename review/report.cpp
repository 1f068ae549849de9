#include "review/report.h"

#include "platform/codepage.h"

namespace tovlin {

std::string ErrorText(std::string_view firstKind) {
    std::string text;
    text.reserve(firstKind.size() + 48);
    AppendErrorText(text, firstKind);
    return text;
}

void AppendErrorText(std::string& out, std::string_view firstKind) {
    static const std::string prefix = Utf8ToAnsi("Не найден вид документа \"");
    out += prefix;
    out += firstKind;
    out += '"';
}

namespace {

// A number in decimal, its sign first, right-aligned in a field of `width` as
// "%*i" puts it. By hand rather than with snprintf: a report of a million
// lines spends most of its time there otherwise.
char* PutDecimal(char* out, std::uint64_t magnitude, bool negative, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits[n++] = '-';
    for (int pad = width - n; pad > 0; --pad) *out++ = ' ';
    while (n > 0) *out++ = digits[--n];
    return out;
}

}  // namespace

void AppendReportLine(std::string& out, std::uint64_t index, std::int32_t number, std::string_view errorText) {
    char head[64];
    char* p = PutDecimal(head, index + 1, false, 3);
    *p++ = '.';
    *p++ = ' ';
    const auto magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    p = PutDecimal(p, magnitude, number < 0, 6);
    for (int i = 0; i < 3; ++i) *p++ = ' ';
    out.append(head, static_cast<std::size_t>(p - head));
    out += errorText;
    out += "\r\n";
}

}  // namespace tovlin
