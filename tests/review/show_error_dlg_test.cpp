// The error detail dialog: opening it from the list, what it shows, stepping
// with "<" and ">", its place and layout, and its keys.
#include "tests/review/review_test_util.h"

#include <fstream>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/message_dialog_ui.h"
#include "tests/support/doc_test_util.h"
#include "tests/support/screen_rect.h"
#include "tests/support/stored_errors.h"
#include "tests/support/test_text.h"

namespace tovlin::test {
namespace {

class ShowErrorDlg : public MainWindowTest {
protected:
    ShowErrorDlg() { OpenWindow(); }

    /// `count` errors numbered from `first`, each with two kinds and its own
    /// text.
    void AddErrors(int count, int first = 500) {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(first + i);
            test::AddErrorLines(*view, first + i, {Cp1251("Указ ") + n, Cp1251("Приказ")}, {Cp1251("поле девять")},
                                {Cp1251("Текст документа ") + n, "", Cp1251("конец")});
        }
    }

    void SelectRow(long row) {
        view->Select(row);
        view->Focus(row);
    }

    /// Opens the selected row's dialog and lets `act` work on it, answering
    /// the `questions` it asks in turn.
    template <class... Questions>
    void Open(std::function<void(CShowErrorDlg&)> act, const Questions&... questions) {
        bool opened = false;
        GTestDialogHook hook(__FILE__, __LINE__, "Open");
        const ExpectErrorDialog dialog([&](CShowErrorDlg& dlg) {
            opened = true;
            act(dlg);
        });
        hook.AddExpectation(dialog);
        (hook.AddExpectation(questions), ...);
        view->OpenSelectedError();
        hook.CheckUnmetExpectations();
        EXPECT_TRUE(opened);
    }

    /// Opens the selected row's dialog in a modal run of its own, lets `act`
    /// work on it once it is on screen and active, then closes it with OK.
    /// `beforeShow` sees the dialog made but not yet shown.
    void OpenModally(const std::function<void(CShowErrorDlg&)>& act,
                     const std::function<void(CShowErrorDlg&)>& beforeShow = {}) {
        struct Watch : wxModalDialogHook {
            CShowErrorDlg* dialog = nullptr;
            std::function<void(CShowErrorDlg&)> beforeShow;
            int Enter(wxDialog* d) override {
                if (!dialog) {
                    dialog = dynamic_cast<CShowErrorDlg*>(d);
                    if (dialog && beforeShow) beforeShow(*dialog);
                }
                return wxID_NONE;  // shown for real
            }
            void Exit(wxDialog*) override {}
        } watch;
        watch.beforeShow = beforeShow;
        watch.Register();
        bool done = false;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (done || !watch.dialog || !watch.dialog->IsShownOnScreen() || !watch.dialog->IsActive()) return;
            done = true;
            poll.Stop();
            act(*watch.dialog);
            watch.dialog->EndModal(wxID_OK);
        });
        poll.Start(20);
        view->OpenSelectedError();
        poll.Stop();
        watch.Unregister();
        EXPECT_TRUE(done) << "no detail dialog showed";
    }

    /// Shows `dialog` for real, as its modal run would, with the text focused.
    static void ShowForReal(CShowErrorDlg& dialog) {
        dialog.Show();
        dialog.Raise();
        ASSERT_TRUE(WaitFor("the dialog to show and take focus",
                            [&] { return dialog.IsShownOnScreen() && dialog.IsActive(); }));
        dialog.GetTextCtrl().SetFocus();
        ASSERT_TRUE(WaitFor("the text to have the focus", [&] { return dialog.GetTextCtrl().HasFocus(); }));
        Flush();
    }
};

std::string Caption(int number, int index, int count) {
    return "Номер в базе: " + std::to_string(number) + " - " + std::to_string(index) + " из " + std::to_string(count);
}

