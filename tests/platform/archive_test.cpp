/*
 * Checks the bytes Archive writes for strings and numbers, and that it reads them back, along with
 * string forms it only meets when reading and damaged input. The expected bytes come from B, the
 * LE helpers and Utf16, which do not use Archive, so an error shared by writer and reader still
 * shows. Written and ReadOne pass one string through a fresh archive over a memory sink or source.
 * Several sources hand out their bytes in small chunks so that values straddle two reads.
 */
#include "platform/archive.h"

#include <gtest/gtest.h>

#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Hex;

// Takes ints because bytes above 0x7F in a braced list of char would be narrowing.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

std::string LE16(std::uint16_t v) { return B({v & 0xFF, v >> 8}); }
// Low half first: 70000 is 0x00011170 and gives 70 11 01 00.
std::string LE32(std::uint32_t v) {
    return LE16(static_cast<std::uint16_t>(v)) + LE16(static_cast<std::uint16_t>(v >> 16));
}
std::string LE64(std::uint64_t v) {
    return LE32(static_cast<std::uint32_t>(v)) + LE32(static_cast<std::uint32_t>(v >> 32));
}

/// UTF-16LE of ASCII and Cyrillic letters given in UTF-8 (test-side, apart
/// from the core's tables).
std::string Utf16(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        // NextCodePoint moves i past the character, which is why the loop has no step of its own.
        char32_t cp = test::detail::NextCodePoint(utf8, i);
        // Keeps 16 bits only, so surrogate pairs are spelled out with LE16 in the cases.
        out += LE16(static_cast<std::uint16_t>(cp));
    }
    return out;
}

std::string Written(const std::string& s) {
    StringSink sink;
    Archive ar(sink);
    ar.WriteString(s);
    // Writes are buffered, so the sink is complete only after the flush.
    ar.Flush();
    return sink.Data();
}

std::string ReadOne(const std::string& bytes, std::size_t chunk = SIZE_MAX) {
    MemorySource source(bytes, chunk);
    Archive ar(source, bytes.size());
    return ar.ReadString();
}

// Lengths up to 254 take one byte; 0xFF announces a 16-bit length, so 300 is FF 2C 01. That form
// ends at 65533: after 0xFF, the value 0xFFFE marks a UTF-16 string and 0xFFFF announces a 32-bit
// length. Hence 65534 already needs the seven-byte prefix.
TEST(Archive, LengthPrefixForms) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    const Case cases[] = {
        {0, B({0x00})},
        {1, B({0x01})},
        {254, B({0xFE})},
        {255, B({0xFF, 0xFF, 0x00})},
        {300, B({0xFF, 0x2C, 0x01})},
        {65533, B({0xFF, 0xFD, 0xFF})},
        {65534, B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, B({0xFF, 0xFF, 0xFF}) + LE32(70000)},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        // Varied letters reveal lost or shifted bytes that a run of one letter would hide.
        for (std::size_t i = 0; i < c.length; ++i) text[i] = static_cast<char>('A' + i % 26);
        const std::string bytes = Written(text);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Hex(bytes.substr(0, c.prefix.size())), Hex(c.prefix)) << c.length;
        EXPECT_EQ(bytes.substr(c.prefix.size()), text) << c.length;
        EXPECT_EQ(ReadOne(bytes), text) << c.length;
        EXPECT_EQ(ReadOne(bytes, 1), text) << c.length << ", read a byte at a time";
    }
}

// FF FE FF marks UTF-16, followed by a length of its own in the same widening steps. It counts
// 16-bit units, not bytes: Приказ has length 6 and takes 12 bytes. A surrogate pair counts as two
// units but yields one question mark. A NUL ends the returned text, yet the rest of the entry must
// still be consumed.
TEST(Archive, ReadsTheOtherStringForms) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const std::string wideLong(300, 'y');
    const Case cases[] = {
        {"UTF-16, one-byte length", B({0xFF, 0xFE, 0xFF, 0x06}) + Utf16("Приказ"), Cp1251("Приказ")},
        {"UTF-16, Ё and ё", B({0xFF, 0xFE, 0xFF, 0x04}) + Utf16("Ёлка"), Cp1251("Ёлка")},
        {"UTF-16, 16-bit length", B({0xFF, 0xFE, 0xFF, 0xFF}) + LE16(300) + Utf16(wideLong), wideLong},
        {"UTF-16, 32-bit length", B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}) + LE32(2) + Utf16("ок"), Cp1251("ок")},
        {"UTF-16, a character 1251 lacks", B({0xFF, 0xFE, 0xFF, 0x03}) + Utf16("a") + LE16(0x4E2D) + Utf16("b"), "a?b"},
        {"UTF-16, a surrogate pair is one character",
         B({0xFF, 0xFE, 0xFF, 0x04}) + Utf16("a") + LE16(0xD83D) + LE16(0xDE00) + Utf16("b"), "a?b"},
        {"UTF-16, cut at NUL", B({0xFF, 0xFE, 0xFF, 0x03}) + Utf16("a") + LE16(0) + Utf16("b"), "a"},
        {"8-byte length", B({0xFF, 0xFF, 0xFF}) + LE32(0xFFFFFFFF) + LE64(3) + "abc", "abc"},
        {"8-byte length, empty", B({0xFF, 0xFF, 0xFF}) + LE32(0xFFFFFFFF) + LE64(0), ""},
        {"NUL inside cuts the entry", B({0x05}) + std::string("ab\0cd", 5), "ab"},
        {"NUL first", B({0x02}) + std::string("\0x", 2), ""},
    };
    for (const auto& c : cases) {
        // A marker string after the entry proves that the whole entry was consumed.
        const std::string bytes = c.bytes + B({0x03}) + "END";
        // Chunks of 7 bytes split most entries between reads.
        MemorySource source(bytes, 7);
        Archive ar(source, bytes.size());
        EXPECT_EQ(ar.ReadString(), c.text) << c.name;
        EXPECT_EQ(ar.ReadString(), "END") << c.name;
        EXPECT_EQ(ar.Remaining(), 0u) << c.name;
    }
}

