// File > Save and Save As: the report file, the file dialog, failures, and
// the same bytes as tovlin-check --report.
#include "tests/review/review_test_util.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // alarm
#endif

#include <wx/filedlg.h>

#include "harness/synthetic_export.h"
#include "platform/io.h"
#include "review/report.h"
#include "review/report_file.h"
#include "tests/support/doc_test_util.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_patterns.h"
#include "tests/support/run_program.h"
#include "tests/support/stored_errors.h"
#include "tests/support/temp_dir.h"

namespace tovlin::test {
namespace {

using tovlin::test::ReadFileBytes;

/// The Save As dialog with its settings; answered with `path`, or cancelled
/// when `path` is empty.
class ExpectSaveDialog : public wxExpectModalBase<wxFileDialog, ExpectSaveDialog> {
public:
    ExpectSaveDialog(std::string path, wxWindow* owner) : m_path(std::move(path)), m_owner(owner) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        EXPECT_EQ(dlg->GetMessage().utf8_string(), "Сохранение");
        EXPECT_EQ(dlg->GetFilename().utf8_string(), "Отчет");
        EXPECT_EQ(dlg->GetWildcard().utf8_string(), "Текстовые файлы (*.*)|" + std::string(test::kAllFilesPattern));
        // The dialog asks nothing itself: the program asks once, about the
        // name the file will have.
        EXPECT_EQ(dlg->GetWindowStyle() & (wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_OPEN), wxFD_SAVE);
        EXPECT_EQ(dlg->GetParent(), m_owner);
        if (m_path.empty()) return wxID_CANCEL;
        dlg->SetPath(wxString::FromUTF8(m_path));
        return wxID_OK;
    }

private:
    std::string m_path;
    wxWindow* m_owner;
};

/// The question whether to replace the file that the default extension
/// names; answered with `answer`.
class ExpectReplace : public wxExpectModalBase<wxMessageDialogBase, ExpectReplace> {
public:
    ExpectReplace(std::string text, int answer) : m_text(std::move(text)), m_answer(answer) {}

protected:
    int OnInvoked(wxMessageDialogBase* dlg) const override {
        EXPECT_EQ(dlg->GetMessage().utf8_string(), m_text);
        // The mask drops the icon and other bits and leaves the buttons: exactly Yes and No, so an
        // added Cancel would fail here.
        EXPECT_EQ(dlg->GetMessageDialogStyle() & (wxYES_NO | wxCANCEL | wxOK), wxYES_NO);
        return m_answer;
    }

private:
    std::string m_text;
    int m_answer;
};

// Fixture that opens the main window for each test, since gtest builds a new object per test. The
// helpers fill the error list, drive the menu commands and work out the bytes a report must have.
class ReportSave : public MainWindowTest {
protected:
    ReportSave() { OpenWindow(); }

    void AddErrors(int count) {
        for (int i = 0; i < count; ++i)
            test::AddErrorLines(*view, 100 + i, {Cp1251("Приказ ") + std::to_string(i)}, {}, {"text"});
    }

    /// The report of the view's errors as the report writer makes it.
    std::string Expected() const {
        // Built from the list as it stands at the call. A test that changes the list must call
        // this again, or keep the earlier bytes when it wants the old report.
        std::string out;
        for (std::size_t i = 0; i < view->Errors().Shown(); ++i)
            AppendReportLine(out, static_cast<int>(i), view->Errors().Number(i), view->ErrorTextAt(i));
        return out;
    }

    // wxTEST_DIALOG fails on a dialog that is not listed as well as on one that does not come, so
    // this helper fits only names that raise no question about replacing a file.
    void SaveAs(const std::string& path) { wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveDialog(path, frame)); }

    std::string Failure(const std::string& path) const { return "Ошибка сохранения отчета " + path; }

    /// Scans `exportPath` in the window, saves the report and compares it
    /// with tovlin-check's for the same export and dictionary.
    void Compare(const std::string& exportPath, const std::string& dictPathForBoth, std::size_t minErrors) {
        // The caller must have written the dictionary file by now. A failed ASSERT leaves only
        // Compare and not the test that called it, so a step added after the call would still run.
        ASSERT_TRUE(doc->LoadDictionary());
        wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(exportPath)),
                      ExpectMessageBox(wxID_OK));
        // Without a lower bound two empty reports would match and the comparison would prove
        // nothing.
        ASSERT_GE(view->Errors().Shown(), minErrors);
        const std::string windowReport = dir.File("window.txt");
        SaveAs(windowReport);
        const std::string checkerReport = dir.File("checker.txt");
        const ProgramResult checker = RunProgram(
            TOVLIN_CHECK_PROGRAM, {"--quiet", "--dict", dictPathForBoth, "--report", checkerReport, exportPath}, dir);
        EXPECT_EQ(checker.status, 1) << checker.err;
        const std::string bytes = ReadFileBytes(windowReport);
        // The sizes are compared first to print two readable numbers; the contents go through
        // EXPECT_TRUE, because EXPECT_EQ would print the reports themselves, thousands of lines
        // for the generated export.
        EXPECT_EQ(bytes.size(), ReadFileBytes(checkerReport).size());
        EXPECT_TRUE(bytes == ReadFileBytes(checkerReport));
    }
};

