/*
 * Checks the code page tables and the functions built on them: 866 to 1251, casing within 1251,
 * 1251 to UTF-8 and back, trimming and byte comparison. The tables are compared with ranges and
 * pairs spelled out here, and the string functions with the tables or with literal text. Literals
 * are UTF-8 and are turned into single-byte text by Cp1251 and Cp866, while hex escapes give raw
 * bytes directly. UpperPairs supplies the expected casing for both directions.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Cp866;

TEST(CodePage, UpperAndLowerAreInverse) {
    for (int c = 0; c < 256; ++c) {
        const unsigned char up = kUpper1251[c];
        // Only bytes that upper-casing changes are followed back: 0xE0 goes to 0xC0 and must
        // return to 0xE0.
        if (up != c) {
            EXPECT_EQ(kLower1251[up], c) << c;
        }
    }
}

TEST(CodePage, OemLettersBecomeTheirWindowsLetters) {
    struct Range {
        int oemFirst, oemLast, ansiFirst;
        const char* what;
    };
    // Letters in a range keep their distance from its start: 866 byte 0xE3 is expected at 0xF0 + 3
    // = 0xF3. The small letters need two ranges because 866 does not store them in one run.
    const Range ranges[] = {
        {0x80, 0x9F, 0xC0, "capitals А-Я"},
        {0xA0, 0xAF, 0xE0, "small а-п"},
        {0xE0, 0xEF, 0xF0, "small р-я"},
        {0xF0, 0xF0, 0xA8, "Ё"},
        {0xF1, 0xF1, 0xB8, "ё"},
        {0xF2, 0xF2, 0xAA, "Є"},
        {0xF3, 0xF3, 0xBA, "є"},
        {0xF4, 0xF4, 0xAF, "Ї"},
        {0xF5, 0xF5, 0xBF, "ї"},
        {0xF6, 0xF6, 0xA1, "Ў"},
        {0xF7, 0xF7, 0xA2, "ў"},
        {0xFC, 0xFC, 0xB9, "№"},
        {0xFF, 0xFF, 0xA0, "no-break space"},
    };
    for (const auto& r : ranges)
        for (int b = r.oemFirst; b <= r.oemLast; ++b)
            EXPECT_EQ(kOemToAnsi[b], r.ansiFirst + (b - r.oemFirst)) << r.what << ", 866 byte " << b;
}

// The Ukrainian and Belarusian letters of 866 as the report shows them: a
// wrong entry in either table shows another letter.
TEST(CodePage, OemUkrainianAndBelarusianLettersReachTheReport) {
    // Goes through both tables in turn: 0xF2 becomes 0xAA in 1251, and that becomes Є in UTF-8.
    EXPECT_EQ(AnsiToUtf8(OemToAnsi("\xF2\xF3\xF4\xF5\xF6\xF7")), "ЄєЇїЎў");
}

TEST(CodePage, OemControlBytesAndAsciiStayAsTheyAre) {
    for (int b = 0; b < 0x80; ++b) EXPECT_EQ(kOemToAnsi[b], b) << b;
}

TEST(CodePage, OemConversionKeepsTheLength) {
    std::string all;
    // Includes NUL, so the conversion has to go by the length and not stop at a terminator.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string converted = OemToAnsi(all);
    ASSERT_EQ(converted.size(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<unsigned char>(converted[static_cast<std::size_t>(b)]), kOemToAnsi[b]) << b;

    std::string inPlace = all;
    OemToAnsiInPlace(inPlace);
    EXPECT_EQ(inPlace, converted);
}

// Buffers of every length and alignment, mostly of the bytes that a fast
// block-wise conversion may treat apart (ASCII and letters), with a stray
// other byte now and then.
TEST(CodePage, OemConversionOfBlocksMatchesTheTable) {
    // A fixed seed repeats the same buffers in every run, so a failure can be reproduced from its
    // size and offset.
    std::mt19937 rng(866u);
    const auto pick = [&]() -> unsigned char {
        // One byte in ten may be anything; the rest divide evenly between ASCII, 0x80 to 0xAF and
        // 0xE0 to 0xEF. Runs of easy bytes are thus broken at changing places.
        switch (rng() % 10) {
            case 0: return static_cast<unsigned char>(rng() % 256);
            case 1:
            case 2:
            case 3: return static_cast<unsigned char>(rng() % 128);
            case 4:
            case 5:
            case 6: return static_cast<unsigned char>(0x80 + rng() % 0x30);
            default: return static_cast<unsigned char>(0xE0 + rng() % 0x10);
        }
    };
    for (int round = 0; round < 20; ++round)
        for (std::size_t size = 0; size <= 70; ++size)
            for (std::size_t offset = 0; offset < 4; ++offset) {
                // The offset shifts the start of the converted part against the buffer's
                // alignment. The bytes before it stay 'z' and are compared as well.
                std::string src(offset + size, 'z');
                for (std::size_t i = offset; i < src.size(); ++i) src[i] = static_cast<char>(pick());
                std::string expected = src;
                // The reference goes one byte at a time through the table, so any block-wise path
                // has to agree with it, including the leftover bytes at the end.
                for (std::size_t i = offset; i < expected.size(); ++i)
                    expected[i] = static_cast<char>(kOemToAnsi[static_cast<unsigned char>(expected[i])]);

                // Filled with 'z' rather than the source, so a byte the copy skipped does not pass
                // for a converted one.
                std::string copy(offset + size, 'z');
                OemToAnsiCopy(copy.data() + offset, src.data() + offset, size);
                ASSERT_EQ(copy, expected) << "copy, size " << size << ", offset " << offset;

                std::string inPlace = src;
                OemToAnsiInPlace(inPlace.data() + offset, size);
                ASSERT_EQ(inPlace, expected) << "in place, size " << size << ", offset " << offset;
            }
}

TEST(CodePage, OemWordsConvert) {
    EXPECT_EQ(OemToAnsi(Cp866("Приказ № 5 от Ёлки, ёж")), Cp1251("Приказ № 5 от Ёлки, ёж"));
    // The horizontal box-drawing line is how exports draw the marker rulers.
    EXPECT_EQ(OemToAnsi("\xC4\xC4\xC4"), "---");
}

// The upper-casing pairs of code page 1251 as the description lists them.
std::map<int, int> UpperPairs() {
    // The two loops cover the letters that lie 0x20 above their capitals, 0x61 to 0x41 and 0xE0 to
    // 0xC0 being the first of each.
    std::map<int, int> pairs;
    for (int c = 0x61; c <= 0x7A; ++c) pairs[c] = c - 0x20;
    for (int c = 0xE0; c <= 0xFF; ++c) pairs[c] = c - 0x20;
    // These pairs have no common distance: 0xB8 and 0xA8 are 0x10 apart, 0xB4 and 0xA5 only 0x0F,
    // so they have to be listed.
    const int extra[][2] = {{0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                            {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5},
                            {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0xBF, 0xAF}};
    for (const auto& p : extra) pairs[p[0]] = p[1];
    return pairs;
}

TEST(CodePage, UpperCasingFollowsThe1251Pairs) {
    const auto pairs = UpperPairs();
    for (int b = 0; b < 256; ++b) {
        const auto it = pairs.find(b);
        // A byte without a pair must map to itself; that covers digits, signs and letters that are
        // already capitals.
        const int expected = it == pairs.end() ? b : it->second;
        EXPECT_EQ(kUpper1251[b], expected) << "byte " << b;
    }
}

TEST(CodePage, LowerCasingIsTheExactInverse) {
    std::map<int, int> lower;
    // Turning the map round loses nothing because no two small letters share a capital; a shared
    // one would overwrite the earlier entry.
    for (const auto& [small, capital] : UpperPairs()) lower[capital] = small;
    for (int b = 0; b < 256; ++b) {
        const auto it = lower.find(b);
        const int expected = it == lower.end() ? b : it->second;
        EXPECT_EQ(kLower1251[b], expected) << "byte " << b;
    }
}

TEST(CodePage, StringCasing) {
    struct Case {
        const char* mixed;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"Приказ", "ПРИКАЗ", "приказ"},
        {"ёлка Ёж", "ЁЛКА ЁЖ", "ёлка ёж"},
        {"Order N 5, №7", "ORDER N 5, №7", "order n 5, №7"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Upper1251(Cp1251(c.mixed)), Cp1251(c.upper)) << c.mixed;
        std::string s = Cp1251(c.mixed);
        MakeUpper1251(s);
        EXPECT_EQ(s, Cp1251(c.upper)) << c.mixed;
        // The string was changed in place above, so it is filled again from the mixed text.
        s = Cp1251(c.mixed);
        MakeLower1251(s);
        EXPECT_EQ(s, Cp1251(c.lower)) << c.mixed;
    }
}

TEST(CodePage, AnsiToUtf8AndBack) {
    EXPECT_EQ(AnsiToUtf8(Cp1251("Не найден вид документа \"Ёлка\" №1")), "Не найден вид документа \"Ёлка\" №1");
    EXPECT_EQ(Utf8ToAnsi("Не найден вид документа \"Ёлка\" №1"), Cp1251("Не найден вид документа \"Ёлка\" №1"));

    // Every byte but the one 1251 leaves unassigned survives the round trip,
    // NUL and control bytes included.
    std::string all;
    for (int b = 0; b < 256; ++b)
        if (b != 0x98) all += static_cast<char>(b);
    // Holds only if both directions go by length, since the string contains a NUL.
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
    // 0x98 becomes U+FFFD, whose UTF-8 form is EF BF BD; that is why it is left out of the round
    // trip.
    EXPECT_EQ(AnsiToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(CodePage, Utf8ToAnsiMarksWhatItCannotShow) {
    struct Case {
        std::string utf8;
        std::string ansi;
        const char* why;
    };
    // One question mark stands for a whole character, however many bytes it took, so the four-byte
    // one gives a single mark. A lead byte without its continuation uses up only itself, and the A
    // after it survives. Literals are split where a following letter would otherwise be read as
    // part of the hex escape.
    const Case cases[] = {
        {"a\xE4\xB8\xAD"
         "b",
         "a?b", "a character 1251 lacks"},
        {"\xF0\x9F\x98\x80", "?", "a character beyond 16 bits"},
        {"a\x80"
         "b",
         "a?b", "a stray continuation byte"},
        {"a\xD0", "a?", "a sequence cut at the end"},
        {"\xD0"
         "A",
         "?A", "a lead byte without its continuation"},
        {std::string("x\0y", 3), std::string("x\0y", 3), "NUL"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.why;
}

// Only spaces count: a tab at either end stays and shields the spaces behind it, so " \t a "
// becomes "\t a".
TEST(CodePage, TrimSpaces) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"\ta\t", "\ta\t"}, {" \t a ", "\t a"}, {"a  b", "a  b"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        TrimSpaces(s);
        EXPECT_EQ(s, c.out) << '"' << c.in << '"';
    }
}

TEST(CodePage, CompareBytesIsUnsignedAndPrefixFirst) {
    struct Case {
        std::string a, b;
        int sign;
    };
    const Case cases[] = {
        {"", "", 0},          {"", "a", -1},
        {"ABC", "ABC", 0},    {"ПРИКАЗ", "ПРИКАЗЫ", -1},
        {"z", "\xC0", -1},     // Latin before Cyrillic
        {"\xA8", "\xC0", -1},  // Ё before А
        {"\x7F", "\x80", -1},  // would flip with signed char
        {"\xFF", "\x01", 1},  {std::string("a\0b", 3), "a", 1},
    };
    for (const auto& c : cases) {
        // Only the sign of the result is compared, reduced to -1, 0 or 1, since the size of the
        // number is not part of what is checked.
        const int r = CompareBytes(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << test::Hex(c.a) << " vs " << test::Hex(c.b);
        // Swapping the arguments must flip the sign, or a sort using this comparison would have no
        // consistent order.
        const int back = CompareBytes(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << test::Hex(c.b) << " vs " << test::Hex(c.a);
    }
}

}  // namespace
}  // namespace tovlin
