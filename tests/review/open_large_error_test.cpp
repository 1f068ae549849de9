// A faulty record of tens of megabytes opened in the detail dialog: the
// windows answer while it is read, what must wait for it waits, and the user
// can stop it, leaving everything as it was.
#include "tests/review/review_test_util.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "progress/progress_dlg_ui.h"
#include "scan/doc_command_ids.h"
#include "tests/support/doc_test_util.h"

namespace tovlin::test {
namespace {

// The large record's text past its title: a first line, this many lines of
// 120 bytes (24 MB) and a last line.
constexpr std::size_t kMiddleLines = 200000;

std::string Record(int number, const std::string& text) {
    return "$0\r\n" + std::to_string(number) + "\r\n$5\r\n" + Cp866("Приказ") + "\r\n$18\r\n" + kTitleStart866 +
           "\r\n" + Cp866("О ПОРЯДКЕ") + "\r\n" + kTitleEnd + "\r\n" + text + "$$\r\n";
}

std::string LargeText() {
    std::string text = Cp866("ПЕРВАЯ СТРОКА") + "\r\n";
    const std::string line = Cp866("строка текста ") + std::string(104, '.') + "\r\n";
    text.reserve(kMiddleLines * line.size() + 64);
    for (std::size_t i = 0; i < kMiddleLines; ++i) text += line;
    return text + Cp866("ПОСЛЕДНЯЯ СТРОКА") + "\r\n";
}

// The progress dialog of the reading, while it is shown.
wxDialog* ProgressWindow() {
    // A scan's progress window that is gone but not yet deleted may still
    // be among the top-level windows.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && !d->IsBeingDeleted() &&
                                                  !wxPendingDelete.Member(d) && d->FindWindow(CProgressDlg::kIdCancel))
            return d;
    return nullptr;
}

// Asks the progress dialog to close, as its close box does.
void CloseProgress() {
    wxDialog* progress = ProgressWindow();
    ASSERT_NE(progress, nullptr);
    progress->Close();
}

// Presses "Отменить" in the progress dialog, as a click does.
void PressCancel() {
    wxDialog* progress = ProgressWindow();
    ASSERT_NE(progress, nullptr);
    wxWindow* cancel = progress->FindWindow(CProgressDlg::kIdCancel);
    wxCommandEvent click(wxEVT_BUTTON, CProgressDlg::kIdCancel);
    click.SetEventObject(cancel);
    cancel->ProcessWindowEvent(click);
}

class OpenLargeError : public MainWindowTest {
protected:
    // Three errors listed by a scan, the second one large.
    OpenLargeError() {
        OpenWindow();
        ChangeDictionary(*doc, [](CStringDict& dict) { dict.Add(Cp1251("Приказ")); });
        const std::string path = dir.File("export.txt");
        std::ofstream(path, std::ios::binary)
            << Record(1, Cp866("Текст 1") + "\r\n") + Record(2, LargeText()) + Record(3, Cp866("Текст 3") + "\r\n");
        wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                      ExpectMessage("Найдено 3 ошибок типа 1.5", wxICON_INFORMATION, frame));
        // Many pieces, each a pause for the window.
        view->SetReadPieceSize(1 << 20);
    }

    void SelectRow(long row) {
        view->Select(row);
        view->Focus(row);
    }

    bool MenuEnabled(int id) {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return frame->GetMenuBar()->FindItem(id)->IsEnabled();
    }

    // Opens the selected row's dialog and lets `act` work on it.
    void Open(const std::function<void(CShowErrorDlg&)>& act) {
        bool opened = false;
        wxTEST_DIALOG(view->OpenSelectedError(), ExpectErrorDialog([&](CShowErrorDlg& dlg) {
                          opened = true;
                          act(dlg);
                      }));
        EXPECT_TRUE(opened);
    }

    // Shows `dialog` for real, as its modal run would.
    static void ShowForReal(CShowErrorDlg& dialog) {
        dialog.Show();
        EXPECT_TRUE(WaitFor("the dialog to show", [&] { return dialog.IsShownOnScreen(); }));
    }

    // Whether nothing of a reading is left: no progress dialog, no busy
    // cursor, the commands enabled again.
    void ExpectReadingOver() {
        EXPECT_FALSE(view->IsOpeningError());
        EXPECT_FALSE(wxIsBusy());
        EXPECT_TRUE(WaitFor("the progress dialog to go", [] { return ProgressWindow() == nullptr; }));
        EXPECT_TRUE(MenuEnabled(wxID_OPEN));
        EXPECT_TRUE(MenuEnabled(ID_DICTIONARY));
    }

    void ExpectLargeShown(const CShowErrorDlg& dlg) {
        EXPECT_EQ(ShownIn(dlg).caption, "Номер в базе: 2 - 2 из 3");
        const Lines& lines = dlg.GetTextCtrl().GetLines();
        ASSERT_EQ(lines.size(), kMiddleLines + 5);
        EXPECT_EQ(lines[2], kTitleEnd);
        EXPECT_EQ(lines[3], Cp1251("ПЕРВАЯ СТРОКА"));
        EXPECT_EQ(lines[kMiddleLines / 2], Cp1251("строка текста ") + std::string(104, '.'));
        EXPECT_EQ(lines.back(), Cp1251("ПОСЛЕДНЯЯ СТРОКА"));
    }
};

