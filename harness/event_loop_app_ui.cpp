#include "harness/event_loop_app_ui.h"

namespace tovlin::harness {

bool EventLoopApp::OnInit() {
    SetExitOnFrameDelete(false);
    // Started from a timer, as a command from the menu starts its work, not
    // from a queued call: while a queued call runs, the queue is held, and
    // code that lets queued calls through (the scan's message pump) would
    // see none.
    m_start.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        m_result = RunInLoop();
        ExitMainLoop();
    });
    m_start.StartOnce(1);
    return true;
}

int EventLoopApp::OnRun() {
    wxApp::OnRun();
    return m_result;
}

}  // namespace tovlin::harness