TEST_F(ShowErrorDlg, ShowsTheSelectedErrorWithAllKindsAndTheWholeText) {
    for (int i = 0; i < 17; ++i)
        test::AddErrorLines(*view, i == 2 ? 512 : 1000 + i, Cp1251Lines({"Приказ", " постановление ", "РЕШЕНИЕ"}),
                            {Cp1251("девять")}, Cp1251Lines({"ЗАГОЛОВОК", "", "\tпервый абзац", "последняя строка"}));
    SelectRow(2);
    Open([&](CShowErrorDlg& dlg) {
        EXPECT_EQ(ShownIn(dlg), (Shown{Caption(512, 3, 17), "Приказ,  постановление , РЕШЕНИЕ",
                                       "ЗАГОЛОВОК\n\n\tпервый абзац\nпоследняя строка\n"}));
        EXPECT_EQ(dlg.GetParent(), frame);
        EXPECT_EQ(dlg.GetErrorIndex(), 2);
        EXPECT_EQ(dlg.GetErrorCount(), 17);
        // Caret at the very start, nothing selected.
        EXPECT_EQ(dlg.GetTextCtrl().GetInsertionPoint(), TextPos{});
        EXPECT_FALSE(dlg.GetTextCtrl().HasSelection());
        // The dialog works on copies: the list may go, the dialog keeps its text.
        EXPECT_EQ(dlg.GetTextCtrl().GetNumberOfLines(), 5);
    });
    EXPECT_EQ(view->GetCurrentError(), 2);
    EXPECT_EQ(view->GetFirstSelected(), 2);
}

TEST_F(ShowErrorDlg, KindsAreJoinedAsRead) {
    const struct {
        Lines kinds;
        std::string shown;
    } cases[] = {
        {Cp1251Lines({"Указ"}), "Указ"},
        {Cp1251Lines({"указ ", " Приказ"}), "указ ,  Приказ"},
        {{}, ""},
        // No separator while the text built so far is empty.
        {Cp1251Lines({"", "Письмо"}), "Письмо"},
        {Cp1251Lines({"Письмо", ""}), "Письмо, "},
    };
    for (const auto& c : cases) test::AddErrorLines(*view, 1, c.kinds, {}, {});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SelectRow(static_cast<long>(i));
        Open([&](CShowErrorDlg& dlg) { EXPECT_EQ(dlg.GetKindsCtrl().GetValue().utf8_string(), cases[i].shown) << i; });
    }
}

TEST_F(ShowErrorDlg, NulAndUnassignedBytesShowAsReplacementCharactersAndCutNothing) {
    // A byte that 1251 leaves unassigned can stand in a kind; the text, as
    // read from the export, holds NUL bytes.
    const std::string odd = std::string("a\0b", 3) + "\x98" + Cp1251("в") + std::string(1, '\0');
    const std::string nul = std::string("a\0b", 3) + Cp1251("в") + std::string(1, '\0');
    test::AddErrorLines(*view, 7, {odd, Cp1251("Указ")}, {}, {nul, Cp1251("после"), std::string(1, '\0')});
    SelectRow(0);
    Open([&](CShowErrorDlg& dlg) {
        EXPECT_EQ(dlg.GetKindsCtrl().GetValue().utf8_string(),
                  "a\xEF\xBF\xBD"
                  "b\xEF\xBF\xBDв\xEF\xBF\xBD, Указ");
        const CDocTextCtrl& text = dlg.GetTextCtrl();
        ASSERT_EQ(text.GetNumberOfLines(), 4);
        EXPECT_EQ(text.GetLineText(0).utf8_string(),
                  "a\xEF\xBF\xBD"
                  "bв\xEF\xBF\xBD");
        EXPECT_EQ(text.GetLineText(1).utf8_string(), "после");
        EXPECT_EQ(text.GetLineText(2).utf8_string(), "\xEF\xBF\xBD");
        EXPECT_EQ(text.GetLineText(3).utf8_string(), "");
    });
}

