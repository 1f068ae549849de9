/*
 * Checks the search for many patterns at once, first with written cases, then against a plain
 * search on random words, and last through a whole scan that judges titles. A set is filled with
 * Add, made ready with Prepare and then asked with FoundIn; Clear comes before it is filled again.
 * The answer only tells whether some pattern occurs, not which one.
 */
#include "scan/pattern_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dict/string_dict.h"
#include "platform/io.h"
#include "platform/line_reader.h"
#include "scan/scan_engine.h"
#include "tests/support/test_text.h"
#include "tests/support/title_markers.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Cp866;
using test::kTitleStart866;

// An empty pattern is found at position 0 even in an empty text, and a list without patterns finds
// nothing. PatternSet is held to both results.
bool Naive(const std::vector<std::string>& patterns, std::string_view text) {
    for (const auto& p : patterns)
        if (text.find(p) != std::string_view::npos) return true;
    return false;
}

bool Found(const std::vector<std::string>& patterns, std::string_view text) {
    PatternSet set;
    for (const auto& p : patterns) set.Add(p);
    set.Prepare();
    return set.FoundIn(text);
}

TEST(PatternSet, Matches) {
    struct Case {
        const char* name;
        std::vector<std::string> patterns;
        std::string text;
        bool found;
    };
    std::string wide;  // a node with more children than its list holds
    // The characters run from 'A' to 'h', so 40 patterns share the first byte x and then part at
    // the second.
    for (int c = 0; c < 40; ++c) wide += static_cast<char>('A' + c);
    std::vector<std::string> fan;
    for (char c : wide) fan.push_back(std::string("x") + c + "y");
    // In the fail link case, "abc" follows the first pattern until e does not fit. The search must
    // then fall back to "bc", the start of the second pattern, and e completes it without
    // rereading the text. The strings with a NUL are built with an explicit length, since a plain
    // literal would end at that byte.
    const Case cases[] = {
        {"no patterns", {}, "abc", false},
        {"empty pattern occurs everywhere", {""}, "", true},
        {"empty text", {"a"}, "", false},
        {"whole text", {"abc"}, "abc", true},
        {"inside", {"bc"}, "abcd", true},
        {"longer than the text", {"abcd"}, "abc", false},
        {"one byte short at the end", {"abcd"}, "xabc", false},
        {"prefix of another, only the short one there", {"ab", "abcd"}, "xabx", true},
        {"prefix of another, only the long one's start there", {"abcd", "abce"}, "abcf", false},
        {"suffix found through a fail link", {"abcd", "bce"}, "abce", true},
        {"overlapping occurrences", {"aab"}, "aaab", true},
        {"pattern inside a failed longer one", {"abcabd", "cab"}, "abcabc", true},
        {"repeated pattern", {"ab", "ab", "ab"}, "zab", true},
        {"repeated pattern, absent", {"ab", "ab"}, "ba", false},
        {"high bytes", {"\xC0\xFF"}, "x\xC0\xFFy", true},
        {"NUL inside", {std::string("a\0b", 3)}, std::string("xa\0b", 4), true},
        {"many children of one node", fan, "xxCy", true},
        {"many children of one node, absent", fan, "xC" + std::string("x\x7Fy"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Found(c.patterns, c.text), c.found) << c.name;
        EXPECT_EQ(Naive(c.patterns, c.text), c.found) << c.name << " (the case itself is wrong)";
    }
}

TEST(PatternSet, ClearedSetIsReused) {
    PatternSet set;
    set.Add("abc");
    // The empty pattern makes each text match. If Clear left it behind, the later search in "abc"
    // would still succeed.
    set.Add("");
    set.Prepare();
    EXPECT_TRUE(set.FoundIn("x"));
    set.Clear();
    set.Add("bd");
    set.Prepare();
    EXPECT_FALSE(set.FoundIn("abc")) << "nothing of the old patterns may stay";
    EXPECT_TRUE(set.FoundIn("abd"));
}

TEST(PatternSet, AgreesWithPlainSearchOnRandomSets) {
    // A fixed seed repeats the same words on every run, so a failing round can be reproduced.
    std::mt19937 rng(4242u);
    PatternSet set;
    auto word = [&](int maxLen, int letters) {
        std::string s(static_cast<std::size_t>(rng() % static_cast<unsigned>(maxLen + 1)), ' ');
        for (auto& c : s) c = static_cast<char>('a' + rng() % static_cast<unsigned>(letters));
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        // Two to four letters keep the words similar, so partial matches, overlaps and real hits
        // are frequent.
        const int letters = 2 + round % 3;
        std::vector<std::string> patterns;
        for (int i = static_cast<int>(rng() % 6); i > 0; --i) {
            std::string p = word(5, letters);
            // An empty pattern would match each text and the round would test nothing, so it is
            // left out. The list may end up with no patterns at all.
            if (!p.empty()) patterns.push_back(p);
        }
        // One set serves all rounds, so anything that Clear leaves behind can show up as a false
        // hit in a later round.
        set.Clear();
        for (const auto& p : patterns) set.Add(p);
        set.Prepare();
        for (int t = 0; t < 5; ++t) {
            const std::string text = word(12, letters);
            ASSERT_EQ(set.FoundIn(text), Naive(patterns, text)) << "round " << round << " text " << text;
        }
    }
}

// The rule through the engine: whole kinds between spaces, any case.
TEST(PatternSet, RuleVerdictsWithManyKinds) {
    CStringDict dict;
    for (const char* k : {"ПРИКАЗ", "ПРИКАЗ МИНИСТРА", "УКАЗ", "О ВНЕСЕНИИ", "ВНЕСЕНИИ ИЗМЕНЕНИЙ", "А", "А А", "Б  В"})
        dict.Add(Cp1251(k));
    struct Case {
        const char* name;
        std::vector<const char*> kinds;
        std::vector<const char*> title;
        bool fault;
    };
    // A fault means that none of the record's kinds stands in a title line as whole words between
    // spaces. An underscore does not part words, so "О ВНЕСЕНИИ_ИЗМЕНЕНИЙ" names neither kind. A
    // kind outside the dictionary prevents the fault, as the row with "Письмо" shows.
    const Case cases[] = {
        {"kind that is a prefix of another, named", {"Приказ министра", "Приказ"}, {"ПРИКАЗ"}, false},
        {"longer kind named, shorter inside it", {"Приказ", "Приказ министра"}, {"приказ министра"}, false},
        {"prefix kind only as part of a word", {"Приказ", "Приказ министра"}, {"ПРИКАЗЫ МИНИСТРА"}, true},
        {"kind inside a longer word", {"Указ", "Приказ"}, {"УКАЗАНИЕ ПРИКАЗОМ"}, true},
        {"kind at the end of a longer word", {"Указ"}, {"ПРИКАЗ"}, true},
        {"overlapping kinds, second named", {"О внесении", "Внесении изменений"}, {"ВНЕСЕНИИ ИЗМЕНЕНИЙ"}, false},
        {"overlapping kinds share a word, neither whole",
         {"О внесении", "Внесении изменений"},
         {"О ВНЕСЕНИИ_ИЗМЕНЕНИЙ"},
         true},
        {"overlapping kinds, first named in a run of both",
         {"О внесении", "Внесении изменений"},
         {"О ВНЕСЕНИИ ИЗМЕНЕНИЙ"},
         false},
        {"repeated kind, not named", {"Указ", "указ", "УКАЗ", "Указ"}, {"О ПОРЯДКЕ"}, true},
        {"repeated kind, named", {"Указ", "указ", "УКАЗ"}, {"указ"}, false},
        {"repeated kind and one outside the dictionary", {"Указ", "Указ", "Письмо"}, {"О ПОРЯДКЕ"}, false},
        {"single letters overlap at a shared space", {"А А"}, {"А А А"}, false},
        {"single letter kind, not alone", {"А"}, {"ААА", "БА"}, true},
        {"single letter kind, alone in a later line", {"А"}, {"ААА", "А"}, false},
        {"kind split over two lines", {"О внесении"}, {"О", "ВНЕСЕНИИ"}, true},
        // Padded lines lie side by side: " А Б " " В А " holds " Б  В " across them.
        {"kind across the end of one line and the start of the next", {"Б  В"}, {"А Б", "В А"}, true},
        {"the same kind within one line", {"Б  В"}, {"А Б  В А"}, false},
    };
    // A long kind that no title names leaves every verdict as it is, and
    // makes the engine search all kinds in one pass instead of one by one.
    const std::string longKind = "Распоряжение о внесении изменений в порядок учета документов министерства";
    // The long kind has to be in the dictionary; otherwise its presence alone would prevent the
    // faults that the cases expect.
    dict.Add(Cp1251("РАСПОРЯЖЕНИЕ О ВНЕСЕНИИ ИЗМЕНЕНИЙ В ПОРЯДОК УЧЕТА ДОКУМЕНТОВ МИНИСТЕРСТВА"));
    // Russian letters take two bytes in this literal and one in the scanned text, so half the size
    // is no more than the scanned length. If the limit grows beyond that, the test stops here, as
    // the second pass might no longer reach the other search.
    ASSERT_GT(longKind.size() / 2, RecordScanner::kDirectSearchBytes);
    for (const auto& c : cases) {
        for (bool withLongKind : {false, true}) {
            // The input is a single record in code page 866, while the dictionary holds
            // Windows-1251. It has no end marker and no separator, so the title runs to the end of
            // the input and the record must be judged there.
            std::string input = "$5\r\n";
            for (const char* k : c.kinds) input += Cp866(k) + "\r\n";
            if (withLongKind) input += Cp866(longKind) + "\r\n";
            input += "$18\r\n" + kTitleStart866 + "\r\n";
            for (const char* t : c.title) input += Cp866(t) + "\r\n";
            struct Count : ScanObserver {
                int faults = 0;
                void OnFault(RecordScanner&) override { ++faults; }
            } count;
            MemorySource source(input);
            LineReader reader(source);
            RunScan(reader, dict, count, RecordDetail::Summary);
            // With one record per input, the count also catches a fault reported twice.
            EXPECT_EQ(count.faults, c.fault ? 1 : 0) << c.name << (withLongKind ? " (with a long kind)" : "");
        }
    }
}

}  // namespace
}  // namespace tovlin
