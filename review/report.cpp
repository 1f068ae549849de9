#include "review/report.h"

#include <cstdio>

#include "platform/codepage.h"

namespace tovlin {

std::string ErrorText(std::string_view firstKind) {
    static const std::string prefix = Utf8ToAnsi("Не найден вид документа \"");
    std::string text;
    text.reserve(prefix.size() + firstKind.size() + 1);
    text += prefix;
    text += firstKind;
    text += '"';
    return text;
}

void AppendReportLine(std::string& out, std::uint64_t index, std::int32_t number, std::string_view errorText) {
    char head[48];
    const int n = std::snprintf(head, sizeof head, "%3llu. %6i   ", static_cast<unsigned long long>(index) + 1,
                                static_cast<int>(number));
    out.append(head, static_cast<std::size_t>(n));
    out += errorText;
    out += "\r\n";
}

}  // namespace tovlin
