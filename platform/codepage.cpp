/*
 * Converts text between code page 866, Windows-1251 and Unicode, mostly by looking each byte up in
 * 256-entry tables. The 866 to 1251 path adds a fast route for blocks of sixteen bytes and falls
 * back on the same table. Unicode to 1251 searches a sorted reverse table built on first use, and
 * the UTF-8 reader decodes code points and passes them to it. Characters or byte sequences that
 * cannot be converted become '?' instead of an error. Trimming and comparing work on plain bytes.
 */
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>  // SSE2
#endif

namespace tovlin {

// Each block is loaded whole before it is stored at the same offset, which is why `dst` may equal
// `src`; buffers that overlap in another way are not covered.
void OemToAnsiCopy(char* dst, const char* src, std::size_t size) {
    auto* out = reinterpret_cast<unsigned char*>(dst);
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Russian text is nearly all ASCII and the letters А-п (0x80-0xAF, +0x40)
    // and р-я (0xE0-0xEF, +0x10): sixteen bytes at a time while a block holds
    // nothing else; any other byte sends the block through the table.
    const __m128i lo1 = _mm_set1_epi8(static_cast<char>(0x80)), hi1 = _mm_set1_epi8(static_cast<char>(0xAF));
    const __m128i lo2 = _mm_set1_epi8(static_cast<char>(0xE0)), hi2 = _mm_set1_epi8(static_cast<char>(0xEF));
    const __m128i ascii = _mm_set1_epi8(0x7F);
    const __m128i add1 = _mm_set1_epi8(0x40), add2 = _mm_set1_epi8(0x10);
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // SSE2 compares bytes only as signed, which would put 0x80 below 0x7F. Here max(x, lo) ==
        // x stands for x >= lo, and min(x, hi) == x for x <= hi, both unsigned.
        const __m128i m1 =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, lo1), x), _mm_cmpeq_epi8(_mm_min_epu8(x, hi1), x));
        const __m128i m2 =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, lo2), x), _mm_cmpeq_epi8(_mm_min_epu8(x, hi2), x));
        const __m128i m0 = _mm_cmpeq_epi8(_mm_min_epu8(x, ascii), x);
        // The mask has one bit for each byte, so 0xFFFF means that all sixteen are in one of the
        // three ranges.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), m2)) != 0xFFFF) {
            for (std::size_t k = i; k < i + 16; ++k) out[k] = kOemToAnsi[in[k]];
            continue;
        }
        // The ranges do not overlap, so each byte gets 0x40, 0x10 or nothing added: 0x8F becomes
        // 0xCF and 0xE0 becomes 0xF0.
        const __m128i y = _mm_add_epi8(x, _mm_or_si128(_mm_and_si128(m1, add1), _mm_and_si128(m2, add2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), y);
    }
#endif
    // Takes the tail of fewer than sixteen bytes, or the whole text where SSE2 is not built in.
    for (; i < size; ++i) out[i] = kOemToAnsi[in[i]];
}

std::string OemToAnsi(std::string_view oem) {
    std::string s(oem);
    OemToAnsiInPlace(s);
    return s;
}

void MakeUpper1251(std::string& s) {
    // The cast matters where char is signed: a Cyrillic byte would otherwise index before the
    // table.
    for (char& c : s) c = static_cast<char>(kUpper1251[static_cast<unsigned char>(c)]);
}

void MakeLower1251(std::string& s) {
    for (char& c : s) c = static_cast<char>(kLower1251[static_cast<unsigned char>(c)]);
}

std::string Upper1251(std::string_view s) {
    std::string r(s);
    MakeUpper1251(r);
    return r;
}

// Three bytes are enough, as the values passed in come from a table of 16-bit code points. U+0416
// takes the middle branch and gives D0 96.
static void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    // Two bytes a character cover ASCII and Cyrillic; a few signs such as "€" take three, and then
    // the string may grow.
    out.reserve(ansi.size() * 2);
    for (unsigned char c : ansi) AppendUtf8(out, kAnsiToUnicode[c]);
    return out;
}

namespace {
// Reverse of kAnsiToUnicode for the code points above ASCII, sorted for lookup.
struct ReverseEntry {
    char16_t cp;
    unsigned char byte;
};

const std::array<ReverseEntry, 128>& ReverseTable() {
    static const std::array<ReverseEntry, 128> table = [] {
        std::array<ReverseEntry, 128> t{};
        for (int i = 0; i < 128; ++i) t[i] = {kAnsiToUnicode[128 + i], static_cast<unsigned char>(128 + i)};
        // The binary search in UnicodeToAnsi needs this order, which 1251 itself does not have.
        std::sort(t.begin(), t.end(), [](auto a, auto b) { return a.cp < b.cp; });
        return t;
    }();
    return table;
}
}  // namespace

unsigned char UnicodeToAnsi(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    // The table holds U+FFFD for the unassigned byte 0x98; without this test the replacement
    // character would turn into that byte.
    if (cp == 0xFFFD || cp > 0xFFFF) return '?';
    const auto& t = ReverseTable();
    auto it = std::lower_bound(t.begin(), t.end(), cp, [](const ReverseEntry& e, char32_t v) { return e.cp < v; });
    // The search gives the first entry not below `cp`, which may be a different character or the
    // end.
    if (it != t.end() && it->cp == cp) return it->byte;
    return '?';
}

std::string Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    while (i < n) {
        unsigned char c = p[i];
        char32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gives a single '?' for all that is left, and
        // nothing past the end is read.
        if (i + len > n) {
            out += '?';
            break;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is given up, so the byte that broke the sequence is looked at
            // afresh: D0 41 gives "?A".
            out += '?';
            ++i;
            continue;
        }
        out += static_cast<char>(UnicodeToAnsi(cp));
        i += len;
    }
    return out;
}

namespace {

// The pictures DOS shows for the control bytes 0x01 to 0x1F, which an
// export, a DOS file, may hold: the title markers begin with two 0x04, "♦♦".
constexpr char16_t kDosControlPictures[32] = {
    0xFFFD, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

}  // namespace

char16_t ShownChar1251(unsigned char c) {
    if (c < 0x20) return kDosControlPictures[c];
    if (c == 0x7F) return 0x2302;  // "⌂"
    return kAnsiToUnicode[c];
}

void TrimSpaces(std::string& s) {
    const auto last = s.find_last_not_of(' ');
    if (last == std::string::npos) {
        s.clear();
        return;
    }
    // Cutting the end first leaves fewer bytes to move when the start is erased.
    s.erase(last + 1);
    s.erase(0, s.find_first_not_of(' '));
}

int CompareBytes(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    // An empty view may have a null pointer, which memcmp must not be given even for zero bytes.
    if (n != 0) {
        int r = std::memcmp(a.data(), b.data(), n);  // memcmp compares as unsigned char
        if (r != 0) return r < 0 ? -1 : 1;
    }
    // With the common part equal the shorter text comes first: "ab" against "abc" gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace tovlin
