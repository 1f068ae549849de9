/*
 * Builds export text by drawing words, kinds and line counts from a generator seeded with the
 * shape's state, so the same arguments give the same bytes. The fixed word lists are turned into
 * code page 866 once, on first use, and AppendExport then only joins ready pieces. Each record
 * holds a number, one to three kinds, a year and a text whose title either names the first kind or
 * is made of plain words. SyntheticDictionary draws on the same list of kinds, so the dictionary
 * and the exports must be changed together.
 */
#include "harness/synthetic_export.h"

#include <array>
#include <random>
#include <string_view>
#include <vector>

#include "dict/dict_file.h"
#include "dict/string_dict.h"
#include "harness/oem_text.h"
#include "platform/codepage.h"
#include "scan/export_format.h"

namespace tovlin::harness {

namespace {

const std::array<std::string_view, 10> kKinds = {"Приказ",
                                                 "Постановление",
                                                 "Решение",
                                                 "Распоряжение",
                                                 "Письмо",
                                                 "Указ",
                                                 "Определение",
                                                 "Информационное письмо",
                                                 "Методические рекомендации",
                                                 "Закон"};
// The last two kinds are outside the benchmark dictionary.
constexpr std::size_t kKindsInDict = 8;

const std::array<std::string_view, 24> kWords = {
    "министерства", "финансов", "российской", "федерации",        "о",         "порядке",
    "учета",        "налога",   "на",         "добавленную",      "стоимость", "в",
    "связи",        "с",        "изменением", "законодательства", "от",        "года",
    "по",           "вопросу",  "применения", "положений",        "статьи",    "кодекса"};

// Holds the lists ready in 866. Upper-casing happens while the text is still 1251, because the
// case table is for that code page. `kinds` and `kindsUpper` share their index, which lets a title
// name the very kind listed in the record.
struct Vocabulary {
    std::vector<std::string> kinds, kindsUpper, words;
    const std::string start = AnsiToOem(kTitleStartMarker);
    const std::string end = AnsiToOem(kTitleEndMarker);
    Vocabulary() {
        for (auto k : kKinds) {
            kinds.push_back(AnsiToOem(Utf8ToAnsi(k)));
            kindsUpper.push_back(AnsiToOem(Upper1251(Utf8ToAnsi(k))));
        }
        for (auto w : kWords) words.push_back(AnsiToOem(Utf8ToAnsi(w)));
    }
};

const Vocabulary& Vocab() {
    static const Vocabulary v;
    return v;
}

}  // namespace

std::uint64_t AppendExport(std::string& out, std::uint64_t bytes, const ExportShape& shape) {
    const Vocabulary& v = Vocab();
    std::mt19937 rng(shape.randomState);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    // Adds words until `line` reaches a drawn length, counting what it already holds; the last
    // word may overshoot. With 30 and 60, pick(31) gives 0 to 30 and so a target of 30 to 60.
    auto sentence = [&](std::string& line, std::size_t minLen, std::size_t maxLen) {
        const std::size_t target = minLen + pick(maxLen - minLen + 1);
        while (line.size() < target) {
            if (!line.empty()) line += ' ';
            line += v.words[pick(v.words.size())];
        }
    };
    std::uint64_t records = 0;
    std::string line;
    // The size tested includes whatever the caller left in `out`, so `bytes` is a final size and
    // not an amount to add.
    while (out.size() < bytes) {
        const bool faulty = chance(shape.faultyShare);
        const std::size_t nKinds = 1 + pick(3);
        std::size_t kindIdx[3];
        // A faulty record takes its kinds from the first eight alone, so its title is what sets it
        // apart. In other records about one kind in twenty is index 8 or 9, which the dictionary
        // lacks. Kinds may repeat within a record.
        for (std::size_t k = 0; k < nKinds; ++k)
            kindIdx[k] = faulty || !chance(0.05) ? pick(kKindsInDict) : kKindsInDict + pick(2);
        out += "$0\r\n";
        out += std::to_string(100000 + rng() % 9000000);
        out += "\r\n$5\r\n";
        for (std::size_t k = 0; k < nKinds; ++k) {
            out += v.kinds[kindIdx[k]];
            out += "\r\n";
        }
        out += "$9\r\n";
        out += std::to_string(1990 + pick(35));
        out += "\r\n$18\r\n";
        const std::size_t textLines = 20 + pick(181);
        const std::size_t titleLines = 2 + pick(3);
        for (std::size_t i = 0; i < textLines; ++i) {
            line.clear();
            if (i == 0) {
                out += v.start;
            } else if (i == titleLines + 1) {
                out += v.end;
            } else if (i == 1 && !faulty) {
                // A correct title names its first kind.
                line = v.kindsUpper[kindIdx[0]];
                sentence(line, 30, 60);
                out += line;
            } else if (i % 9 == 5) {
                // An empty line now and then, as in real texts.
            } else {
                sentence(line, 40, 100);
                out += line;
            }
            out += "\r\n";
        }
        out += "$$\r\n";
        ++records;
    }
    return records;
}

std::string SyntheticDictionary(const std::vector<std::string>& firstKinds) {
    CStringDict dict;
    for (const std::string& kind : firstKinds) dict.Add(Utf8ToAnsi(kind));
    // The dictionary gets 1251 text, while the same kinds stand in the export as 866.
    for (std::size_t k = 0; k < kKindsInDict; ++k) dict.Add(Utf8ToAnsi(kKinds[k]));
    return DictFileBytes(dict);
}

}  // namespace tovlin::harness
