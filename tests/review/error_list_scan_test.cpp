// The error list as a scan fills it and the user reads it: the records stay
// as the scan read them, in the held export or on disk under no name, and a
// disk that fills up ends the scan as a failed read does.
#include "tests/review/review_test_util.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#ifdef __linux__
#include <fcntl.h>      // open
#include <sys/mount.h>  // mount, umount2
#include <unistd.h>     // geteuid, close
#endif

#include <wx/filedlg.h>
#include <wx/listctrl.h>

#include "review/report.h"
#include "tests/support/doc_test_util.h"
#include "tests/support/memory_scratch.h"

namespace tovlin::test {
namespace {

namespace fs = std::filesystem;

// Record `number`, faulty under the fixture's dictionary, with a text line
// that names it and `padding` bytes of text after it.
std::string Faulty(int number, std::size_t padding = 0) {
    std::string r = "$0\r\n" + std::to_string(number) + "\r\n$5\r\n" + Cp866("Приказ") + "\r\n$18\r\n" +
                    kTitleStart866 + "\r\n" + Cp866("О ПОРЯДКЕ") + "\r\n" + kTitleEnd + "\r\n" +
                    Cp866("Текст документа ") + std::to_string(number) + "\r\n";
    if (padding > 0) r += std::string(padding, 'x') + "\r\n";
    return r + "$$\r\n";
}

#ifdef __linux__
/// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
#endif

class ErrorListScan : public MainWindowTest {
protected:
    ErrorListScan() {
        OpenWindow();
        ChangeDictionary(*doc, [](CStringDict& dict) { dict.Add(Cp1251("Приказ")); });
    }

    std::string WriteExport(const std::string& bytes) {
        const std::string path = dir.File("export.txt");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    void Scan(const std::string& path, const std::string& message, long icon) {
        wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                      ExpectMessage(message, icon, frame));
    }

    /// Runs `change` of the export in another thread, as another program
    /// would, while the window goes on answering.
    void ChangeMeanwhile(const std::function<void()>& change) {
        std::atomic<bool> done{false};
        std::thread other([&] {
            change();
            done = true;
        });
        EXPECT_TRUE(WaitFor(
            "the change of the export", [&] { return done.load(); }, 60000));
        other.join();
    }

    /// Lets the window idle until it holds the export no more.
    void WaitUntilCopied() {
        EXPECT_TRUE(WaitFor(
            "the records copied out of the export", [&] { return !view->Errors().Holds(); }, 30000));
    }

