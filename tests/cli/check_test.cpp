/*
 * Runs the command-line checker on sample exports, dictionaries and deliberately failing files,
 * and compares exit status, standard output and standard error with fixed expectations. The Check
 * tests call RunCheck inside the test process: CheckWith builds the argument array, lends
 * temporary streams and reads them back into a Result, and Check is its short form. Failure tests
 * first put their own stream, opener or file calls into the CheckIo. The CheckProgram tests start
 * the built program instead. Status 0 stands for a run without errors, 1 for errors found in
 * documents, 2 for bad arguments or a file that failed.
 */
#include "cli/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>     // open
#include <sys/stat.h>  // mkfifo, chmod
#ifdef _WIN32
#include <io.h>  // chmod
#endif

#include "dict/dict_file.h"
#include "dict/string_dict.h"
#include "tests/support/fault_injection.h"
#include "tests/support/run_program.h"
#include "tests/support/system_install.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_text.h"
#include "tests/support/title_markers.h"

namespace tovlin {
namespace {

using test::ReadFileBytes;
using test::TempDir;

const std::string kSample = TOVLIN_EXAMPLES "/sample.txt";
const std::string kDict = TOVLIN_EXAMPLES "/dict.dat";
const std::string kKindsDos = TOVLIN_EXAMPLES "/kinds.txt";
const std::string kKindsWindows = TOVLIN_TEST_DATA "/kinds_1251.txt";
// The expected texts are read during static initialization, before the first test runs. A report
// file and standard output have separate expected bytes, so a change in the report's wording has
// to go into both files.
const std::string kGoldenReport = ReadFileBytes(TOVLIN_TEST_DATA "/sample_report.txt");
const std::string kGoldenStdout = ReadFileBytes(TOVLIN_TEST_DATA "/sample_report_utf8.txt");
// The wording does not change with the number: later tests expect the same ending for 0, 1, 2 and
// 25 errors.
const std::string kSummaryOf5 = "Найдено 5 ошибок типа 1.5\n";

using Result = test::ProgramResult;
using test::RunProgram;

// Takes over the stream: returns all it holds from the start and closes it, which also deletes a
// file made by std::tmpfile. The caller must not use the stream afterwards.
std::string Drain(std::FILE* f) {
    // Output has to be flushed or the position set before the same stream may be read.
    std::fflush(f);
    std::rewind(f);
    std::string s;
    // Blocks are appended by their length, so zero bytes survive. A text of 10000 bytes arrives as
    // 4096, 4096 and 1808, and the next fread gives 0 and ends the loop.
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) s.append(buf, n);
    std::fclose(f);
    return s;
}

/// RunCheck in this process with `io`, with temporary files for its two
/// streams unless `io` names its own standard output.
Result CheckWith(std::vector<std::string> args, CheckIo io) {
    // RunCheck expects the program's name first, as main does. The vector was passed by value, so
    // the caller's list is untouched.
    args.insert(args.begin(), "tovlin-check");
    // These pointers lead into the strings of args, so args must not change from here until
    // RunCheck returns.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // A stream other than stdout belongs to the test that set it: it is neither replaced, read nor
    // closed here, and the Result then has an empty out.
    const bool ownOut = io.out == stdout;
    if (ownOut) io.out = std::tmpfile();
    // Standard error is replaced even if the test set one, since the messages are wanted in each
    // Result.
    io.err = std::tmpfile();
    Result r;
    // The count leaves out the closing null: for a lone --version it is 2, while argv holds three
    // pointers.
    r.status = RunCheck(static_cast<int>(args.size()), argv.data(), io);
    r.out = ownOut ? Drain(io.out) : "";
    r.err = Drain(io.err);
    return r;
}

/// RunCheck in this process, with temporary files for its two streams.
Result Check(std::vector<std::string> args, bool errIsTerminal = false) {
    CheckIo io;
    // The temporary file that takes standard error is no terminal, so a test that wants the
    // progress display has to claim one here.
    io.errIsTerminal = errIsTerminal;
    return CheckWith(std::move(args), io);
}

#ifdef _WIN32
/// The name a copy of the program takes.
const char* const kProgramName = "tovlin-check.exe";
#else
const char* const kProgramName = "tovlin-check";
#endif

TEST(Check, SampleToStandardOutput) {
    // The list goes to standard output and the summary to standard error, so redirecting the
    // output to a file catches the list alone.
    const Result r = Check({"--dict", kDict, kSample});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kGoldenStdout);
    EXPECT_EQ(r.err, kSummaryOf5);
}

