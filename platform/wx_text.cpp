#include "platform/wx_text.h"

#include "platform/codepage.h"

namespace tovlin {

wxString FromAnsi(std::string_view ansi) {
    wxString out;
    out.reserve(ansi.size());
    for (unsigned char c : ansi) {
        const char16_t cp = c == 0 ? char16_t(0xFFFD) : kAnsiToUnicode[c];
        out += wxUniChar(static_cast<unsigned>(cp));
    }
    return out;
}

std::string ToAnsi(const wxString& text) {
    std::string out;
    out.reserve(text.length());
    for (wxUniChar ch : text) out += static_cast<char>(UnicodeToAnsi(static_cast<char32_t>(ch.GetValue())));
    return out;
}

}  // namespace tovlin
