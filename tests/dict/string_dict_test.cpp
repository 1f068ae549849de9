/*
 * Drives CStringDict through its public calls and compares the entries, counts and lookup answers
 * with lists written out by hand. Literals are UTF-8 in the source, so Cyrillic text passes
 * through Cp1251 or Cp1251Lines before it meets the dictionary, which holds code page 1251 bytes.
 * Refused duplicates report through a message, so tests that provoke them hold a MessageCapture
 * for their whole run. The long random test keeps a plain vector as a model, applies each change
 * to both and compares them after each step.
 */
#include "dict/string_dict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/io.h"

#include "tests/support/message_capture.h"
#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Cp1251Lines;
using test::MessageCapture;

// Only spaces at the ends are trimmed. A tab is kept and also stops the trimming, so "приказ\t "
// loses the space but not the tab, and double spaces inside stay.
TEST(StringDict, AddNormalises) {
    struct Case {
        const char* text;
        const char* stored;
    };
    const Case cases[] = {
        {"  приказ ", "ПРИКАЗ"},
        {"ПРИКАЗ  МИНИСТРА", "ПРИКАЗ  МИНИСТРА"},
        {"\tприказ", "\tПРИКАЗ"},
        {"приказ\t ", "ПРИКАЗ\t"},
        {"ёлка", "ЁЛКА"},
        {"Order", "ORDER"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        // Each case needs its own dictionary: "" and three spaces both normalise to the empty
        // entry, and the second would be refused as a duplicate.
        CStringDict dict;
        EXPECT_TRUE(dict.Add(Cp1251(c.text))) << '"' << c.text << '"';
        ASSERT_EQ(dict.GetCount(), 1) << '"' << c.text << '"';
        EXPECT_EQ(dict.GetAt(0), Cp1251(c.stored)) << '"' << c.text << '"';
    }
}

TEST(StringDict, AddRefusesADuplicateWithAMessage) {
    MessageCapture capture;
    CStringDict dict;
    ASSERT_TRUE(dict.Add(Cp1251("  приказ ")));
    EXPECT_TRUE(capture.messages.empty());

    // Both texts normalise to ПРИКАЗ, so the comparison has to come after trimming and
    // upper-casing. The message quotes the normalised form, not what was passed in.
    EXPECT_FALSE(dict.Add(Cp1251("Приказ")));
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0].text, "Запись \"ПРИКАЗ\" уже находится в словаре!");
    EXPECT_EQ(capture.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(dict.Entries(), Cp1251Lines({"ПРИКАЗ"}));

    // An empty entry is refused like any other once present.
    ASSERT_TRUE(dict.Add(""));
    // Three spaces trim down to the empty entry added just before. The capture accumulates, so
    // this refusal is message 1.
    EXPECT_FALSE(dict.Add("   "));
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[1].text, "Запись \"\" уже находится в словаре!");
    EXPECT_EQ(dict.Entries(), (std::vector<std::string>{Cp1251("ПРИКАЗ"), ""}));
}

// IsNew does no normalising, so a caller has to pass the stored form. "приказ" counts as new here
// although Add would refuse it.
TEST(StringDict, IsNewComparesTheTextUnchanged) {
    CStringDict dict;
    dict.Add(Cp1251("ПРИКАЗ"));
    EXPECT_FALSE(dict.IsNew(Cp1251("ПРИКАЗ")));
    EXPECT_TRUE(dict.IsNew(Cp1251("приказ")));
    EXPECT_TRUE(dict.IsNew(Cp1251("ПРИКАЗ ")));
    EXPECT_TRUE(dict.IsNew(Cp1251("ПРИКАЗЫ")));
    EXPECT_TRUE(dict.IsNew(""));
}

TEST(StringDict, AddAppendsWithoutSorting) {
    CStringDict dict;
    for (const char* s : {"Указ", "Акт", "Приказ"}) dict.Add(Cp1251(s));
    EXPECT_EQ(dict.Entries(), Cp1251Lines({"УКАЗ", "АКТ", "ПРИКАЗ"}));
}