TEST(Check, ReportFileHoldsTheSavedBytes) {
    TempDir dir;
    // The report exists beforehand, so bytes left over from it would show in the comparison below.
    const std::string report = dir.Write("report.txt", "old content that must go");
    const Result r = Check({"--report", report, "--dict", kDict, kSample});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kSummaryOf5);
    // Compared as hex, so a mismatch prints readable digits even for bytes that are not valid
    // UTF-8.
    EXPECT_EQ(test::Hex(ReadFileBytes(report)), test::Hex(kGoldenReport));
}

TEST(Check, KindsFromATextFile) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // Each case must give exactly the report that dict.dat gives alone, so the last one also shows
    // that kinds present in both places do no harm to the result.
    const Case cases[] = {
        {"dos by default", {"--kinds", kKindsDos}},
        {"dos named", {"--kinds", kKindsDos, "--kinds-encoding", "dos"}},
        // The file also holds a kind after a Ctrl+Z that must not be read.
        {"windows", {"--kinds", kKindsWindows, "--kinds-encoding", "windows"}},
        {"added to the dictionary", {"--dict", kDict, "--kinds", kKindsDos}},
    };
    for (const auto& c : cases) {
        // An empty dictionary beside nothing: only the kinds file counts.
        std::vector<std::string> args = c.args;
        // The cases that start with --kinds get a dictionary of four zero bytes, an entry count of
        // 0. A file with no bytes at all would not do, as UnreadableInputs expects that to fail.
        if (args[0] != "--dict") {
            args.insert(args.begin(), {"--dict", dir.Write("empty.dat", std::string(4, '\0'))});
        }
        args.push_back(kSample);
        const Result r = Check(args);
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, kGoldenStdout) << c.name;
        EXPECT_EQ(r.err, kSummaryOf5) << c.name;
    }
    // In the other code page the kinds are garbage and match nothing.
    const Result wrong = Check({"--dict", dir.Write("empty.dat", std::string(4, '\0')), "--kinds", kKindsDos,
                                "--kinds-encoding", "windows", kSample});
    // Kinds that match nothing are not a failure: the run ends as if no document were wrong, so
    // the encoding has to be named correctly by the user.
    EXPECT_EQ(wrong.status, 0);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, "Найдено 0 ошибок типа 1.5\n");
}

TEST(Check, LastRecordWithoutSeparator) {
    // The last document must be checked at the end of the file too; a scan that finished documents
    // only at a $$ line would lose its error.
    const Result r = Check({"--dict", kDict, TOVLIN_TEST_DATA "/last_record.txt"});
    EXPECT_EQ(r.status, 1);
    // The running number is right-aligned in three places before the dot, and the document's
    // number in seven places after it.
    EXPECT_EQ(r.out,
              "  1.      7   Не найден вид документа \"Указ\"\n"
              "  2.      8   Не найден вид документа \"Приказ\"\n");
    EXPECT_EQ(r.err, "Найдено 2 ошибок типа 1.5\n");
}

