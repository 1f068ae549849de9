#pragma once
/// The application object and the start-up that builds the main window.

#include <memory>

#include <wx/app.h>
#include <wx/longlong.h>
#include <wx/timer.h>

#include "platform/message_box.h"

namespace tovlin {

class CHelpBook;
class CMainFrame;
class CTovlinDoc;

/// The commands of the application object: About, the new-document command
/// and the thanks page. They are kept apart from the wxApp so that the window
/// tests, which run a wxApp of their own, reach the very same handlers.
class CAppCommands : public wxEvtHandler {
public:
    CAppCommands() = default;

private:
    void OnAppAbout(wxCommandEvent& event);
    void OnFileNew(wxCommandEvent& event);
    void OnThanks(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

/// Builds the main window as start-up does: the frame for `doc` with its
/// menu, toolbar and status bar, the view as its client area with its
/// columns, and shows it. Returns nullptr when the frame could not be made.
CMainFrame* CreateMainWindow(std::unique_ptr<CTovlinDoc> doc, CAppCommands& appCommands,
                             std::unique_ptr<CHelpBook> help);

/// Makes AppMessageBox show a message box with caption "Tovlin", OK and the
/// icon, owned by the main window when there is one. Returns the sink it
/// replaces.
MessageSink InstallMessageSink();

/// The export that the command line's argument names, as an absolute path;
/// empty for an empty argument, which names no file: the window then starts
/// empty, as without arguments.
wxString ExportPathArgument(const wxString& argument);

/// The program: builds the main window at start-up and runs until it closes.
class CTovlinApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    /// Accepts an export file on the command line; it is scanned as soon as
    /// the main window shows, as if chosen in the file dialog.
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

private:
    void OnStartTimer(wxTimerEvent& event);
    void OnStartIdle(wxIdleEvent& event);
    // Scans the export on the command line once the main window is on the
    // screen, painted and quiet, or once it has waited long enough for that.
    void StartScanWhenShown();

    CAppCommands m_commands;
    wxString m_strExportPath;
    // Looks whether the scan can start whenever the program has nothing more
    // to do, and now and then besides: a window that never shows sends no
    // events to wake it.
    wxTimer m_startTimer;
    wxLongLong m_startAsked;
    bool m_bMainPainted = false;
    static constexpr int kStartPollMs = 10;
    static constexpr int kMaxStartWaitMs = 2000;
    MessageSink m_previousSink;
};

}  // namespace tovlin
