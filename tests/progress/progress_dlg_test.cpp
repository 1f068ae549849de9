/*
 * Drives the progress dialog through real windows, with a main frame behind it and a clock that
 * moves when a test changes a number. Tests build a dialog, report a position and a document
 * count, advance the seconds, call the tick by hand or wait for the timer to do it, and read the
 * controls back by id. Others check where the dialog stands, who owns it, how it is cancelled, and
 * that its window and its object may go in either order. Effects that need the event loop are
 * waited for before they are checked.
 */
#include "progress/progress_dlg_ui.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "progress/text_progress_ctrl_ui.h"
#include "tests/support/gui_test.h"

namespace {

using tovlin::test::Flush;
using tovlin::test::WaitFor;
using tovlin::test::WaitUntilStill;

wxString U8(const char* text) { return wxString::FromUTF8(text); }

// A main window, and a clock the test moves by hand.
class ProgressDlgTest : public ::testing::Test {
protected:
    // The clock is replaced before a test makes its dialog, so elapsed time counts from this
    // s_now. The frame must have stopped moving, because tests compare screen positions with it.
    ProgressDlgTest() {
        s_now = 1'700'000'000;
        m_oldClock = CProgressDlg::SetClock([] { return s_now; });
        m_frame = new wxFrame(nullptr, wxID_ANY, wxASCII_STR("Tovlin"), wxPoint(120, 90), wxSize(640, 480));
        m_frame->Show();
        EXPECT_TRUE(WaitFor("the main window to show", [this] { return m_frame->IsShownOnScreen(); }));
        EXPECT_TRUE(WaitUntilStill(*m_frame));
    }
    // Destroy leaves the deletion of a top-level window to the event loop, hence the Flush. The
    // earlier clock is put back last, after the window's events have run.
    ~ProgressDlgTest() override {
        if (m_frame) m_frame->Destroy();
        Flush();
        CProgressDlg::SetClock(m_oldClock);
    }

    // A missing window or control gives a marker text, so a comparison fails with a readable value
    // instead of a crash.
    static wxString TextOf(const CProgressDlg& dlg, int id) {
        wxWindow* control = dlg.GetWindow() ? dlg.GetWindow()->FindWindow(id) : nullptr;
        return control ? control->GetLabel() : wxASCII_STR("<no control>");
    }
    // Unlike TextOf, this needs a live dialog window; it returns null if the control is absent or
    // of another type.
    static CTextProgressCtrl* BarOf(const CProgressDlg& dlg) {
        return dynamic_cast<CTextProgressCtrl*>(dlg.GetWindow()->FindWindow(CProgressDlg::kIdProgress));
    }
    // Looks at direct children for an exact label and returns the first match. Labels are found by
    // text because the tests have no id for them.
    static wxStaticText* StaticWithText(wxWindow* parent, const wxString& text) {
        for (wxWindow* child : parent->GetChildren())
            if (auto* st = dynamic_cast<wxStaticText*>(child); st && st->GetLabel() == text) return st;
        return nullptr;
    }
    // Searches the toolkit's own list of top-level windows, so it finds a leftover window even
    // after the dialog object has let go of it.
    static bool HasTopLevel(const wxString& title) {
        for (wxWindow* w : wxTopLevelWindows)
            if (static_cast<wxTopLevelWindow*>(w)->GetTitle() == title) return true;
        return false;
    }

    // The test clock in seconds. It is static so that the lambda given to SetClock can read it
    // without a capture.
    static inline std::int64_t s_now = 0;
    CProgressDlg::Clock m_oldClock;
    // A test that destroys the frame itself must set this to null, or the destructor would destroy
    // it a second time.
    wxFrame* m_frame;
    const wxString m_title = U8("Обработка файла");
};

TEST_F(ProgressDlgTest, OpensModelessOverTheMainWindow) {
    CProgressDlg dlg(1000, m_title, m_frame);
    wxDialog* window = dlg.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WaitFor("the dialog to show", [&] { return window->IsShownOnScreen(); }));
    // A window manager frames the window as it maps it; the first window of
    // its kind in a run is then placed again.
    EXPECT_TRUE(WaitUntilStill(*window));