TEST(Check, NoErrors) {
    TempDir dir;
    // All cases write to the same path: the first creates the report, the later ones replace it.
    const std::string report = dir.File("report.txt");
    struct Case {
        const char* name;
        std::string exportBytes;
    };
    // The length 6 in the last case counts \0, \xFF, \x1A, two dollar signs and \n. Without it the
    // string would end at its leading zero byte and be empty.
    const Case cases[] = {
        {"empty export", ""},
        {"only separators", "$$\r\n$$\r\n"},
        {"binary bytes", std::string("\0\xFF\x1A$$\n", 6)},
    };
    for (const auto& c : cases) {
        const Result r = Check({"--dict", kDict, "--report", report, dir.Write("export.txt", c.exportBytes)});
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, "Найдено 0 ошибок типа 1.5\n") << c.name;
        EXPECT_EQ(ReadFileBytes(report), "") << c.name << ": an empty list gives an empty report";
    }
}

// The exit status tells whether any error was found, however many.
TEST(Check, ExitStatusByTheNumberOfErrors) {
    TempDir dir;
    // One document with one error: its kind is under $5, and the title under $18 has only "О
    // мерах" between its markers. The $0 lines are added in the loop below; they are plain ASCII
    // and need no conversion to code page 866.
    const std::string faulty = test::Cp866("$5\r\nПриказ\r\n$18\r\n" + test::kTitleStartUtf8 + "\r\nО мерах\r\n" +
                                           test::kTitleEnd + "\r\n$$\r\n");
    const std::string sound = "$0\r\n1\r\n$$\r\n";
    struct Case {
        int errors;
        int status;
    };
    // Returning the count itself would pass for 0 and 1 only: two errors would look like status 2,
    // a failed run, and 25 would be no known status.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{25, 1}}) {
        std::string exportBytes = sound;
        // The sound document stays in front, so even the case without errors has something to
        // check. For two errors the export holds documents 1, 0 and 1, and the repeated number
        // does not merge them.
        for (int i = 0; i < c.errors; ++i) exportBytes += "$0\r\n" + std::to_string(i) + "\r\n" + faulty;
        const Result r = Check({"--dict", kDict, dir.Write("export.txt", exportBytes)});
        EXPECT_EQ(r.status, c.status) << c.errors << " errors";
        EXPECT_EQ(r.err, "Найдено " + std::to_string(c.errors) + " ошибок типа 1.5\n") << c.errors << " errors";
    }
}

TEST(Check, UnreadableInputs) {
    TempDir dir;
    // Spaces and Cyrillic letters in the name show that the message gives the path unchanged.
    const std::string missing = dir.File("нет такого файла.txt");
    // No bytes are a fault in a dictionary but not in an export, which NoErrors accepts when
    // empty.
    const std::string empty = dir.Write("empty", "");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string path;  // named in the message
    };
    const Case cases[] = {
        {"missing export", {"--dict", kDict, missing}, missing},
        {"folder as export", {"--dict", kDict, dir.Path().string()}, dir.Path().string()},
        {"missing dictionary", {"--dict", missing, kSample}, missing},
        {"empty dictionary file", {"--dict", empty, kSample}, empty},
        {"folder as dictionary", {"--dict", dir.Path().string(), kSample}, dir.Path().string()},
        {"missing kinds file", {"--dict", kDict, "--kinds", missing, kSample}, missing},
    };
    for (const auto& c : cases) {
        const Result r = Check(c.args);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, "Ошибка чтения файла " + c.path + ".\n") << c.name;
    }
}

TEST(Check, ReportThatCannotBeWritten) {
    TempDir dir;
    // The folder "missing" does not exist, and the checker is expected to fail rather than create
    // it.
    const std::string report = dir.File("missing/report.txt");
    const Result r = Check({"--dict", kDict, "--report", report, kSample});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Ошибка сохранения отчета " + report + "\n");
}

