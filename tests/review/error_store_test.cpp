#include "review/error_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Cp866;

DocRecord Sample(std::int32_t number, std::size_t textLines = 3) {
    DocRecord r{number, {Cp1251("Приказ"), Cp1251(" письмо ")}, {"2019"}, {}};
    for (std::size_t i = 0; i < textLines; ++i) r.textLines.push_back(Cp1251("строка ") + std::to_string(i));
    return r;
}

TEST(ErrorStore, GivesBackWhatWasAdded) {
    // Lengths around the one-byte and two-byte length forms, empty lines and
    // empty lists, NUL and 0xFF bytes, the extreme numbers.
    const std::string binary("\0a\xFF\r\0", 5);
    const DocRecord records[] = {
        {0, {}, {}, {}},
        {INT32_MIN, {""}, {""}, {""}},
        {INT32_MAX, {binary}, {}, {binary, "", binary}},
        {-5, {std::string(127, 'k'), std::string(128, 'k')}, {std::string(16383, 'n')}, {std::string(16384, 't')}},
        Sample(512),
        // Larger than a shared chunk's share: a block of its own.
        {7, {Cp1251("Указ")}, {}, {std::string(ErrorStore::kSharedRecordLimit + 1, 'x'), "end"}},
        Sample(513),
    };
    ErrorStore store;
    for (const DocRecord& r : records) store.Add(r);
    ASSERT_EQ(store.size(), std::size(records));
    for (std::size_t i = 0; i < std::size(records); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.Record(i), records[i]);
        EXPECT_EQ(store.Number(i), records[i].number);
        EXPECT_EQ(store.FirstKind(i), records[i].kinds.empty() ? std::string() : records[i].kinds.front());
        const StoredRecordView view = store.View(i);
        EXPECT_EQ(view.number, records[i].number);
        EXPECT_EQ(view.textLines.size(), records[i].textLines.size());
    }
    EXPECT_THROW(store.Number(std::size(records)), std::out_of_range);
}

TEST(ErrorStore, RunsAsReadComeBackAsLines) {
    // Field 9 and the text as a scan reads them: 866, each line with its line
    // end as it stood in the export.
    struct Case {
        const char* what;
        std::string run;
        Lines lines;
    } cases[] = {
        {"nothing", "", {}},
        {"LF and CR LF mixed", "a\r\nb\nc\r\n", {"a", "b", "c"}},
        {"no line end at the end", "a\nlast", {"a", "last"}},
        {"empty lines", "\r\n\n\r\n", {"", "", ""}},
        {"a CR of the line kept", "x\r\r\ny\rz\n", {"x\r", "y\rz"}},
        {"866 letters", Cp866("Приказ ёЁ\r\nрАя №\r\n"), {Cp1251("Приказ ёЁ"), Cp1251("рАя №")}},
    };
    ErrorStore store;
    for (const Case& c : cases) store.AddOem(1, Lines{Cp1251("Указ")}, c.run, c.run);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // A second view must not convert the converted text again.
        for (int view = 0; view < 2; ++view) {
            const DocRecord r = store.Record(i);
            EXPECT_EQ(r.kinds, Lines{Cp1251("Указ")});
            EXPECT_EQ(r.tagNineLines, cases[i].lines);
            EXPECT_EQ(r.textLines, cases[i].lines);
        }
    }
}

TEST(ErrorStore, KeepsItsOwnCopies) {
    DocRecord r = Sample(12);
    ErrorStore store;
    store.Add(r);
    const DocRecord expected = r;
    r.kinds[0] = "X";
    r.textLines.clear();
    EXPECT_EQ(store.Record(0), expected);
}

TEST(ErrorStore, RecordsAcrossManyChunksStayIntact) {
    // Enough records of varied size to fill several chunks; each one must
    // come back whole, also those that start a new chunk.
    ErrorStore store;
    const std::size_t count = 20000;
    for (std::size_t i = 0; i < count; ++i) store.Add(Sample(static_cast<std::int32_t>(i), i % 97));
    EXPECT_GT(store.BytesAllocated(), 2 * ErrorStore::kChunkSize);
    for (std::size_t i = 0; i < count; i += 1) {
        if (store.Record(i) != Sample(static_cast<std::int32_t>(i), i % 97)) {
            ADD_FAILURE() << "record " << i << " differs";
            break;
        }
    }
}

TEST(ErrorStore, MemoryStaysCloseToTheBytes) {
    // Typical records: the store holds their bytes plus a byte or two per
    // line, not a string object per line.
    ErrorStore store;
    std::size_t bytes = 0;
    for (int i = 0; i < 5000; ++i) {
        const DocRecord r = Sample(i, 60);
        for (const Lines* lines : {&r.kinds, &r.tagNineLines, &r.textLines})
            for (const std::string& line : *lines) bytes += line.size() + 1;
        store.Add(r);
    }
    EXPECT_LT(store.BytesAllocated(), bytes + bytes / 10 + 2 * ErrorStore::kChunkSize);
}

TEST(ErrorStore, ClearGivesEverythingBackAndStartsAfresh) {
    ErrorStore store;
    for (int i = 0; i < 1000; ++i) store.Add(Sample(i));
    store.Add({1, {"big"}, {}, {std::string(ErrorStore::kSharedRecordLimit * 2, 'b')}});
    store.Clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.BytesAllocated(), 0u);
    store.Add(Sample(900));
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store.Record(0), Sample(900));
}

}  // namespace
}  // namespace tovlin
