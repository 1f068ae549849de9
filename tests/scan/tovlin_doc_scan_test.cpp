// File > Open in the main window: the scan as the user sees it, with the
// file dialog and the message boxes answered through wxTEST_DIALOG.
#include "tests/support/main_window_test.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>     // open
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // write, close
#endif

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "app/command_ids.h"
#include "dict/dict_file.h"
#include "platform/wx_text.h"
#include "progress/progress_dlg_ui.h"
#include "progress/text_progress_ctrl_ui.h"
#include "tests/support/doc_test_util.h"
#include "tests/support/fault_injection.h"
#include "tests/support/test_text.h"
#include "tests/support/title_markers.h"

namespace tovlin::test {
namespace {

// One record with its fields; `title` lines go between the title markers.
std::string Record(int number, const std::vector<std::string>& kinds, const std::vector<std::string>& title) {
    std::string r = "$0\r\n" + std::to_string(number) + "\r\n$5\r\n";
    for (const auto& k : kinds) r += Cp866(k) + "\r\n";
    r += "$9\r\n2019\r\n$18\r\n" + kTitleStart866 + "\r\n";
    for (const auto& t : title) r += Cp866(t) + "\r\n";
    r += kTitleEnd + "\r\n" + Cp866("Текст документа.") + "\r\n";
    return r;
}

// `n` records closed by "$$", all faulty with the dictionary of the fixture.
std::string FaultyRecords(int n, int firstNumber = 1) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Record(firstNumber + i, {"Приказ"}, {"О ПОРЯДКЕ"}) + "$$\r\n";
    return s;
}

// The top-level window captioned "Обработка файла", if one is shown.
wxWindow* ProgressWindow() {
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown() && w->GetLabel() == wxString::FromUTF8("Обработка файла")) return w;
    return nullptr;
}

/// Presses "Отменить" in the progress dialog, as a click does.
void PressCancel() {
    wxWindow* progress = ProgressWindow();
    ASSERT_NE(progress, nullptr);
    auto* cancel = dynamic_cast<wxButton*>(progress->FindWindow(CProgressDlg::kIdCancel));
    ASSERT_NE(cancel, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, CProgressDlg::kIdCancel);
    click.SetEventObject(cancel);
    cancel->ProcessWindowEvent(click);
}

/// The percentage the progress dialog's bar shows.
int ProgressPercent() {
    wxWindow* progress = ProgressWindow();
    auto* bar = progress ? dynamic_cast<CTextProgressCtrl*>(progress->FindWindow(CProgressDlg::kIdProgress)) : nullptr;
    return bar ? bar->GetPos() : -1;
}

class ScanCommand : public MainWindowTest {
protected:
    ScanCommand() {
        OpenWindow();
        test::ChangeDictionary(*doc, [&](CStringDict& dict) { dict.Add(Cp1251("Приказ")); });
        test::ChangeDictionary(*doc, [&](CStringDict& dict) { dict.Add(Cp1251("Решение")); });
    }

