// The type-1.5 rule, judged by the scan engine and by the plain whole-record
// reference alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict/string_dict.h"
#include "scan/scan_engine.h"
#include "tests/support/reference_scan.h"
#include "tests/support/test_text.h"
#include "tests/support/title_markers.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Cp866;

/// Lines of UTF-8 text; each side encodes them as it reads them.
using Utf8 = std::vector<std::string>;

// Re-encodes line by line, keeping order and empty lines, because the reference is given its kinds
// and title in 1251, the code page the dictionary entries are added in.
Lines In1251(const Utf8& lines) {
    Lines out;
    for (const auto& l : lines) out.push_back(Cp1251(l));
    return out;
}

/// The engine's verdict on a record with these kinds and title lines, read
/// from an export in 866.
bool EngineVerdict(const CStringDict& dict, const Utf8& kinds, const Utf8& title) {
    // The dictionary holds 1251 text while the lines below arrive in 866, so a correct verdict
    // here also depends on the two code pages being reconciled.
    RecordScanner scanner(dict, RecordDetail::Summary);
    scanner.AddLine("$5");
    for (const auto& k : kinds) scanner.AddLine(Cp866(k));
    scanner.AddLine("$18");
    // An empty `title` puts the end marker straight after the start marker, which differs from a
    // title holding one empty line.
    scanner.AddLine(test::kTitleStart866);
    for (const auto& t : title) scanner.AddLine(Cp866(t));
    scanner.AddLine(test::kTitleEnd);
    // The verdict is read right after the title block, with no "$$" line sent to close the record.
    return scanner.IsFault();
}