TEST_F(ShowErrorDlg, StepsThroughTheErrorsAndAsksAtEitherEnd) {
    AddErrors(3);
    SelectRow(0);
    const Shown first{Caption(500, 1, 3), "Указ 500, Приказ", "Текст документа 500\n\nконец\n"};
    const Shown second{Caption(501, 2, 3), "Указ 501, Приказ", "Текст документа 501\n\nконец\n"};
    const Shown third{Caption(502, 3, 3), "Указ 502, Приказ", "Текст документа 502\n\nконец\n"};
    // A selection made before a step is gone after it; a No keeps it.
    auto step = [&](CShowErrorDlg& dlg, int button, const Shown& expected, bool answeredNo = false) {
        dlg.GetTextCtrl().SetSelection({0, 1}, {1, 0});
        Press(dlg, button);
        EXPECT_EQ(ShownIn(dlg), expected);
        EXPECT_EQ(dlg.GetTextCtrl().GetInsertionPoint(), (answeredNo ? TextPos{1, 0} : TextPos{}));
        EXPECT_EQ(dlg.GetTextCtrl().HasSelection(), answeredNo);
        EXPECT_EQ(dlg.GetErrorCount(), 3);
    };
    Open(
        [&](CShowErrorDlg& dlg) {
            ShowForReal(dlg);
            EXPECT_EQ(ShownIn(dlg), first);
            step(dlg, CShowErrorDlg::IDC_NEXT, second);
            step(dlg, CShowErrorDlg::IDC_NEXT, third);
            step(dlg, CShowErrorDlg::IDC_NEXT, third, true);  // No: nothing changes
            step(dlg, CShowErrorDlg::IDC_NEXT, first);        // Yes: the first
            step(dlg, CShowErrorDlg::IDC_PREVIOUS, first, true);
            step(dlg, CShowErrorDlg::IDC_PREVIOUS, third);  // Yes: the last
            step(dlg, CShowErrorDlg::IDC_PREVIOUS, second);
            EXPECT_EQ(view->GetFirstSelected(), 0);
            dlg.Hide();
        },
        ExpectQuestion(kLastQuestion, wxID_NO).Describe(wxASCII_STR("no, at the last")),
        ExpectQuestion(kLastQuestion, wxID_YES).Describe(wxASCII_STR("yes, at the last")),
        ExpectQuestion(kFirstQuestion, wxID_NO).Describe(wxASCII_STR("no, at the first")),
        ExpectQuestion(kFirstQuestion, wxID_YES).Describe(wxASCII_STR("yes, at the first")));
    // The list's selection never moved; the view remembers the last error shown.
    EXPECT_EQ(view->GetFirstSelected(), 0);
    EXPECT_EQ(view->GetSelectedItemCount(), 1);
    EXPECT_EQ(view->GetCurrentError(), 1);
}

TEST_F(ShowErrorDlg, ASingleErrorWrapsToItself) {
    AddErrors(1);
    SelectRow(0);
    const Shown only{Caption(500, 1, 1), "Указ 500, Приказ", "Текст документа 500\n\nконец\n"};
    Open(
        [&](CShowErrorDlg& dlg) {
            ShowForReal(dlg);
            Press(dlg, CShowErrorDlg::IDC_NEXT);
            EXPECT_EQ(ShownIn(dlg), only);
            Press(dlg, CShowErrorDlg::IDC_PREVIOUS);
            EXPECT_EQ(ShownIn(dlg), only);
            dlg.Hide();
        },
        ExpectQuestion(kLastQuestion, wxID_YES), ExpectQuestion(kFirstQuestion, wxID_YES));
}

