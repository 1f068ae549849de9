/*
 * Feeds small and huge exports from memory through RunScan and checks what the observer is told:
 * which records are faulty, in which order the calls come, and where the scan stops. Hand-written
 * cases come first, with Recorder writing the calls down. The differential tests then work out the
 * same verdicts a second way: Judge splits the input itself and applies the reference parser, and
 * ExpectSameAsReference compares its result, record by record, with what FaultsByRecord gathered.
 * Those runs use odd buffer, chunk and part sizes, so that lines break at awkward places. Test
 * text is written in UTF-8, scanned in 866 and compared in 1251.
 */
#include "scan/scan_engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "platform/line_reader.h"
#include "review/error_store.h"
#include "tests/support/heap_probe.h"
#include "tests/support/reference_scan.h"
#include "tests/support/stored_errors.h"
#include "tests/support/test_text.h"
#include "tests/support/title_markers.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Cp866;
using test::kTitleEnd;
using test::kTitleStartUtf8;

// n counts copies of s, not bytes. A box character takes three bytes in UTF-8 but one in 866, so
// 61 copies make a line of 61 bytes once Export has converted it.
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

CStringDict MakeDict(std::initializer_list<const char*> utf8) {
    CStringDict dict;
    for (const char* e : utf8) dict.Add(Cp1251(e));
    return dict;
}

/// Lines in UTF-8, joined in 866 with the given line end.
std::string Export(std::initializer_list<std::string> lines, std::string_view eol = "\r\n") {
    // The line end follows the last line too, so a "$$" appended by the caller starts a line of
    // its own. An empty string in the list gives an empty line, which several cases use to end a
    // field.
    std::string out;
    for (const auto& l : lines) {
        out += Cp866(l);
        out += eol;
    }
    return out;
}

/// A record whose title does not name its only kind, "Приказ".
std::string Faulty(const std::string& number, std::string_view eol = "\r\n") {
    // No separator is added. Callers append "$$" themselves, with the line end the case needs, or
    // leave it off to test the record at the end of the input.
    return Export(
        {"$0", number, "$5", "Приказ", "$9", "2019", "$18", kTitleStartUtf8, "О ПОРЯДКЕ", kTitleEnd, "Текст."}, eol);
}

/// A record whose title names its kind.
std::string Clean(const std::string& number, std::string_view eol = "\r\n") {
    return Export({"$0", number, "$5", "Приказ", "$18", kTitleStartUtf8, "ПРИКАЗ МИНИСТРА", kTitleEnd}, eol);
}

/// Writes down every call in order.
class Recorder : public ScanObserver {
public:
    // The record is copied, so tests can compare it after RunScan has returned without depending
    // on how long the scanner keeps its own.
    void OnFault(RecordScanner& scanned) override {
        const DocRecord& record = scanned.Record();
        events.push_back("fault " + std::to_string(record.number));
        faults.push_back(record);
    }
    bool OnRecordClosed(std::uint64_t count, std::uint64_t position) override {
        events.push_back("closed " + std::to_string(count) + " at " + std::to_string(position));
        // Returning false cancels the scan. By then the fault of the record just closed has
        // already been reported.
        return count != cancelAt;
    }
    void OnEndOfInput() override { events.push_back("end"); }

    std::vector<std::string> events;
    std::vector<DocRecord> faults;
    // Zero means no cancelling: the count passed to OnRecordClosed starts at 1, so it does not
    // equal 0.
    std::uint32_t cancelAt = 0;
};

// Source and reader live just for this call, so a test that needs the reader's position afterwards
// builds its own pair. The part limit keeps the reader's default here; ExpectSameAsReference sets
// it where lines must come in parts.
ScanResult Scan(std::string_view input, const CStringDict& dict, Recorder& rec,
                RecordDetail detail = RecordDetail::Full, std::size_t buffer = LineReader::kDefaultBuffer,
                std::size_t chunk = SIZE_MAX) {
    MemorySource source(input, chunk);
    LineReader reader(source, buffer);
    return RunScan(reader, dict, rec, detail);
}

using Events = std::vector<std::string>;

// A record's fault comes before the call that closes it, and a record that is not faulty gives the
// closing call alone. The fourth record has no separator, so it is judged after OnEndOfInput and
// gets no closing call.
TEST(ScanEngine, CallOrder) {
    const auto dict = MakeDict({"ПРИКАЗ"});
    const std::string sep = "$$\r\n";
    std::string input;
    std::vector<std::size_t> ends;
    for (const std::string& rec : {Faulty("1"), Clean("2"), Faulty("3")}) {
        input += rec + sep;
        // Taken after the separator's CR LF, since the position reported on closing is the offset
        // of the first byte behind that line end, counted from the start of the input.
        ends.push_back(input.size());
    }
    input += Faulty("4");  // after the last "$$": judged, never counted
    Recorder rec;
    EXPECT_EQ(Scan(input, dict, rec), ScanResult::Completed);
    const Events expected = {
        "fault 1", "closed 1 at " + std::to_string(ends[0]), "closed 2 at " + std::to_string(ends[1]),
        "fault 3", "closed 3 at " + std::to_string(ends[2]), "end",
        "fault 4",
    };
    EXPECT_EQ(rec.events, expected);
}

TEST(ScanEngine, RecordBoundaries) {
    const auto dict = MakeDict({"ПРИКАЗ"});
    // The events are the full list of calls expected, so a case also fails on a call too many.
    struct Case {
        const char* name;
        std::string input;
        Events events;
    };
    // Positions follow from the bytes: "$$\n" is three long, so two empty records close at 3 and
    // 6, while a bare "$$" closes at 2. A line separates records just when it is exactly "$$" once
    // its line end is gone. With CR CR LF one CR stays in the line, which makes it content. After
    // Ctrl+Z neither record 8 nor its separator is seen.
    const Case cases[] = {
        {"empty input", "", {"end"}},
        {"no separator: one record judged at the end", Faulty("7"), {"end", "fault 7"}},
        {"no separator, LF only, no last line end",
         Faulty("7", "\n").substr(0, Faulty("7", "\n").size() - 1),
         {"end", "fault 7"}},
        {"ends with a separator",
         Faulty("7", "\n") + "$$\n",
         {"fault 7", "closed 1 at " + std::to_string(Faulty("7", "\n").size() + 3), "end"}},
        {"empty records are counted", "$$\n$$\n", {"closed 1 at 3", "closed 2 at 6", "end"}},
        {"separator without line end", "$$", {"closed 1 at 2", "end"}},
        {"separator with a trailing space is content", Faulty("7", "\n") + "$$ \n", {"end", "fault 7"}},
        {"three dollars are content", Faulty("7", "\n") + "$$$\n", {"end", "fault 7"}},
        {"separator CR CR LF is content", Faulty("7", "\n") + "$$\r\r\n", {"end", "fault 7"}},
        {"Ctrl+Z ends the input",
         Faulty("7", "\n") + "$$\n\x1A" + Faulty("8", "\n") + "$$\n",
         {"fault 7", "closed 1 at " + std::to_string(Faulty("7", "\n").size() + 3), "end"}},
        {"an empty line after the last separator is a record", "$$\n\n", {"closed 1 at 3", "end"}},
    };
    for (const auto& c : cases) {
        Recorder rec;
        EXPECT_EQ(Scan(c.input, dict, rec), ScanResult::Completed) << c.name;
        EXPECT_EQ(rec.events, c.events) << c.name;
    }
}