    EXPECT_EQ(window->GetTitle(), m_title);
    EXPECT_EQ(window->GetParent(), m_frame);
    // The dialog's top left corner lies on the corner of the owner's client area, in screen
    // coordinates.
    EXPECT_EQ(window->GetPosition(), m_frame->ClientToScreen(wxPoint(0, 0)));
    EXPECT_FALSE(window->IsModal());
    EXPECT_TRUE(m_frame->IsEnabled());

    // These are the values before the first tick. The remaining time is empty then, whereas a tick
    // with no position reported makes it 00:00.
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdElapsed), wxASCII_STR("00:00"));
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdRemaining), wxString());
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdDocuments), wxASCII_STR("0"));
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdCancel), U8("Отменить"));
    EXPECT_EQ(BarOf(dlg)->GetShownText(), wxASCII_STR("0%"));
    EXPECT_TRUE(dlg.IsTimerRunning());
    EXPECT_FALSE(dlg.IsCancelled());

    // Each label stands on the row of its value, and the values form one column.
    const struct {
        const char* label;
        int value;
    } rows[] = {{"Прошло:", CProgressDlg::kIdElapsed},
                {"Осталось:", CProgressDlg::kIdRemaining},
                {"Документов:", CProgressDlg::kIdDocuments}};
    // Starts above any row, so the first label passes; after that each label must stand lower than
    // the one before.
    int previousY = -1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        wxStaticText* label = StaticWithText(window, U8(row.label));
        ASSERT_NE(label, nullptr);
        wxWindow* value = window->FindWindow(row.value);
        EXPECT_EQ(label->GetPosition().y, value->GetPosition().y);
        EXPECT_EQ(value->GetPosition().x, window->FindWindow(CProgressDlg::kIdElapsed)->GetPosition().x);
        EXPECT_GT(value->GetPosition().x, label->GetRect().GetRight());
        EXPECT_GT(label->GetPosition().y, previousY);
        previousY = label->GetPosition().y;
    }

    auto* animation = dynamic_cast<wxAnimationCtrl*>(window->FindWindow(CProgressDlg::kIdAnimate));
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->GetAnimation().IsOk()) << "the embedded clip loads";
    EXPECT_TRUE(animation->IsPlaying());
    EXPECT_EQ(animation->GetSize(), wxSize(48, 50));
}

// The owner's client area, where the dialog stands, holds the toolbar but not
// the menu bar.
TEST_F(ProgressDlgTest, StandsUnderTheMenuBarOnTheToolbar) {
    auto* menu = new wxMenuBar;
    menu->Append(new wxMenu, U8("&Файл"));
    m_frame->SetMenuBar(menu);
    wxToolBar* tools = m_frame->CreateToolBar();
    tools->AddTool(wxID_OPEN, wxString(), wxBitmap(16, 15));
    tools->Realize();
    // Has the frame lay itself out again with the new bars. The native positions may follow later,
    // so the wait below checks the order of all three from top to bottom.
    m_frame->SendSizeEvent();
    const int frameTop = m_frame->GetScreenPosition().y;
    ASSERT_TRUE(WaitFor("the menu bar, then the toolbar, then the client area", [&] {
        return frameTop < tools->GetScreenPosition().y &&
               tools->GetScreenPosition().y < m_frame->ClientToScreen(wxPoint(0, 0)).y;
    }));

    const wxPoint client = m_frame->ClientToScreen(wxPoint(0, 0));
    const wxPoint toolbar = tools->GetScreenPosition();
    {
        CProgressDlg dlg(1000, m_title, m_frame);
        ASSERT_NE(dlg.GetWindow(), nullptr);
        // The left edge comes from the client area but the top from the toolbar, so the dialog
        // covers the toolbar and leaves the menu bar free.
        EXPECT_EQ(dlg.GetWindow()->GetPosition(), wxPoint(client.x, toolbar.y));
    }
    // A hidden toolbar still belongs to the frame but must no longer count: the dialog falls back
    // to the client area's corner.
    tools->Hide();
    m_frame->SendSizeEvent();
    Flush();
    {
        CProgressDlg dlg(1000, m_title, m_frame);
        EXPECT_EQ(dlg.GetWindow()->GetPosition(), m_frame->ClientToScreen(wxPoint(0, 0))) << "no toolbar shown";
    }
}