TEST_F(ReportSave, SaveBeforeSaveAsAsksForTheFileAndACancelWritesNothing) {
    AddErrors(3);
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectSaveDialog("", frame));
    EXPECT_TRUE(view->GetReportPath().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("Отчет.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Отчет")));

    const std::string path = dir.File("Отчет.txt");
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectSaveDialog(path, frame));
    EXPECT_EQ(view->GetReportPath().utf8_string(), path);
    EXPECT_EQ(ReadFileBytes(path), Expected());
    // Expected() uses the report writer itself and would share its mistakes, so the head is also
    // given literally: 3 places for the row, a dot, 7 for the number and 3 spaces make 14 bytes.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 14), "  1.    100   ");
}

TEST_F(ReportSave, SaveAfterSaveAsWritesTheSameFileWithoutAsking) {
    // The first report has 40 lines and the next has 2, so bytes left over from the longer one
    // would show in the comparison.
    AddErrors(40);
    const std::string path = dir.File("report.txt");
    SaveAs(path);
    ASSERT_EQ(ReadFileBytes(path), Expected());
    // A new, shorter list replaces the whole file; no dialog shows.
    view->ClearErrors();
    AddErrors(2);
    {
        // The hook lives only in this block, because it would also fail the Save As dialog
        // expected below.
        NoDialogHook noDialog;
        Command(wxID_SAVE);
    }
    EXPECT_EQ(ReadFileBytes(path), Expected());
    // Save As asks again, with the initial name "Отчет" again.
    const std::string other = dir.File("other.txt");
    SaveAs(other);
    EXPECT_EQ(view->GetReportPath().utf8_string(), other);
    EXPECT_EQ(ReadFileBytes(other), Expected());
}

TEST_F(ReportSave, ANameWithoutExtensionGetsTxtAndItsReplacementIsConfirmed) {
    AddErrors(1);
    SaveAs(dir.File("report"));
    EXPECT_EQ(view->GetReportPath().utf8_string(), dir.File("report.txt"));
    EXPECT_EQ(ReadFileBytes(dir.File("report.txt")), Expected());
    EXPECT_FALSE(std::filesystem::exists(dir.File("report")));

    // report.txt exists now: the dialog asked only about "report".
    test::AddErrorLines(*view, 7, {Cp1251("Указ")}, {}, {});
    // Read after the new error is listed: the file still has one line while Expected() now has
    // two, so the answers No and Yes lead to different bytes.
    const std::string before = ReadFileBytes(dir.File("report.txt"));
    // No comes first, since it must find the file unchanged; after Yes, `before` would no longer
    // match.
    for (int answer : {wxID_NO, wxID_YES}) {
        wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveDialog(dir.File("report"), frame),
                      ExpectReplace("report.txt уже существует.\nВы хотите заменить его?", answer));
        EXPECT_EQ(ReadFileBytes(dir.File("report.txt")), answer == wxID_NO ? before : Expected());
    }
    // A name with an extension is taken as it is.
    SaveAs(dir.File("report.log"));
    EXPECT_EQ(view->GetReportPath().utf8_string(), dir.File("report.log"));

    // An existing file typed without extension is not what gets written, so
    // nobody is asked about it, and it stays; the new name.txt is written.
    const std::string typed = dir.Write("notes", "someone else's file");
    // Only the file dialog is listed, so a question about replacing `notes` would fail the test.
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveDialog(typed, frame));
    EXPECT_EQ(ReadFileBytes(typed), "someone else's file");
    EXPECT_EQ(ReadFileBytes(typed + ".txt"), Expected());
    // An existing name with its extension: one question, about that file.
    for (int answer : {wxID_NO, wxID_YES}) {
        // Written anew in each round, so both answers start from the content "old".
        const std::string log = dir.Write("old.log", "old");
        wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveDialog(log, frame),
                      ExpectReplace("old.log уже существует.\nВы хотите заменить его?", answer));
        EXPECT_EQ(ReadFileBytes(log), answer == wxID_NO ? "old" : Expected());
    }
}