TEST_F(ShowErrorDlg, EnterReleasedOnTheListAndADoubleClickOpenTheSelectedRow) {
    AddErrors(5);
    SelectRow(3);
    view->SetFocus();
    Flush();
    int opened = 0;
    auto expectRow = [&](int row) {
        return ExpectErrorDialog([&, row](CShowErrorDlg& dlg) {
            ++opened;
            EXPECT_EQ(dlg.GetErrorIndex(), row);
        });
    };
    wxTEST_DIALOG(TypeKey(WXK_RETURN), expectRow(3));
    EXPECT_EQ(opened, 1);

    // A double click on row 1 selects it and opens it.
    wxRect rect;
    ASSERT_TRUE(view->GetItemRect(1, rect));
    const wxPoint at = view->ClientToScreen(rect.GetPosition() + wxPoint(60, rect.height / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    Flush();
    wxTEST_DIALOG(
        {
            sim.MouseDblClick();
            EXPECT_TRUE(WaitFor("the double click to open the row", [&] { return opened == 2; }));
        },
        expectRow(1));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(view->GetFirstSelected(), 1);

    SelectRow(3);
    view->SetFocus();
    Flush();
    // With Shift or Ctrl held too, the row opens when Enter is released, and
    // not before.
    for (int modifiers : {wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_NONE}) {
        SCOPED_TRACE(modifiers);
        wxUIActionSimulator keys;
        bool openedOnPress = false;
        wxTEST_DIALOG(
            {
                keys.KeyDown(WXK_RETURN, modifiers);
                Flush();
            },
            ExpectErrorDialog([&](CShowErrorDlg&) { openedOnPress = true; }).Optional());
        EXPECT_FALSE(openedOnPress);
        const int before = opened;
        wxTEST_DIALOG(
            {
                keys.KeyUp(WXK_RETURN, modifiers);
                EXPECT_TRUE(WaitFor("the release to open the row", [&] { return opened == before + 1; }));
            },
            expectRow(3));
    }
}

TEST_F(ShowErrorDlg, NothingOpensWithoutASelectedRow) {
    AddErrors(3);
    view->SetFocus();
    Flush();
    bool opened = false;
    wxTEST_DIALOG(
        {
            TypeKey(WXK_RETURN);
            view->OpenSelectedError();
        },
        ExpectErrorDialog([&](CShowErrorDlg&) { opened = true; }).Optional());
    EXPECT_FALSE(opened);
}

TEST_F(ShowErrorDlg, OpensWhereTheLastOneWasClosed) {
    AddErrors(2);
    SelectRow(0);
    CShowErrorDlg::ForgetRememberedRect();
    const wxRect moved(150, 120, 640, 420);
    Open([&](CShowErrorDlg& dlg) {
        ShowForReal(dlg);
        EXPECT_EQ(dlg.GetRect(), wxRect(100, 100, 600, 500));
        dlg.SetSize(moved);
        EXPECT_TRUE(WaitFor("the dialog to move", [&] { return dlg.GetRect() == moved; }));
        dlg.Hide();
    });
    EXPECT_EQ(CShowErrorDlg::GetRememberedRect(), moved);
    SelectRow(1);
    Open([&](CShowErrorDlg& dlg) {
        EXPECT_EQ(dlg.GetRect(), moved);
        ShowForReal(dlg);
        EXPECT_EQ(dlg.GetRect(), moved);
        dlg.Hide();
    });
}

TEST_F(ShowErrorDlg, StandsAtItsPlaceOnScreenAlsoUnderAWindowManager) {
    // A window manager places a new window by rules of its own unless the
    // window moves itself once it is mapped. Run modally, as the program
    // runs it, and looked at where the window system has it.
    AddErrors(2);
    CShowErrorDlg::ForgetRememberedRect();
    const wxRect moved(160, 130, 640, 420);
    for (const wxRect& expected : {wxRect(100, 100, 600, 500), moved}) {
        SelectRow(expected == moved ? 1 : 0);
        OpenModally([&](CShowErrorDlg& dlg) {
            EXPECT_TRUE(WaitFor("the dialog's frame to stand at its place",
                                [&] { return FrameOnScreen(dlg).GetPosition() == expected.GetPosition(); }))
                << "it stands at " << FrameOnScreen(dlg).x << "," << FrameOnScreen(dlg).y;
            // Where the next one opens.
            dlg.SetSize(moved);
            EXPECT_TRUE(
                WaitFor("the dialog to move", [&] { return FrameOnScreen(dlg).GetPosition() == moved.GetPosition(); }));
        });
    }
}

TEST_F(ShowErrorDlg, StandsAtItsPlaceAlsoAsTheFirstFramedWindowOfItsKind) {
    // The first window of a kind in a run is mapped only once the window
    // manager has told how large its frame is, and the window manager places
    // it by rules of its own then. The program's first detail dialog can be
    // that window; in this program other windows came first, so the dialog
    // forgets what was learnt of their frames.
    AddErrors(1);
    CShowErrorDlg::ForgetRememberedRect();
    SelectRow(0);
    OpenModally(
        [&](CShowErrorDlg& dlg) {
            EXPECT_TRUE(WaitFor("the dialog's frame to stand at (100, 100) with 600 × 500",
                                [&] { return FrameOnScreen(dlg) == wxRect(100, 100, 600, 500); }))
                << "it stands at " << FrameOnScreen(dlg).x << "," << FrameOnScreen(dlg).y;
        },
        [](CShowErrorDlg& dlg) { ForgetFrames(dlg); });
}

#ifdef __WXGTK__
// Under GTK the message box is one of wx's dialogs, which the test closes
// itself; elsewhere it is the system's own.
TEST_F(ShowErrorDlg, KeepsItsSizeAfterAMessageBox) {
    // A message box has no resize handle, so its frame is lower than the
    // dialog's; the window system's sizes of the one must not stick to the
    // other.
    AddErrors(1);
    CShowErrorDlg::ForgetRememberedRect();
    wxTimer close;
    close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(window);
            if (box && box->IsModal() && box->IsShownOnScreen() && FrameSettled(*box)) {
                close.Stop();
                box->EndModal(wxID_OK);
            }
        }
    });
    close.Start(20);
    ShowMessageBox(frame, wxString::FromUTF8("Найдено 1 ошибок типа 1.5"), wxOK | wxICON_INFORMATION);
    close.Stop();
    SelectRow(0);
    OpenModally([&](CShowErrorDlg& dlg) {
        ASSERT_TRUE(WaitFor("the window manager to frame the dialog", [&] { return FrameSettled(dlg); }));
        Flush();
        EXPECT_EQ(FrameOnScreen(dlg), wxRect(100, 100, 600, 500));
        EXPECT_EQ(dlg.GetRect(), wxRect(100, 100, 600, 500));
    });
}
#endif

