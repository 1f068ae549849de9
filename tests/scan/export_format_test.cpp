/*
 * Checks the rules of the export text: what each line means, how a number is read, how lines
 * become a record and how the title is cut out of the record's text. Line kinds, records and title
 * blocks go through the parsers of the test namespace, while number parsing and the marker
 * constants are taken from tovlin itself. The tests are tables of cases, and the output parameters
 * are filled with old data first, so that leftovers show up as failures.
 */
#include "scan/export_format.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/support/reference_format.h"
#include "tests/support/reference_scan.h"
#include "tests/support/test_text.h"
#include "tests/support/title_markers.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Cp1251Lines;
using test::ExtractTitleBlock;
using test::IsSeparator;
using test::IsTagLine;
using test::IsTerminatorLine;
using test::kTitleEnd;
using test::kTitleStart1251;
using test::ParseRecord;
using test::TagField;

// Lines are printed as hex because they hold Windows-1251 bytes, tabs and trailing spaces that
// would be unreadable or invisible in a failure message. The brackets keep the line boundaries
// visible, even around an empty line.
std::string Show(const Lines& lines) {
    std::string s;
    for (const auto& l : lines) s += "[" + test::Hex(l) + "]";
    return s;
}

std::string Show(const DocRecord& r) {
    return "number " + std::to_string(r.number) + ", kinds " + Show(r.kinds) + ", nine " + Show(r.tagNineLines) +
           ", text " + Show(r.textLines);
}

TEST(ExportFormat, MarkersAreTheDocumentedBytes) {
    // The title cases further down cut a marker at 65 bytes to lose exactly its last one, so they
    // depend on this length.
    EXPECT_EQ(kTitleStartMarker.size(), 66u);
    EXPECT_EQ(kTitleStartMarker, kTitleStart1251);
    EXPECT_EQ(kTitleEndMarker, kTitleEnd);
}

TEST(ExportFormat, LineKinds) {
    struct Case {
        std::string line;
        bool separator, tag, terminator;
        Field field;  // for tag lines
    };
    // A separator is exactly two dollar signs; with anything after them the line is ordinary
    // content, not a tag. A tag is a dollar sign followed by some other character, but it names a
    // field only if the digits match as text and are followed by the line's end or a space. So "$5
    // " with a word after it is field 5, while "$05", "$180" and "$5" with a tab name none. A
    // terminator is an empty line, a line of spaces or exactly three dots; a tab or a 0xA0 byte
    // does not count as a space.
    const Case cases[] = {
        {"$$", true, false, false, Field::None},
        {"$$ ", false, false, false, Field::None},
        {"$$$", false, false, false, Field::None},
        {"$", false, false, false, Field::None},
        {"$0", false, true, false, Field::Number},
        {"$5", false, true, false, Field::Kinds},
        {"$9", false, true, false, Field::Nine},
        {"$18", false, true, false, Field::Text},
        {"$18 " + Cp1251("Текст документа"), false, true, false, Field::Text},
        {"$5 " + Cp1251("ПРИКАЗ"), false, true, false, Field::Kinds},
        {"$05", false, true, false, Field::None},
        {"$18a", false, true, false, Field::None},
        {"$180", false, true, false, Field::None},
        {"$1", false, true, false, Field::None},
        {"$7", false, true, false, Field::None},
        {"$ 5", false, true, false, Field::None},
        {"$ ", false, true, false, Field::None},
        {"$5\t", false, true, false, Field::None},
        {"", false, false, true, Field::None},
        {"   ", false, false, true, Field::None},
        {"...", false, false, true, Field::None},
        {"....", false, false, false, Field::None},
        {" ...", false, false, false, Field::None},
        {"... ", false, false, false, Field::None},
        {"\t", false, false, false, Field::None},
        {"\xA0", false, false, false, Field::None},
        {"text", false, false, false, Field::None},
    };
    for (const auto& c : cases) {
        const std::string name = "[" + test::Hex(c.line) + "]";
        EXPECT_EQ(IsSeparator(c.line), c.separator) << name;
        EXPECT_EQ(IsTagLine(c.line), c.tag) << name;
        EXPECT_EQ(IsTerminatorLine(c.line), c.terminator) << name;
        // The field is compared only for tag lines, so the None given in the other rows is a
        // filler and promises nothing about TagField.
        if (c.tag) {
            EXPECT_EQ(TagField(c.line), c.field) << name;
        }
    }
}