    std::string WriteExport(const std::string& bytes, const std::string& name = "export.txt") {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    /// Runs File > Open choosing `path` and expects the closing count.
    void ScanExpecting(const std::string& path, int errors) {
        wxTEST_DIALOG(
            Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
            ExpectMessage("Найдено " + std::to_string(errors) + " ошибок типа 1.5", wxICON_INFORMATION, frame));
    }

    /// Runs File > Open choosing `path` and expects no message at all.
    void ScanSilently(const std::string& path) {
        wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
    }

    bool MenuEnabled(int id) {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return frame->GetMenuBar()->FindItem(id)->IsEnabled();
    }

    std::string Row(long row, int column) const { return view->GetItemText(row, column).utf8_string(); }
};

TEST_F(ScanCommand, ListsEachErrorAndEndsWithTheCount) {
    const std::string path = WriteExport(Record(101, {"Приказ"}, {"ПРИКАЗ МИНИСТРА"}) + "$$\r\n" +
                                         Record(-7, {"Приказ", "Решение"}, {"О ПОРЯДКЕ"}) + "$$\r\n" +
                                         Record(103, {"Письмо"}, {"О ПОРЯДКЕ"}) + "$$\r\n" +
                                         // The last record, without a closing "$$", is judged too.
                                         Record(104, {"Решение"}, {"РЕШЕНИЕ:"}));
    ScanExpecting(path, 2);
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin - " + path);
    ASSERT_EQ(view->GetItemCount(), 2);
    EXPECT_EQ(Row(0, 0), "1");
    EXPECT_EQ(Row(0, 1), "-7");
    EXPECT_EQ(Row(0, 2), "Не найден вид документа \"Приказ\"");
    EXPECT_EQ(Row(1, 1), "104");
    EXPECT_EQ(Row(1, 2), "Не найден вид документа \"Решение\"");
    EXPECT_EQ(doc->GetErrorCount(), 2);
    EXPECT_FALSE(doc->IsScanning());
    EXPECT_TRUE(MenuEnabled(wxID_OPEN));
    EXPECT_TRUE(MenuEnabled(ID_DICTIONARY));
    EXPECT_EQ(ProgressWindow(), nullptr);
    // The view keeps the whole record for the detail dialog.
    EXPECT_EQ(view->Errors().Record(0).textLines.back(), Cp1251("Текст документа."));
}

TEST_F(ScanCommand, FileWithoutErrorsStillGivesTheCountAndASecondScanReplacesTheRows) {
    ScanExpecting(WriteExport(FaultyRecords(3)), 3);
    ScanExpecting(WriteExport(Record(5, {"Приказ"}, {"ПРИКАЗ"}), "clean.txt"), 0);
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_EQ(doc->GetErrorCount(), 0);
}

TEST_F(ScanCommand, CancellingTheFileDialogChangesNothing) {
    ScanExpecting(WriteExport(FaultyRecords(2)), 2);
    const wxString caption = frame->GetTitle();
    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_EQ(frame->GetTitle(), caption);
    EXPECT_EQ(view->GetItemCount(), 2);
    EXPECT_EQ(doc->GetErrorCount(), 2);
}

/// The failure message, checking what the window shows while it is up.
class ExpectReadFailure : public wxExpectModalBase<wxMessageDialogBase, ExpectReadFailure> {
public:
    ExpectReadFailure(std::string path, CMainFrame* frame) : m_path(std::move(path)), m_frame(frame) {}

protected:
    int OnInvoked(wxMessageDialogBase* dlg) const override {
        EXPECT_EQ(dlg->GetMessage().utf8_string(), "Ошибка чтения файла " + m_path + ".");
        EXPECT_EQ(dlg->GetMessageDialogStyle() & wxICON_MASK, wxICON_ERROR);
        EXPECT_EQ(dlg->GetParent(), m_frame);
        EXPECT_EQ(m_frame->GetTitle().utf8_string(), "Tovlin - " + m_path);
        EXPECT_EQ(m_frame->GetActiveView()->GetItemCount(), 0);
        EXPECT_EQ(ProgressWindow(), nullptr);
        return wxID_OK;
    }

private:
    std::string m_path;
    CMainFrame* m_frame;
};

TEST_F(ScanCommand, FileThatCannotBeReadGivesTheFailureMessageAfterTheCaptionIsSet) {
    ScanExpecting(WriteExport(FaultyRecords(2)), 2);
    for (const std::string& path : {dir.File("missing.txt"), dir.Path().string()}) {
        SCOPED_TRACE(path);
        wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                      ExpectReadFailure(path, frame));
        EXPECT_FALSE(doc->IsScanning());
        EXPECT_TRUE(MenuEnabled(wxID_OPEN));
    }
}