TEST_F(ProgressDlgTest, OwnedByTheParentItIsGiven) {
    // With a top window set, a dialog that fell back on it when given no parent would show m_frame
    // as its parent below.
    wxTheApp->SetTopWindow(m_frame);
    CProgressDlg alone(1000, m_title);
    ASSERT_NE(alone.GetWindow(), nullptr);
    EXPECT_EQ(alone.GetWindow()->GetParent(), nullptr) << "not the application's top window";
    EXPECT_EQ(alone.GetWindow()->GetPosition(), wxPoint(0, 0));

    auto* other = new wxFrame(nullptr, wxID_ANY, wxASCII_STR("Other"), wxPoint(300, 200), wxSize(300, 200));
    other->Show();
    {
        // The inner scope ends the dialog before its owner is destroyed.
        CProgressDlg owned(1000, m_title, other);
        ASSERT_NE(owned.GetWindow(), nullptr);
        EXPECT_EQ(owned.GetWindow()->GetParent(), other);
    }
    other->Destroy();
    Flush();
}

TEST_F(ProgressDlgTest, TickShowsElapsedRemainingAndCount) {
    struct Case {
        std::uint64_t length;
        std::uint64_t position;  // 0: no position reported
        std::int64_t elapsed;
        std::uint32_t documents;
        const char* shownElapsed;
        const char* shownRemaining;
        int bar;
    };
    // For 370 of 1000 after 60 s: 60 * 1000 / 370 - 1 truncates to 161, and 161 - 60 = 101 s,
    // shown as 01:41. At 150 of 100 the estimate falls below the elapsed time, so 00:00 is shown
    // while the bar's position goes to 150.
    const Case cases[] = {
        {1000, 250, 10, 20, "00:10", "00:29", 25}, {1000, 500, 4000, 30, "1:06:40", "66:39", 50},
        {1000, 0, 59, 0, "00:59", "00:00", 0},     {1000, 0, 3600, 0, "1:00:00", "00:00", 0},
        {1000, 0, 3725, 0, "1:02:05", "00:00", 0}, {1000, 370, 60, 10, "01:00", "01:41", 37},
        {0, 0, 5, 0, "00:05", "00:00", 0},          // an empty file
        {100, 150, 10, 40, "00:10", "00:00", 150},  // a file that grew while read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "L " << c.length << ", P " << c.position << ", E " << c.elapsed);
        // A new dialog for each row takes its start time from the current s_now, so the clock can
        // run on from row to row without being reset.
        CProgressDlg dlg(c.length, m_title, m_frame);
        if (c.position) dlg.SetPosition(c.position);
        dlg.SetDocumentCount(c.documents);
        // SetPosition reaches the bar directly, while the times and the document count wait for
        // the next tick.
        EXPECT_EQ(BarOf(dlg)->GetPos(), c.bar) << "the bar moves at once";
        EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdRemaining), wxString()) << "before the first tick";
        EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdDocuments), wxASCII_STR("0")) << "before the first tick";

        s_now += c.elapsed;
        // Called by hand, so the texts can be checked without waiting for the timer.
        dlg.OnTick();
        EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdElapsed), wxASCII_STR(c.shownElapsed));
        EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdRemaining), wxASCII_STR(c.shownRemaining));
        EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdDocuments), wxString::Format(wxASCII_STR("%u"), c.documents));
    }
}

