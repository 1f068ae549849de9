#include "scan/title_rule.h"

#include <gtest/gtest.h>


#include "dict/string_dict.h"
#include "tests/platform/test_text.h"

namespace tovlin {
namespace {

using testing::Cp1251;

Lines L(std::initializer_list<const char*> utf8) {
    Lines out;
    for (const char* s : utf8) out.push_back(Cp1251(s));
    return out;
}

TEST(TitleRule, Verdicts) {
    struct Case {
        const char* name;
        Lines dict, kinds, title;
        bool error;
    };
    const Lines prikaz = L({"ПРИКАЗ"});
    const Lines both = L({"ПРИКАЗ", "ПОСТАНОВЛЕНИЕ"});
    const Case cases[] = {
        {"no kinds", prikaz, {}, L({"О ПОРЯДКЕ"}), false},
        {"empty title block", prikaz, L({"Приказ"}), {}, false},
        {"empty dictionary", {}, L({"Приказ"}), L({"О ПОРЯДКЕ"}), false},
        {"named in another case", prikaz, L({"Приказ"}), L({"приказ министерства"}), false},
        {"named as the whole line", prikaz, L({"Приказ"}), L({"ПРИКАЗ"}), false},
        {"named at the end of a line", prikaz, L({"Приказ"}), L({"министерства приказ"}), false},
        {"named in the middle of a line", prikaz, L({"Приказ"}), L({"о том, что ПРИКАЗ министра"}), false},
        {"named in a later line", prikaz, L({"Приказ"}), L({"МИНФИН", "", "ПРИКАЗ"}), false},
        {"line with spaces around the kind", prikaz, L({"Приказ"}), L({"  ПРИКАЗ  "}), false},
        {"followed by punctuation", prikaz, L({"Приказ"}), L({"ПРИКАЗ:"}), true},
        {"inside parentheses", prikaz, L({"Приказ"}), L({"(ПРИКАЗ)"}), true},
        {"part of a longer word", prikaz, L({"Приказ"}), L({"ПРИКАЗЕ"}), true},
        {"start of a longer word", L({"УКАЗ"}), L({"Указ"}), L({"УКАЗАНИЕ"}), true},
        {"a tab is not a space", prikaz, L({"Приказ"}), L({"\tПРИКАЗ"}), true},
        {"nothing named", prikaz, L({"Приказ"}), L({"РАСПОРЯЖЕНИЕ", "от 14 марта"}), true},
        {"kind with a trailing space is not judged", prikaz, L({"Приказ "}), L({"О ПОРЯДКЕ"}), false},
        {"kind with a leading space is not judged", prikaz, L({" Приказ"}), L({"О ПОРЯДКЕ"}), false},
        {"one kind outside the dictionary", prikaz, L({"Приказ", "Письмо"}), L({"О ПОРЯДКЕ"}), false},
        {"one kind outside the dictionary, other order", prikaz, L({"Письмо", "Приказ"}), L({"О ПОРЯДКЕ"}), false},
        {"only the second kind named", both, L({"Приказ", "Постановление"}), L({"ПОСТАНОВЛЕНИЕ ПРАВИТЕЛЬСТВА"}),
         false},
        {"neither kind named", both, L({"Приказ", "Постановление"}), L({"ПРИКАЗЫ И ПОСТАНОВЛЕНИЯ"}), true},
        {"ё upper-cases to Ё", L({"ЁЛКА"}), L({"ёлка"}), L({"Ёлка новогодняя"}), false},
        {"Ё is not Е", L({"ЁЛКА"}), L({"Ёлка"}), L({"ЕЛКА"}), true},
        {"Latin letters fold too", L({"ORDER"}), L({"Order"}), L({"order of the day"}), false},
        {"same spacing names the kind", L({"О ВНЕСЕНИИ"}), L({"О внесении"}), L({"о внесении изменений"}), false},
        {"different spacing does not", L({"О ВНЕСЕНИИ"}), L({"О внесении"}), L({"О  ВНЕСЕНИИ"}), true},
        {"split across two lines", L({"О ВНЕСЕНИИ"}), L({"О внесении"}), L({"О", "ВНЕСЕНИИ"}), true},
        {"empty title line", prikaz, L({"Приказ"}), L({""}), true},
    };
    for (const auto& c : cases) {
        CStringDict dict;
        for (const auto& e : c.dict) ASSERT_TRUE(dict.Add(e));
        EXPECT_EQ(IsTitleError(dict, c.kinds, c.title), c.error) << c.name;
        // The verdict does not depend on the order of the kinds.
        Lines reversed(c.kinds.rbegin(), c.kinds.rend());
        EXPECT_EQ(IsTitleError(dict, reversed, c.title), c.error) << c.name << " (kinds reversed)";
    }
}

}  // namespace
}  // namespace tovlin