// Four events are expected: fault 1, closed 1, fault 2, closed 2. Neither "end" nor anything of
// records 3 and 4 may follow, which sets a cancelled scan apart from one that ran out of input.
TEST(ScanEngine, CancelStopsAtOnce) {
    const auto dict = MakeDict({"ПРИКАЗ"});
    const std::string input = Faulty("1") + "$$\r\n" + Faulty("2") + "$$\r\n" + Faulty("3") + "$$\r\n" + Faulty("4");
    Recorder rec;
    rec.cancelAt = 2;
    EXPECT_EQ(Scan(input, dict, rec), ScanResult::Cancelled);
    ASSERT_EQ(rec.events.size(), 4u);
    EXPECT_EQ(rec.events[2], "fault 2");
    // rfind with start 0 tests for a prefix, so the byte position after "at" is left open here.
    EXPECT_EQ(rec.events.back().rfind("closed 2 at", 0), 0u) << rec.events.back();
}

/// Records the calls inside long records; can stop the scan at one of them.
class StretchRecorder : public Recorder {
public:
    bool OnLongStretch(std::uint64_t position) override {
        // Stored before the comparison, so the call that stops the scan is in the list too. With
        // stopAt left at 0 the scan goes on, because the size is at least 1 by then.
        stretches.push_back(position);
        return stretches.size() != stopAt;
    }
    std::vector<std::uint64_t> stretches;
    std::size_t stopAt = 0;
};

// A record may run on for megabytes without a separator, and during that time OnRecordClosed gives
// no chance to cancel. These cases check that OnLongStretch fills the gap at a steady pace,
// whether the bytes are one line, many lines or a line whose content does not matter.
TEST(ScanEngine, LongStretchesInsideARecordReachTheObserver) {
    const auto dict = MakeDict({"ПРИКАЗ"});
    const std::size_t big = 20u << 20;
    std::string longLine = Export({"$0", "1", "$5", "Приказ", "$18", kTitleStartUtf8});
    longLine.append(big, 'x');
    std::string manyLines = Export({"$0", "1", "$5", "Приказ", "$18", kTitleStartUtf8});
    while (manyLines.size() < big) manyLines += "short title line\r\n";
    // About as many bytes as the other cases, but each record is short. No stretch may be reported
    // here, which shows that the distance is measured within a record and not over the whole
    // input.
    std::string manyRecords;
    while (manyRecords.size() < big) manyRecords += Faulty("1") + "$$\r\n";
    struct Case {
        const char* name;
        std::string input;
        bool stretches;
    };
    const Case cases[] = {
        {"no line end at all", std::string(big, '\0'), true},
        {"a line that is not read", "$$\r\n" + std::string(big, 'x'), true},
        {"one long title line", longLine, true},
        {"many lines in one record", manyLines, true},
        {"many small records", manyRecords, false},
    };
    for (const auto& c : cases) {
        StretchRecorder rec;
        EXPECT_EQ(Scan(c.input, dict, rec), ScanResult::Completed) << c.name;
        if (!c.stretches) {
            EXPECT_TRUE(rec.stretches.empty()) << c.name;
            continue;
        }
        // Never more than a few megabytes apart, as the window needs them.
        ASSERT_GE(rec.stretches.size(), 4u) << c.name;
        // The first stretch is measured from the start of the input. The subtraction is unsigned,
        // so a position that went backwards would wrap to a huge number and fail the upper bound.
        std::uint64_t last = 0;
        for (std::uint64_t at : rec.stretches) {
            EXPECT_GE(at - last, kLongStretchBytes) << c.name;
            EXPECT_LE(at - last, kLongStretchBytes + LineReader::kDefaultBuffer) << c.name;
            last = at;
        }
        // The bytes after the last call are bounded as well; otherwise a scan that stopped
        // reporting halfway would pass.
        EXPECT_LE(c.input.size() - last, kLongStretchBytes + LineReader::kDefaultBuffer) << c.name;

        // Stopping at one of them ends the scan there: no end of input, and
        // the record cut short is not judged.
        StretchRecorder stopping;
        stopping.stopAt = 2;
        MemorySource source(c.input);
        LineReader reader(source);
        EXPECT_EQ(RunScan(reader, dict, stopping), ScanResult::Cancelled) << c.name;
        EXPECT_EQ(stopping.stretches.size(), 2u) << c.name;
        // The reader must stand exactly where the last call said, so nothing was read past the
        // point of cancelling.
        EXPECT_EQ(reader.Position(), stopping.stretches.back()) << c.name;
        EXPECT_TRUE(stopping.faults.empty()) << c.name;
        // The list of events need not be empty: the case that begins with "$$" closes one empty
        // record before its long line starts. Just "end" is ruled out.
        for (const auto& e : stopping.events) EXPECT_NE(e, "end") << c.name;
    }
}

TEST(ScanEngine, DetailOfTheReportedRecord) {
    const auto dict = MakeDict({"ПРИКАЗ", "ПОСТАНОВЛЕНИЕ"});
    // The first record fills every field, with two kinds, two lines in field 9, and an empty line
    // and "..." inside the text, where they stay ordinary lines. The second has neither a field 9
    // nor an end marker nor a separator, yet it is still faulty.
    const std::string input = Export({"$0", "512", "$5", "Приказ", "Постановление", "$9", "2019", "x", "$18",
                                      "Вступление", kTitleStartUtf8, "О ПОРЯДКЕ", "", kTitleEnd, "Текст.", "..."}) +
                              "$$\r\n" + Export({"$0", "513", "$5", "Приказ", "$18", kTitleStartUtf8, "О ДРУГОМ"});
    const DocRecord first{512,
                          {Cp1251("Приказ"), Cp1251("Постановление")},
                          {"2019", "x"},
                          {Cp1251("Вступление"), Cp1251(kTitleStartUtf8), Cp1251("О ПОРЯДКЕ"), "", Cp1251(kTitleEnd),
                           Cp1251("Текст."), "..."}};
    // The empty list for field 9 is what would show "2019" and "x" left over from the first
    // record.
    const DocRecord second{513, {Cp1251("Приказ")}, {}, {Cp1251(kTitleStartUtf8), Cp1251("О ДРУГОМ")}};

    Recorder full;
    Scan(input, dict, full, RecordDetail::Full);
    ASSERT_EQ(full.faults.size(), 2u);
    EXPECT_EQ(full.faults[0], first);
    EXPECT_EQ(full.faults[1], second) << "nothing of the first record may stay in the second";

    // Summary gives the same faults with the number and kinds alone; field 9 and the text must
    // come back empty.
    Recorder summary;
    Scan(input, dict, summary, RecordDetail::Summary);
    ASSERT_EQ(summary.faults.size(), 2u);
    EXPECT_EQ(summary.faults[0], (DocRecord{512, first.kinds, {}, {}}));
    EXPECT_EQ(summary.faults[1], (DocRecord{513, second.kinds, {}, {}}));
}