TEST(Check, ReportNeverOverwritesAnInput) {
    struct Case {
        const char* name;
        const char* report;  // which input the report names
    };
    // "./export.txt" reaches the same file through a different string, so comparing the paths as
    // text would not catch it.
    const Case cases[] = {
        {"the export", "export.txt"},
        {"the export by another name", "./export.txt"},
        {"the dictionary", "dict.dat"},
        {"the kinds file", "kinds.txt"},
    };
    for (const auto& c : cases) {
        // Fresh copies for each case keep the shared examples out of danger and stop a damaged
        // file from spoiling the next case.
        TempDir dir;
        const std::string exportCopy = dir.Write("export.txt", ReadFileBytes(kSample));
        const std::string dictCopy = dir.Write("dict.dat", ReadFileBytes(kDict));
        const std::string kindsCopy = dir.Write("kinds.txt", ReadFileBytes(kKindsDos));
        const Result r = Check({"--dict", dictCopy, "--kinds", kindsCopy, "--report", dir.File(c.report), exportCopy});
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.err, "tovlin-check: файл отчета совпадает с входным файлом " + dir.File(c.report) + "\n") << c.name;
        // Comparing with == inside EXPECT_TRUE keeps the contents of both files out of a failure
        // message.
        EXPECT_TRUE(ReadFileBytes(exportCopy) == ReadFileBytes(kSample)) << c.name << ": the export changed";
        EXPECT_TRUE(ReadFileBytes(dictCopy) == ReadFileBytes(kDict)) << c.name << ": the dictionary changed";
        EXPECT_TRUE(ReadFileBytes(kindsCopy) == ReadFileBytes(kKindsDos)) << c.name << ": the kinds file changed";
    }
}

// A dictionary read only in part would let faulty documents pass: with the
// first 20 bytes of the sample's dict.dat only one of its five errors shows.
TEST(Check, DictionaryNotReadWholeFailsTheCheck) {
    TempDir dir;
    const std::string sample = ReadFileBytes(kDict);
    std::string countTooHigh = sample;
    // Byte 0 belongs to the entry count, so the header now promises one entry more than follows,
    // and reading runs out of data at the end.
    countTooHigh[0] = static_cast<char>(countTooHigh[0] + 1);
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"first 20 bytes", dir.Write("cut.dat", sample.substr(0, 20))},
        {"count higher than the entries", dir.Write("count.dat", countTooHigh)},
    };
    for (const auto& c : cases) {
        const Result r = Check({"--dict", c.path, kSample});
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, "Ошибка чтения файла " + c.path + ".\n") << c.name;
    }
}

/// A report file that fails where it is told to; what it took stays in `taken`.
class FaultySink : public ByteSink {
public:
    // Write failures go by the number of the call, not by size: SecondWrite accepts the first
    // block whole and throws on the next.
    enum class FailAt { FirstWrite, SecondWrite, Flush, Close };
    // Only a reference to the string is kept, so it must outlive the sink.
    explicit FaultySink(FailAt at, std::string& taken) : m_at(at), m_taken(taken) {}

    void Write(const char* data, std::size_t size) override {
        // Counted before the test, so the first call is number 1. A call that throws adds nothing
        // to the taken bytes.
        ++m_writes;
        if ((m_at == FailAt::FirstWrite && m_writes == 1) || (m_at == FailAt::SecondWrite && m_writes == 2))
            throw IoError("write failed");
        m_taken.append(data, size);
    }
    void Flush() override {
        if (m_at == FailAt::Flush) throw IoError("flush failed");
    }
    void Close() override {
        // Closing flushes first, so a flush failure also shows to code that closes without
        // flushing.
        Flush();
        if (m_at == FailAt::Close) throw IoError("close failed");
    }

private:
    FailAt m_at;
    std::string& m_taken;
    int m_writes = 0;
};