TEST_F(ReportSave, AnEmptyListGivesAnEmptyFile) {
    const std::string path = dir.File("report.txt");
    // The temporary stream closes at the end of the statement, so the old bytes are on disk before
    // the dialog; a save that skipped writing for an empty list would leave them there.
    std::ofstream(path) << "an older report";
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveDialog(path, frame),
                  ExpectReplace("report.txt уже существует.\nВы хотите заменить его?", wxID_YES));
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST_F(ReportSave, EachFailureShowsOneMessageKeepsThePathAndTheNextSaveTriesAgain) {
    // The layout alone takes 16 bytes a line (3 + 1 + 7 + 3 and CR LF), so 3000 errors give at
    // least 48000 bytes to write.
    AddErrors(3000);
    const std::string readOnly = dir.File("readonly.txt");
    std::ofstream(readOnly) << "keep";
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    using Fault = FaultyCalls::Fault;
    struct Case {
        std::string what, path;
        Fault fault;  // of the file system calls behind the file
    };
    // With Fault::None the path itself must make the save fail; the other entries use ordinary
    // paths in the temp folder and fail through the injected fault.
    const Case cases[] = {
        {"missing folder", dir.File("missing/report.txt"), Fault::None},
        {"a folder", dir.Path().string(), Fault::None},
        {"read-only file", readOnly, Fault::None},
        {"full disk (device)", "/dev/full", Fault::None},
        {"full disk", dir.File("full.txt"), Fault::FullDisk},
        {"writes that make no progress", dir.File("stuck.txt"), Fault::NoProgress},
        {"failing close", dir.File("close.txt"), Fault::FailingClose},
#ifndef _WIN32
        // Opened without waiting for a reader, which might never come.
        {"FIFO without a reader", dir.File("fifo.txt"), Fault::None},
#endif
    };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.File("fifo.txt").c_str(), 0600), 0);
    ::alarm(60);  // a Save that waits ends the test program here
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyCalls calls(c.fault);
        // The opener holds `calls` by reference, which ends with this round. Each round therefore
        // sets its own opener, and the loop is followed by a plain one before the next Save.
        view->SetReportOpener([&calls](const std::string& path) { return OpenReportFile(path, calls); });
        view->SetReportPath(wxString::FromUTF8(c.path));
        // The second attempt fails the same way only if the first kept the path: with an empty
        // one, Save would open the file dialog.
        for (int attempt = 0; attempt < 2; ++attempt)
            wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(Failure(c.path), wxICON_ERROR, frame));
        EXPECT_EQ(view->GetReportPath().utf8_string(), c.path);
        EXPECT_EQ(view->GetItemCount(), 3000);
    }
#ifndef _WIN32
    ::alarm(0);
#endif
    EXPECT_EQ(ReadFileBytes(readOnly), "keep");

    // Once the folder exists, the same Save succeeds.
    view->SetReportOpener([](const std::string& p) { return OpenReportFile(p); });
    const std::string path = dir.File("missing/report.txt");
    view->SetReportPath(wxString::FromUTF8(path));
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(Failure(path), wxICON_ERROR, frame));
    std::filesystem::create_directory(dir.File("missing"));
    {
        NoDialogHook noDialog;
        Command(wxID_SAVE);
    }
    EXPECT_EQ(ReadFileBytes(path), Expected());
}

TEST_F(ReportSave, IsByteIdenticalToTheCheckerOnTheSample) {
    std::filesystem::copy_file(TOVLIN_EXAMPLES "/dict.dat", dictPath,
                               std::filesystem::copy_options::overwrite_existing);
    Compare(TOVLIN_EXAMPLES "/sample.txt", dictPath, 5);
}

TEST_F(ReportSave, IsByteIdenticalToTheCheckerOnAGeneratedExportWithThousandsOfErrors) {
    std::ofstream(dictPath, std::ios::binary) << harness::SyntheticDictionary();
    std::string data;
    harness::ExportShape shape;
    shape.faultyShare = 0.8;
    harness::AppendExport(data, 24u << 20, shape);
    const std::string exportPath = dir.File("export.txt");
    std::ofstream(exportPath, std::ios::binary) << data;
    Compare(exportPath, dictPath, 2000);
}

TEST_F(ReportSave, SaveDuringAScanWritesTheErrorsListedSoFar) {
    // With the kind in the dictionary, what is left to report is a title that does not name it,
    // the errors of type 1.5 counted at the end.
    test::ChangeDictionary(*doc, [&](CStringDict& dict) { dict.Add(Cp1251("Приказ")); });
    const std::string data = FaultyExport(600);
    const std::string exportPath = dir.File("export.txt");
    std::ofstream(exportPath, std::ios::binary) << data;
    const std::string path = dir.File("during.txt");
    view->SetReportPath(wxString::FromUTF8(path));
    std::size_t listed = 0;
    std::string written;
    // Queued now and run when the scan handles pending events. It captures locals by reference, so
    // the Open command below must finish before the test returns.
    frame->CallAfter([&] {
        EXPECT_TRUE(doc->IsScanning());
        listed = view->Errors().Shown();
        Command(wxID_SAVE);
        // Read and compared here, because the list goes on growing and Expected() would later give
        // a longer report.
        written = ReadFileBytes(path);
        EXPECT_EQ(written, Expected());
    });
    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(exportPath)),
                  ExpectMessage("Найдено 600 ошибок типа 1.5", wxICON_INFORMATION, frame));
    // The two bounds show that the save fell inside the scan; `listed` would stay 0 if the queued
    // function never ran.
    EXPECT_GT(listed, 0u);
    EXPECT_LT(listed, 600u);
    EXPECT_EQ(static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')), listed);
}

}  // namespace
}  // namespace tovlin::test
