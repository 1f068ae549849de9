#include "dict/string_dict.h"

#include <gtest/gtest.h>

#include "tests/support/message_capture.h"
#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Cp1251Lines;
using test::MessageCapture;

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

    EXPECT_FALSE(dict.Add(Cp1251("Приказ")));
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0].text, "Запись \"ПРИКАЗ\" уже находится в словаре!");
    EXPECT_EQ(capture.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(dict.Entries(), Cp1251Lines({"ПРИКАЗ"}));

    // An empty entry is refused like any other once present.
    ASSERT_TRUE(dict.Add(""));
    EXPECT_FALSE(dict.Add("   "));
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[1].text, "Запись \"\" уже находится в словаре!");
    EXPECT_EQ(dict.Entries(), (std::vector<std::string>{Cp1251("ПРИКАЗ"), ""}));
}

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
    assigned.Add(Cp1251("Старое"));
    assigned = dict;
    EXPECT_EQ(assigned.Entries(), Cp1251Lines({"УКАЗ", "АКТ"}));

    auto& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.Entries(), Cp1251Lines({"УКАЗ", "АКТ"}));
}

}  // namespace
}  // namespace tovlin