TEST(Check, ReportThatFailsPartWay) {
    TempDir dir;
    // Enough errors for the report to be written out during the scan.
    const std::string faulty = test::Cp866("\r\n$5\r\nПриказ\r\n$18\r\n" + test::kTitleStartUtf8 + "\r\nО мерах\r\n" +
                                           test::kTitleEnd + "\r\n$$\r\n");
    std::string many;
    // The 3000 documents give one report line each, at about 46 characters a line some 138000 in
    // all, far more than the five lines of the sample. The record begins with a line break to end
    // the number written here.
    for (int i = 0; i < 3000; ++i) many += "$0\r\n" + std::to_string(i) + faulty;
    const std::string manyPath = dir.Write("many.txt", many);
    using FailAt = FaultySink::FailAt;
    struct Case {
        const char* name;
        FailAt at;
        std::string exportPath;
    };
    // A second write needs the long report, since the five lines of the sample may all go out in a
    // single one.
    const Case cases[] = {
        {"first write, at the end", FailAt::FirstWrite, kSample},
        {"first write, during the scan", FailAt::FirstWrite, manyPath},
        {"a later write", FailAt::SecondWrite, manyPath},
        {"flush", FailAt::Flush, kSample},
        {"close", FailAt::Close, kSample},
    };
    const std::string report = dir.File("report.txt");
    for (const auto& c : cases) {
        std::string taken;
        CheckIo io;
        // The opener ignores the path and creates nothing on disk. It captures by reference, which
        // holds because CheckWith finishes within this pass of the loop.
        io.openReport = [&](const std::string&) { return std::make_unique<FaultySink>(c.at, taken); };
        const Result r = CheckWith({"--dict", kDict, "--report", report, c.exportPath}, io);
        // Errors were found as well, but a report that could not be saved outranks them: 2, not 1.
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.err, "Ошибка сохранения отчета " + report + "\n") << c.name;
    }
}

// A report file that fails part-way (a full disk, a failing share) leaves
// the older report whole, as the window's Save does: the new one is written
// beside it and takes its place only when whole.
TEST(Check, ReportFileThatFailsPartWayKeepsTheOlderReport) {
    const std::string faulty = test::Cp866("\r\n$5\r\nПриказ\r\n$18\r\n" + test::kTitleStartUtf8 + "\r\nО мерах\r\n" +
                                           test::kTitleEnd + "\r\n$$\r\n");
    std::string many;
    for (int i = 0; i < 3000; ++i) many += "$0\r\n" + std::to_string(i) + faulty;
    using Fault = test::FaultyCalls::Fault;
    // Here the real saving code runs and single file operations fail beneath it, from the writing
    // up to the final rename.
    for (const Fault fault :
         {Fault::FullDisk, Fault::NoProgress, Fault::FailingFsync, Fault::FailingClose, Fault::FailingRename}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // A new folder for each fault, so the count of files at the end is not upset by an earlier
        // one.
        TempDir dir;
        const std::string exportPath = dir.Write("many.txt", many);
        const std::string report = dir.Write("report.txt", "the older report");
        // The CheckIo holds just a pointer to this object, so it has to live until CheckWith
        // returns.
        test::FaultyCalls calls(fault);
        CheckIo io;
        io.files = &calls;
        const Result r = CheckWith({"--dict", kDict, "--report", report, exportPath}, io);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "Ошибка сохранения отчета " + report + "\n");
        EXPECT_EQ(ReadFileBytes(report), "the older report");
        // Two files are the export and the older report; a third would be the unfinished new one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2)
            << "a new file was left behind";
    }
}

#ifndef _WIN32
// /dev/full is Linux's.
TEST(Check, ReportOnAFullDisk) {
    // The device opens normally and refuses what is written to it for lack of space, so the
    // failure comes only after the opening has succeeded.
    const Result r = Check({"--dict", kDict, "--report", "/dev/full", kSample});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Ошибка сохранения отчета /dev/full\n");
}
#endif