TEST_F(ProgressDlgTest, WithoutACountShowsTheTimesTheBarAndCancelOnly) {
    // As reading one large record shows it: no documents to count.
    CProgressDlg dlg(1000, U8("Номер в базе: 7 - 1 из 2"), m_frame, CProgressDlg::Count::Nothing);
    wxDialog* window = dlg.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WaitFor("the dialog to show", [&] { return window->IsShownOnScreen(); }));
    EXPECT_EQ(window->GetTitle(), U8("Номер в базе: 7 - 1 из 2"));
    EXPECT_EQ(window->FindWindow(CProgressDlg::kIdDocuments), nullptr);
    EXPECT_EQ(StaticWithText(window, U8("Документов:")), nullptr);
    EXPECT_NE(StaticWithText(window, U8("Прошло:")), nullptr);
    EXPECT_NE(StaticWithText(window, U8("Осталось:")), nullptr);
    dlg.SetPosition(250);
    // There is no control to show this count, and neither this call nor the tick after it may
    // depend on one.
    dlg.SetDocumentCount(10);
    s_now += 10;
    dlg.OnTick();
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdElapsed), wxASCII_STR("00:10"));
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdRemaining), wxASCII_STR("00:29"));
    EXPECT_EQ(BarOf(dlg)->GetPos(), 25);
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdCancel), U8("Отменить"));
}

TEST_F(ProgressDlgTest, ClockSetBackShowsNoNegativeTime) {
    CProgressDlg dlg(1000, m_title, m_frame);
    dlg.SetPosition(500);
    // The clock now stands 30 s before the dialog's start. Both texts must stop at 00:00 instead
    // of showing a negative time.
    s_now -= 30;
    dlg.OnTick();
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdElapsed), wxASCII_STR("00:00"));
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdRemaining), wxASCII_STR("00:00"));
}

TEST_F(ProgressDlgTest, TimerOneTicksOnItsOwn) {
    CProgressDlg dlg(1000, m_title, m_frame);
    std::vector<int> ids;
    // Records the timer's id on the way. Skip passes the event on; without it this handler could
    // keep the tick from the dialog's own handling.
    dlg.GetWindow()->Bind(wxEVT_TIMER, [&](wxTimerEvent& e) {
        ids.push_back(e.GetId());
        e.Skip();
    });
    dlg.SetDocumentCount(10);
    s_now += 7;
    // OnTick is not called here, so the text can change only if the timer fires while the loop
    // runs. One tick writes both texts, which lets the count be checked right after the time.
    EXPECT_TRUE(WaitFor("the elapsed time 00:07",
                        [&] { return TextOf(dlg, CProgressDlg::kIdElapsed) == wxASCII_STR("00:07"); }));
    EXPECT_EQ(TextOf(dlg, CProgressDlg::kIdDocuments), wxASCII_STR("10"));
    // Stops the test here if no event came, since front() on an empty vector is undefined.
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), CProgressDlg::kIdTimer);
}

