// Main of the window tests: starts a wx application and runs every test from
// inside its event loop, so that modal dialogs, yields and timers behave as
// they do in the program.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/timer.h>

#include "tests/support/gui_test.h"

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override {
        // Tests create and destroy frames; the loop must outlive them.
        SetExitOnFrameDelete(false);
        // Started from a timer, not a queued call: while a queued call runs,
        // the queue is held, and code under test that lets queued calls
        // through (the scan's message pump) would see none.
        m_start.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            m_result = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        m_start.StartOnce(1);
        return true;
    }
    int OnRun() override {
        wxApp::OnRun();
        return m_result;
    }

private:
    wxTimer m_start;
    int m_result = 1;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A failed wx assertion is a failed test, not a dialog waiting for a click.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_string().c_str(), line) << "wx assertion failed in " << func.utf8_string() << ": "
                                                             << cond.utf8_string() << " " << msg.utf8_string();
        });
    return wxEntry(argc, argv);
}