TEST_F(ShowErrorDlg, ControlsFollowTheResizingRules) {
    AddErrors(1);
    SelectRow(0);
    CShowErrorDlg::ForgetRememberedRect();
    Open([&](CShowErrorDlg& dlg) {
        ShowForReal(dlg);
        // Down to a size far too small for the controls; Windows keeps a
        // captioned window at least as large as its smallest track size.
        wxSize tiny(30, 80);
#ifdef __WXMSW__
        tiny.IncTo(
            wxSize(wxSystemSettings::GetMetric(wxSYS_WINDOWMIN_X), wxSystemSettings::GetMetric(wxSYS_WINDOWMIN_Y)));
#endif
        for (const wxSize size : {wxSize(600, 500), wxSize(900, 300), wxSize(330, 700), tiny}) {
            SCOPED_TRACE(size.x);
            dlg.SetSize(size);
            ASSERT_TRUE(WaitFor("the dialog to take its size", [&] { return dlg.GetSize() == size; }));
            Flush();
            const wxSize client = dlg.GetClientSize();
            const int cx = client.x, cy = client.y;
            const wxRect prev = dlg.FindWindow(CShowErrorDlg::IDC_PREVIOUS)->GetRect();
            const wxRect next = dlg.FindWindow(CShowErrorDlg::IDC_NEXT)->GetRect();
            const wxRect ok = dlg.FindWindow(wxID_OK)->GetRect();
            const int w = prev.width, h = cx / 2, v = w / 2;
            EXPECT_EQ(prev.GetPosition(), wxPoint(static_cast<int>(h - 1.5 * w - 27), cy - 32));
            EXPECT_EQ(next.GetPosition(), wxPoint(h - v, cy - 32));
            EXPECT_EQ(ok.GetPosition(), wxPoint(h + v + 30, cy - 32));
            EXPECT_EQ(next.GetSize(), prev.GetSize());
            if (cx >= 40) {
                EXPECT_EQ(dlg.GetKindsCtrl().GetSize().x, cx - 40);
            }
            if (cx >= 20 && cy >= 95) {
                EXPECT_EQ(dlg.GetTextCtrl().GetSize(), wxSize(cx - 20, cy - 95));
            }
        }
        // The text stays below the kinds and above the buttons.
        dlg.SetSize(wxSize(600, 500));
        ASSERT_TRUE(WaitFor("the dialog to take its size", [&] { return dlg.GetSize() == wxSize(600, 500); }));
        const wxRect text = dlg.GetTextCtrl().GetRect();
        EXPECT_GE(text.y, dlg.GetKindsCtrl().GetRect().GetBottom());
        EXPECT_LT(text.GetBottom(), dlg.FindWindow(wxID_OK)->GetRect().y);
        dlg.Hide();
    });
}