    /// Opens row `row` in the detail dialog and gives what it shows.
    Shown OpenRow(long row) {
        view->Select(row);
        view->Focus(row);
        Shown shown;
        wxTEST_DIALOG(view->OpenSelectedError(), ExpectErrorDialog([&](CShowErrorDlg& dlg) { shown = ShownIn(dlg); }));
        return shown;
    }
};

TEST_F(ErrorListScan, ShowsWhatTheScanReadWhateverBecomesOfTheExport) {
    struct Case {
        const char* what;
        void (*change)(const std::string& path);
    } cases[] = {
        {"rewritten", [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << "$$\r\n"; }},
        {"cut short", [](const std::string& p) { fs::resize_file(p, 10); }},
        {"deleted", [](const std::string& p) { fs::remove(p); }},
    };
    for (bool writtenMeanwhile : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(writtenMeanwhile ? "another program has the export open for writing: copied while scanned"
                                          : "the export is held, and copied when another program wants to write it");
            const std::string path = WriteExport(Faulty(501) + Faulty(502, 3 << 20) + Faulty(503));
            std::optional<std::ofstream> writer;
            if (writtenMeanwhile) writer.emplace(path, std::ios::binary | std::ios::app);
            Scan(path, "Найдено 3 ошибок типа 1.5", wxICON_INFORMATION);
#ifdef __linux__
            EXPECT_EQ(view->Errors().Holds(), !writtenMeanwhile);
#endif
            writer.reset();
            ChangeMeanwhile([&] { c.change(path); });
            const Shown second = OpenRow(1);
            EXPECT_EQ(second.caption, "Номер в базе: 502 - 2 из 3");
            EXPECT_NE(second.text.find("О ПОРЯДКЕ\n"), std::string::npos);
            EXPECT_NE(second.text.find("Текст документа 502\n" + std::string(3 << 20, 'x') + "\n"), std::string::npos);
            EXPECT_EQ(OpenRow(2).caption, "Номер в базе: 503 - 3 из 3");
            EXPECT_EQ(view->GetItemText(0, 2).utf8_string(), "Не найден вид документа \"Приказ\"");
        }
}

#ifdef __linux__
TEST_F(ErrorListScan, TheRecordsLeaveNoFileInTheTemporaryFolder) {
    // The records go to a file that has no name from the start: nothing to
    // see while the scan runs, after it, after the next one, or after the
    // window has gone, however the program ends.
    TempDir tmp;
    ScopedEnv env("TMPDIR", Utf8Of(tmp.Path()));
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += Faulty(i, 100 * 1024);
    const std::string path = WriteExport(bytes);
    bool emptyDuringScan = false;
    frame->CallAfter([&] { emptyDuringScan = doc->IsScanning() && fs::is_empty(tmp.Path()); });
    Scan(path, "Найдено 40 ошибок типа 1.5", wxICON_INFORMATION);
    EXPECT_TRUE(emptyDuringScan);
    WaitUntilCopied();
    EXPECT_GT(view->Errors().Errors().BytesStored(), 3u << 20);
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
    EXPECT_EQ(OpenRow(39).caption, "Номер в базе: 39 - 40 из 40");
    Scan(path, "Найдено 40 ошибок типа 1.5", wxICON_INFORMATION);
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
    CloseWindow();
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
}
#endif

#ifdef __linux__
/// A temporary folder of 2 MB, where the system lets us make one (root on
/// Linux).
class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::string& at) : m_at(at) {
        m_mounted = ::geteuid() == 0 && ::mount("tovlin-test", at.c_str(), "tmpfs", 0, "size=2m,mode=0700") == 0;
    }
    ~SmallTmpfs() {
        if (m_mounted) ::umount2(m_at.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    std::string m_at;
    bool m_mounted = false;
};
#endif

TEST_F(ErrorListScan, AFullDiskEndsTheScanAsAFailedReadAndKeepsTheRowsFound) {
    std::string bytes;
    for (int i = 0; i < 60; ++i) bytes += Faulty(i, 100 * 1024);
    const std::string path = WriteExport(bytes);
    // Open for writing by another program, the export is copied while it is
    // scanned (a held one is copied later: see the next test).
    std::ofstream writer(path, std::ios::binary | std::ios::app);
    for (bool real : {false, true}) {
        SCOPED_TRACE(real ? "a small tmpfs as TMPDIR" : "a scratch space that fills up");
        TempDir tmp;
#ifdef __linux__
        std::optional<SmallTmpfs> tmpfs;
        std::optional<ScopedEnv> env;
        if (real) {
            tmpfs.emplace(Utf8Of(tmp.Path()));
            if (!tmpfs->Mounted()) {
                std::printf("no tmpfs can be made here; the full disk is only played\n");
                continue;
            }
            env.emplace("TMPDIR", Utf8Of(tmp.Path()));
            view->SetScratchFactory(MakeTemporaryScratch);
        } else {
#else
        if (real) continue;  // a small file system of our own needs Linux
        {
#endif
            view->SetScratchFactory(MemoryScratchFactory(2u << 20));
        }
        Scan(path, "Ошибка чтения файла " + path + ".", wxICON_ERROR);
        const long rows = view->GetItemCount();
        // 2 MB hold about 20 records of 100 KB; another 10 wait in the
        // write buffer when the disk fills up.
        EXPECT_GT(rows, 10);
        EXPECT_LT(rows, 40);
        EXPECT_FALSE(doc->IsScanning());
        EXPECT_EQ(doc->GetErrorCount(), rows);
        // Every row found opens, the last too, and goes to the report.
        EXPECT_EQ(OpenRow(rows - 1).caption, "Номер в базе: " + std::to_string(rows - 1) + " - " +
                                                 std::to_string(rows) + " из " + std::to_string(rows));
        const std::string report = dir.File("report.txt");
        view->SetReportPath(wxString::FromUTF8(report));
        view->OnFileSave();
        std::string expected;
        for (long i = 0; i < rows; ++i)
            AppendReportLine(expected, static_cast<std::uint64_t>(i), static_cast<std::int32_t>(i),
                             ErrorText(Cp1251("Приказ")));
        std::ifstream in(report, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
        view->SetScratchFactory(MakeTemporaryScratch);
        view->ClearErrors();
    }
}

#ifdef __linux__
TEST_F(ErrorListScan, AHeldExportKeepsEveryRowThroughAFullDiskUntilAWriterComes) {
    std::string bytes;
    for (int i = 0; i < 60; ++i) bytes += Faulty(i, 100 * 1024);
    const std::string path = WriteExport(bytes);
    view->SetScratchFactory(MemoryScratchFactory(2u << 20));
    Scan(path, "Найдено 60 ошибок типа 1.5", wxICON_INFORMATION);
    if (!view->Errors().Holds()) GTEST_SKIP() << "the system gives no read lease here";
    // The copy out of the export fails: nothing is lost while it is held.
    EXPECT_TRUE(WaitFor("a failed copy", [&] { return view->Errors().Errors().BytesStored() > (2u << 20); }));
    Flush();
    EXPECT_TRUE(view->Errors().Holds());
    EXPECT_EQ(view->GetItemCount(), 60);
    EXPECT_EQ(OpenRow(59).caption, "Номер в базе: 59 - 60 из 60");
    // Another program wants to write the export: the rows whose records
    // cannot be copied go, with the failure message, and the writer goes on.
    wxTEST_DIALOG(ChangeMeanwhile([&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << "$$\r\n"; }),
                  ExpectMessage("Ошибка чтения файла " + path + ".", wxICON_ERROR, frame));
    EXPECT_FALSE(view->Errors().Holds());
    const long rows = view->GetItemCount();
    EXPECT_GT(rows, 10);
    EXPECT_LT(rows, 40);
    const Shown last = OpenRow(rows - 1);
    EXPECT_EQ(last.caption, "Номер в базе: " + std::to_string(rows - 1) + " - " + std::to_string(rows) + " из " +
                                std::to_string(rows));
    EXPECT_NE(last.text.find("Текст документа " + std::to_string(rows - 1)), std::string::npos);
    view->SetScratchFactory(MakeTemporaryScratch);
}
#endif

}  // namespace
}  // namespace tovlin::test