TEST(TitleRule, Verdicts) {
    struct Case {
        const char* name;
        // The rows below fill these fields by position, so changing their order changes what every
        // row means.
        Utf8 dict, kinds, title;
        bool error;
    };
    // Upper-case entries against kinds such as "Приказ" make the rows that expect an error depend
    // on case folding: an unmatched kind would leave the record unjudged.
    const Utf8 prikaz = {"ПРИКАЗ"};
    const Utf8 both = {"ПРИКАЗ", "ПОСТАНОВЛЕНИЕ"};
    // An error is expected only when there are kinds and title lines, every kind is in the
    // dictionary, and no title line names any of them between spaces or line ends. So "ПРИКАЗ"
    // passes and "ПРИКАЗ:" fails, while adding the unlisted "Письмо" to the kinds clears the
    // record whatever the title says.
    const Case cases[] = {
        {"no kinds", prikaz, {}, Utf8{"О ПОРЯДКЕ"}, false},
        {"empty title block", prikaz, Utf8{"Приказ"}, {}, false},
        {"empty dictionary", {}, Utf8{"Приказ"}, Utf8{"О ПОРЯДКЕ"}, false},
        {"named in another case", prikaz, Utf8{"Приказ"}, Utf8{"приказ министерства"}, false},
        {"named as the whole line", prikaz, Utf8{"Приказ"}, Utf8{"ПРИКАЗ"}, false},
        {"named at the end of a line", prikaz, Utf8{"Приказ"}, Utf8{"министерства приказ"}, false},
        {"named in the middle of a line", prikaz, Utf8{"Приказ"}, Utf8{"о том, что ПРИКАЗ министра"}, false},
        {"named in a later line", prikaz, Utf8{"Приказ"}, Utf8{"МИНФИН", "", "ПРИКАЗ"}, false},
        {"line with spaces around the kind", prikaz, Utf8{"Приказ"}, Utf8{"  ПРИКАЗ  "}, false},
        {"followed by punctuation", prikaz, Utf8{"Приказ"}, Utf8{"ПРИКАЗ:"}, true},
        {"inside parentheses", prikaz, Utf8{"Приказ"}, Utf8{"(ПРИКАЗ)"}, true},
        {"part of a longer word", prikaz, Utf8{"Приказ"}, Utf8{"ПРИКАЗЕ"}, true},
        {"start of a longer word", Utf8{"УКАЗ"}, Utf8{"Указ"}, Utf8{"УКАЗАНИЕ"}, true},
        {"a tab is not a space", prikaz, Utf8{"Приказ"}, Utf8{"\tПРИКАЗ"}, true},
        {"nothing named", prikaz, Utf8{"Приказ"}, Utf8{"РАСПОРЯЖЕНИЕ", "от 14 марта"}, true},
        {"kind with a trailing space is not judged", prikaz, Utf8{"Приказ "}, Utf8{"О ПОРЯДКЕ"}, false},
        {"kind with a leading space is not judged", prikaz, Utf8{" Приказ"}, Utf8{"О ПОРЯДКЕ"}, false},
        {"one kind outside the dictionary", prikaz, Utf8{"Приказ", "Письмо"}, Utf8{"О ПОРЯДКЕ"}, false},
        {"one kind outside the dictionary, other order", prikaz, Utf8{"Письмо", "Приказ"}, Utf8{"О ПОРЯДКЕ"}, false},
        {"only the second kind named", both, Utf8{"Приказ", "Постановление"}, Utf8{"ПОСТАНОВЛЕНИЕ ПРАВИТЕЛЬСТВА"},
         false},
        {"neither kind named", both, Utf8{"Приказ", "Постановление"}, Utf8{"ПРИКАЗЫ И ПОСТАНОВЛЕНИЯ"}, true},
        {"ё upper-cases to Ё", Utf8{"ЁЛКА"}, Utf8{"ёлка"}, Utf8{"Ёлка новогодняя"}, false},
        {"Ё is not Е", Utf8{"ЁЛКА"}, Utf8{"Ёлка"}, Utf8{"ЕЛКА"}, true},
        {"Latin letters fold too", Utf8{"ORDER"}, Utf8{"Order"}, Utf8{"order of the day"}, false},
        {"same spacing names the kind", Utf8{"О ВНЕСЕНИИ"}, Utf8{"О внесении"}, Utf8{"о внесении изменений"}, false},
        {"different spacing does not", Utf8{"О ВНЕСЕНИИ"}, Utf8{"О внесении"}, Utf8{"О  ВНЕСЕНИИ"}, true},
        {"split across two lines", Utf8{"О ВНЕСЕНИИ"}, Utf8{"О внесении"}, Utf8{"О", "ВНЕСЕНИИ"}, true},
        {"empty title line", prikaz, Utf8{"Приказ"}, Utf8{""}, true},
    };
    for (const auto& c : cases) {
        // A fresh dictionary for each case keeps entries of earlier rows from making a later kind
        // count as known.
        CStringDict dict;
        // A refused entry ends the whole test, since verdicts against an incomplete dictionary
        // would mean nothing; the checks below only record a failure and go on.
        for (const auto& e : c.dict) ASSERT_TRUE(dict.Add(Cp1251(e)));
        EXPECT_EQ(EngineVerdict(dict, c.kinds, c.title), c.error) << c.name;
        // Checked apart from the engine, so a failure shows whether one side broke or the expected
        // value itself is in doubt.
        EXPECT_EQ(test::IsTitleError(dict, In1251(c.kinds), In1251(c.title)), c.error) << c.name << " (reference)";
        // The verdict does not depend on the order of the kinds.
        const Utf8 reversed(c.kinds.rbegin(), c.kinds.rend());
        // Reversal matters for the rows with two kinds, where a scan that settled on the first or
        // last kind alone could pass one order and fail the other.
        EXPECT_EQ(EngineVerdict(dict, reversed, c.title), c.error) << c.name << " (kinds reversed)";
        EXPECT_EQ(test::IsTitleError(dict, In1251(reversed), In1251(c.title)), c.error)
            << c.name << " (reference, kinds reversed)";
    }
}

}  // namespace
}  // namespace tovlin