TEST_F(ScanCommand, RowsAppearWhileTheScanRunsWithOpenAndDictionaryDisabled) {
    const std::string path = WriteExport(FaultyRecords(300));
    bool ran = false;
    // Runs at the scan's first message pump.
    frame->CallAfter([&] {
        ran = true;
        EXPECT_TRUE(doc->IsScanning());
        EXPECT_GT(view->GetItemCount(), 0);
        EXPECT_LT(view->GetItemCount(), 300);
        EXPECT_FALSE(MenuEnabled(wxID_OPEN));
        EXPECT_FALSE(MenuEnabled(ID_DICTIONARY));
        EXPECT_TRUE(MenuEnabled(wxID_SAVE));
        wxToolBar* tools = frame->GetToolBar();
        EXPECT_FALSE(tools->GetToolEnabled(wxID_OPEN));
        EXPECT_FALSE(tools->GetToolEnabled(ID_DICTIONARY));
        // Ctrl+O and the dictionary command do nothing: no dialog opens.
        Command(wxID_OPEN);
        Command(ID_DICTIONARY);
        wxWindow* progress = ProgressWindow();
        ASSERT_NE(progress, nullptr);
        // The dialog stands at the top left of the main window's client area,
        // which holds the toolbar: right under the menu bar.
        EXPECT_EQ(progress->GetPosition(),
                  wxPoint(frame->ClientToScreen(wxPoint(0, 0)).x, tools->GetScreenPosition().y));
    });
    ScanExpecting(path, 300);
    EXPECT_TRUE(ran);
    EXPECT_EQ(view->GetItemCount(), 300);
    EXPECT_TRUE(MenuEnabled(wxID_OPEN));
}

TEST_F(ScanCommand, MessagesWaitForTheThirtiethRecordCountedAcrossScans) {
    // 25 records: the pump lets messages through only on its 30th call,
    // which the next scan reaches at its fifth record.
    const std::string path = WriteExport(FaultyRecords(25));
    int scan = 1;
    int ranInScan = 0;
    std::size_t rowsThen = 0;
    frame->CallAfter([&] {
        ranInScan = doc->IsScanning() ? scan : -1;
        rowsThen = view->Errors().Shown();
    });
    ScanExpecting(path, 25);
    EXPECT_EQ(ranInScan, 0);
    scan = 2;
    ScanExpecting(path, 25);
    EXPECT_EQ(ranInScan, 2);
    EXPECT_EQ(rowsThen, 5u);
}

TEST_F(ScanCommand, CancelStopsAfterTheNextRecordKeepsTheRowsAndShowsNoSummary) {
    const std::string path = WriteExport(FaultyRecords(600));
    bool clicked = false;
    frame->CallAfter([&] {
        wxWindow* progress = ProgressWindow();
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->FindWindow(CProgressDlg::kIdCancel)->GetLabel().utf8_string(), "Отменить");
        PressCancel();
        clicked = true;
        // The dialog stays up until the scan takes the cancel.
        EXPECT_TRUE(progress->IsShown());
    });
    ScanSilently(path);
    EXPECT_TRUE(clicked);
    // The pump ran after record 30; record 31 was judged before the cancel was seen.
    EXPECT_EQ(view->GetItemCount(), 31);
    EXPECT_EQ(doc->GetErrorCount(), 31);
    EXPECT_FALSE(doc->IsScanning());
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_TRUE(MenuEnabled(wxID_OPEN));
}

TEST_F(ScanCommand, ClosingDuringAScanCancelsItThenClosesAndStillSavesTheDictionary) {
    const std::string path = WriteExport(FaultyRecords(600));
    test::ChangeDictionary(*doc, [&](CStringDict& dict) { dict.Add(Cp1251("Письмо")); });
    frame->CallAfter([&] { frame->Close(); });
    ScanSilently(path);
    EXPECT_EQ(view->GetItemCount(), 31);
    ASSERT_TRUE(WaitFor("the main window to close", [] { return GetMainFrame() == nullptr; }));
    frame = nullptr;
    doc = nullptr;
    view = nullptr;
    CStringDict onDisk;
    ASSERT_TRUE(LoadDictFile(dictPath, onDisk));
    EXPECT_EQ(onDisk.GetCount(), 3);
}

TEST_F(ScanCommand, HugeRecordStillLetsTheUserSeeProgressAndCancel) {
    // One record of 40 MB: no record closes, yet the window must answer.
    std::string bytes = Record(1, {"Приказ"}, {"О ПОРЯДКЕ"});
    const std::string text = Cp866("Текст документа без конца.") + "\r\n";
    while (bytes.size() < (40u << 20)) bytes += text;
    const std::string path = WriteExport(bytes);
    bool clicked = false;
    frame->CallAfter([&] {
        EXPECT_TRUE(doc->IsScanning());
        const int percent = ProgressPercent();
        EXPECT_GT(percent, 0);
        EXPECT_LT(percent, 50);
        PressCancel();
        clicked = true;
    });
    ScanSilently(path);
    EXPECT_TRUE(clicked);
    // The record cut short by the cancel is not judged.
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_FALSE(doc->IsScanning());
    EXPECT_EQ(ProgressWindow(), nullptr);
}

