#include "review/error_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dict/string_dict.h"
#include "platform/held_file.h"
#include "platform/io.h"
#include "platform/line_reader.h"
#include "scan/scan_engine.h"
#include "tests/support/heap_probe.h"
#include "tests/support/memory_scratch.h"
#include "tests/support/stored_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_text.h"
#include "tests/support/title_markers.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Cp866;
using test::kTitleEnd;
using test::kTitleStart866;
using test::OemRun;

DocRecord Sample(std::int32_t number, std::size_t textLines = 3) {
    DocRecord r{number, {Cp1251("Приказ"), Cp1251(" письмо ")}, {"2019"}, {}};
    for (std::size_t i = 0; i < textLines; ++i) r.textLines.push_back(Cp1251("строка ") + std::to_string(i));
    return r;
}

void Add(ErrorStore& store, const DocRecord& r) {
    store.Add(r.number, r.kinds, OemRun(r.tagNineLines), OemRun(r.textLines));
}

TEST(ErrorStore, GivesBackWhatWasAdded) {
    // Lengths around the one-byte and two-byte length forms, empty lines and
    // empty lists, NUL and odd bytes, the extreme numbers; records around the
    // size of the write buffer, one exactly at it, and far beyond it.
    const std::string binary("\0a\xFF\r\0", 5);
    const std::size_t buffer = ErrorStore::kWriteBufferSize;
    const DocRecord records[] = {
        {0, {}, {}, {}},
        {INT32_MIN, {""}, {""}, {""}},
        {INT32_MAX, {binary}, {}, {binary, "", binary}},
        {-5, {std::string(127, 'k'), std::string(128, 'k')}, {std::string(16383, 'n')}, {std::string(16384, 't')}},
        Sample(512),
        {7, {Cp1251("Указ")}, {}, {std::string(70 * 1024, 'x'), "end"}},
        Sample(513),
        {8, {Cp1251("Указ")}, {}, {std::string(300 * 1024, 'y')}},
        // Block head, kinds and line end take 12 bytes: exactly the buffer.
        {9, {Cp1251("Указ")}, {}, {std::string(buffer - 12, 'z')}},
        {10, {Cp1251("Указ")}, {}, {std::string(buffer - 11, 'z')}},
        {11, {Cp1251("Закон")}, {std::string(5 << 20, '9')}, {std::string(5 << 20, 'w'), "end"}},
        Sample(514),
    };
    for (bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "scratch file" : "memory");
        ErrorStore store(onDisk ? ScratchFactory(MakeTemporaryScratch) : test::MemoryScratchFactory());
        for (const DocRecord& r : records) Add(store, r);
        ASSERT_EQ(store.size(), std::size(records));
        for (std::size_t i = 0; i < std::size(records); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(store.Record(i), records[i]);
            EXPECT_EQ(store.Number(i), records[i].number);
            EXPECT_EQ(store.FirstKind(i), records[i].kinds.empty() ? std::string() : records[i].kinds.front());
        }
        EXPECT_THROW(store.Number(std::size(records)), std::out_of_range);
        EXPECT_LT(store.BytesInMemory(), 2 * ErrorStore::kWriteBufferSize);
    }
}

TEST(ErrorStore, RunsAsReadComeBackAsLines) {
    // Field 9 and the text as a scan reads them: 866, each line with its line
    // end as it stood in the export. A CR that ends a line itself stays,
    // before LF, before CR LF and at the very end.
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
        {"a CR before LF alone", "x\r\r\n", {"x\r"}},
        {"a CR last of all", "a\r\nx\r", {"a", "x\r"}},
        {"866 letters", Cp866("Приказ ёЁ\r\nрАя №\r\n"), {Cp1251("Приказ ёЁ"), Cp1251("рАя №")}},
    };
    ErrorStore store(test::MemoryScratchFactory());
    for (const Case& c : cases) store.Add(1, Lines{Cp1251("Указ")}, c.run, c.run);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Reading a record twice gives it twice the same.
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
    std::string nine = OemRun(r.tagNineLines), text = OemRun(r.textLines);
    ErrorStore store;
    store.Add(r.number, r.kinds, nine, text);
    const DocRecord expected = r;
    r.kinds[0] = "X";
    nine.assign(nine.size(), 'q');
    text.clear();
    EXPECT_EQ(store.Record(0), expected);
}