// The engine's own reading of tags and its skipping of lines that cannot
// change the verdict: a tag ends only at a space, and a tag line after the
// title block or in a skipped field still counts.
TEST(ScanEngine, TagsAndSkippedLines) {
    const auto dict = MakeDict({"ПРИКАЗ"});
    struct Case {
        const char* name;
        std::string record;
        std::vector<std::int32_t> faults;  // numbers of the faulty records
    };
    // Lines that must be ignored hold words outside the dictionary, which would keep the record
    // from being faulty if they were read as kinds. In record 5 the empty line ends the kinds, so
    // "x" does not count and the second "$5" opens the field again. In record 7 the word behind
    // "$5 " is no kind. The last case expects number 0, because its number tag is not recognised.
    const Case cases[] = {
        {"kinds after the title block's end",
         Export({"$0", "1", "$18", kTitleStartUtf8, "О ПОРЯДКЕ", kTitleEnd, "Текст.", "$5", "Приказ"}),
         {1}},
        {"kinds after the title block's end, named after it",
         Export({"$0", "2", "$18", kTitleStartUtf8, "О ПОРЯДКЕ", kTitleEnd, "ПРИКАЗ", "$5", "Приказ"}),
         {2}},
        {"number after the title block's end",
         Export({"$5", "Приказ", "$18", kTitleStartUtf8, "О ПОРЯДКЕ", kTitleEnd, "Текст.", "$0", "3"}),
         {3}},
        {"kinds after field 9",
         Export({"$0", "4", "$9", "2019", "x", "$5", "Приказ", "$18", kTitleStartUtf8, "О", kTitleEnd}),
         {4}},
        {"kinds after a terminator",
         Export({"$0", "5", "$5", "", "x", "$5", "Приказ", "$18", kTitleStartUtf8, "О", kTitleEnd}),
         {5}},
        {"kind tag and a space", Export({"$0", "6", "$5 ", "Приказ", "$18", kTitleStartUtf8, "О", kTitleEnd}), {6}},
        {"kind tag and a word", Export({"$0", "7", "$5 виды", "Приказ", "$18", kTitleStartUtf8, "О", kTitleEnd}), {7}},
        // A tab is no space: "5\t" is a tag of its own, unrecognised, so the
        // kind goes to the number field and the record has no kinds.
        {"kind tag and a tab", Export({"$0", "8", "$5\t", "Приказ", "$18", kTitleStartUtf8, "О", kTitleEnd}), {}},
        // The text stays in field 5: its marker lines are kinds outside the
        // dictionary, so the record is not judged.
        {"text tag and a tab", Export({"$0", "9", "$5", "Приказ", "$18\t", kTitleStartUtf8, "О", kTitleEnd}), {}},
        {"number tag and a tab", Export({"$0\t", "10", "$5", "Приказ", "$18", kTitleStartUtf8, "О", kTitleEnd}), {0}},
    };
    for (const auto& c : cases) {
        for (RecordDetail detail : {RecordDetail::Full, RecordDetail::Summary}) {
            // Each case runs four times, in both details and with two buffers. Seven bytes are
            // fewer than a marker line has, so such a line cannot fit in the buffer whole.
            for (std::size_t buffer : {LineReader::kDefaultBuffer, std::size_t{7}}) {
                Recorder rec;
                Scan(c.record + "$$\r\n", dict, rec, detail, buffer);
                std::vector<std::int32_t> numbers;
                for (const auto& f : rec.faults) numbers.push_back(f.number);
                EXPECT_EQ(numbers, c.faults)
                    << c.name << (detail == RecordDetail::Full ? ", full" : ", summary") << ", buffer " << buffer;
            }
        }
    }
}

TEST(ScanEngine, NothingAllocatedBetweenRecordsOnceWarm) {
    // Faulty and clean records in turn, none longer than those of the first
    // round: once the buffers have grown to them, reading, judging and
    // building the faulty records takes no memory.
    const auto dict = MakeDict({"ПРИКАЗ"});
    // One round is four records. The third has a line of 920 bytes, 23 times 40, which makes the
    // buffers grow. The fourth has a kind outside the dictionary and so is not faulty. That leaves
    // records 1 and 3, two faults a round.
    const std::string round =
        Faulty("1") + "$$\r\n" + Clean("2") + "$$\r\n" +
        Export({"$0", "3", "$5", "Приказ", "$9", "2019", "$18", kTitleStartUtf8, "О ПОРЯДКЕ", kTitleEnd,
                Repeat("Длинная строка текста. ", 40), "", "Текст."}) +
        "$$\r\n" + Export({"$0", "4", "$5", "Письмо", "$18", kTitleStartUtf8, "О ПОРЯДКЕ", kTitleEnd, "Текст."}) +
        "$$\r\n";
    class Probe : public ScanObserver {
    public:
        // Record() is called in both details, so building the record falls within the measured
        // stretch. The sum grows by one just when the text is there, which is why Summary ends at
        // 0.
        void OnFault(RecordScanner& record) override { faults += !record.Record().textLines.empty(); }
        bool OnRecordClosed(std::uint64_t count, std::uint64_t) override {
            // The eighth closed record ends the second round, so both the buffers and the
            // alternation of faulty and other records have been through once before counting
            // begins.
            if (count == 8) probe.emplace();
            return true;
        }
        // Optional, so that the probe is built in the middle of the scan and not together with the
        // observer, when buffers are still growing.
        std::optional<test::HeapProbe> probe;
        int faults = 0;
    };
    for (RecordDetail detail : {RecordDetail::Full, RecordDetail::Summary}) {
        SCOPED_TRACE(detail == RecordDetail::Full ? "full" : "summary");
        const std::string input = Repeat(round, 50);
        MemorySource source(input);
        LineReader reader(source);
        Probe probe;
        RunScan(reader, dict, probe, detail);
        ASSERT_TRUE(probe.probe);
        EXPECT_EQ(probe.probe->Allocations(), 0u);
        // Fifty rounds with two faults each make 100. The count proves that the records were
        // really built while no memory was taken.
        EXPECT_EQ(probe.faults, detail == RecordDetail::Full ? 100 : 0);
    }
}

TEST(ScanEngine, MarkersDrawnWithBoxCharacters) {
    // 0xC4 is the 866 box-drawing line; it converts to '-' and so forms a marker.
    const auto dict = MakeDict({"ПРИКАЗ"});
    const std::string start = std::string("\x04\x04") + "ЗАГ" + Repeat("─", 61);
    // Mixes 30 box characters with 31 dashes, so the 61 places of the marker are filled by both
    // kinds of byte, which must count alike after conversion.
    const std::string end = std::string("\x04\x04!!!") + Repeat("─", 30) + std::string(31, '-');
    struct Case {
        const char* name;
        std::string input;
        bool fault;
    };
    // A start marker may have a tail but no space in front: in the last case the marker is not
    // recognised, there is no title block, and the record is not faulty. A kind named behind the
    // end marker does not count as named in the title.
    const Case cases[] = {
        {"box markers, kind not named", Export({"$5", "Приказ", "$18", start, "О ПОРЯДКЕ", end}), true},
        {"box markers, kind named", Export({"$5", "Приказ", "$18", start, "ПРИКАЗ", end}), false},
        {"named only after the end marker", Export({"$5", "Приказ", "$18", start, "О ПОРЯДКЕ", end, "ПРИКАЗ"}), true},
        {"marker with a tail", Export({"$5", "Приказ", "$18", start + " tail", "О ПОРЯДКЕ", end}), true},
        {"no start marker", Export({"$5", "Приказ", "$18", " " + start, "О ПОРЯДКЕ", end}), false},
    };
    for (const auto& c : cases) {
        Recorder rec;
        Scan(c.input, dict, rec);
        EXPECT_EQ(rec.faults.size(), c.fault ? 1u : 0u) << c.name;
    }
}