// Each case promises more bytes than follow, or ends inside the length itself. ReadString must
// throw instead of returning a shortened text, and an empty input is an error too, not an empty
// string.
TEST(Archive, DamageIsAnError) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"nothing at all", ""},
        {"cut in the middle of the text", B({0x05}) + "ab"},
        {"cut in the middle of a 16-bit length", B({0xFF, 0x2C})},
        {"16-bit length larger than the file", B({0xFF, 0x2C, 0x01}) + "abc"},
        {"32-bit length larger than the file", B({0xFF, 0xFF, 0xFF}) + LE32(0xFFFFFFFE) + "abc"},
        {"8-byte length above 0x7FFFFFFF", B({0xFF, 0xFF, 0xFF}) + LE32(0xFFFFFFFF) + LE64(0x80000000u) + "abc"},
        {"8-byte length far too large", B({0xFF, 0xFF, 0xFF}) + LE32(0xFFFFFFFF) + LE64(~0ull) + "abc"},
        {"UTF-16 cut short", B({0xFF, 0xFE, 0xFF, 0x04}) + Utf16("ab")},
    };
    for (const auto& c : cases) {
        MemorySource source(c.bytes);
        Archive ar(source, c.bytes.size());
        EXPECT_THROW(ar.ReadString(), ArchiveError) << c.name;
    }
}

TEST(Archive, NumbersAreLittleEndian) {
    const std::string bytes = B({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}) + LE64(0x1122334455667788ull);
    // With chunks of 3, the 32-bit number at bytes 3 to 6 and the 64-bit one after it are pieced
    // together from several reads.
    MemorySource source(bytes, 3);
    Archive ar(source, bytes.size());
    EXPECT_EQ(ar.ReadU8(), 0x01);
    EXPECT_EQ(ar.ReadU16(), 0x0302);
    EXPECT_EQ(ar.ReadU32(), 0x07060504u);
    EXPECT_EQ(ar.ReadU64(), 0x1122334455667788ull);
    // All 15 bytes are used up, so even a single byte more must throw.
    EXPECT_THROW(ar.ReadU8(), ArchiveError);

    StringSink sink;
    Archive out(sink);
    out.WriteU8(0x01);
    out.WriteU16(0x0302);
    out.WriteU32(0x07060504u);
    out.WriteU64(0x1122334455667788ull);
    out.Flush();
    EXPECT_EQ(Hex(sink.Data()), Hex(bytes));
}

TEST(Archive, ManyStringsAcrossTheBufferEdge) {
    // Enough strings of mixed sizes that the 4096-byte write buffer fills
    // several times, some of them larger than the buffer.
    std::vector<std::string> texts;
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        // Lengths run up to 299, so both one-byte and 16-bit prefixes occur, and every fiftieth
        // string gets 5000 more: i = 50 gives 50 + 5000.
        std::string t(static_cast<std::size_t>((i * 37) % 300 + (i % 50 == 0 ? 5000 : 0)),
                      static_cast<char>('a' + i % 26));
        texts.push_back(t);
        // Each string goes through an archive of its own here; one shared archive must produce the
        // same bytes joined together.
        expected += Written(t);
    }
    StringSink sink;
    Archive out(sink);
    for (const auto& t : texts) out.WriteString(t);
    out.Flush();
    ASSERT_EQ(sink.Data(), expected);

    MemorySource source(sink.Data(), 1000);
    Archive in(source, sink.Data().size());
    for (const auto& t : texts) ASSERT_EQ(in.ReadString(), t);
    EXPECT_EQ(in.Remaining(), 0u);
}

}  // namespace
}  // namespace tovlin