TEST(ErrorStore, MemoryHoldsAFewBytesARecordWhateverItsSize) {
    // 2,000 records of 32 KB: 64 MB on disk, and memory for their index,
    // the shared kinds and one write buffer.
    ErrorStore store;
    const DocRecord big{1, {Cp1251("Приказ")}, {}, {std::string(32 * 1024, 't')}};
    for (int i = 0; i < 2000; ++i) Add(store, big);
    EXPECT_GT(store.BytesStored(), 2000u * 32 * 1024);
    EXPECT_LT(store.BytesInMemory(), ErrorStore::kWriteBufferSize + 64 * 1024);
    EXPECT_EQ(store.Record(1999), big);
}

TEST(ErrorStore, FirstKindsShortOrLongManyOrFew) {
    // Short first kinds are shared in memory; a long one, or one past the
    // shared bytes, is read from the file when asked for.
    const std::string longKind(ErrorStore::kSharedKindLength + 1, 'L');
    ErrorStore store;
    store.Add(1, Lines{longKind, "second"}, "", "");
    store.Add(2, Lines{Cp1251("Указ")}, "", "");
    store.Add(3, Lines{}, "", "");
    std::size_t kinds = 0;
    for (; kinds * ErrorStore::kSharedKindLength <= ErrorStore::kSharedKindBytes + 1; ++kinds)
        store.Add(4, Lines{std::to_string(kinds) + std::string(ErrorStore::kSharedKindLength - 8, 'k')}, "", "");
    EXPECT_EQ(store.FirstKind(0), longKind);
    EXPECT_EQ(store.FirstKind(1), Cp1251("Указ"));
    EXPECT_EQ(store.FirstKind(2), "");
    for (std::size_t k = 0; k < kinds; ++k)
        ASSERT_EQ(store.FirstKind(3 + k), std::to_string(k) + std::string(ErrorStore::kSharedKindLength - 8, 'k'));
    EXPECT_LT(store.BytesInMemory(), ErrorStore::kSharedKindBytes + 4 * ErrorStore::kWriteBufferSize);
}

TEST(ErrorStore, AFullDiskKeepsEveryRecordAddedBefore) {
    // Whether the failure comes with a record that fits the write buffer or
    // with one that goes to the file directly, the records before it stay
    // whole, those still in the buffer too, and the store takes no part of
    // the failed one.
    for (std::size_t failing : {std::size_t{100}, ErrorStore::kWriteBufferSize * 3}) {
        SCOPED_TRACE(failing);
        ErrorStore store(test::MemoryScratchFactory(3 * ErrorStore::kWriteBufferSize));
        std::vector<DocRecord> added;
        try {
            for (int i = 0;; ++i) {
                const DocRecord r{i, {Cp1251("Указ")}, {}, {std::string(i % 10 == 9 ? failing : 100 * 1024, 'a')}};
                Add(store, r);
                added.push_back(r);
            }
        } catch (const IoError&) {}
        ASSERT_EQ(store.size(), added.size());
        ASSERT_FALSE(added.empty());
        for (std::size_t i = 0; i < added.size(); ++i) ASSERT_EQ(store.Record(i), added[i]) << i;
    }
}

TEST(ErrorStore, ScratchFileComesWithTheFirstRecordAndGoesWithClear) {
    int made = 0;
    ErrorStore store([&made] {
        ++made;
        return std::make_unique<test::MemoryScratch>();
    });
    EXPECT_EQ(made, 0) << "no error, no file";
    for (int i = 0; i < 20; ++i) Add(store, {i, {"k"}, {}, {std::string(100 * 1024, 'b')}});
    EXPECT_EQ(made, 1);
    store.Clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.BytesStored(), 0u);
    EXPECT_LT(store.BytesInMemory(), 64u);
    Add(store, Sample(900));
    store.Clear();
    for (int i = 0; i < 20; ++i) Add(store, {i, {"k"}, {}, {std::string(100 * 1024, 'b')}});
    EXPECT_EQ(made, 2) << "a new file after Clear";
    ASSERT_EQ(store.size(), 20u);
    EXPECT_EQ(store.Record(19).number, 19);
}

