#pragma once
/// The application of a program that drives the windows from inside a
/// running wx event loop, as the window tests and the window benchmarks do.

#include <wx/app.h>
#include <wx/timer.h>

namespace tovlin::harness {

/// Starts its event loop, calls RunInLoop from inside it once, and ends the
/// loop and the program with RunInLoop's result. Frames may come and go: the
/// loop outlives them.
class EventLoopApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;

protected:
    /// The program's work; its result is the exit status.
    virtual int RunInLoop() = 0;

private:
    wxTimer m_start;
    int m_result = 1;
};

}  // namespace tovlin::harness