// Long enough that a record with it has its kinds searched in one pass.
constexpr const char* kLongKind = "Распоряжение о внесении изменений в порядок учета документов министерства";

// ---- Differential check against the plain path of ParseRecord,
// ExtractTitleBlock and IsTitleError.

/// Splits bytes into lines the way the export is read, written apart from
/// LineReader: Ctrl+Z ends the input, LF ends a line, one CR before it goes.
std::vector<std::string> SplitLines(std::string_view input) {
    // Without a Ctrl+Z find gives npos, and substr then keeps the whole input.
    input = input.substr(0, input.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < input.size()) {
        std::size_t lf = input.find('\n', begin);
        // The rest without an LF is taken as it stands, including a CR at its very end. A CR is
        // dropped just in front of an LF.
        if (lf == std::string_view::npos) {
            lines.emplace_back(input.substr(begin));
            break;
        }
        std::size_t end = lf;
        // The check against begin keeps an LF at the very start of the input from reading the byte
        // before it. One CR goes at most, so "$$\r\r\n" gives "$$\r", which is not a separator.
        if (end > begin && input[end - 1] == '\r') --end;
        lines.emplace_back(input.substr(begin, end - begin));
        // When the input ends in LF, begin reaches its size and the loop stops without adding an
        // empty last line. "$$\n\n" thus gives two lines, "$$" and an empty one.
        begin = lf + 1;
    }
    return lines;
}

// The two lists run in step: entry i of both belongs to record i, and a record without a fault has
// an empty optional. They hold as many entries as closed says, or one more when lines follow the
// last separator.
struct Reference {
    std::vector<Lines> records;                    // 1251 lines of every record
    std::vector<std::optional<DocRecord>> faults;  // ParseRecord's record where faulty
    std::uint32_t closed = 0;                      // records closed by "$$"
};

Reference Judge(std::string_view input, const CStringDict& dict) {
    Reference ref;
    Lines current;
    // Parses the lines gathered so far with a fresh record, takes the title block out of its text
    // and asks for the verdict. Clearing current at the end starts the next record, so no line can
    // be judged twice.
    auto judge = [&] {
        DocRecord record;
        test::ParseRecord(current, record);
        Lines title;
        test::ExtractTitleBlock(record.textLines, title);
        ref.records.push_back(current);
        ref.faults.push_back(test::IsTitleError(dict, record.kinds, title) ? std::optional(record) : std::nullopt);
        current.clear();
    };
    for (auto& line : SplitLines(input)) {
        const std::string ansi = OemToAnsi(line);
        // The whole line must match, which leaves "$$ " and "$$$" as content. An empty record is
        // judged and counted like the others.
        if (ansi == "$$") {
            judge();
            ++ref.closed;
        } else {
            current.push_back(ansi);
        }
    }
    // Lines after the last separator form a record that is judged but not added to closed. One
    // empty line is enough for that; no line at all gives no record.
    if (!current.empty()) judge();
    return ref;
}

/// Faults in record order, as RunScan reports them.
class FaultsByRecord : public ScanObserver {
public:
    // Keeps a view, so the input must outlive the observer. Begin and End of a record are used as
    // offsets into it.
    explicit FaultsByRecord(std::string_view input) : m_input(input) {}

    // The window keeps a faulty record as the scanner holds it, in 866, and
    // converts and splits it only when it is shown; read back from the store
    // it must be the same record as the scanner builds. Kept as its place in
    // the export instead, its bytes read back whole or in pieces must give
    // that record too.
    void OnFault(RecordScanner& record) override {
        stored.Add(record.Number(), record.Kinds(), record.NineBlock(), record.TextBlock());
        // A fault arrives before its record is closed, so closed is the index of the record being
        // judged. With two records closed, the fault belongs to entry 2, and the list grows to
        // three. Records passed over on the way get an empty entry.
        faults.resize(closed + 1);
        // An entry already filled means a second fault before the record was closed. It is
        // remembered here and reported after the scan.
        if (faults[closed]) duplicate = true;
        faults[closed] = record.Record();
        // In Summary the record has no field 9 and no text, so parsing its bytes again would give
        // more than was reported and the comparison would mean nothing.
        if (record.Detail() != RecordDetail::Full) return;
        const std::string_view bytes = m_input.substr(record.Begin(), record.End() - record.Begin());
        if (RecordScanner::Parse(bytes) != *faults[closed]) ++placeMismatches;
        // Pieces of 1 and 3 bytes cut through line ends and tags, while 130 bytes take in several
        // short lines at once. Each size needs a parser of its own, as Finish closes the record.
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{130}}) {
            RecordParser parser;
            for (std::size_t at = 0; at < bytes.size(); at += piece) parser.Feed(bytes.substr(at, piece));
            if (parser.Finish() != *faults[closed]) ++placeMismatches;
        }
    }
    bool OnRecordClosed(std::uint64_t count, std::uint64_t) override {
        // Counts must rise by one from 1 upwards. The index used in OnFault rests on that, so a
        // gap is noted before closed takes the new value.
        if (count != closed + 1) countGap = true;
        closed = count;
        return true;
    }
    void OnEndOfInput() override { ended = true; }

    std::vector<std::optional<DocRecord>> faults;
    ErrorStore stored{test::MemoryScratchFactory()};
    std::uint32_t closed = 0;
    bool ended = false, duplicate = false, countGap = false;
    int placeMismatches = 0;

private:
    std::string_view m_input;
};

std::string ShowRecord(const Lines& lines) {
    std::string s;
    for (const auto& l : lines) {
        std::string shown;
        // Read as unsigned, because with a signed char the bytes of UTF-8 letters would be
        // negative and fall under 0x20 too. Control bytes such as 0x04 in the markers, tabs and
        // NULs are written as \xNN, since they would not show in a failure message. The bars
        // around the line show spaces at its ends.
        for (unsigned char c : AnsiToUtf8(l)) {
            if (c < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                shown += hex;
            } else {
                shown += static_cast<char>(c);
            }
        }
        s += "    |" + shown + "|\n";
    }
    return s;
}

std::string ShowRecord(const DocRecord& r) {
    return "  number " + std::to_string(r.number) + "\n  kinds\n" + ShowRecord(r.kinds) + "  nine\n" +
           ShowRecord(r.tagNineLines) + "  text\n" + ShowRecord(r.textLines);
}

// An optional with a value adds 1 and an empty one 0.
std::size_t FaultCount(const Reference& ref) {
    std::size_t faults = 0;
    for (const auto& f : ref.faults) faults += f.has_value();
    return faults;
}