// An export in memory, held as the system holds a file: its bytes can be
// changed behind the store's back, as a writer would once it is let go of.
class MemoryHeldFile : public HeldFile {
public:
    explicit MemoryHeldFile(std::string* bytes, const bool* wanted)
        : m_bytes(bytes), m_wanted(wanted), m_size(bytes->size()) {}
    void ReadAt(std::uint64_t offset, char* buf, std::size_t size) const override {
        if (offset + size > m_bytes->size()) throw IoError("read past the end");
        m_bytes->copy(buf, size, static_cast<std::size_t>(offset));
    }
    std::uint64_t Size() const override { return m_size; }
    bool Wanted() const override { return *m_wanted; }

private:
    std::string* m_bytes;
    const bool* m_wanted;
    std::uint64_t m_size;
};

// Stores every fault of a scan of `exportBytes`: as places when `held`, else
// as copies of field 9 and the text.
class StoringObserver : public ScanObserver {
public:
    explicit StoringObserver(ErrorStore& store) : m_store(store) {}
    void OnFault(RecordScanner& r) override {
        const RecordPlace place{r.Begin(), r.End()};
        m_store.Add(r.Number(), r.Kinds(), r.NineBlock(), r.TextBlock(), &place);
    }
    RecordDetail NextDetail(RecordDetail) override {
        return m_store.CanHoldMore() ? RecordDetail::Summary : RecordDetail::Full;
    }

private:
    ErrorStore& m_store;
};

// Scans `exportBytes` with a dictionary of "Приказ" alone.
void ScanInto(ScanObserver& observer, const std::string& exportBytes) {
    CStringDict dict;
    dict.Add(Cp1251("Приказ"));
    MemorySource source(exportBytes);
    LineReader reader(source);
    RunScan(reader, dict, observer, RecordDetail::Full);
}

void ScanInto(ErrorStore& store, const std::string& exportBytes) {
    StoringObserver observer(store);
    ScanInto(observer, exportBytes);
}

// Faulty records with either line end, lines ending in CR and holding one,
// field 9, text past the title, and a last record ended by Ctrl+Z within
// its last line.
std::string PlacesExport() {
    const std::string title = kTitleStart866 + "\r\n" + Cp866("О ПОРЯДКЕ") + "\r\n" + kTitleEnd + "\r\n";
    std::string e;
    for (const char* eol : {"\r\n", "\n"}) {
        for (int i = 0; i < 3; ++i) {
            e += std::string("$0") + eol + std::to_string(100 + i) + eol + "$5" + eol + Cp866("Приказ") + eol;
            e += std::string("$9") + eol + "2019" + eol + "$18" + eol;
            for (std::size_t at = 0, next; at < title.size(); at = next + 2) {
                next = title.find("\r\n", at);
                e += title.substr(at, next - at) + eol;
            }
            e += Cp866("текст\rс CR ") + std::to_string(i) + "\r" + eol + std::string(i * 700 * 1024, 'x') + eol;
            e += std::string("$$") + eol;
        }
    }
    e += "$0\r\n7\r\n$5\r\n" + Cp866("Приказ") + "\r\n$18\r\n" + title + Cp866("конец") + "\x1A$$\r\n";
    return e;
}

TEST(ErrorStore, RecordsKeptAsPlacesInTheHeldExportReadAsCopiesDo) {
    std::string exportBytes = PlacesExport();
    ErrorStore copies(test::MemoryScratchFactory());
    ScanInto(copies, exportBytes);
    ASSERT_EQ(copies.size(), 7u);

    bool wanted = false;
    ErrorStore places(test::MemoryScratchFactory());
    places.Hold(std::make_unique<MemoryHeldFile>(&exportBytes, &wanted));
    ScanInto(places, exportBytes);
    ASSERT_EQ(places.size(), copies.size());
    EXPECT_EQ(places.BytesStored(), 0u);  // the scan copied nothing
    auto expectSame = [&](const char* when) {
        SCOPED_TRACE(when);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(places.Record(i), copies.Record(i));
            EXPECT_EQ(places.FirstKind(i), copies.FirstKind(i));
            EXPECT_EQ(places.Number(i), copies.Number(i));
        }
    };
    expectSame("in the export");
    // A slice at a time, as the window copies while it idles.
    int slices = 0;
    while (places.CopyOut(256 * 1024)) ++slices;
    EXPECT_GT(slices, 2);
    EXPECT_FALSE(places.Holds());
    expectSame("copied out");
    // The export let go of may change now; the store has its copies.
    exportBytes.assign(exportBytes.size(), '$');
    expectSame("after the export changed");
}

