#pragma once
/// Code page helpers: DOS (866) to Windows Cyrillic (1251) conversion,
/// 1251 case mapping and 1251 to Unicode for display.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovlin {

/// 866 -> 1251, one byte for one byte. Characters of 866 that 1251 lacks
/// (box drawing, shades, a few symbols) get plain ASCII look-alikes.
extern const unsigned char kOemToAnsi[256];
/// 1251 upper-casing; every byte without a capital maps to itself.
extern const unsigned char kUpper1251[256];
/// 1251 lower-casing, the exact inverse of kUpper1251.
extern const unsigned char kLower1251[256];
/// 1251 -> Unicode code point. The one unassigned byte (0x98) maps to U+FFFD.
extern const char16_t kAnsiToUnicode[256];

inline unsigned char OemToAnsi(unsigned char c) { return kOemToAnsi[c]; }
inline unsigned char UpperAnsi(unsigned char c) { return kUpper1251[c]; }

/// Converts `size` bytes from 866 to 1251; `dst` may equal `src`.
void OemToAnsiCopy(char* dst, const char* src, std::size_t size);
/// Converts a line from 866 to 1251 in place; the length never changes.
inline void OemToAnsiInPlace(char* data, std::size_t size) { OemToAnsiCopy(data, data, size); }
inline void OemToAnsiInPlace(std::string& s) { OemToAnsiInPlace(s.data(), s.size()); }
std::string OemToAnsi(std::string_view oem);

/// Upper- and lower-cases 1251 text in place.
void MakeUpper1251(std::string& s);
void MakeLower1251(std::string& s);
std::string Upper1251(std::string_view s);

/// 1251 text as UTF-8, for terminals, UTF-8 files and message texts.
std::string AnsiToUtf8(std::string_view ansi);
/// The character a 1251 byte shows as on screen: its own, except for the
/// control bytes, which have no picture in a font and may break a line: NUL
/// and the unassigned 0x98 show as U+FFFD, 0x01 to 0x1F as the pictures DOS
/// gave them ("♦" for 0x04, "♪" for CR), 0x7F as "⌂".
char16_t ShownChar1251(unsigned char c);

/// The best 1251 byte for a Unicode code point; '?' where 1251 has none.
unsigned char UnicodeToAnsi(char32_t cp);
/// UTF-8 text as 1251; characters 1251 lacks become '?'.
std::string Utf8ToAnsi(std::string_view utf8);

/// Removes spaces (0x20) at the end, then at the start; tabs stay.
void TrimSpaces(std::string& s);

/// Byte-wise order over unsigned bytes, a prefix first: <0, 0, >0.
int CompareBytes(std::string_view a, std::string_view b);

}  // namespace tovlin
