#include "app/tovlin_app.h"

#include <wx/cmdline.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/about_dlg.h"
#include "app/app_locale.h"
#include "app/command_ids.h"
#include "app/help_book.h"
#include "app/main_frame.h"
#include "platform/message_dialog_ui.h"
#include "platform/window_state_ui.h"
#include "review/doc_text_ctrl_ui.h"
#include "review/tovlin_view_ui.h"
#include "scan/tovlin_doc_ui.h"

namespace tovlin {

wxBEGIN_EVENT_TABLE(CAppCommands, wxEvtHandler)
    EVT_MENU(wxID_ABOUT, CAppCommands::OnAppAbout)
    EVT_MENU(wxID_NEW, CAppCommands::OnFileNew)
    EVT_MENU(ID_THANKS, CAppCommands::OnThanks)
wxEND_EVENT_TABLE()

void CAppCommands::OnAppAbout(wxCommandEvent&) {
    CAboutDlg dlg(GetMainFrame());
    dlg.ShowModal();
}

void CAppCommands::OnFileNew(wxCommandEvent&) {
    // The framework's new document: the one document keeps what it holds
    // (OnNewDocument has nothing to reset), and its view's second initial
    // update leaves the list as it is.
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->GetDocument()) return;
    if (!frame->GetDocument()->OnNewDocument()) return;
    if (CTovlinView* view = frame->GetActiveView()) view->OnInitialUpdate();
}

void CAppCommands::OnThanks(wxCommandEvent&) {
    if (CMainFrame* frame = GetMainFrame()) frame->GetHelpBook().ShowTopic(frame, wxASCII_STR("thanks.htm"));
}

CMainFrame* CreateMainWindow(std::unique_ptr<CTovlinDoc> doc, CAppCommands& appCommands,
                             std::unique_ptr<CHelpBook> help) {
    auto* frame = new CMainFrame(std::move(doc), &appCommands, std::move(help));
    if (!frame->GetToolBar() || !frame->GetStatusBar()) {
        frame->Destroy();
        return nullptr;
    }
    auto* view = new CTovlinView(frame);
    frame->SetActiveView(view);
    // The view takes the client area before it sizes its columns from it.
    frame->SendSizeEvent();
    view->OnInitialUpdate();
    frame->Show();
    view->SetFocus();
    return frame;
}

MessageSink InstallMessageSink() {
    return SetMessageSink([](const std::string& text, MsgIcon icon) {
        CMainFrame* frame = GetMainFrame();
        wxWindow* owner = frame && !frame->IsBeingDeleted() ? frame : nullptr;
        const long style = wxOK | (icon == MsgIcon::Error ? wxICON_ERROR : wxICON_INFORMATION);
        ShowMessageBox(owner, wxString::FromUTF8(text), style);
    });
}

bool CTovlinApp::OnInit() {
    // Before the command line is parsed, so that its messages are translated too.
    SetUpUiLocale();
    if (!wxApp::OnInit()) return false;
    SetVendorName(wxASCII_STR("Local AppWizard-Generated Applications"));
    SetAppName(wxASCII_STR("Tovlin"));
    m_previousSink = InstallMessageSink();
    CMainFrame* frame = CreateMainWindow(std::make_unique<CTovlinDoc>(), m_commands,
                                         std::make_unique<CHelpBook>(CHelpBook::DefaultPath()));
    if (!frame) return false;
    SetTopWindow(frame);
    // Once the window is up: the first error detail dialog then opens as
    // fast as the later ones.
    frame->CallAfter([frame] { CDocTextCtrl::PrepareFont(*frame); });
    if (!m_strExportPath.empty()) {
        if (wxWindow* view = frame->GetActiveView())
            view->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
                m_bMainPainted = true;
                event.Skip();
            });
        Bind(wxEVT_IDLE, &CTovlinApp::OnStartIdle, this);
        m_startTimer.Bind(wxEVT_TIMER, &CTovlinApp::OnStartTimer, this);
        m_startAsked = wxGetLocalTimeMillis();
        m_startTimer.Start(kStartPollMs);
    }
    return true;
}

void CTovlinApp::OnStartTimer(wxTimerEvent&) { StartScanWhenShown(); }

void CTovlinApp::OnStartIdle(wxIdleEvent& event) {
    event.Skip();
    // The first moment the window is painted and nothing waits: a timer's
    // tick would come up to a tick later.
    StartScanWhenShown();
}

void CTovlinApp::StartScanWhenShown() {
    if (m_strExportPath.empty()) return;
    // The export on the command line is scanned once the main window is on
    // the screen: a small one is done at once, and its closing message must
    // not go under a main window that the window manager maps after it. The
    // scan waits further for the window to be painted and for the window
    // system to have nothing more for it: a manager frames, places and
    // focuses a new window in a burst of events, and each of them, met by
    // the scan's pump, would repaint the whole window in the middle of the
    // scan. A window that never shows (started minimized, say) waits a while
    // only.
    CMainFrame* main = GetMainFrame();
    if (main && wxGetLocalTimeMillis() - m_startAsked < kMaxStartWaitMs) {
        if (!IsMappedOnScreen(*main) || !m_bMainPainted) return;
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && loop->Pending()) return;
    }
    m_startTimer.Stop();
    Unbind(wxEVT_IDLE, &CTovlinApp::OnStartIdle, this);
    const wxString path = m_strExportPath;
    m_strExportPath.clear();
    if (main)
        main->CallAfter([path] {
            if (CMainFrame* frame = GetMainFrame(); frame && frame->GetDocument()) frame->GetDocument()->ScanFile(path);
        });
}

void CTovlinApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    parser.AddParam(wxASCII_STR("file"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CTovlinApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) return false;
    if (parser.GetParamCount() > 0) m_strExportPath = ExportPathArgument(parser.GetParam(0));
    return true;
}

wxString ExportPathArgument(const wxString& argument) {
    // Made absolute, an empty argument would name the current folder.
    if (argument.empty()) return wxString();
    return wxFileName(argument).GetAbsolutePath();
}

int CTovlinApp::OnExit() {
    SetMessageSink(std::move(m_previousSink));
    return wxApp::OnExit();
}

}  // namespace tovlin
