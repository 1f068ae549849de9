// Main of the window tests: starts a wx application and runs every test from
// inside its event loop, so that modal dialogs, yields and timers behave as
// they do in the program.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "harness/event_loop_app_ui.h"
#include "tests/support/gui_test.h"

namespace {

class GuiTestApp : public tovlin::harness::EventLoopApp {
    int RunInLoop() override { return RUN_ALL_TESTS(); }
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