// Scans once with the given sizes and holds the outcome against ref, which is made from the same
// bytes and is the same for both details. The whole scan runs first, then the observer's flags,
// the store and the single records are checked. The ASSERT macros leave this function alone, so
// the caller goes on with its next run.
void ExpectSameAsReference(std::string_view input, const Reference& ref, const CStringDict& dict, RecordDetail detail,
                           std::size_t buffer = LineReader::kDefaultBuffer, std::size_t chunk = SIZE_MAX,
                           std::size_t partLimit = LineReader::kDefaultPartLimit) {
    FaultsByRecord got(input);
    MemorySource source(input, chunk);
    LineReader reader(source, buffer);
    reader.SetPartLimit(partLimit);
    ASSERT_EQ(RunScan(reader, dict, got, detail), ScanResult::Completed);
    EXPECT_TRUE(got.ended);
    EXPECT_EQ(got.placeMismatches, 0) << "a record read back from its place differs from the one judged";
    EXPECT_FALSE(got.duplicate) << "two faults reported for one record";
    EXPECT_FALSE(got.countGap) << "record count did not grow by one";
    EXPECT_EQ(got.closed, ref.closed);
    // Runs over the faults in record order. The store was filled in that order too, so the fault
    // numbered kept, empty entries left out, is the store's entry of that number.
    std::size_t kept = 0;
    for (const auto& have : got.faults) {
        if (!have) continue;
        ASSERT_LT(kept, got.stored.size());
        // Read back twice: each reading is the same record.
        got.stored.Record(kept);
        // In Summary the reported record has neither field 9 nor text, so the store must give back
        // empty lists for them as well.
        ASSERT_EQ(got.stored.Record(kept), *have) << "kept as read:\n" << ShowRecord(got.stored.Record(kept));
        ++kept;
    }
    EXPECT_EQ(kept, got.stored.size());
    // The list ends at the last faulty record. Growing it to the number of records lets the loop
    // index it for the records behind that one, which then count as not faulty.
    got.faults.resize(ref.records.size());
    int mismatches = 0;
    // Five differing records are printed at most, as one error in the scanner could otherwise
    // print thousands.
    for (std::size_t i = 0; i < ref.records.size() && mismatches < 5; ++i) {
        const auto& want = ref.faults[i];
        const auto& have = got.faults[i];
        bool same = want.has_value() == have.has_value();
        if (same && want) {
            // The reference is made in full detail, so for Summary a copy loses field 9 and the
            // text before it is compared. ref itself must stay whole for the next run.
            DocRecord expected = *want;
            if (detail == RecordDetail::Summary) expected.tagNineLines.clear(), expected.textLines.clear();
            same = expected == *have;
        }
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << "record " << i << ": expected " << (want ? "a fault" : "no fault") << ", got "
                          << (have ? "a fault" : "no fault") << "\n  lines (1251 shown as UTF-8):\n"
                          << ShowRecord(ref.records[i]) << (want ? "expected record:\n" + ShowRecord(*want) : "")
                          << (have ? "reported record:\n" + ShowRecord(*have) : "");
        }
    }
}

/// Random exports built from lines that sit on the edges of the format.
class ExportGenerator {
public:
    // The same start value gives the same export again on one standard library. The distributions
    // are not laid down to the bit by the C++ standard, so another library may build a different
    // export; the tests therefore bound the number of faults and do not name it.
    explicit ExportGenerator(std::uint32_t start) : m_rng(start) {
        // Round brackets matter here: they give 61 copies of the character, where braces would
        // make a string of two characters.
        const std::string dash(61, '-'), box(61, '\xC4');
        const std::string zag = Cp866("ЗАГ");
        m_starts = {"\x04\x04" + zag + dash, "\x04\x04" + zag + box, "\x04\x04" + zag + dash + Cp866(" хвост"),
                    "\x04\x04" + zag + box.substr(0, 30) + dash.substr(0, 31)};
        m_ends = {"\x04\x04!!!" + dash, "\x04\x04!!!" + box, "\x04\x04!!!" + dash + "xyz"};
        // Near misses of the markers, each off in one place: a space in front, 60 dashes where the
        // good ones have 61, an X in the last place, or lower-case letters.
        m_oddMarkers = {" \x04\x04" + zag + dash,
                        "\x04\x04" + zag + dash.substr(1),
                        "\x04\x04" + zag + dash.substr(1) + "X",
                        "\x04\x04!!!" + dash.substr(1),
                        "\x04\x04!!!" + dash.substr(1) + "X",
                        "\x04\x04" + Cp866("заг") + dash};
        // Real tags stand beside lines that merely resemble them: a leading zero, a letter or a
        // tab behind the number, a space after the dollar, and dollars that are not quite a
        // separator.
        for (const char* s : {"$0", "$5", "$9", "$18", "$05", "$18a", "$ 5", "$5 X", "$5 ПРИКАЗ", "$18 Текст",
                              "$0 номер", "$", "$$$", "$$ ", "$ ", "$1", "$180", "$5\t"})
            m_tags.push_back(Cp866(s));
        for (const char* s : {"...", "", "   ", " ", "\t", "....", " ...", ".. ."}) m_terminators.push_back(s);
        // Besides plain numbers, these have a space or sign in front, letters behind or no digits
        // at all. The two with eleven digits lie outside the range of a 32-bit integer.
        for (const char* s : {"101", " 7", "-3", "+12", "12a", "abc", "99999999999", "-99999999999", "0"})
            m_numbers.push_back(s);
        // Repeats are weights, as Of picks each entry with equal chance: of the 24 entries, "Указ"
        // stands four times and kLongKind twice, so they come up in one pick of six and one of
        // twelve. The others vary in case, in spaces and in the letter Ё.
        for (const char* s :
             {"Приказ", "приказ",       "ПРИКАЗ",      "Приказ ", " Приказ", "ПрИкАз", "Постановление", "постановление",
              "Письмо", "О внесении",   "О  внесении", "ёлка",    "Ёлка",    "ЕЛКА",   "Указ",          "УКАЗ",
              "указ",   "Распоряжение", "\tУказ",      kLongKind, kLongKind, "Указ",   "Указ",          "Указ"})
            m_kinds.push_back(Cp866(s));
        // Lines that name a kind stand beside some that hold it just as part of a longer word,
        // such as "УКАЗАНИЕ", next to punctuation, or with two spaces inside. The last one is the
        // tail of kLongKind without its beginning.
        for (const char* s : {"ПРИКАЗ МИНИСТЕРСТВА",
                              "о порядке",
                              "ПРИКАЗЕ",
                              "ПРИКАЗ:",
                              "(приказ)",
                              "О  ВНЕСЕНИИ",
                              "о внесении изменений",
                              "Ёлка новогодняя",
                              "ЁЛКА",
                              "елка",
                              "УКАЗАНИЕ",
                              "указ",
                              "постановление правительства",
                              "ПИСЬМО",
                              "приказ",
                              "Приказ и постановление",
                              "О",
                              "ВНЕСЕНИИ",
                              "распоряжение",
                              "  ПРИКАЗ  ",
                              "\tПРИКАЗ",
                              "ПРИКАЗ\t",
                              kLongKind,
                              "о порядке учета документов министерства"})
            m_titles.push_back(Cp866(s));
        m_titles.push_back(std::string(12, '\xC4'));
        m_titles.push_back(std::string("\xC4\xC4 ") + Cp866("УКАЗ") + " \xC4\xC4");
    }