#ifndef _WIN32
// /dev/full is Linux's.
TEST(Check, StandardOutputThatCannotBeWritten) {
    CheckIo io;
    // Not being stdout, this stream is left alone by CheckWith, so the test closes it itself.
    io.out = std::fopen("/dev/full", "w");
    ASSERT_NE(io.out, nullptr);
    const Result r = CheckWith({"--dict", kDict, kSample}, io);
    std::fclose(io.out);
    // A short list may still sit in the stream's buffer when the last print succeeds. The failure
    // then appears only at a flush, which RunCheck has to make and check before it picks a status.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tovlin-check: ошибка записи в стандартный вывод\n");
}
#endif

// Root may write any file; a report file without any write permission is
// refused all the same, as dict.dat is.
TEST(Check, ReadOnlyReportIsNotOverwritten) {
    TempDir dir;
    // On POSIX systems a rename over a file asks for write permission on the folder, not on the
    // file, so the file's own mode has to be checked separately.
    const std::string report = dir.Write("report.txt", "kept");
    ::chmod(report.c_str(), 0444);
    const Result r = Check({"--dict", kDict, "--report", report, kSample});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Ошибка сохранения отчета " + report + "\n");
    EXPECT_EQ(ReadFileBytes(report), "kept");
}

/// Gives the first `good` bytes of `data`, then fails as a bad sector would.
class FailingSource : public ByteSource {
public:
    // The good count must not exceed the size of the data. When they are equal, the throw comes
    // where a sound file would report its end.
    FailingSource(std::string data, std::size_t good) : m_data(std::move(data)), m_good(good) {}
    std::size_t Read(char* buf, std::size_t size) override {
        if (m_pos == m_good) throw IoError("read failed");
        // With 50 good bytes and reads of 32, the calls give 32, then 18, and the third throws.
        const std::size_t n = std::min(size, m_good - m_pos);
        std::copy_n(m_data.data() + m_pos, n, buf);
        m_pos += n;
        return n;
    }
    // Tells the full size, so the coming failure cannot be guessed from the length.
    std::uint64_t Length() const override { return m_data.size(); }

private:
    std::string m_data;
    std::size_t m_good;
    std::size_t m_pos = 0;
};

// The export opens, then a read fails: no all-clear, and no report of part
// of the export takes an older report's place, as the window's Save keeps
// the old report when it fails. Without an older report there is none.
TEST(Check, ExportThatFailsOnReadAfterItOpened) {
    const std::string sample = ReadFileBytes(kSample);
    for (const bool hadReport : {true, false}) {
        TempDir dir;
        const std::string report = hadReport ? dir.Write("report.txt", "the older report") : dir.File("new.txt");
        // Fails on the first read, half-way, and after the last byte. In the last case the whole
        // content has arrived, and the run must still not count as complete.
        for (const std::size_t good : {std::size_t{0}, sample.size() / 2, sample.size()}) {
            CheckIo io;
            io.openExport = [&](const std::string&) { return std::make_unique<FailingSource>(sample, good); };
            const Result r = CheckWith({"--dict", kDict, "--report", report, kSample}, io);
            EXPECT_EQ(r.status, 2) << good;
            EXPECT_EQ(r.err, "Ошибка чтения файла " + kSample + ".\n") << good;
            if (hadReport) {
                EXPECT_EQ(ReadFileBytes(report), "the older report") << good;
            } else {
                EXPECT_FALSE(std::filesystem::exists(report)) << good;
            }
            // The export lies outside this folder, so only the older report may be in it. The
            // folder serves all three failure points, and a leftover from one would show in the
            // next.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), hadReport ? 1 : 0)
                << good << ": a new file was left behind";
        }
    }
}

TEST(Check, Usage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // The options lacking a value stand last, since in front of a file name they would take that
    // name as their value.
    const Case cases[] = {
        {"no export", {}},
        {"no export after options", {"--dict", kDict}},
        {"unknown option", {"--frobnicate", kSample}},
        {"option without its value", {kSample, "--dict"}},
        {"report without its value", {kSample, "--report"}},
        {"unknown encoding", {"--kinds", kKindsDos, "--kinds-encoding", "koi8", kSample}},
        {"encoding without kinds", {"--kinds-encoding", "windows", kSample}},
        {"two exports", {kSample, kSample}},
    };
    for (const auto& c : cases) {
        const Result r = Check(c.args);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix: the reason comes first, the usage text after it.
        EXPECT_EQ(r.err.rfind("tovlin-check: ", 0), 0u) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find("Использование: tovlin-check"), std::string::npos) << c.name;
    }
}