TEST_F(OpenLargeError, TheWindowsAnswerWhileItIsReadAndTheDialogShowsItWhole) {
    SelectRow(1);
    bool handledWhileReading = false;
    // A posted event, handled at the first pause between the pieces.
    frame->CallAfter([&] {
        handledWhileReading = view->IsOpeningError();
        EXPECT_TRUE(wxIsBusy());
        // A second open, a scan and the dictionary wait: none of their
        // dialogs comes.
        EXPECT_FALSE(MenuEnabled(wxID_OPEN));
        EXPECT_FALSE(MenuEnabled(ID_DICTIONARY));
        view->OpenSelectedError();
        Command(wxID_OPEN);
        Command(ID_DICTIONARY);
    });
    Open([&](CShowErrorDlg& dlg) {
        ExpectLargeShown(dlg);
        ExpectReadingOver();
    });
    EXPECT_TRUE(handledWhileReading);
    EXPECT_EQ(view->GetCurrentError(), 1);
}

TEST_F(OpenLargeError, StepsIntoItAsItOpens) {
    SelectRow(0);
    Open([&](CShowErrorDlg& dlg) {
        ShowForReal(dlg);
        wxWindow* next = dlg.FindWindow(CShowErrorDlg::IDC_NEXT);
        next->SetFocus();
        ASSERT_TRUE(WaitFor("\">\" to have the focus", [&] { return next->HasFocus(); }));
        bool handledWhileReading = false;
        frame->CallAfter([&] {
            handledWhileReading = view->IsOpeningError();
            // The dialog takes no input meanwhile, and a second step
            // does nothing.
            EXPECT_FALSE(dlg.IsEnabled());
            Press(dlg, CShowErrorDlg::IDC_NEXT);
        });
        Press(dlg, CShowErrorDlg::IDC_NEXT);
        EXPECT_TRUE(handledWhileReading);
        ExpectLargeShown(dlg);
        EXPECT_TRUE(dlg.IsEnabled());
        EXPECT_TRUE(WaitFor("\">\" to have the focus again", [&] { return next->HasFocus(); }));
        EXPECT_EQ(view->GetCurrentError(), 1);
        ExpectReadingOver();
        // And on past it at once.
        Press(dlg, CShowErrorDlg::IDC_NEXT);
        EXPECT_EQ(ShownIn(dlg).caption, "Номер в базе: 3 - 3 из 3");
        dlg.Hide();
    });
}

TEST_F(OpenLargeError, StoppedItOpensNothingAndChangesNothing) {
    // The progress dialog comes with the first pause.
    view->SetOpenProgressDelay(std::chrono::milliseconds(0));
    const struct {
        const char* how;
        std::function<void()> stop;
    } ways[] = {
        {"Отменить", [] { PressCancel(); }},
        {"the close box", [] { CloseProgress(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // From the list: no dialog, the list and the current error as they were.
        SelectRow(1);
        view->SetCurrentError(2);
        frame->CallAfter([&] {
            ASSERT_TRUE(view->IsOpeningError());
            wxDialog* progress = ProgressWindow();
            ASSERT_NE(progress, nullptr);
            EXPECT_EQ(progress->GetTitle().utf8_string(), "Номер в базе: 2 - 2 из 3");
            EXPECT_EQ(progress->FindWindow(CProgressDlg::kIdDocuments), nullptr);
            way.stop();
        });
        {
            NoDialogHook none;
            view->OpenSelectedError();
        }
        EXPECT_EQ(view->GetCurrentError(), 2);
        EXPECT_EQ(view->GetFirstSelected(), 1);
        EXPECT_EQ(view->GetSelectedItemCount(), 1);
        EXPECT_EQ(view->GetItemCount(), 3);
        ExpectReadingOver();

        // By ">" from the first error: the dialog keeps showing it, and
        // steps again as before.
        SelectRow(0);
        Open([&](CShowErrorDlg& dlg) {
            ShowForReal(dlg);
            const Shown first = ShownIn(dlg);
            frame->CallAfter([&] { way.stop(); });
            Press(dlg, CShowErrorDlg::IDC_NEXT);
            EXPECT_EQ(ShownIn(dlg), first);
            EXPECT_EQ(view->GetCurrentError(), 0);
            EXPECT_TRUE(dlg.IsEnabled());
            ExpectReadingOver();
            Press(dlg, CShowErrorDlg::IDC_NEXT);
            ExpectLargeShown(dlg);
            dlg.Hide();
        });
    }
}

TEST_F(OpenLargeError, ClosingTheMainWindowStopsTheReadingAndThenCloses) {
    SelectRow(1);
    frame->CallAfter([&] {
        ASSERT_TRUE(view->IsOpeningError());
        frame->Close();
    });
    {
        NoDialogHook none;
        view->OpenSelectedError();
    }
    EXPECT_TRUE(WaitFor("the main window to close", [] { return GetMainFrame() == nullptr; }));
    frame = nullptr;
}

TEST_F(OpenLargeError, ClosingTheMainWindowWhileTheDialogStepsClosesBoth) {
    // The dialog run modally, as the program runs it.
    struct Watch : wxModalDialogHook {
        CShowErrorDlg* dialog = nullptr;
        int Enter(wxDialog* d) override {
            if (!dialog) dialog = dynamic_cast<CShowErrorDlg*>(d);
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } watch;
    watch.Register();
    bool stepped = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (stepped || !watch.dialog || !watch.dialog->IsShownOnScreen()) return;
        stepped = true;
        poll.Stop();
        frame->CallAfter([&] {
            ASSERT_TRUE(view->IsOpeningError());
            frame->Close();
        });
        Press(*watch.dialog, CShowErrorDlg::IDC_NEXT);
    });
    poll.Start(20);
    SelectRow(0);
    // Returns once the dialog has gone.
    view->OpenSelectedError();
    poll.Stop();
    watch.Unregister();
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(WaitFor("the main window to close", [] { return GetMainFrame() == nullptr; }));
    frame = nullptr;
}

}  // namespace
}  // namespace tovlin::test