TEST(ExportFormat, ParseNumber) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Leading blanks are skipped, then one sign may follow directly before the digits, and reading
    // stops at the first other character: "12a" gives 12, "- 5" gives 0. Values out of range stick
    // to the nearest limit and do not wrap, so 4294967296 gives INT32_MAX where 32-bit wrapping
    // would give 0. The lowest value needs care, because its magnitude is one more than INT32_MAX.
    const Case cases[] = {
        {" 123", 123},
        {"12a", 12},
        {"abc", 0},
        {"-5", -5},
        {"+7", 7},
        {"\t 42", 42},
        {"007", 7},
        {"1 2", 1},
        {"- 5", 0},
        {"+-5", 0},
        {"--5", 0},
        {"", 0},
        {"   ", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MAX},
        {"-2147483649", INT32_MIN},
        {"4294967296", INT32_MAX},
        {"99999999999999999999999999", INT32_MAX},
        {"-99999999999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
        // The same line in pieces, cut at every place.
        const std::string_view text = c.text;
        // The cuts include both ends, so one piece may be empty. The parser has to carry its state
        // from one Feed to the next: with "-5" cut at 1 the sign must survive, and with "1 2" cut
        // at 2 it must remember that the number has ended, or the result would be 12. Each cut
        // needs a fresh parser for the same reason.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            NumberParser parser;
            parser.Feed(text.substr(0, cut));
            parser.Feed(text.substr(cut));
            EXPECT_EQ(parser.Value(), c.value) << '"' << c.text << "\" cut at " << cut;
        }
    }
}

struct RecordCase {
    const char* name;
    Lines lines;
    DocRecord expected;
};

// The argument order follows DocRecord's members: number, kinds, nine, text. The three lists have
// the same type, so swapping two of them would still compile.
DocRecord R(std::int32_t number, Lines kinds, Lines nine, Lines text) {
    return DocRecord{number, std::move(kinds), std::move(nine), std::move(text)};
}

TEST(ExportFormat, ParseRecord) {
    // A recognised tag chooses the current field, and the lines after it go there until another
    // recognised tag or, except in field 18, a terminator. An unrecognised tag is neither stored
    // nor does it change the field. In the case where an empty line ends field 5, A is stored, the
    // empty line closes the field, B is dropped, "$05" opens nothing so C is dropped too, and the
    // second "$5" lets D in: the kinds are A and D. Field 0 keeps one number, so 5 and then 7
    // gives 7, but with an empty line between them 5 stays.
    const RecordCase cases[] = {
        {"a whole record",
         Cp1251Lines({"$0", "101", "$5", "Приказ", "$9", "2019", "$18", "ПРИКАЗ МИНИСТЕРСТВА", "Текст."}),
         R(101, Cp1251Lines({"Приказ"}), Cp1251Lines({"2019"}), Cp1251Lines({"ПРИКАЗ МИНИСТЕРСТВА", "Текст."}))},
        {"no lines", {}, R(0, {}, {}, {})},
        {"fields in any order", Cp1251Lines({"$18", "т", "$9", "n", "$5", "Вид", "$0", "7"}),
         R(7, Cp1251Lines({"Вид"}), Cp1251Lines({"n"}), Cp1251Lines({"т"}))},
        {"several kinds, kept as read", Cp1251Lines({"$5", "Приказ ", " Письмо", "ПОСТАНОВЛЕНИЕ"}),
         R(0, Cp1251Lines({"Приказ ", " Письмо", "ПОСТАНОВЛЕНИЕ"}), {}, {})},
        {"lines before any tag are dropped", Cp1251Lines({"stray", "123", "$5", "Вид"}),
         R(0, Cp1251Lines({"Вид"}), {}, {})},
        {"$$ and $$$ are content lines", Cp1251Lines({"$5", "$$ ", "$$$"}), R(0, Cp1251Lines({"$$ ", "$$$"}), {}, {})},
        {"$ alone is a content line", Cp1251Lines({"$5", "$", "$18", "$"}),
         R(0, Cp1251Lines({"$"}), {}, Cp1251Lines({"$"}))},
        {"a kind on the tag line is not a kind", Cp1251Lines({"$5 ПРИКАЗ", "Письмо"}),
         R(0, Cp1251Lines({"Письмо"}), {}, {})},
        {"unrecognised tags keep the current field",
         Cp1251Lines({"$5", "A", "$05", "B", "$18a", "C", "$ 5", "D", "$7", "E", "$ ", "F", "$5\t", "G"}),
         R(0, Cp1251Lines({"A", "B", "C", "D", "E", "F", "G"}), {}, {})},
        {"an unrecognised tag before any field opens none", Cp1251Lines({"$05", "X", "$18a", "Y"}), R(0, {}, {}, {})},
        {"an empty line ends field 5", Cp1251Lines({"$5", "A", "", "B", "$05", "C", "$5", "D"}),
         R(0, Cp1251Lines({"A", "D"}), {}, {})},
        {"spaces end field 5", Cp1251Lines({"$5", "A", "   ", "B"}), R(0, Cp1251Lines({"A"}), {}, {})},
        {"dots end field 5", Cp1251Lines({"$5", "A", "...", "B"}), R(0, Cp1251Lines({"A"}), {}, {})},
        {"lines that only look like terminators", Cp1251Lines({"$5", "....", "\t", " ...", "... ", "."}),
         R(0, Cp1251Lines({"....", "\t", " ...", "... ", "."}), {}, {})},
        {"terminators end field 9", Cp1251Lines({"$9", "a", "", "b"}), R(0, {}, Cp1251Lines({"a"}), {})},
        {"terminators stay in field 18", Cp1251Lines({"$18", "a", "", "   ", "...", "b"}),
         R(0, {}, {}, Cp1251Lines({"a", "", "   ", "...", "b"}))},
        {"field 0 number forms", Cp1251Lines({"$0", " 123"}), R(123, {}, {}, {})},
        {"field 0 digits up to a letter", Cp1251Lines({"$0", "12a"}), R(12, {}, {}, {})},
        {"field 0 without digits", Cp1251Lines({"$0", "abc"}), R(0, {}, {}, {})},
        {"field 0 last line wins", Cp1251Lines({"$0", "5", "7"}), R(7, {}, {}, {})},
        {"field 0 negative", Cp1251Lines({"$0", "-7"}), R(-7, {}, {}, {})},
        {"field 0 closed by an empty line", Cp1251Lines({"$0", "5", "", "7"}), R(5, {}, {}, {})},
        {"field 0 with a comment on the tag line", Cp1251Lines({"$0 Номер в базе", "42"}), R(42, {}, {}, {})},
        {"a tag repeated appends to the same list", Cp1251Lines({"$5", "A", "$18", "t1", "$5", "B", "$18", "t2"}),
         R(0, Cp1251Lines({"A", "B"}), {}, Cp1251Lines({"t1", "t2"}))},
        {"a tag line inside the text switches the field", Cp1251Lines({"$18", "t1", "$9", "n", "t2"}),
         R(0, {}, Cp1251Lines({"n", "t2"}), Cp1251Lines({"t1"}))},
        {"an unrecognised tag inside the text is not stored", Cp1251Lines({"$18", "t1", "$18a", "t2"}),
         R(0, {}, {}, Cp1251Lines({"t1", "t2"}))},
    };
    for (const auto& c : cases) {
        // The record starts with old values in each member, so ParseRecord has to reset all of
        // them, even when there are no lines or a field's tag is absent.
        DocRecord record{99, Cp1251Lines({"old"}), Cp1251Lines({"old"}), Cp1251Lines({"old"})};
        ParseRecord(c.lines, record);
        EXPECT_EQ(record, c.expected) << c.name << "\n  got      " << Show(record) << "\n  expected "
                                      << Show(c.expected);
    }
}

