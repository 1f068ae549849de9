#include "dict/dict_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dict/string_dict.h"
#include "platform/io.h"
#include "tests/support/fault_injection.h"
#include "tests/support/heap_probe.h"
#include "tests/support/message_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::FailingSource;

using test::Cp1251;
using test::Cp1251Lines;
using test::Cp866;
using test::TempDir;

TEST(DictImport, NormalizeImportLine) {
    struct Case {
        const char* line;
        const char* normalized;
    };
    const Case cases[] = {
        {"  Постановление ", "ПОСТАНОВЛЕНИЕ"},
        {"о   внесении", "О ВНЕСЕНИИ"},
        {"a  b   c    d", "A B C D"},
        {"ёлка", "ЁЛКА"},
        {"\tУказ", "\tУКАЗ"},
        {" \tУказ\t ", "\tУКАЗ\t"},
        {"a \t  b", "A \t B"},
        {"a\t\tb", "A\t\tB"},
        {"a\x01  b", "A\x01 B"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeImportLine(Cp1251(c.line)), Cp1251(c.normalized)) << '"' << c.line << '"';
}

TEST(DictImport, ReadsTheExampleInTheDosCodePage) {
    EXPECT_EQ(ReadImportFile(TOVLIN_EXAMPLES "/kinds.txt", ImportEncoding::Dos).Lines(),
              Cp1251Lines({"ПРИКАЗ", "ПОСТАНОВЛЕНИЕ", "РЕШЕНИЕ", "О ВНЕСЕНИИ", "ЁЛКА", "УКАЗ"}));
}

TEST(DictImport, ReadImportFile) {
    struct Case {
        const char* name;
        std::string bytes;
        ImportEncoding encoding;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"windows, CR LF", Cp1251("Приказ\r\n  ёлка \r\n"), ImportEncoding::Windows, Cp1251Lines({"ПРИКАЗ", "ЁЛКА"})},
        // Both blank lines become the empty text, kept once.
        {"dos, LF, blank lines", Cp866("Приказ\n\n   \nёлка\n"), ImportEncoding::Dos,
         Cp1251Lines({"ПРИКАЗ", "", "ЁЛКА"})},
        {"last line without line end", Cp866("Указ\r\nАкт"), ImportEncoding::Dos, Cp1251Lines({"УКАЗ", "АКТ"})},
        {"Ctrl+Z ends the input", Cp866("Указ\r\nАкт\x1AПриказ\r\n"), ImportEncoding::Dos,
         Cp1251Lines({"УКАЗ", "АКТ"})},
        {"empty file", "", ImportEncoding::Dos, {}},
        // Not converted: the 866 bytes of "приказ" only go through 1251 casing.
        {"dos bytes read as windows", Cp866("приказ\r\n"), ImportEncoding::Windows, {"\xAF\xC0\xA8\xAA\xA0\xA7"}},
        // Converted although they are 1251: every line goes through 866 -> 1251.
        // In 866 the 1251 bytes of "ра" are "Ёр".
        {"windows bytes read as dos", Cp1251("ра\r\n"), ImportEncoding::Dos, Cp1251Lines({"ЁР"})},
        // dict.dat keeps an entry up to its first NUL, and so does the import.
        {"a NUL ends the line's text", Cp866("Приказ ") + std::string("\0", 1) + Cp866("хвост\r\nУказ"),
         ImportEncoding::Dos, Cp1251Lines({"ПРИКАЗ", "УКАЗ"})},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto lines = ReadImportFile(dir.Write("kinds.txt", c.bytes), c.encoding).Lines();
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// A repeated line could never be added twice, so it is kept once: a file of
// countless blank lines takes no more memory than one.
TEST(DictImport, RepeatedLinesAreKeptOnce) {
    TempDir dir;
    const std::string kinds = Cp866("Приказ\r\n  приказ \r\n\r\nУказ\r\nПРИКАЗ\r\n\r\n   \r\n");
    EXPECT_EQ(ReadImportFile(dir.Write("kinds.txt", kinds), ImportEncoding::Dos).Lines(),
              Cp1251Lines({"ПРИКАЗ", "", "УКАЗ"}));

    std::string blank;
    for (int i = 0; i < (4 << 20); ++i) blank += "\r\n";
    const std::string path = dir.Write("blank.txt", blank + Cp866("Указ\r\n"));
    test::HeapProbe heap;
    EXPECT_EQ(ReadImportFile(path, ImportEncoding::Dos).Lines(), Cp1251Lines({"", "УКАЗ"}));
    EXPECT_LE(heap.PeakGrowth(), 1u << 20);
}

// Distinct lines are kept only as many as the file's size pays for: memory
// stays within 4 × the file's size and a constant, and a file beyond that is
// refused like one that cannot be read. Kept together, even short lines fit.
TEST(DictImport, DistinctLinesTakeBoundedMemory) {
    TempDir dir;
    std::string lines;
    unsigned count = 0;
    for (; lines.size() < (8u << 20); ++count) {
        lines += static_cast<char>('A' + count % 26);
        lines += static_cast<char>('A' + count / 26 % 26);
        lines += static_cast<char>('A' + count / 676 % 26);
        lines += static_cast<char>('A' + count / 17576 % 26);
        lines += '\n';
    }
    const std::string path = dir.Write("kinds.txt", lines);
    {
        test::HeapProbe heap;
        EXPECT_EQ(ReadImportFile(path, ImportEncoding::Windows).Count(), std::min(count, 26u * 26 * 26 * 26));
        EXPECT_LE(heap.PeakGrowth(), 4 * lines.size() + (17u << 20));
    }
    // Without the constant, lines of two letters cost more than 4 × their
    // bytes: their index is part of the bill.
    const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string pairs;
    for (char a : symbols)
        for (char b : symbols) pairs += std::string{a, b, '\n'};
    MemorySource source(pairs);
    EXPECT_THROW(ReadImportLines(source, ImportEncoding::Windows, 256 * 1024, 0), IoError);
}

/// An input without end and without a line end, of no size known up front,
/// as /dev/zero or an endless pipe gives. It refuses to go on far past any
/// bound a reader could have, so that a reader without one fails the test
/// instead of taking the machine's memory.
class EndlessSource : public ByteSource {
public:
    explicit EndlessSource(char byte) : m_byte(byte) {}
    std::size_t Read(char* buf, std::size_t size) override {
        if (delivered > kGiveUpAt) throw std::logic_error("read on past any bound");
        std::fill_n(buf, size, m_byte);
        delivered += size;
        return size;
    }
    static constexpr std::uint64_t kGiveUpAt = 256u << 20;
    std::uint64_t delivered = 0;

private:
    char m_byte;
};

// One endless line is refused while it is read, before the memory it takes
// grows past what a source of no known size may take.
TEST(DictImport, AnEndlessLineIsRefusedWhileItIsRead) {
    for (const char byte : {'\0', 'A', ' '}) {
        SCOPED_TRACE(static_cast<int>(byte));
        EndlessSource source(byte);
        test::HeapProbe heap;
        EXPECT_THROW(ReadImportLines(source, ImportEncoding::Dos), IoError);
        EXPECT_LE(heap.PeakGrowth(), kImportMemoryAnyFile);
    }
    // A line as long as a file of known size is no reason to refuse it.
    const std::string longLine(20u << 20, 'A');
    MemorySource file(longLine);
    EXPECT_EQ(ReadImportLines(file, ImportEncoding::Windows).Count(), 1u);
}

TEST(DictImport, UnreadableFileThrows) {
    TempDir dir;
    EXPECT_THROW(ReadImportFile(dir.File("missing.txt"), ImportEncoding::Dos), IoError);
    EXPECT_THROW(ReadImportFile(dir.Path().string(), ImportEncoding::Windows), IoError);
}

TEST(DictImport, AddImportedLinesInFileOrderOnce) {
    test::MessageCapture capture;
    CStringDict dict;
    dict.Add(Cp1251("УКАЗ"));
    dict.Add(Cp1251("АКТ"));
    const auto lines = Cp1251Lines({"ПРИКАЗ", "УКАЗ", "", "ПРИКАЗ", "\tУКАЗ", "ЁЛКА", ""});
    EXPECT_TRUE(AddImportedLines(dict, lines));
    EXPECT_EQ(dict.Entries(), Cp1251Lines({"УКАЗ", "АКТ", "ПРИКАЗ", "", "\tУКАЗ", "ЁЛКА"}));

    // Everything present already: nothing added, nothing said.
    EXPECT_FALSE(AddImportedLines(dict, lines));
    EXPECT_FALSE(AddImportedLines(dict, {}));
    EXPECT_EQ(dict.GetCount(), 6);
    EXPECT_TRUE(capture.messages.empty());
}

TEST(DictImport, AFailureInTheMiddleGivesNoLines) {
    FailingSource source(Cp866("Приказ\r\nУказ\r\nАкт"));
    EXPECT_THROW(ReadImportLines(source, ImportEncoding::Dos), IoError);
}

TEST(DictImport, LinesKeepAnyByteButLineFeed) {
    TempDir dir;
    // Control bytes stay in the line, a lone CR too; a NUL ends its text; я
    // becomes Я.
    const std::string bytes("a\0b\r\n\x01\x7f\rc\n\xff\n", 12);
    EXPECT_EQ(ReadImportFile(dir.Write("binary.txt", bytes), ImportEncoding::Windows).Lines(),
              (std::vector<std::string>{"A", "\x01\x7f\rC", "\xdf"}));
    ImportedLines lines;
    EXPECT_THROW(lines.Append("a\nb"), std::invalid_argument);
    EXPECT_EQ(lines.Count(), 0u);
}

TEST(DictImport, RepeatedLinesAreAddedOnceWhereverTheyStand) {
    test::MessageCapture capture;
    CStringDict dict;
    dict.Add("B");
    EXPECT_TRUE(AddImportedLines(dict, std::vector<std::string>{"", "", "", "A", "A", "B", "A", "", "C", "C"}));
    EXPECT_EQ(dict.Entries(), (std::vector<std::string>{"B", "", "A", "C"}));
    EXPECT_TRUE(capture.messages.empty());
}

/// Counts the reports of an import and stops it at report `stopAt` (from 1;
/// 0: never).
class CountingProgress : public ImportProgress {
public:
    explicit CountingProgress(int stopAt = 0) : m_stopAt(stopAt) {}
    bool OnProgress(ImportStep, std::uint64_t, std::uint64_t) override { return ++calls != m_stopAt; }
    int calls = 0;

private:
    int m_stopAt;
};

// The window answers only when the import reports: copying its lines to a
// larger buffer, and giving the buffer back, take seconds on a gigabyte and
// must report as they go, at least every few megabytes.
TEST(DictImport, ALargeImportReportsWhileItsBuffersGrowAndGoBack) {
    // Few lines, so that the set of lines seen stays small, and long ones:
    // the buffer of lines grows to 64 MB, copying 63 MB on the way.
    std::string file;
    for (int i = 0; i < 40; ++i) file += std::string(1u << 20, 'A') + std::to_string(i) + "\n";
    // Copies of 1, 2, 4, 8, 16 and 32 MB in 4 MB pieces give 17 reports;
    // the set of lines and the one read give fewer than 10.
    constexpr int kMinReports = 15;
    {
        // All in one read, so that reading itself reports only once or twice.
        MemorySource source(file);
        CountingProgress progress;
        ImportedLines lines =
            ReadImportLines(source, ImportEncoding::Windows, 64u << 20, kImportMemoryAnyFile, &progress);
        EXPECT_EQ(lines.Count(), 40u);
        EXPECT_GE(progress.calls, kMinReports);
        int ticks = 0;
        lines.Release([&] { ++ticks; });
        EXPECT_EQ(lines.Count(), 0u);
        EXPECT_EQ(lines.Bytes(), 0u);
#ifdef __linux__
        EXPECT_GE(ticks, 40 / 4);
#endif
    }
    // A stop asked for while the buffer grows ends the import.
    for (const int stopAt : {2, 9, 14}) {
        MemorySource source(file);
        CountingProgress progress(stopAt);
        EXPECT_THROW(ReadImportLines(source, ImportEncoding::Windows, 64u << 20, kImportMemoryAnyFile, &progress),
                     ImportCancelled)
            << stopAt;
    }
}

// Making room for a large import indexes the entries already held anew and
// takes the pages of the new index: both report, and a stop leaves a
// dictionary that still answers right.
TEST(DictImport, MakingRoomReportsAndAStopKeepsTheDictionary) {
    test::MessageCapture capture;
    CStringDict dict;
    for (int i = 0; i < 200000; ++i) dict.AppendAsStored("KIND " + std::to_string(i));
    const CStringDict before = dict;
    int ticks = 0;
    dict.Reserve(2000000, 40000000, [&] { ++ticks; });
    // An index of 8 Mi slots (40 MB) taken in 4 MB pieces, and 200,000
    // entries indexed 64 Ki at a time.
    EXPECT_GE(ticks, 10 + 3);
    EXPECT_TRUE(dict == before);

    // Stopped while the new index is cleared, and while the entries are
    // indexed anew.
    for (const int stopAt : {3, 12}) {
        SCOPED_TRACE(stopAt);
        CStringDict stopped = before;
        ticks = 0;
        EXPECT_THROW(stopped.Reserve(2000000, 40000000,
                                     [&] {
                                         if (++ticks == stopAt) throw ImportCancelled();
                                     }),
                     ImportCancelled);
        EXPECT_TRUE(stopped == before);
        for (int i = 0; i < 200000; i += 997) EXPECT_FALSE(stopped.IsNew("KIND " + std::to_string(i))) << i;
        EXPECT_TRUE(stopped.IsNew("KIND 200000"));
        EXPECT_TRUE(stopped.Add("KIND 200000"));
        EXPECT_FALSE(stopped.IsNew("KIND 200000"));
    }
}

TEST(DictImport, ClearInPiecesZeroesAndReportsEachPiece) {
    constexpr std::size_t kPiece = 4u << 20;
    struct Case {
        std::size_t bytes;
        int ticks;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{kPiece, 1}, Case{kPiece + 1, 2}, Case{2 * kPiece + 5, 3}}) {
        std::vector<char> block(c.bytes + 1, '\xAA');
        int ticks = 0;
        ClearInPieces(block.data(), c.bytes, [&] { ++ticks; });
        EXPECT_EQ(ticks, c.ticks) << c.bytes;
        EXPECT_EQ(std::count(block.begin(), block.end() - 1, '\0'), static_cast<std::ptrdiff_t>(c.bytes)) << c.bytes;
        EXPECT_EQ(block.back(), '\xAA') << c.bytes;
    }
}

}  // namespace
}  // namespace tovlin