TEST(Check, HelpAndVersion) {
    const Result help = Check({"--help"});
    EXPECT_EQ(help.status, 0);
    // Help that was asked for goes to standard output with status 0, while the same usage text
    // after a mistake goes to standard error with status 2.
    EXPECT_EQ(help.out.rfind("Использование: tovlin-check", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    const Result version = Check({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tovlin-check 1.1.0.1\n");
    EXPECT_EQ(version.err, "");
}

TEST(Check, ProgressOnlyOnATerminalAndNotQuiet) {
    TempDir dir;
    std::string big;
    // 2100 documents are enough to pass the count of 1024 that the progress text must show.
    for (int i = 0; i < 2100; ++i) big += "$0\r\n" + std::to_string(i) + "\r\n$$\r\n";
    const std::string path = dir.Write("big.txt", big);
    const std::string summary = "Найдено 0 ошибок типа 1.5\n";

    const Result shown = Check({"--dict", kDict, path}, true);
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("документов: 1024"), std::string::npos) << shown.err;
    // The bar is wiped before the summary, which stands on its own line.
    EXPECT_EQ(shown.err.substr(shown.err.size() - summary.size() - 1), "\r" + summary);

    // Either condition alone silences the progress: --quiet on a terminal, or no terminal without
    // --quiet. The summary remains in both.
    EXPECT_EQ(Check({"--dict", kDict, "--quiet", path}, true).err, summary);
    EXPECT_EQ(Check({"--dict", kDict, path}, false).err, summary);
}

TEST(CheckProgram, ExitStatusAndStreams) {
    TempDir dir;
    // Repeats the sample on a real process, where the status and both streams pass through the
    // operating system.
    const Result r = RunProgram(TOVLIN_CHECK_PROGRAM, {"--dict", kDict, kSample}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kGoldenStdout);
    EXPECT_EQ(r.err, kSummaryOf5);

    const Result version = RunProgram(TOVLIN_CHECK_PROGRAM, {"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tovlin-check 1.1.0.1\n");

    EXPECT_EQ(RunProgram(TOVLIN_CHECK_PROGRAM, {}, dir).status, 2);
}

TEST(CheckProgram, DictionaryBesideTheProgram) {
    TempDir dir;
    // The program is copied into an empty folder, so the test decides what lies beside it. The run
    // without dict.dat has to come before the file is copied in.
    const std::string exe = dir.File(kProgramName);
    std::filesystem::copy_file(TOVLIN_CHECK_PROGRAM, exe);
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);

    const Result without = RunProgram(exe, {kSample}, dir);
    EXPECT_EQ(without.status, 0) << "no dict.dat beside the program: an empty dictionary";
    EXPECT_EQ(without.out, "");
    EXPECT_EQ(without.err, "Найдено 0 ошибок типа 1.5\n");

    std::filesystem::copy_file(kDict, dir.File("dict.dat"));
    const Result with = RunProgram(exe, {kSample}, dir);
    EXPECT_EQ(with.status, 1);
    EXPECT_EQ(with.out, kGoldenStdout);
    EXPECT_EQ(with.err, kSummaryOf5);
}

// Beside the program, only a missing dict.dat is an empty dictionary; one
// that is there but cannot be read whole fails the check, and a FIFO in its
// place cannot hang it.
TEST(CheckProgram, DictionaryBesideTheProgramThatIsNotWhole) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dictPath)> make;
    };
    const std::string sample = ReadFileBytes(kDict);
    // Nobody opens the FIFO for writing, so an ordinary blocking open for reading would wait for
    // ever. A failed ASSERT in that lambda leaves only the lambda, and the case still runs on.
    const Case cases[] = {
        {"first 20 bytes", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << sample.substr(0, 20); }},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
#ifndef _WIN32
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
#endif
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string exe = dir.File(kProgramName);
        std::filesystem::copy_file(TOVLIN_CHECK_PROGRAM, exe);
        std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
        c.make(dir.File("dict.dat"));
        const Result r = RunProgram(exe, {kSample}, dir);
        EXPECT_EQ(r.status, 2) << c.name << " (-1: killed after waiting)";
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, "Ошибка чтения файла " + dir.File("dict.dat") + ".\n") << c.name;
    }
}

