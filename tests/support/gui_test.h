#pragma once
// Helpers of the window tests: waiting for events, and modal dialogs
// answered through wxTEST_DIALOG.

#include <functional>

#define wxTEST_DIALOG_HOOK_CLASS GTestDialogHook

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace tovlin::test {

/// Lets waiting events through until `done` holds or `timeoutMs` passes.
/// Fails, naming `what` it waited for, when time runs out.
inline ::testing::AssertionResult WaitFor(const char* what, const std::function<bool()>& done, long timeoutMs = 5000) {
    const wxLongLong until = wxGetLocalTimeMillis() + timeoutMs;
    for (;;) {
        wxTheApp->Yield(true);
        if (done()) return ::testing::AssertionSuccess();
        if (wxGetLocalTimeMillis() > until)
            return ::testing::AssertionFailure() << "timed out after " << timeoutMs << " ms waiting for " << what;
        wxMilliSleep(5);
    }
}

/// Waits until `window` stands still on the screen: a window manager may
/// still move a new window as it gives it its decorations after it shows.
/// Its place is asked of the display each time.
inline ::testing::AssertionResult WaitUntilStill(const wxWindow& window) {
    // Still for a tenth of a second: the move may come a moment after the map.
    wxPoint last(-1, -1);
    wxLongLong since = 0;
    return WaitFor("the window to keep its place", [&] {
        const wxPoint now = window.GetScreenPosition();
        if (now != last) {
            last = now;
            since = wxGetLocalTimeMillis();
        }
        return wxGetLocalTimeMillis() - since >= 100;
    });
}

/// Lets the events waiting now through.
inline void Flush() {
    for (int i = 0; i < 3; ++i) wxTheApp->Yield(true);
}

}  // namespace tovlin::test

// wxTEST_DIALOG reports an unexpected or missing modal dialog as a test
// failure instead of an assertion dialog.
#include <wx/testing.h>

/// Any message box, native or drawn by wx, answered with `answer`.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialogBase, ExpectMessageBox> {
public:
    explicit ExpectMessageBox(int answer) : m_answer(answer) {}

protected:
    int OnInvoked(wxMessageDialogBase*) const override { return m_answer; }

private:
    int m_answer;
};

class GTestDialogHook : public wxTestingModalHook {
public:
    GTestDialogHook(const char* file, int line, const char* func) : wxTestingModalHook(file, line, func) {}

protected:
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};