TEST(StringDict, SortIsByUnsignedBytesPrefixFirst) {
    CStringDict dict;
    // ACT is Latin and АКТ is Cyrillic, so they are different entries and sort far apart.
    for (const char* s : {"ПРИКАЗЫ", "АКТ", "ЁЛКА", "ПРИКАЗ", "ORDER", "123", "ЯЗЫК", "", "№ 5", "ACT"})
        dict.Add(Cp1251(s));
    dict.Sort();
    // Digits and Latin before Cyrillic; Ё (0xA8) and № (0xB9) before А (0xC0).
    EXPECT_EQ(dict.Entries(),
              Cp1251Lines({"", "123", "ACT", "ORDER", "ЁЛКА", "№ 5", "АКТ", "ПРИКАЗ", "ПРИКАЗЫ", "ЯЗЫК"}));
}

TEST(StringDict, RemoveAtAndRemoveAll) {
    CStringDict dict;
    for (const char* s : {"А", "Б", "В"}) dict.Add(Cp1251(s));
    dict.RemoveAt(1);
    EXPECT_EQ(dict.Entries(), Cp1251Lines({"А", "В"}));
    // The first removal moved В from index 2 to index 1, so the same index now removes it.
    dict.RemoveAt(1);
    EXPECT_EQ(dict.Entries(), Cp1251Lines({"А"}));
    dict.RemoveAll();
    EXPECT_EQ(dict.GetCount(), 0);
}

TEST(StringDict, CopiesAreIndependent) {
    CStringDict dict;
    for (const char* s : {"Указ", "Акт"}) dict.Add(Cp1251(s));

    CStringDict copy(dict);
    EXPECT_EQ(copy.Entries(), dict.Entries());
    copy.Add(Cp1251("Приказ"));
    EXPECT_EQ(dict.GetCount(), 2);

    CStringDict assigned;
    // The target starts with an entry of its own, to show that assignment replaces the old
    // contents instead of adding to them.
    assigned.Add(Cp1251("Старое"));
    assigned = dict;
    EXPECT_EQ(assigned.Entries(), Cp1251Lines({"УКАЗ", "АКТ"}));

    auto& self = assigned;
    // Self-assignment must not clear the entries before copying them.
    assigned = self;
    EXPECT_EQ(assigned.Entries(), Cp1251Lines({"УКАЗ", "АКТ"}));
}