#ifndef _WIN32
// Devices, FIFOs and file names that are bytes in no particular encoding are
// things of POSIX systems; Windows names are UTF-16.
TEST_F(ScanCommand, EndlessExportWithoutLineEndsCancels) {
    bool clicked = false;
    frame->CallAfter([&] {
        PressCancel();
        clicked = true;
    });
    ScanSilently("/dev/zero");
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(doc->IsScanning());
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_TRUE(MenuEnabled(wxID_OPEN));
}

TEST_F(ScanCommand, ExitDuringAnEndlessExportClosesTheWindow) {
    frame->CallAfter([&] { Command(ID_APP_EXIT); });
    ScanSilently("/dev/zero");
    ASSERT_TRUE(WaitFor("the main window to close", [] { return GetMainFrame() == nullptr; }));
    frame = nullptr;
    doc = nullptr;
    view = nullptr;
}

TEST_F(ScanCommand, FifoWithoutAWriterWaitsWithTheWindowAnsweringUntilCancel) {
    const std::string path = dir.File("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    // Should the window block in open(), a writer that comes and goes at
    // once lets it go, and the test fails instead of hanging.
    std::thread release([&] {
        AwaitFlag(done);
        if (!done) ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
    });
    bool waited = false;
    frame->CallAfter([&] {
        waited = doc->IsScanning() && ProgressWindow() != nullptr;
        PressCancel();
    });
    ScanSilently(path);
    done = true;
    release.join();
    EXPECT_TRUE(waited) << "the window did not answer while waiting for a writer";
    EXPECT_FALSE(doc->IsScanning());
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(ScanCommand, FifoWithASlowWriterScansWithTheWindowAnswering) {
    const std::string path = dir.File("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::atomic<bool> answered{false};
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const std::string first = FaultyRecords(3), rest = FaultyRecords(2, 4);
        EXPECT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        // The rest only once the window has answered while it waited.
        AwaitFlag(answered);
        EXPECT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
        ::close(fd);
    });
    frame->CallAfter([&] { answered = doc->IsScanning(); });
    ScanExpecting(path, 5);
    writer.join();
    EXPECT_TRUE(answered);
    ASSERT_EQ(view->GetItemCount(), 5);
    EXPECT_EQ(Row(4, 1), "5");
}

TEST_F(ScanCommand, FileNamedInAnotherCodePageOpensByItsBytes) {
    // "Приказ" in 1251 and in 866: not UTF-8, as names on the machines this
    // tool serves often are.
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
    const struct {
        std::string name, shown;
    } cases[] = {
        {"\xCF\xF0\xE8\xEA\xE0\xE7.txt", r + r + r + r + r + r + ".txt"},
        // Three of the 866 bytes happen to be valid UTF-8 (U+0A2A) and show as such.
        {"\x8F\xE0\xA8\xAA\xA0\xA7.txt", r + "\xE0\xA8\xAA" + r + r + ".txt"},
    };
    for (const auto& c : cases) {
        const wxString path = PathFromBytes(WriteExport(FaultyRecords(2), c.name));
        ASSERT_FALSE(path.empty());
        wxTEST_DIALOG(doc->ScanFile(path), ExpectMessage("Найдено 2 ошибок типа 1.5", wxICON_INFORMATION, frame));
        EXPECT_EQ(view->GetItemCount(), 2);
        // The caption shows each byte that is not UTF-8 as a replacement character.
        EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin - " + dir.File(c.shown));
    }
    // A missing file of such a name gives the failure message, written the same way.
    const wxString missing = PathFromBytes(dir.File("\xCF\xF0.txt"));
    wxTEST_DIALOG(doc->ScanFile(missing), ExpectReadFailure(dir.File(r + r + ".txt"), frame));
}

#endif

TEST_F(ScanCommand, ExportWithoutSeparatorsIsOneRecordJudgedAtTheEnd) {
    ScanExpecting(WriteExport(Record(9, {"Приказ"}, {"О ПОРЯДКЕ"})), 1);
    EXPECT_EQ(Row(0, 1), "9");
}

}  // namespace
}  // namespace tovlin::test
