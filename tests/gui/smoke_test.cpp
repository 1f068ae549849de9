/*
 * Shows a frame and answers a message box over it with OK, a basic check of the window test
 * support.
 */
#include "tests/support/gui_test.h"

#include <wx/frame.h>
#include <wx/msgdlg.h>

TEST(GuiSmoke, FrameAndMessageBox) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("Проба"));
    frame->Show();
    EXPECT_TRUE(tovlin::test::WaitFor("the frame to show", [&] { return frame->IsShownOnScreen(); }));
    wxTEST_DIALOG(wxMessageBox(wxString::FromUTF8("Текст"), wxASCII_STR("Tovlin"), wxOK, frame),
                  wxExpectModal<wxMessageDialog>(wxOK));
    // Destroy() only queues a frame for deletion.
    frame->Destroy();
    tovlin::test::Flush();
}