    /// One record as 866 lines.
    std::vector<std::string> Record() {
        std::vector<std::string> lines;
        // One record in ten follows no order at all and may have no lines, which gives an empty
        // record between two separators.
        if (Chance(0.1)) {
            // Anything at all from the vocabulary.
            const int n = Pick(0, 14);
            for (int i = 0; i < n; ++i) lines.push_back(AnyLine());
            return lines;
        }
        if (Chance(0.9)) lines.insert(lines.end(), {"$0", Of(m_numbers)});
        lines.push_back(Chance(0.9) ? "$5" : Of(m_tags));
        // Pick runs once, when the loop starts, so zero to three lines are added. A terminator may
        // come among the kinds, and what follows it is then a line the parser must judge by its
        // place.
        for (int i = Pick(0, 3); i > 0; --i) lines.push_back(Chance(0.15) ? Of(m_terminators) : Of(m_kinds));
        if (Chance(0.5)) lines.insert(lines.end(), {"$9", Of(m_numbers)});
        lines.push_back(Chance(0.9) ? "$18" : Of(m_tags));
        if (Chance(0.3)) lines.push_back(Of(m_titles));
        if (Chance(0.9)) lines.push_back(Chance(0.9) ? Of(m_starts) : Of(m_oddMarkers));
        for (int i = Pick(0, 3); i > 0; --i) lines.push_back(Chance(0.8) ? Of(m_titles) : AnyLine());
        if (Chance(0.85)) lines.push_back(Of(m_ends));
        // These lines mostly stand behind the end marker, where a kind's name must no longer count
        // as named in the title.
        for (int i = Pick(0, 2); i > 0; --i) lines.push_back(Chance(0.5) ? Of(m_titles) : Of(m_kinds));
        // Sprinkle a few stray lines anywhere.
        for (int i = Pick(0, 2); i > 0; --i)
            lines.insert(lines.begin() + Pick(0, static_cast<int>(lines.size())), AnyLine());
        return lines;
    }

