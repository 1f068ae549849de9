#pragma once
// Test-side encoders of Russian text, written apart from the core's own tables
// so that a wrong entry there cannot hide in both the input and the expectation.

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovlin::test {

namespace detail {
inline char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
        char32_t cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
        i += 2;
        return cp;
    }
    if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
        char32_t cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6 |
                      (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
        i += 3;
        return cp;
    }
    throw std::invalid_argument("test text: unsupported UTF-8");
}
}  // namespace detail

/// UTF-8 (ASCII, Cyrillic letters, Ё/ё, №) as code page 1251 bytes.
inline std::string Cp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = detail::NextCodePoint(utf8, i);
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp >= 0x410 && cp <= 0x44F)
            out += static_cast<char>(0xC0 + (cp - 0x410));
        else if (cp == 0x401)
            out += '\xA8';
        else if (cp == 0x451)
            out += '\xB8';
        else if (cp == 0x2116)
            out += '\xB9';
        else if (cp == 0xA0)
            out += '\xA0';
        else
            throw std::invalid_argument("test text: no 1251 byte");
    }
    return out;
}

/// Each UTF-8 line as code page 1251 bytes.
inline std::vector<std::string> Cp1251Lines(std::initializer_list<std::string_view> utf8) {
    std::vector<std::string> out;
    for (std::string_view s : utf8) out.push_back(Cp1251(s));
    return out;
}

/// UTF-8 (ASCII, Cyrillic letters, Ё/ё, №, the box-drawing line ─) as code
/// page 866 bytes.
inline std::string Cp866(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = detail::NextCodePoint(utf8, i);
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp >= 0x410 && cp <= 0x43F)
            out += static_cast<char>(0x80 + (cp - 0x410));
        else if (cp >= 0x440 && cp <= 0x44F)
            out += static_cast<char>(0xE0 + (cp - 0x440));
        else if (cp == 0x401)
            out += '\xF0';
        else if (cp == 0x451)
            out += '\xF1';
        else if (cp == 0x2116)
            out += '\xFC';
        else if (cp == 0xA0)
            out += '\xFF';
        else if (cp == 0x2500)
            out += '\xC4';
        else
            throw std::invalid_argument("test text: no 866 byte");
    }
    return out;
}

/// Each UTF-8 line as code page 866 bytes.
inline std::vector<std::string> Cp866Lines(std::initializer_list<std::string_view> utf8) {
    std::vector<std::string> out;
    for (std::string_view s : utf8) out.push_back(Cp866(s));
    return out;
}

/// Bytes as hex pairs, for readable failure messages.
inline std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace tovlin::test