TEST_F(ShowErrorDlg, EnterPressesOkEscapeClosesAndF1OpensTheHelpBook) {
    AddErrors(1);
    SelectRow(0);
    for (int key : {WXK_RETURN, WXK_ESCAPE}) {
        Open([&](CShowErrorDlg& dlg) {
            ShowForReal(dlg);
            EXPECT_EQ(dlg.FindWindow(wxID_OK), dlg.GetDefaultItem());
            int okPressed = 0;
            dlg.Bind(
                wxEVT_BUTTON,
                [&](wxCommandEvent& event) {
                    ++okPressed;
                    event.Skip();
                },
                wxID_OK);
            if (key == WXK_RETURN) {
                TypeKey(WXK_F1);
                EXPECT_EQ(help.requests, std::vector<std::string>{"contents"});
                EXPECT_TRUE(dlg.IsShown());
            }
            // The dialog goes on the key's press, so its release goes elsewhere.
            wxUIActionSimulator().Char(key);
            EXPECT_TRUE(WaitFor("the dialog to close", [&] { return !dlg.IsShown(); })) << key;
            // Escape presses OK too, the dialog's only closing button.
            EXPECT_EQ(okPressed, 1) << key;
            Flush();
        });
    }
}

TEST_F(ShowErrorDlg, TextSelectsAndCopiesByKeysAndScrollsToTheCaret) {
    Lines text;
    for (int i = 0; i < 200; ++i) text.push_back(Cp1251("строка ") + std::to_string(i) + std::string(i, '.'));
    test::AddErrorLines(*view, 1, {Cp1251("Указ")}, {}, text);
    SelectRow(0);
    Open([&](CShowErrorDlg& dlg) {
        ShowForReal(dlg);
        CDocTextCtrl& ctrl = dlg.GetTextCtrl();
        TypeKey(WXK_DOWN, wxMOD_SHIFT);
        TypeKey(WXK_RIGHT, wxMOD_SHIFT);
        EXPECT_EQ(ctrl.GetStringSelection().utf8_string(), "строка 0\nс");
        TypeKey('C', wxMOD_CONTROL);
        wxTextDataObject copied;
        {
            wxClipboardLocker clipboard;
            ASSERT_TRUE(!!clipboard);
            ASSERT_TRUE(wxTheClipboard->GetData(copied));
        }
        EXPECT_EQ(copied.GetText().utf8_string(), "строка 0\nс");
        // The end of the text: the empty row after the last line end, in view.
        TypeKey(WXK_END, wxMOD_CONTROL);
        EXPECT_EQ(ctrl.GetInsertionPoint(), (TextPos{200, 0}));
        EXPECT_FALSE(ctrl.HasSelection());
        EXPECT_GT(ctrl.GetFirstVisibleRow(), 150u);
        // The end of the longest line: scrolled to the right.
        TypeKey(WXK_UP);
        TypeKey(WXK_END);
        EXPECT_EQ(ctrl.GetInsertionPoint(), (TextPos{199, text[199].size()}));
        EXPECT_GT(ctrl.GetFirstVisibleColumn(), 0u);
        TypeKey(WXK_HOME, wxMOD_CONTROL);
        EXPECT_EQ(ctrl.GetInsertionPoint(), TextPos{});
        EXPECT_EQ(ctrl.GetFirstVisibleRow(), 0u);
        EXPECT_EQ(ctrl.GetFirstVisibleColumn(), 0u);
        dlg.Hide();
    });
}