TEST_F(ProgressDlgTest, CancelRaisesTheFlagAndKeepsTheDialogOpen) {
    struct Way {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing and get the
        // window as an argument.
        void (*press)(wxDialog* window);
    };
    const Way ways[] = {
        {"button",
         [](wxDialog* window) {
             wxWindow* button = window->FindWindow(CProgressDlg::kIdCancel);
             wxUIActionSimulator sim;
             // Aims at the middle of the button, its screen corner plus half its size. The Flush
             // lets the move be handled before the click.
             sim.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
             Flush();
             sim.MouseClick();
         }},
        {"Escape",
         [](wxDialog* window) {
             // The key goes to whatever has the focus, so the focus is first put inside the
             // dialog.
             window->FindWindow(CProgressDlg::kIdCancel)->SetFocus();
             Flush();
             wxUIActionSimulator().Char(WXK_ESCAPE);
         }},
        {"close box", [](wxDialog* window) { window->Close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        CProgressDlg dlg(1000, m_title, m_frame);
        wxDialog* window = dlg.GetWindow();
        ASSERT_TRUE(WaitFor("the dialog to show", [&] { return window->IsShownOnScreen(); }));
        EXPECT_FALSE(dlg.IsCancelled());
        // Repeated on purpose: the first press raises the flag, and the later ones must neither
        // lower it nor close the dialog.
        for (int i = 0; i < 3; ++i) {
            way.press(window);
            EXPECT_TRUE(WaitFor("the cancel flag", [&] { return dlg.IsCancelled(); }));
        }
        // Lets events still queued by the last press run, so a late close would show in the checks
        // below.
        Flush();
        EXPECT_EQ(dlg.GetWindow(), window);
        EXPECT_TRUE(window->IsShown());
        EXPECT_TRUE(dlg.IsTimerRunning());
    }
}

TEST_F(ProgressDlgTest, WindowThenObjectLeavesNothingBehind) {
    auto dlg = std::make_unique<CProgressDlg>(1000, m_title, m_frame);
    // A weak reference becomes null when the window object is deleted, which shows the deletion
    // without touching freed memory.
    wxWeakRef<wxDialog> window = dlg->GetWindow();
    ASSERT_TRUE(window);

    EXPECT_TRUE(dlg->DestroyWindow());
    EXPECT_FALSE(dlg->IsTimerRunning());
    EXPECT_EQ(dlg->GetWindow(), nullptr);
    // The window object may be freed later than DestroyWindow returns, so either state passes:
    // already deleted, or alive but hidden.
    EXPECT_TRUE(!window || !window->IsShown()) << "gone from the screen at once";

    // The object without its window: nothing shown, nothing breaks.
    dlg->SetPosition(600);
    dlg->SetDocumentCount(50);
    s_now += 5;
    dlg->OnTick();
    EXPECT_FALSE(dlg->IsCancelled());
    // A second call finds no window left and says so with false.
    EXPECT_FALSE(dlg->DestroyWindow());

    dlg.reset();
    EXPECT_TRUE(WaitFor("the window object to be freed", [&] { return !window; }));
    EXPECT_FALSE(HasTopLevel(m_title));
}

TEST_F(ProgressDlgTest, ObjectAloneTakesItsWindow) {
    wxWeakRef<wxDialog> window;
    {
        CProgressDlg dlg(1000, m_title, m_frame);
        window = dlg.GetWindow();
        ASSERT_TRUE(window);
        // DestroyWindow is not called in this test: leaving the scope with the timer running must
        // take the window along.
        EXPECT_TRUE(dlg.IsTimerRunning());
    }
    EXPECT_TRUE(!window || !window->IsShown());
    EXPECT_TRUE(WaitFor("the window object to be freed", [&] { return !window; }));
    EXPECT_FALSE(HasTopLevel(m_title));
}

TEST_F(ProgressDlgTest, MainWindowClosingTakesTheWindowAndStopsTheClock) {
    CProgressDlg dlg(1000, m_title, m_frame);
    // The close request raises the cancel flag, which is why IsCancelled holds at the end, after
    // the window has gone.
    dlg.GetWindow()->Close();  // refused: only a cancel
    // The dialog window goes with its owner while the CProgressDlg object lives on. The object has
    // to notice this, give null from GetWindow and stop its timer; the last two calls then run
    // without a window.
    m_frame->Destroy();
    m_frame = nullptr;
    EXPECT_TRUE(WaitFor("the dialog window to go", [&] { return dlg.GetWindow() == nullptr; }));
    EXPECT_FALSE(dlg.IsTimerRunning());
    EXPECT_FALSE(HasTopLevel(m_title));
    EXPECT_TRUE(dlg.IsCancelled());
    dlg.SetPosition(10);
    dlg.OnTick();
}

TEST_F(ProgressDlgTest, ShowingAgainRestoresTheCaptionAndRestartsTheClip) {
    CProgressDlg dlg(1000, m_title, m_frame);
    wxDialog* window = dlg.GetWindow();
    auto* animation = dynamic_cast<wxAnimationCtrl*>(window->FindWindow(CProgressDlg::kIdAnimate));
    ASSERT_NE(animation, nullptr);
    // GTK shows a new top-level window only once the loop runs; hiding it
    // before then would race that first showing.
    int barPaints = 0;
    // Skip lets the bar still paint itself; the count tells that the window has really reached the
    // screen.
    BarOf(dlg)->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++barPaints;
        e.Skip();
    });
    ASSERT_TRUE(WaitFor("the bar to paint", [&] { return barPaints > 0; }));

    window->Hide();
    Flush();
    // Caption and clip are both put out of order while the window is hidden, so that what showing
    // it restores can be seen.
    window->SetTitle(wxASCII_STR("Dialog"));
    animation->Stop();
    window->Show();
    EXPECT_TRUE(WaitFor("the caption to come back", [&] { return window->GetTitle() == m_title; }));
    EXPECT_TRUE(animation->IsPlaying());
}

}  // namespace
