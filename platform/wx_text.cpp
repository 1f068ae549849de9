#include "platform/wx_text.h"

#include <string>

#include <wx/strconv.h>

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

namespace {

// Where wx's UTF-8 conversion puts a byte that is not valid UTF-8: the
// private-use code point kKeptByte + byte.
constexpr unsigned kKeptByte = 0x100000;

}  // namespace

wxString PathFromBytes(std::string_view bytes) {
    const std::string name(bytes);  // the conversion wants a NUL at the end
    const wxMBConvUTF8 keepBytes(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return wxString(name.c_str(), keepBytes);
}

wxString PathForDisplay(const wxString& path) {
    wxString shown;
    shown.reserve(path.length());
    for (wxUniChar ch : path) {
        const auto cp = static_cast<unsigned>(ch.GetValue());
        shown += cp >= kKeptByte && cp < kKeptByte + 0x100 ? wxUniChar(0xFFFD) : ch;
    }
    return shown;
}

std::string PathBytes(const wxString& path) {
#ifdef _WIN32
    return path.utf8_string();
#else
    return std::string(path.fn_str());
#endif
}

}  // namespace tovlin
