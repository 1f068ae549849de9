/*
 * Converts text between UTF-8 and UTF-16 in two passes: a call without a buffer returns the length
 * needed, and a second call fills a string of that size.
 */
#include "platform/win_unicode.h"

#include <climits>

#include <windows.h>  // MultiByteToWideChar, WideCharToMultiByte

namespace tovlin {

bool WidenUtf8(std::string_view utf8, std::wstring& wide) {
    wide.clear();
    // The API fails on a length of 0, so empty text is accepted before the call.
    if (utf8.empty()) return true;
    if (utf8.size() > INT_MAX) return false;
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0) return false;
    wide.resize(static_cast<std::size_t>(n));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
    return true;
}

std::string NarrowToUtf8(std::wstring_view wide) {
    // The API takes int lengths; empty text, text too long for an int and a failed conversion give
    // the same empty string.
    if (wide.empty() || wide.size() > INT_MAX) return {};
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

}  // namespace tovlin