TEST_F(ShowErrorDlg, OpensDuringAScanAndHoldsItUntilClosed) {
    test::ChangeDictionary(*doc, [&](CStringDict& dict) { dict.Add(Cp1251("Приказ")); });
    const std::string path = dir.File("export.txt");
    std::ofstream(path, std::ios::binary) << FaultyExport(600);
    std::size_t listed = 0;
    bool opened = false;
    // Runs at the scan's first message pump, as a double click would.
    frame->CallAfter([&] {
        ASSERT_TRUE(doc->IsScanning());
        listed = view->Errors().Shown();
        SelectRow(0);
        view->OpenSelectedError();
    });
    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                  ExpectErrorDialog([&](CShowErrorDlg& dlg) {
                      opened = true;
                      ShowForReal(dlg);
                      EXPECT_EQ(ShownIn(dlg).caption, Caption(0, 1, static_cast<int>(listed)));
                      EXPECT_EQ(ShownIn(dlg).text, kTitleStartUtf8 + "\nО ПОРЯДКЕ\n" + kTitleEnd + "\nТекст 0\n");
                      // The scan waits while the dialog is up, whatever else runs.
                      for (int i = 0; i < 20; ++i) Flush();
                      EXPECT_EQ(view->Errors().Shown(), listed);
                      EXPECT_TRUE(doc->IsScanning());
                      dlg.Hide();
                  }),
                  ExpectMessage("Найдено 600 ошибок типа 1.5", wxICON_INFORMATION, frame));
    EXPECT_TRUE(opened);
    EXPECT_GT(listed, 0u);
    EXPECT_EQ(view->Errors().Shown(), 600u);
}

TEST_F(ShowErrorDlg, AHugeSingleLineOpensWhole) {
    // Tens of megabytes in one line: only what is on screen is laid out.
    const std::size_t size = 40u << 20;
    std::string line(size - 5, 'x');
    line += Cp1251("КОНЕЦ");
    test::AddErrorLines(*view, 1, {Cp1251("Указ")}, {}, {line});
    line.clear();
    SelectRow(0);
    Open([&](CShowErrorDlg& dlg) {
        ShowForReal(dlg);
        CDocTextCtrl& ctrl = dlg.GetTextCtrl();
        ASSERT_EQ(ctrl.GetLines().size(), 1u);
        EXPECT_EQ(ctrl.GetLines()[0].size(), size);
        TypeKey(WXK_END);
        EXPECT_EQ(ctrl.GetInsertionPoint(), (TextPos{0, size}));
        EXPECT_GT(ctrl.GetFirstVisibleColumn(), size - 200);
        dlg.Hide();
    });
}

}  // namespace
}  // namespace tovlin::test