// Scratch space in memory that fails while `*full` holds, as a disk that
// fills up and is cleared again.
class FillingScratch : public test::MemoryScratch {
public:
    explicit FillingScratch(const bool* full) : m_full(full) {}
    void Append(const char* data, std::size_t size) override {
        if (*m_full) throw IoError("no space left", 28);
        MemoryScratch::Append(data, size);
    }

private:
    const bool* m_full;
};

TEST(ErrorStore, PastItsBoundOnWhatOnlyTheExportHoldsTheScanKeepsCopies) {
    std::string exportBytes = PlacesExport();
    ErrorStore copies(test::MemoryScratchFactory());
    ScanInto(copies, exportBytes);
    bool wanted = false;
    ErrorStore store(test::MemoryScratchFactory());
    store.SetMaxHeldBytes(1 << 20);
    store.Hold(std::make_unique<MemoryHeldFile>(&exportBytes, &wanted));
    ScanInto(store, exportBytes);
    // The first records up to the one that passes 1 MB are places; the rest
    // were copied while scanned.
    EXPECT_GT(store.BytesStored(), 0u);
    EXPECT_LT(store.BytesStored(), exportBytes.size() - (1 << 20));
    EXPECT_FALSE(store.CanHoldMore());
    while (store.CopyOut(UINT64_MAX)) {}
    EXPECT_FALSE(store.Holds());
    exportBytes.assign(exportBytes.size(), '$');
    ASSERT_EQ(store.size(), copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(store.Record(i), copies.Record(i)) << i;
}

TEST(ErrorStore, ACopyCutShortByAFullDiskGoesOnWhereItStopped) {
    std::string exportBytes = PlacesExport();
    ErrorStore copies(test::MemoryScratchFactory());
    ScanInto(copies, exportBytes);
    bool wanted = false, full = false;
    ErrorStore store([&full] { return std::make_unique<FillingScratch>(&full); });
    store.Hold(std::make_unique<MemoryHeldFile>(&exportBytes, &wanted));
    ScanInto(store, exportBytes);
    // Stopped inside a record of 1.4 MB, and again at every later slice.
    for (int i = 0; i < 3 && store.CopyOut(300 * 1024); ++i) {}
    full = true;
    int failures = 0;
    for (int i = 0; i < 12; ++i) {
        try {
            store.CopyOut(300 * 1024);
        } catch (const IoError&) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 5);  // once the write buffer is full
    EXPECT_TRUE(store.Holds());
    full = false;
    while (store.CopyOut(300 * 1024)) {}
    exportBytes.assign(exportBytes.size(), '$');
    ASSERT_EQ(store.size(), copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(store.Record(i), copies.Record(i)) << i;
}

TEST(ErrorStore, ACopyThatFailsKeepsTheRecordsWhileTheExportIsHeld) {
    std::string exportBytes = PlacesExport();
    bool wanted = false;
    ErrorStore store(test::MemoryScratchFactory(1 << 20));
    store.Hold(std::make_unique<MemoryHeldFile>(&exportBytes, &wanted));
    ScanInto(store, exportBytes);
    const std::size_t found = store.size();
    const DocRecord last = store.Record(found - 1);
    // A full disk: nothing is lost while the export is held.
    EXPECT_THROW(while (store.CopyOut(UINT64_MAX)){}, IoError);
    EXPECT_TRUE(store.Holds());
    EXPECT_EQ(store.size(), found);
    EXPECT_EQ(store.Record(found - 1), last);
    // A writer waits: what cannot be copied goes, and the export is let go of.
    wanted = true;
    EXPECT_THROW(store.CopyOutAndLetGo(), IoError);
    EXPECT_FALSE(store.Holds());
    ASSERT_GT(store.size(), 0u);
    EXPECT_LT(store.size(), found);
    const DocRecord first = store.Record(0);
    exportBytes.assign(exportBytes.size(), '$');
    EXPECT_EQ(store.Record(0), first);
    EXPECT_EQ(first.number, 100);
}

// Text (866) of lines 0 to 40 bytes long, so that read back in small pieces
// every line end falls on every place of a piece: CR LF, LF, a CR that ends
// the line itself before its CR LF, a CR inside a line, and 866 letters.
std::string MixedLines(std::size_t bytes) {
    static const std::string letters = Cp866("Приказ о порядке ёЁ");
    static const char* const ends[] = {"\r\n", "\n", "\r\r\n", "\n"};
    std::string run;
    for (std::size_t i = 0; run.size() < bytes; ++i) {
        for (std::size_t k = 0; k < i % 41; ++k) run += letters[(i + k) % letters.size()];
        if (i % 7 == 3) run += "\ra";
        run += ends[i % 4];
    }
    return run;
}

// A faulty record under the dictionary of ScanInto, with field 9 and `text`
// after its title block.
std::string PieceRecord(int number, const std::string& nine, const std::string& text) {
    return "$0\r\n" + std::to_string(number) + "\r\n$5\r\n" + Cp866("Приказ") + "\r\n$9\r\n" + nine + "$18\r\n" +
           kTitleStart866 + "\r\n" + Cp866("О ПОРЯДКЕ") + "\r\n" + kTitleEnd + "\r\n" + text;
}

// Faulty records of every size that matters, the last one cut short by
// Ctrl+Z inside a line.
std::string PiecesExport() {
    const std::string records[] = {
        PieceRecord(1, MixedLines(200), MixedLines(3000)),
        PieceRecord(2, "", ""),
        PieceRecord(3, "2019\r\n", MixedLines(70 * 1024)),
        PieceRecord(4, MixedLines(1000), MixedLines(300 * 1024)),
        PieceRecord(5, "2019\r\n", MixedLines(5 << 20)),
        PieceRecord(6, "", Cp866("одна строка ") + std::string(5 << 20, 'x') + "\r\r\n"),
    };
    std::string e;
    for (const std::string& r : records) e += r + "$$\r\n";
    return e + PieceRecord(7, "\r\n", MixedLines(500) + Cp866("конец\rтекста") + "\x1A" + "\r\nafter\r\n$$\r\n");
}

// Stores the faults of a scan as StoringObserver does, and notes where each
// stood in the export.
class PlaceNoting : public StoringObserver {
public:
    using StoringObserver::StoringObserver;
    void OnFault(RecordScanner& r) override {
        places.push_back({r.Begin(), r.End()});
        StoringObserver::OnFault(r);
    }
    std::vector<RecordPlace> places;
};

std::vector<RecordPlace> ScanNotingPlaces(ErrorStore& store, const std::string& exportBytes) {
    PlaceNoting observer(store);
    ScanInto(observer, exportBytes);
    return observer.places;
}

// A store with the faults of `exportBytes` kept in one of the three forms.
struct KeptStore {
    const char* form;
    std::unique_ptr<ErrorStore> store;
};

std::vector<KeptStore> KeepInEveryForm(std::string& exportBytes, const bool& wanted) {
    std::vector<KeptStore> kept;
    kept.push_back({"copied while scanned", std::make_unique<ErrorStore>(test::MemoryScratchFactory())});
    ScanInto(*kept.back().store, exportBytes);
    for (const char* form : {"a place in the held export", "copied out of the export"}) {
        kept.push_back({form, std::make_unique<ErrorStore>(test::MemoryScratchFactory())});
        kept.back().store->Hold(std::make_unique<MemoryHeldFile>(&exportBytes, &wanted));
        ScanInto(*kept.back().store, exportBytes);
    }
    while (kept.back().store->CopyOut(UINT64_MAX)) {}
    return kept;
}

TEST(ErrorStore, ReadBackInPiecesARecordIsWhatItsWholeBytesParseTo) {
    std::string exportBytes = PiecesExport();
    bool wanted = false;
    std::vector<KeptStore> kept = KeepInEveryForm(exportBytes, wanted);
    // What the record's bytes parse to at once, as reading it whole gave.
    ErrorStore noting(test::MemoryScratchFactory());
    const std::vector<RecordPlace> places = ScanNotingPlaces(noting, exportBytes);
    ASSERT_EQ(places.size(), 7u);
    std::vector<DocRecord> expected;
    for (const RecordPlace& place : places)
        expected.push_back(RecordScanner::Parse(
            std::string_view(exportBytes)
                .substr(static_cast<std::size_t>(place.begin), static_cast<std::size_t>(place.end - place.begin))));
    ASSERT_EQ(expected.back().textLines.back(), Cp1251("конец\rтекста"));
    ASSERT_EQ(expected[5].textLines.back().size(), Cp1251("одна строка ").size() + (5u << 20) + 1);

    const std::size_t pieces[] = {1, 2, 3, 7, 64, 4093, 1 << 16, (1 << 20) + 3, ErrorStore::kReadPieceSize};
    for (KeptStore& k : kept) {
        SCOPED_TRACE(k.form);
        ASSERT_EQ(k.store->size(), expected.size());
        for (std::size_t piece : pieces) {
            SCOPED_TRACE(piece);
            k.store->SetReadPieceSize(piece);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                SCOPED_TRACE(i);
                // Byte by byte only what is read quickly so.
                if (piece < 64 && places[i].end - places[i].begin > (1u << 20)) continue;
                // Told of every piece in turn, each of at most `piece` bytes,
                // up to the whole; the text is read once more to count its
                // lines, and a line longer than a piece once more again, to
                // measure it.
                std::uint64_t last = 0, total = 0, calls = 0;
                bool inTurn = true;
                const DocRecord record = k.store->Record(i, [&](std::uint64_t done, std::uint64_t all) {
                    inTurn =
                        inTurn && done >= last && done - last <= piece && done <= all && (total == 0 || all == total);
                    last = done;
                    total = all;
                    ++calls;
                    return true;
                });
                ASSERT_EQ(record, expected[i]);
                EXPECT_TRUE(inTurn);
                EXPECT_EQ(last, total);
                const std::uint64_t pieceCount = (total + piece - 1) / piece;
                EXPECT_GE(calls, pieceCount);
                EXPECT_LE(calls, 3 * pieceCount);
            }
        }
    }
}

TEST(ErrorStore, WhatHappensToTheStoreBetweenPiecesLeavesTheRecordReadWholeOrNotAtAll) {
    // The window lets its events through between the pieces of a large
    // record: the idle copy out of the export, a writer waiting for it, a new
    // record, a new scan, or the user giving up.
    std::string exportBytes = PlacesExport();
    ErrorStore copies(test::MemoryScratchFactory());
    ScanInto(copies, exportBytes);
    const std::size_t big = 2;  // of 1.4 MB
    const DocRecord expected = copies.Record(big);
    ASSERT_GT(expected.textLines.back().size(), 1u << 20);

    enum class Outcome { Same, Gone, GivenUp };
    struct Case {
        const char* what;
        std::function<bool(ErrorStore&, std::string&)> meanwhile;  // after the third piece
        Outcome outcome;
    } cases[] = {
        {"copied out and the export let go of, then changed",
         [](ErrorStore& store, std::string& bytes) {
             while (store.CopyOut(256 * 1024)) {}
             bytes.assign(bytes.size(), '$');
             return true;
         },
         Outcome::Same},
        {"partly copied out",
         [](ErrorStore& store, std::string&) {
             store.CopyOut(100 * 1024);
             return true;
         },
         Outcome::Same},
        {"added to, past its index and write buffer",
         [](ErrorStore& store, std::string&) {
             for (int i = 0; i < 3000; ++i) Add(store, Sample(i, 40));
             return true;
         },
         Outcome::Same},
        {"cleared for a new scan",
         [](ErrorStore& store, std::string&) {
             store.Clear();
             for (int i = 0; i < 5; ++i) Add(store, Sample(i));
             return true;
         },
         Outcome::Gone},
        {"given up", [](ErrorStore&, std::string&) { return false; }, Outcome::GivenUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = exportBytes;
        bool wanted = false;
        ErrorStore store(test::MemoryScratchFactory());
        store.Hold(std::make_unique<MemoryHeldFile>(&bytes, &wanted));
        ScanInto(store, bytes);
        store.SetReadPieceSize(64 * 1024);
        std::uint64_t calls = 0, total = 0;
        const ReadProgress progress = [&](std::uint64_t, std::uint64_t all) {
            total = all;
            return ++calls != 3 || c.meanwhile(store, bytes);
        };
        switch (c.outcome) {
            case Outcome::Same: EXPECT_EQ(store.Record(big, progress), expected); break;
            case Outcome::Gone: EXPECT_THROW(store.Record(big, progress), IoError); break;
            case Outcome::GivenUp:
                EXPECT_THROW(store.Record(big, progress), ReadCancelled);
                // Nothing of the store changed.
                EXPECT_EQ(store.Record(big), expected);
                EXPECT_TRUE(store.Holds());
                break;
        }
        EXPECT_EQ(calls, c.outcome == Outcome::Same ? (total + 64 * 1024 - 1) / (64 * 1024) : 3);
    }
}

TEST(ErrorStore, ReadingBackHoldsTheLinesAndAPieceOrTwoBesides) {
    // Reading the whole block first held the text twice over; a line built
    // up piece by piece as a string grows was copied whole, again and again,
    // and ended in a buffer of up to twice its size.
    const std::size_t piece = 64 * 1024;
    Lines manyLines;
    for (std::size_t bytes = 0; bytes < (5u << 20); bytes += manyLines.back().size())
        manyLines.push_back(Cp1251("строка ") + std::to_string(manyLines.size()) + std::string(200, 't'));
    const struct {
        const char* what;
        Lines text;
    } cases[] = {
        {"lines of 200 bytes", manyLines},
        {"one line of 5 MB", {std::string(5u << 20, 'x')}},
        {"lines of a piece and a half", Lines(40, std::string(piece + piece / 2, 'y'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DocRecord r{1, {Cp1251("Указ")}, {}, c.text};
        std::size_t textBytes = 0;
        for (const std::string& line : c.text) textBytes += line.size();
        ErrorStore store(test::MemoryScratchFactory());
        Add(store, r);
        store.SetReadPieceSize(piece);
        DocRecord back;
        std::size_t peak = 0, largest = 0;
        {
            test::HeapProbe probe;
            back = store.Record(0);
            peak = probe.PeakGrowth();
            largest = probe.LargestAllocation();
        }
        EXPECT_EQ(back, r);
        // The lines were counted first, and the list never grew.
        EXPECT_EQ(back.textLines.capacity(), back.textLines.size());
        EXPECT_LT(peak, textBytes + textBytes / 3 + 4 * piece);
        // The longest line, a piece, or the list of lines.
        EXPECT_LE(largest, std::max({c.text.front().size() + 1, piece, 2 * c.text.size() * sizeof(std::string)}));

        // Kept as its place in the export, the record's bytes are parsed as
        // they come: no copy of the text besides its lines, and a line that
        // runs on gets its room once.
        std::string exportBytes = "$0\r\n1\r\n$5\r\n" + Cp866("Указ") + "\r\n$18\r\n";
        for (const std::string& line : c.text) exportBytes += line + "\r\n";
        exportBytes += "$$\r\n";
        bool wanted = false;
        ErrorStore places(test::MemoryScratchFactory());
        places.Hold(std::make_unique<MemoryHeldFile>(&exportBytes, &wanted));
        const std::string kind = Cp1251("Указ");
        const RecordPlace place{0, exportBytes.size() - 4};
        places.Add(1, {&kind, 1}, {}, {}, &place);
        places.SetReadPieceSize(piece);
        {
            test::HeapProbe probe;
            back = places.Record(0);
            peak = probe.PeakGrowth();
            largest = probe.LargestAllocation();
        }
        EXPECT_EQ(back, RecordScanner::Parse(std::string_view(exportBytes).substr(0, place.end)));
        // A line grows as a string does until it is long; then it gets its
        // room at once, up to the record's end. Read whole, the bytes, their
        // arenas and the lines made three copies.
        EXPECT_LT(peak, 2 * textBytes + 4 * piece);
        EXPECT_LE(largest, std::max({2 * c.text.front().size(), piece, 2 * c.text.size() * sizeof(std::string)}));
    }
}

TEST(ScratchFile, LeavesNoNameBehindAndReadsBackWhatWasWritten) {
    test::TempDir dir;
    {
        ScratchFile file(test::Utf8Of(dir.Path()));
        const std::string a(3 << 20, 'a'), b = "tail";
        file.Append(a.data(), a.size());
        file.Append(b.data(), b.size());
        EXPECT_EQ(file.Size(), a.size() + b.size());
        std::string back(6, '\0');
        file.ReadAt(a.size() - 2, back.data(), back.size());
        EXPECT_EQ(back, "aatail");
        EXPECT_THROW(file.ReadAt(file.Size() - 1, back.data(), 2), IoError);
#ifndef _WIN32
        // Windows deletes the file when its handle closes, not before.
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "the file has no name while it is open";
#endif
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_THROW(ScratchFile(dir.File("missing")), IoError);
}

}  // namespace
}  // namespace tovlin