TEST(ExportFormat, ExtractTitleBlock) {
    struct Case {
        const char* name;
        Lines text;
        Lines title;
    };
    const std::string a = Cp1251("ПРИКАЗ"), b = Cp1251("от 1 мая");
    // A marker is recognised when the line begins with all of its 66 bytes; trailing characters
    // are allowed, a leading space is not. The block starts after the first start marker and runs
    // to the first end marker behind it, or to the last line if there is none. An end marker
    // before the start is passed over, and a second start marker inside the block is kept as a
    // title line.
    const Case cases[] = {
        {"no text", {}, {}},
        {"no start marker", {a, kTitleEnd, b}, {}},
        {"between the markers", {"before", kTitleStart1251, a, b, kTitleEnd, "after"}, {a, b}},
        {"no end marker: to the last line", {kTitleStart1251, a, "", b}, {a, "", b}},
        {"markers next to each other", {kTitleStart1251, kTitleEnd, a}, {}},
        {"second start marker is an ordinary line",
         {kTitleStart1251, a, kTitleStart1251, b, kTitleEnd},
         {a, kTitleStart1251, b}},
        {"markers with trailing characters", {kTitleStart1251 + "xyz", a, kTitleEnd + " ", b}, {a}},
        {"start marker not at the first byte", {" " + kTitleStart1251, a, kTitleEnd}, {}},
        {"end marker not at the first byte", {kTitleStart1251, a, " " + kTitleEnd, b}, {a, " " + kTitleEnd, b}},
        {"a marker cut short", {kTitleStart1251.substr(0, 65), a, kTitleEnd}, {}},
        {"a marker whose last byte differs", {kTitleStart1251.substr(0, 65) + "=", a, kTitleEnd}, {}},
        {"an end marker whose last byte differs",
         {kTitleStart1251, a, kTitleEnd.substr(0, 65) + "=", b},
         {a, kTitleEnd.substr(0, 65) + "=", b}},
        {"end marker before the start", {kTitleEnd, kTitleStart1251, a, kTitleEnd}, {a}},
        {"lines after the end are never looked at", {kTitleStart1251, a, kTitleEnd, kTitleStart1251, b}, {a}},
    };
    for (const auto& c : cases) {
        // The stale line must be gone even in the cases without a start marker, where the result
        // is an empty list.
        Lines title = {"stale"};
        ExtractTitleBlock(c.text, title);
        EXPECT_EQ(title, c.title) << c.name << ": " << Show(title);
    }
}

}  // namespace
}  // namespace tovlin
