// Main of the window tests: starts a wx application and runs every test from
// inside its event loop, so that modal dialogs, yields and timers behave as
// they do in the program.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "tests/gui/gui_test.h"

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override {
        // Tests create and destroy frames; the loop must outlive them.
        SetExitOnFrameDelete(false);
        CallAfter([this] {
            m_result = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        return true;
    }
    int OnRun() override {
        wxApp::OnRun();
        return m_result;
    }

private:
    int m_result = 1;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return wxEntry(argc, argv);
}