    /// A whole export of `count` records in 866 with mixed line ends.
    std::string Export(int count) {
        std::string out;
        for (int r = 0; r < count; ++r) {
            for (const auto& line : Record()) out += line + Eol();
            // A separator stands between records; behind the last one it comes half the time, so
            // both ways of ending the input turn up.
            if (r + 1 < count || Chance(0.5)) out += "$$" + Eol();
        }
        return out;
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    // Both ends belong to the range, so Pick(0, 3) gives one of four values.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // v must not be empty: its size less one would be -1, and a distribution from 0 to -1 is not
    // allowed.
    const std::string& Of(const std::vector<std::string>& v) {
        return v[static_cast<std::size_t>(Pick(0, static_cast<int>(v.size()) - 1))];
    }
    std::string Eol() { return Chance(0.7) ? "\r\n" : "\n"; }
    // Picks one of the eight lists with equal chance and then a line from it, so the short lists
    // of markers come up as often as the long ones of kinds and titles.
    std::string AnyLine() {
        switch (Pick(0, 7)) {
            case 0: return Of(m_tags);
            case 1: return Of(m_terminators);
            case 2: return Of(m_numbers);
            case 3: return Of(m_kinds);
            case 4: return Of(m_titles);
            case 5: return Of(m_starts);
            case 6: return Of(m_ends);
            default: return Of(m_oddMarkers);
        }
    }

    std::mt19937 m_rng;
    std::vector<std::string> m_starts, m_ends, m_oddMarkers, m_tags, m_terminators, m_numbers, m_kinds, m_titles;
};

// Holds entries of one word, of two and the whole of kLongKind in capitals. "Письмо" and
// "Распоряжение" alone, which the generator also uses as kinds, are left out, so records with them
// test the case of a kind outside the dictionary.
CStringDict DifferentialDict() {
    return MakeDict({"ПРИКАЗ", "ПОСТАНОВЛЕНИЕ", "О ВНЕСЕНИИ", "ЁЛКА", "УКАЗ",
                     "РАСПОРЯЖЕНИЕ О ВНЕСЕНИИ ИЗМЕНЕНИЙ В ПОРЯДОК УЧЕТА ДОКУМЕНТОВ МИНИСТЕРСТВА"});
}

TEST(ScanEngineDifferential, RandomExportsMatchThePlainPath) {
    const auto dict = DifferentialDict();
    ExportGenerator gen(20240611u);
    const std::string input = gen.Export(4000);
    // Judged once and compared four times, as the verdicts depend neither on the detail nor on how
    // the bytes are handed over.
    const Reference ref = Judge(input, dict);
    const std::size_t faults = FaultCount(ref);
    // The generator must give both verdicts in good numbers to prove anything.
    ASSERT_GT(faults, 200u);
    ASSERT_LT(faults, 3800u);

    ExpectSameAsReference(input, ref, dict, RecordDetail::Full);
    ExpectSameAsReference(input, ref, dict, RecordDetail::Summary);
    // Buffer and chunk differ and share no factor, so the edges of the two fall at changing places
    // in the lines.
    ExpectSameAsReference(input, ref, dict, RecordDetail::Full, 7, 5);
    ExpectSameAsReference(input, ref, dict, RecordDetail::Summary, 3, 2);
}

// Some lines of a random export made longer than a part of a line, so that
// they come in parts: filler after or before what they hold, blank or not,
// with a CR at a part's end or inside, naming kinds or not.
std::string LengthenSomeLines(std::string_view input, std::uint32_t start) {
    std::mt19937 rng(start);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::string kind = Cp866(" ПРИКАЗ "), upper = Cp866(" УКАЗ ");
    std::string out;
    while (!input.empty()) {
        // The line end is taken off first and put back last, so filler lands inside the line and
        // not behind its CR. A CR without an LF is left as part of the line. Without any LF, the
        // rest of the input is the last line and gets none.
        const std::size_t lf = input.find('\n');
        std::string_view line = input.substr(0, lf);
        input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
        std::string_view eol = lf == std::string_view::npos ? "" : "\n";
        if (!line.empty() && line.back() == '\r' && !eol.empty()) {
            line.remove_suffix(1);
            eol = "\r\n";
        }
        std::string text(line);
        // About one line in five is lengthened by 100 to 420 bytes, or a little more where whole
        // words are added. Separators and tags are not spared: a "$$" with filler becomes content
        // and joins two records, so the result must be judged afresh.
        if (pick(0, 4) == 0) {
            const auto n = static_cast<std::size_t>(pick(100, 420));
            std::string filler;
            switch (pick(0, 4)) {
                case 0: filler.assign(n, ' '); break;
                case 1: filler.assign(n, 'x'); break;
                case 2:
                    while (filler.size() < n) filler += pick(0, 1) ? kind : upper;
                    break;
                case 3:
                    filler.assign(n, 'y');
                    // A CR inside the line belongs to its content, wherever the edge of a part
                    // falls around it.
                    filler[static_cast<std::size_t>(pick(0, static_cast<int>(n) - 1))] = '\r';
                    break;
                default:
                    filler.assign(n, ' ');
                    filler += kind;
                    break;
            }
            // Two times in three the filler goes behind the text; otherwise it goes in front,
            // where it can push a tag or marker away from the line's start.
            text = pick(0, 2) ? text + filler : filler + text;
        }
        out += text;
        out += eol;
    }
    return out;
}

TEST(ScanEngineDifferential, LinesInPartsMatchThePlainPath) {
    CStringDict dict = DifferentialDict();
    // 40 times 7 bytes and 6 more make 286, longer than both part limits used below, so an entry
    // of the dictionary can itself reach over more than one part.
    const std::string longEntry = Repeat(Cp1251("ПРИКАЗ "), 40) + Cp1251("ПРИКАЗ");
    dict.Add(longEntry);
    ExportGenerator gen(20261216u);
    const std::string input = LengthenSomeLines(gen.Export(3000), 7u);
    // Made from the lengthened input, since the filler changes kinds, titles and even where
    // records end.
    const Reference ref = Judge(input, dict);
    const std::size_t faults = FaultCount(ref);
    ASSERT_GT(faults, 100u);
    for (const RecordDetail detail : {RecordDetail::Full, RecordDetail::Summary}) {
        ExpectSameAsReference(input, ref, dict, detail, 64, 37, 128);
        ExpectSameAsReference(input, ref, dict, detail, 1000, SIZE_MAX, 131);
    }
}

TEST(ScanEngineDifferential, LongLinesInEveryField) {
    CStringDict dict = MakeDict({"ПРИКАЗ", "УКАЗ"});
    // 60 times 5 bytes and 4 more make 304, longer than the largest part limit of 200 used below.
    // It is turned back into UTF-8 further down because Export takes its lines in that form.
    const std::string longEntry = Repeat(Cp1251("УКАЗ "), 60) + Cp1251("УКАЗ");
    dict.Add(longEntry);
    const std::string start = kTitleStartUtf8, end = kTitleEnd;
    const std::string spaces(300, ' '), xs(300, 'x');
    const std::string longKind = AnsiToUtf8(longEntry);
    struct Case {
        const char* name;
        std::string input;
        std::size_t faults;
    };
    // The faults are set by hand. A kind of 309 bytes, one word more than the longest entry, is
    // outside the dictionary and so gives no fault. In record 10 the word takes bytes 125 to 130
    // of its line, so offsets 128 and 129 fall inside it. The last case has the same title twice:
    // it names the kind that comes later in record 14, but not the one in record 15.
    const Case cases[] = {
        {"a kind in the dictionary longer than a part",
         Export({"$0", "1", "$5", longKind, "$18", start, "О ПОРЯДКЕ", end}), 1},
        {"the same kind named in a long title line",
         Export({"$0", "2", "$5", longKind, "$18", start, xs + " " + longKind + " " + xs, end}), 0},
        {"a kind longer than every entry is outside the dictionary",
         Export({"$0", "3", "$5", "Приказ", longKind + " УКАЗ", "$18", start, "О ПОРЯДКЕ", end}), 0},
        {"a long blank line ends the kinds", Export({"$0", "4", "$5", "Приказ", spaces, xs, "$18", start, "О", end}),
         1},
        {"a long blank line ends field 9",
         Export({"$0", "5", "$5", "Приказ", "$9", xs, spaces, "2019", "$18", start, "О", end}), 1},
        {"a long blank line in the text stays text",
         Export({"$0", "6", "$5", "Приказ", "$18", spaces, start, spaces, "О", end, spaces}), 1},
        {"a number after long white space", Export({"$0", spaces + "77", "$5", "Приказ", "$18", start, "О", end}), 1},
        {"a long number is clamped", Export({"$0", std::string(300, '9'), "$5", "Приказ", "$18", start, "О", end}), 1},
        {"a long blank number line ends the number",
         Export({"$0", "8", spaces, "9", "$5", "Приказ", "$18", start, "О", end}), 1},
        {"a kind at the end of a long title line",
         Export({"$0", "9", "$5", "Приказ", "$18", start, xs + " ПРИКАЗ", end}), 0},
        {"a kind across the parts of a title line",
         Export({"$0", "10", "$5", "Приказ", "$18", start, std::string(124, 'x') + " ПРИКАЗ " + xs, end}), 0},
        {"long markers", Export({"$0", "11", "$5", "Приказ", "$18", start + xs, "О", end + xs, "ПРИКАЗ"}), 1},
        {"a long tag line opens its field", Export({"$0", "12", "$5 " + xs, "Приказ", "$18 " + xs, start, "О", end}),
         1},
        {"a long line beginning with $$ is no separator",
         Export({"$0", "13", "$5", "Приказ", "$18", start, "О", end, "$$" + xs}), 1},
        {"kinds after a long title",
         Export({"$0", "14", "$18", start, xs + " УКАЗ " + xs, end, "$5", "Указ"}) + "$$\r\n" +
             Export({"$0", "15", "$18", start, xs + " УКАЗ " + xs, end, "$5", "Приказ"}),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reference ref = Judge(c.input, dict);
        // Checks the reference itself against the number set by hand, so a mistake shared by both
        // paths would still show.
        EXPECT_EQ(FaultCount(ref), c.faults);
        for (const std::size_t part : {std::size_t{128}, std::size_t{129}, std::size_t{200}}) {
            ExpectSameAsReference(c.input, ref, dict, RecordDetail::Full, 64, 37, part);
            ExpectSameAsReference(c.input, ref, dict, RecordDetail::Summary, 64, SIZE_MAX, part);
        }
    }
}

// A record's bytes handed in pieces of every size, so that a line end, a CR
// or Ctrl+Z falls on each edge, read as when they come whole.
TEST(RecordParser, PiecesOfEverySizeReadAsTheWholeBytes) {
    std::string withCrs(300, 'y');
    // The CRs stand at the first and last byte and on both sides of offset 128. The one at 299 is
    // followed by CR LF in the cases below: just the CR next to the LF goes, and this one stays in
    // the line.
    for (std::size_t at : {0u, 126u, 127u, 128u, 129u, 200u, 299u}) withCrs[at] = '\r';
    const std::string start = Cp866(kTitleStartUtf8), end = Cp866(kTitleEnd);
    const std::string head = "$0\r\n12\r\n$5\r\n" + Cp866("Приказ") + "\r\n$9\r\n" + withCrs + "\r\n$18\r\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A CR at the end of a piece cannot be settled until the next byte comes: before LF it is
    // dropped, before Ctrl+Z or at the end of the bytes there is no LF to drop it for. The cases
    // put such a CR after short and long lines.
    const Case cases[] = {
        {"CR LF and LF", head + start + "\r\n" + withCrs + "\n" + end + "\r\n" + withCrs + "\r\r\n"},
        {"a last line that ends in CR", head + withCrs + "\r"},
        {"a last short line that ends in CR", head + "ab\r"},
        {"CR CR LF after a long line", head + withCrs + "\r\r\n" + withCrs},
        {"Ctrl+Z inside a long line", head + withCrs.substr(0, 150) + "\x1A" + withCrs + "\r\n"},
        {"Ctrl+Z after a CR", head + withCrs + "\r\x1A\n"},
        {"a long tag line", "$5 " + withCrs + "\r\n" + Cp866("Указ") + "\r\n$18 " + withCrs + "\r\nx"},
        {"empty lines", head + "\r\n\n\r\n" + std::string(130, ' ') + "\r\n\n"},
        {"a long last kind without a line end", "$0\r\n5\r\n$5\r\n" + std::string(200, 'k')},
        {"a long last number without a line end", "$5\r\nk\r\n$0\r\n" + std::string(200, ' ') + "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DocRecord whole = RecordScanner::Parse(c.bytes);
        // From single bytes up to the whole record in one call, so each offset is the edge of a
        // piece at least once. The last piece may be shorter, since substr stops at the end.
        for (std::size_t piece = 1; piece <= c.bytes.size(); ++piece) {
            RecordParser parser;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece)
                parser.Feed(std::string_view(c.bytes).substr(at, piece));
            const DocRecord got = parser.Finish();
            ASSERT_EQ(got, whole) << "pieces of " << piece << "\nwhole:\n"
                                  << ShowRecord(whole) << "in pieces:\n"
                                  << ShowRecord(got);
        }
    }
}

TEST(ScanEngineDifferential, FieldsAfterTheTitleBlock) {
    // A record that is clean once its title block closes is not read further;
    // in these, fields that come after the title block still count.
    const auto dict = MakeDict({"ПРИКАЗ", "УКАЗ"});
    const std::string start = kTitleStartUtf8, end = kTitleEnd;
    struct Case {
        const char* name;
        std::string input;
        std::size_t faults;
    };
    // Together these set out the verdict. It is a fault when the title block has text, the kinds
    // are in the dictionary, and the title names none of them. One named kind is enough to clear
    // the record, even if another follows; one kind outside the dictionary clears it too, wherever
    // it comes. The scanner therefore cannot report an unnamed kind as soon as the title closes.
    const Case cases[] = {
        {"kinds only after the title",
         Export({"$0", "1", "$18", start, "О ПОРЯДКЕ", end, "Текст.", "$5", "Приказ", "$9", "2019"}), 1},
        {"kinds after the title of a record that has none before",
         Export({"$0", "1", "$5", "$18", start, "О ПОРЯДКЕ", end, "Текст.", "$5", "Указ"}), 1},
        {"a named kind, then another kind",
         Export({"$0", "2", "$5", "Приказ", "$18", start, "ПРИКАЗ", end, "Текст.", "$5", "Указ"}), 0},
        {"an unnamed kind, then one outside the dictionary",
         Export({"$0", "3", "$5", "Приказ", "$18", start, "О ПОРЯДКЕ", end, "$5", "Письмо"}), 0},
        {"an unnamed kind, then field 9 and more text",
         Export({"$0", "4", "$5", "Приказ", "$18", start, "О ПОРЯДКЕ", end, "Текст.", "$9", "2019", "$18", "Ещё."}), 1},
        {"an empty title block", Export({"$0", "5", "$5", "Приказ", "$18", start, end, "Текст.", "$5", "Указ"}), 0},
        {"clean records between faulty ones",
         Faulty("6") + "$$\r\n" + Clean("7") + "$$\r\n" + Faulty("8") + "$$\r\n" + Clean("9") + "$$\r\n" + Faulty("10"),
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reference ref = Judge(c.input, dict);
        EXPECT_EQ(FaultCount(ref), c.faults);
        ExpectSameAsReference(c.input, ref, dict, RecordDetail::Full);
        ExpectSameAsReference(c.input, ref, dict, RecordDetail::Full, 7, 5);
        ExpectSameAsReference(c.input, ref, dict, RecordDetail::Summary);
    }
}

TEST(ScanEngineBadInput, NulBytes) {
    const auto dict = DifferentialDict();
    // Built from a count and a character, because a string made from the literal "\0" would end at
    // once and be empty.
    const std::string nul(1, '\0');
    const std::string input = Export({"$0", "1" + nul + "2", "$5", "Приказ", "Приказ" + nul, "$18", kTitleStartUtf8,
                                      "О" + nul + "ПОРЯДКЕ", kTitleEnd}) +
                              "$$\r\n" + nul + "\r\n$" + nul + "\r\n" +
                              Export({"$5", "Указ", "$18", kTitleStartUtf8, nul + " УКАЗ " + nul, kTitleEnd}) +
                              "$$\r\n" + Export({"$5", "Указ", "$18", kTitleStartUtf8, nul + "УКАЗ" + nul, kTitleEnd});
    ExpectSameAsReference(input, Judge(input, dict), dict, RecordDetail::Full);
    Recorder rec;
    Scan(input, dict, rec);
    // The first record has a kind with a NUL, which no entry equals; the second
    // names its kind between spaces, the last one only between NULs.
    ASSERT_EQ(rec.faults.size(), 1u);
    EXPECT_EQ(rec.faults[0].kinds, (Lines{Cp1251("Указ")}));
}

TEST(ScanEngineBadInput, HundredMegabyteTitleLine) {
    const auto dict = DifferentialDict();
    const std::size_t size = 100u << 20;
    // Summary does not report the text, but the title must still be searched to its end for a
    // kind. The run of x names none, so the record is faulty, and it closes at the very end of the
    // input.
    std::string input = Export({"$0", "5", "$5", "Приказ", "$18", kTitleStartUtf8});
    input.append(size, 'x');
    input += "\r\n" + Export({kTitleEnd}) + "$$\r\n";
    Recorder rec;
    EXPECT_EQ(Scan(input, dict, rec, RecordDetail::Summary), ScanResult::Completed);
    EXPECT_EQ(rec.events, (Events{"fault 5", "closed 1 at " + std::to_string(input.size()), "end"}));
}

// A title line past what the scanner keeps in memory goes to a scratch file
// and is searched there in pieces: a kind is found wherever it stands, where
// two pieces meet too, and kinds that come after the title still count.
TEST(ScanEngineBadInput, TitleLinePastWhatMemoryKeeps) {
    const auto dict = MakeDict({"ПРИКАЗ", "УКАЗ"});
    const std::size_t size = 20u << 20;
    // The title as searched is " LINE \n": a byte of the line at `at` stands
    // at at + 1, so this kind straddles the first pieces' edge.
    const std::size_t edge = SpillText::kPieceBytes - 5;
    const auto title = [&](std::size_t at, const char* utf8) {
        std::string line(size, 'x');
        const std::string kind = Cp866(utf8);
        // Replaces as many bytes as it puts in, so the line keeps its length as long as the text
        // fits behind at.
        line.replace(at, kind.size(), kind);
        return line;
    };
    const std::string head = Export({"$0", "5", "$5", "Приказ", "$18", kTitleStartUtf8});
    const std::string tail = "\r\n" + Export({kTitleEnd});
    struct Case {
        const char* name;
        std::string input;
        std::size_t faults;
    };
    // " ПРИКАЗ " is eight bytes, so at size - 8 it ends with the line. In the last case "Указ"
    // becomes a kind after the title has closed; the record has no fault just because the title
    // can still be searched for it then.
    const Case cases[] = {
        {"no kind named", head + title(0, " ПРИК ") + tail, 1},
        {"named where two pieces meet", head + title(edge, " ПРИКАЗ ") + tail, 0},
        {"named at the end", head + title(size - 8, " ПРИКАЗ ") + tail, 0},
        {"a kind that comes after the title is named in it",
         head + title(size / 2, " УКАЗ ") + tail + Export({"$5", "Указ"}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const RecordDetail detail : {RecordDetail::Summary, RecordDetail::Full}) {
            Recorder rec;
            EXPECT_EQ(Scan(c.input, dict, rec, detail), ScanResult::Completed);
            EXPECT_EQ(rec.faults.size(), c.faults);
        }
    }
}

TEST(ScanEngineBadInput, RandomBytes) {
    const auto dict = DifferentialDict();
    std::mt19937 rng(77u);
    std::string garbage(1u << 20, '\0');
    // The cast keeps the low byte of each number, so all 256 values can occur, NUL and the control
    // bytes among them.
    for (auto& c : garbage) c = static_cast<char>(rng());
    ExpectSameAsReference(garbage, Judge(garbage, dict), dict, RecordDetail::Full);

    // Bytes from the format's own alphabet make separators, tags and markers.
    const std::string alphabet = std::string("$$$\n\n\r 5180.\x04\xC4\x87\x80\x83!-") + Cp866("ПриказУКАЗ");
    std::string dense(1u << 18, '\0');
    for (auto& c : dense) {
        c = alphabet[rng() % alphabet.size()];
        // Ctrl+Z is kept rare, one byte in 50000, since the first one ends the input and would
        // otherwise cut off nearly everything behind it.
        if (rng() % 50000 == 0) c = '\x1A';
    }
    ExpectSameAsReference(dense, Judge(dense, dict), dict, RecordDetail::Full, 5, 3);
}

}  // namespace
}  // namespace tovlin