// Installed system-wide, the checker reads the dictionary where the window
// program keeps it: the user's own, or the one beside the program until the
// user has one.
TEST(Check, DictionaryOfASystemWideInstall) {
    TempDir dir;
    // The folder is needed for the dictionary copied into it later. No program is put there, as
    // Check runs in this process.
    std::filesystem::create_directories(dir.File("usr/bin"));
    const std::string beside = dir.File("usr/bin/dict.dat");
    test::SystemInstall install(dir.File("usr/bin/tovlin-check"), dir.File("data"));
    const std::string own = install.OwnDict();

    // Without --dict the checker searches for itself. The steps below add dictionaries from the
    // least preferred place to the most preferred and remove none, so each has to win over those
    // already there.
    const Result none = Check({kSample});
    EXPECT_EQ(none.status, 0) << "no dictionary anywhere: an empty one";
    EXPECT_EQ(none.err, "Найдено 0 ошибок типа 1.5\n");

#ifndef _WIN32
    // The starter dictionary that the package puts in <prefix>/share/tovlin.
    std::filesystem::create_directories(dir.File("usr/share/tovlin"));
    std::filesystem::copy_file(TOVLIN_RES "/starter/dict.dat", dir.File("usr/share/tovlin/dict.dat"));
    const Result starter = Check({kSample});
    EXPECT_EQ(starter.status, 1) << "the starter dictionary, while the user has none";
    EXPECT_EQ(starter.out,
              "  1.    102   Не найден вид документа \"Приказ\"\n"
              "  2.    104   Не найден вид документа \"Постановление\"\n"
              "  3.    106   Не найден вид документа \"Приказ\"\n"
              "  4.     -7   Не найден вид документа \"Решение\"\n"
              "  5.    112   Не найден вид документа \"Указ\"\n");
    EXPECT_EQ(starter.err, kSummaryOf5);
#endif

    std::filesystem::copy_file(kDict, beside);
    const Result starting = Check({kSample});
    EXPECT_EQ(starting.status, 1) << "the dictionary beside the program, while the user has none";
    EXPECT_EQ(starting.out, kGoldenStdout);

    // The user's own dictionary, here an empty one, comes first.
    ASSERT_TRUE(MakeFoldersFor(own));
    // The dictionary beside the program gave status 1 just before, so status 0 now shows that the
    // user's own replaces it and is not merged with it.
    ReplaceFileContents(own, DictFileBytes(CStringDict()));
    const Result user = Check({kSample});
    EXPECT_EQ(user.status, 0);
    EXPECT_EQ(user.out, "");

    const Result help = Check({"--help"});
    EXPECT_EQ(help.status, 0);
#ifdef _WIN32
    EXPECT_NE(help.out.find("%APPDATA%\\Tovlin\\dict.dat"), std::string::npos) << help.out;
#else
    EXPECT_NE(help.out.find("$XDG_DATA_HOME/tovlin/dict.dat"), std::string::npos) << help.out;
#endif
    // The help names the dictionary in use at that moment, so this has to follow the creation of
    // the user's own.
    EXPECT_NE(help.out.find("Сейчас используется: " + own + "\n"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace tovlin