// The index must answer as a walk over the list would, whatever was done to
// the list before: adds, sorts, removals (which now and then repack the
// storage), copies, clearing and room made ahead.
TEST(StringDict, LookupsAgreeWithTheListThroughEveryChange) {
    MessageCapture capture;  // duplicates are refused with a message
    // The fixed seed makes every run take the same steps, so a reported step number can be
    // reproduced.
    std::mt19937 random(7);
    // Words have 0 to 3 characters from five, and 0xE0 upper-cases to 0xC0, so at most 49
    // different entries can be stored. Duplicates and successful lookups are therefore frequent.
    auto word = [&] {
        std::string w;
        const int length = static_cast<int>(random() % 4);
        for (int i = 0; i < length; ++i) w += "AB\xC0\xE0 "[random() % 5];
        return w;
    };
    CStringDict dict;
    std::vector<std::string> expected;
    // An ASSERT leaves only this lambda, not the test, so the loop below looks at HasFailure()
    // itself. Probes are not normalised: one with 0xE0 or an outer space must be reported as new.
    auto check = [&](int step) {
        ASSERT_EQ(dict.Entries(), expected) << "step " << step;
        for (int i = 0; i < 20; ++i) {
            const std::string probe = word();
            EXPECT_EQ(dict.IsNew(probe), std::find(expected.begin(), expected.end(), probe) == expected.end())
                << "step " << step << " probe \"" << probe << '"';
        }
        for (const auto& e : expected) EXPECT_FALSE(dict.IsNew(e)) << "step " << step;
    };
    for (int step = 0; step < 3000; ++step) {
        // Out of 100: 60 adds, 20 single removals, 8 group removals, 6 sorts, 3 copies, 1 clearing
        // and 2 reservations. With an empty list a single removal falls through to the group
        // branch, which then passes no rows.
        const unsigned op = random() % 100;
        if (op < 60) {
            std::string text = word();
            std::string stored = text;
            TrimSpaces(stored);
            MakeUpper1251(stored);
            const bool isNew = std::find(expected.begin(), expected.end(), stored) == expected.end();
            EXPECT_EQ(dict.Add(text), isNew);
            if (isNew) expected.push_back(stored);
        } else if (op < 80 && !expected.empty()) {
            const int at = static_cast<int>(random() % expected.size());
            dict.RemoveAt(at);
            expected.erase(expected.begin() + at);
        } else if (op < 88) {
            // Several at once, as the dialog deletes a selection.
            std::vector<unsigned> rows;
            for (unsigned i = 0; i < expected.size(); ++i)
                if (random() % 3 == 0) rows.push_back(i);
            dict.RemoveAt(rows);
            // The rows are ascending, so erasing from the back keeps the remaining indices valid:
            // for rows 0 and 2, erasing 0 first would shift the other entry to 1.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) expected.erase(expected.begin() + *it);
        } else if (op < 94) {
            dict.Sort();
            // std::string compares its characters as unsigned bytes, which is the order Sort must
            // give.
            std::sort(expected.begin(), expected.end());
        } else if (op < 97) {
            // The copy has to survive the clearing of its source and then restore it, so the model
            // stays as it is.
            CStringDict copy(dict);
            dict.RemoveAll();
            dict = copy;
        } else if (op < 98) {
            dict.RemoveAll();
            expected.clear();
        } else {
            // Reserving room must not change the contents, so the model is not touched.
            dict.Reserve(random() % 50, random() % 500);
        }
        check(step);
        if (::testing::Test::HasFailure()) return;
    }
}

// Loading keeps repeats that Add would refuse, so a lookup must still find a text while one of its
// copies remains.
TEST(StringDict, LoadedRepeatsStayFindableAfterOneIsRemoved) {
    // Three entries: "A", "B", "A", as a file may bring them.
    const std::string bytes = std::string("\x03\0\0\0", 4) +
                              "\x01"
                              "A"
                              "\x01"
                              "B"
                              "\x01"
                              "A";
    MemorySource source(bytes);
    Archive ar(source, bytes.size());
    CStringDict dict;
    dict.Serialize(ar);
    ASSERT_EQ(dict.Entries(), (std::vector<std::string>{"A", "B", "A"}));
    dict.RemoveAt(0);
    EXPECT_FALSE(dict.IsNew("A"));
    // The entries are now B, A, so index 1 is the last "A".
    dict.RemoveAt(1);
    EXPECT_TRUE(dict.IsNew("A"));
    EXPECT_FALSE(dict.IsNew("B"));
}

TEST(StringDict, LongEntriesKeepTheirBytes) {
    CStringDict dict;
    // All capitals, so Add stores them unchanged, and already in byte order, so Sort must leave
    // them in place.
    const std::string lengths[] = {std::string(127, 'A'), std::string(128, 'B'), std::string(16384, 'C'),
                                   std::string(300000, 'D')};
    for (const auto& e : lengths) ASSERT_TRUE(dict.Add(e));
    dict.Sort();
    EXPECT_EQ(dict.Entries(), std::vector<std::string>(std::begin(lengths), std::end(lengths)));
    for (const auto& e : lengths) EXPECT_FALSE(dict.IsNew(e));
    // Differs from the first entry by one byte of length and from the second only in its letters.
    EXPECT_TRUE(dict.IsNew(std::string(128, 'A')));
}

}  // namespace
}  // namespace tovlin
