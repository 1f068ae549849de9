#include "review/report_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>     // open
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // read, close
#endif

#include "platform/io.h"
#include "review/error_store.h"
#include "review/report.h"
#include "tests/support/fault_injection.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::ReadFileBytes;
using test::TempDir;

/// Takes bytes until `limit` is reached, then fails as a full disk does; or
/// fails only when closed.
class FailingSink : public ByteSink {
public:
    explicit FailingSink(std::size_t limit, bool failOnClose = false) : m_limit(limit), m_failOnClose(failOnClose) {}
    void Write(const char* data, std::size_t size) override {
        if (written.size() + size > m_limit) throw IoError("write failed: No space left on device");
        written.append(data, size);
    }
    using ByteSink::Write;
    void Close() override {
        if (m_failOnClose) throw IoError("write failed: No space left on device");
    }
    std::string written;

private:
    std::size_t m_limit;
    bool m_failOnClose;
};

TEST(ReportFile, OneLinePerErrorInOrder) {
    ErrorStore errors;
    errors.Add(512, Lines{Cp1251("Приказ"), Cp1251("Письмо")}, {"2019"}, {"text"});
    errors.Add(-7, Lines{Cp1251(" указ ")}, {}, {});
    errors.Add(1234567, Lines{}, {}, {});
    StringSink sink;
    WriteReport(errors, errors.size(), sink);
    EXPECT_EQ(sink.Data(), Cp1251("  1.    512   Не найден вид документа \"Приказ\"\r\n"
                                  "  2.     -7   Не найден вид документа \" указ \"\r\n"
                                  "  3. 1234567   Не найден вид документа \"\"\r\n"));
}

TEST(ReportFile, AnEmptyListWritesNothing) {
    ErrorStore errors;
    StringSink sink;
    WriteReport(errors, errors.size(), sink);
    EXPECT_EQ(sink.Data(), "");
}

TEST(ReportFile, ManyErrorsComeOutWholeAndInPieces) {
    // Row numbers from 1000 on widen their field; the pieces join seamlessly.
    ErrorStore errors;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string kind = Cp1251("Вид ") + std::to_string(i % 13);
        errors.Add(i * 37 - 100, Lines{kind}, {}, {});
        AppendReportLine(expected, i, i * 37 - 100, ErrorText(kind));
    }
    StringSink sink;
    WriteReport(errors, errors.size(), sink);
    EXPECT_EQ(sink.Data(), expected);
    EXPECT_NE(sink.Data().find("\r\n1000.  36863   "), std::string::npos);
}

TEST(ReportFile, AFailedWriteStopsTheReport) {
    ErrorStore errors;
    for (int i = 0; i < 3000; ++i) errors.Add(i, Lines{"kind"}, {}, {});
    for (std::size_t limit : {std::size_t{0}, std::size_t{100}, std::size_t{70000}}) {
        FailingSink sink(limit);
        EXPECT_THROW(WriteReport(errors, errors.size(), sink), IoError) << limit;
        EXPECT_LE(sink.written.size(), limit);
    }
}

TEST(ReportFile, OpeningRefusesWhatCannotBeWritten) {
    TempDir dir;
    const std::string readOnly = dir.Write("readonly.txt", "keep me");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string cases[] = {
        dir.File("missing/report.txt"),  // a folder that does not exist
        dir.Path().string(),             // a folder
        readOnly,                        // a read-only file, whoever runs this
    };
    for (const std::string& path : cases) EXPECT_THROW(OpenReportFile(path), IoError) << path;
    EXPECT_EQ(ReadFileBytes(readOnly), "keep me");
}

TEST(ReportFile, OpeningCreatesOrEmptiesTheFile) {
    TempDir dir;
    const std::string fresh = dir.File("Отчет.txt");
    const std::string old = dir.Write("old.txt", "an older and longer report");
    for (const std::string& path : {fresh, old}) {
        auto sink = OpenReportFile(path);
        sink->Write("new\r\n");
        sink->Close();
        EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    }
}

TEST(ReportFile, FaultsOfTheFileSystemEndTheReport) {
    // However the system fails, writing or closing, the report ends in an
    // IoError, and an older report at the same path stays as it was.
    ErrorStore errors;
    for (int i = 0; i < 3000; ++i) errors.Add(i, Lines{"kind"}, {}, {});
    using Fault = test::FaultyCalls::Fault;
    for (Fault fault : {Fault::FullDisk, Fault::NoProgress, Fault::FailingClose}) {
        for (bool hadReport : {false, true}) {
            TempDir dir;
            test::FaultyCalls calls(fault);
            const std::string path =
                hadReport ? dir.Write("report.txt", "the older report\r\n") : dir.File("report.txt");
            auto sink = OpenReportFile(path, calls);
            EXPECT_THROW(
                {
                    WriteReport(errors, errors.size(), *sink);
                    sink->Close();
                },
                IoError)
                << static_cast<int>(fault);
            if (hadReport) {
                EXPECT_EQ(ReadFileBytes(path), "the older report\r\n") << static_cast<int>(fault);
            }
        }
    }
    // /dev/full takes buffered bytes and fails when they are delivered.
    if (std::filesystem::exists("/dev/full")) {
        auto sink = OpenReportFile("/dev/full");
        EXPECT_THROW(
            {
                WriteReport(errors, errors.size(), *sink);
                sink->Close();
            },
            IoError);
    }
}

#ifndef _WIN32
// FIFOs exist on POSIX only.
// The window saves on its only thread: a FIFO that no one reads must fail
// the save at once rather than hold the window until a reader comes.
TEST(ReportFile, AFifoWithoutAReaderFailsAtOnce) {
    TempDir dir;
    const std::string fifo = dir.File("report.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int code = test::ExitCodeWithin(20, [&] {
        try {
            OpenReportFile(fifo);
            return 1;
        } catch (const IoError&) {
            return 0;
        }
    });
    EXPECT_EQ(code, 0) << (code == -1 ? "the open waited for a reader" : "the open succeeded");
}

// A FIFO that is being read gets the whole report, written straight into it.
TEST(ReportFile, AFifoWithAReaderGetsTheReport) {
    TempDir dir;
    const std::string fifo = dir.File("report.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ErrorStore errors;
    for (int i = 0; i < 20000; ++i) errors.Add(i, Lines{"kind"}, {}, {});  // more than a pipe holds
    StringSink expected;
    WriteReport(errors, errors.size(), expected);
    std::string got;
    std::atomic<bool> reading{false};
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        reading = true;
        char buf[4096];
        for (;;) {
            const long n = ::read(fd, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            if (n == 0 && !got.empty()) break;  // the writer has gone
            if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(fd);
    });
    ASSERT_TRUE(test::AwaitFlag(reading));
    auto sink = OpenReportFile(fifo);
    WriteReport(errors, errors.size(), *sink);
    sink->Close();
    reader.join();
    EXPECT_EQ(got.size(), expected.Data().size());
    EXPECT_TRUE(got == expected.Data());

    // A reader that has the FIFO open but stops reading fails the save in
    // bounded time, as a full disk would.
    const int idle = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(idle, 0);
    const int code = test::ExitCodeWithin(60, [&] {
        try {
            auto stuck = OpenReportFile(fifo);
            WriteReport(errors, errors.size(), *stuck);
            stuck->Close();
            return 1;
        } catch (const IoError&) {
            return 0;
        }
    });
    ::close(idle);
    EXPECT_EQ(code, 0) << (code == -1 ? "the save waited for the reader" : "the save succeeded");
}
#endif

}  // namespace
}  // namespace tovlin
