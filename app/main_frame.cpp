#include "app/main_frame.h"

#include <set>

#include <wx/accel.h>
#include <wx/cshelp.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/app_images.h"
#include "app/command_ids.h"
#include "app/export_drop_target.h"
#include "app/help_book.h"
#include "app/menu_bar_command.h"
#include "review/tovlin_view_ui.h"
#include "scan/tovlin_doc_ui.h"

namespace tovlin {

namespace {

CMainFrame* g_mainFrame = nullptr;

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

const char kIdlePrompt[] = "Для справки нажмите F1";
const char kContextHelpPrompt[] = "Select an object on which to get Help";

// F1 in any of the program's dialogs opens the help book at its default page,
// as F1 in the main window does.
class DialogHelpKey : public wxEventFilter {
public:
    explicit DialogHelpKey(CMainFrame& frame) : m_frame(frame) {}

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_CHAR_HOOK) return Event_Skip;
        const auto& key = static_cast<const wxKeyEvent&>(event);
        if (key.GetKeyCode() != WXK_F1 || key.GetModifiers() != wxMOD_NONE) return Event_Skip;
        // dynamic_cast, not wxDynamicCast: that macro casts down before it
        // checks the type, which the sanitizer build reports as undefined.
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
        if (!top || !dynamic_cast<wxDialog*>(top)) return Event_Skip;
        m_frame.ShowHelpContents();
        return Event_Processed;
    }

private:
    CMainFrame& m_frame;
};

bool IsRoutedCommand(const wxEvent& event) {
    return event.GetEventType() == wxEVT_MENU || event.GetEventType() == wxEVT_UPDATE_UI;
}

}  // namespace

// The modal dialogs open now, message boxes and file dialogs included: while
// one is open, the main window takes no command, and so no dropped file.
struct CMainFrame::ModalDialogs : wxModalDialogHook {
    ModalDialogs() { Register(); }
    int Enter(wxDialog* dialog) override {
        open.insert(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override { open.erase(dialog); }
    std::set<wxDialog*> open;
};

CMainFrame* GetMainFrame() { return g_mainFrame; }

wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
    EVT_CLOSE(CMainFrame::OnClose)
    EVT_ACTIVATE(CMainFrame::OnActivate)
    EVT_MENU(ID_APP_EXIT, CMainFrame::OnAppExit)
    EVT_MENU(ID_VIEW_TOOLBAR, CMainFrame::OnViewToolBar)
    EVT_UPDATE_UI(ID_VIEW_TOOLBAR, CMainFrame::OnUpdateViewToolBar)
    EVT_MENU(ID_VIEW_STATUS_BAR, CMainFrame::OnViewStatusBar)
    EVT_UPDATE_UI(ID_VIEW_STATUS_BAR, CMainFrame::OnUpdateViewStatusBar)
    EVT_MENU(wxID_HELP_CONTENTS, CMainFrame::OnHelpFinder)
    EVT_MENU(ID_DEFAULT_HELP, CMainFrame::OnHelpFinder)
    EVT_MENU(wxID_HELP, CMainFrame::OnHelp)
    EVT_MENU(wxID_HELP_CONTEXT, CMainFrame::OnContextHelp)
    EVT_HELP(wxID_ANY, CMainFrame::OnHelpEvent)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame(std::unique_ptr<CTovlinDoc> doc, wxEvtHandler* appCommands, std::unique_ptr<CHelpBook> help)
    : wxFrame(nullptr, wxID_ANY, wxASCII_STR("Tovlin"), wxDefaultPosition,
              wxWindow::FromDIP(wxSize(800, 560), nullptr)),
      m_pDoc(std::move(doc)),
      m_pAppCommands(appCommands),
      m_pHelp(std::move(help)) {
    if (!g_mainFrame) g_mainFrame = this;
    SetIcons(GetAppIcons());
    CreateMenus();
    CreateBars();
    CreateAccelerators();
    // Files dropped anywhere on the window, the error list included.
    SetDropTarget(new CExportDropTarget(*this));
    m_pModalDialogs = std::make_unique<ModalDialogs>();
    m_pDialogHelpKey = std::make_unique<DialogHelpKey>(*this);
    wxEvtHandler::AddFilter(m_pDialogHelpKey.get());
}

CMainFrame::~CMainFrame() {
    wxEvtHandler::RemoveFilter(m_pDialogHelpKey.get());
    if (g_mainFrame == this) g_mainFrame = nullptr;
    m_pView = nullptr;
    m_pDoc.reset();
    m_pHelp->Close();
}

void CMainFrame::SetActiveView(CTovlinView* view) {
    m_pView = view;
    if (m_pDoc) m_pDoc->SetWindow(this, view);
}

wxWindow* CMainFrame::GetOwnerWindow() { return IsBeingDeleted() ? nullptr : this; }

void CMainFrame::CloseLater() {
    CallAfter([this] { Close(); });
}

void CMainFrame::CreateMenus() {
    auto* file = new wxMenu;
    file->Append(wxID_OPEN, U("&Открыть...\tCtrl+O"), U("Открыть существующий документ"));
    file->Append(wxID_SAVE, U("&Сохранить...\tCtrl+S"), U("Сохраняет отчёт с ошибками в файл"));
    file->Append(wxID_SAVEAS, U("Сохранить &как..."), U("Сохраняет отчёт с ошибками в файл под другим именем"));
    file->AppendSeparator();
    file->Append(ID_DICTIONARY, U("Словарь &видов документов..."), U("Открывает словарь видов документов"));
    file->AppendSeparator();
    file->Append(ID_APP_EXIT, U("В&ыход"), U("Завершает работу приложения"));

    auto* view = new wxMenu;
    view->AppendCheckItem(ID_VIEW_TOOLBAR, U("&Панель инструментов"), U("Отображает или скрывает паенль инструментов"));
    view->AppendCheckItem(ID_VIEW_STATUS_BAR, U("&Строка состояния"), U("Отображает или скрывает строку состояния"));

    auto* help = new wxMenu;
    help->Append(wxID_HELP_CONTENTS, U("&Справка"), U("Открыть  справку"));
    help->AppendSeparator();
    help->Append(wxID_ABOUT, U("&О программе..."), U("Отображает информацию о программе"));

    auto* bar = new wxMenuBar;
    bar->Append(file, U("&Файл"));
    bar->Append(view, U("&Вид"));
    bar->Append(help, U("&Справка"));
    SetMenuBar(bar);
    m_pThanks = std::make_unique<CMenuBarCommand>(*this, 2, ID_THANKS, U("&Благодарности"),
                                                  U("Благодарность за полезные замечания и советы"));
}

void CMainFrame::CreateBars() {
    wxToolBar* tools = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL);
    if (tools) {
        // Given at 96 DPI: the toolbar scales it by whole steps only (twice
        // the size from 175 % up), so the pixel art stays sharp.
        tools->SetToolBitmapSize(tools->FromDIP(wxSize(kToolbarImageWidth, kToolbarImageHeight)));
        tools->AddTool(wxID_OPEN, wxString(), GetToolbarImage(ToolbarImage::Open), wxNullBitmap, wxITEM_NORMAL,
                       U("Открыть"), U("Открыть существующий документ"));
        tools->AddTool(wxID_SAVE, wxString(), GetToolbarImage(ToolbarImage::Save), wxNullBitmap, wxITEM_NORMAL,
                       U("Сохранить"), U("Сохраняет отчёт с ошибками в файл"));
        tools->AddSeparator();
        tools->AddTool(ID_DICTIONARY, wxString(), GetToolbarImage(ToolbarImage::Dictionary), wxNullBitmap,
                       wxITEM_NORMAL, U("Словарь видов документов"), U("Открывает словарь видов документов"));
        tools->Realize();
    }
    if (CreateStatusBar(1)) SetStatusText(U(kIdlePrompt));
}

void CMainFrame::CreateAccelerators() {
    // One key a line.
    // clang-format off
    const wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'N', wxID_NEW},
        {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'S', wxID_SAVE},
        {wxACCEL_CTRL, 'Z', wxID_UNDO},
        {wxACCEL_ALT, WXK_BACK, wxID_UNDO},
        {wxACCEL_CTRL, 'X', wxID_CUT},
        {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT},
        {wxACCEL_CTRL, 'C', wxID_COPY},
        {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},
        {wxACCEL_CTRL, 'V', wxID_PASTE},
        {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE},
        {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
        {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
        {wxACCEL_SHIFT, WXK_F1, wxID_HELP_CONTEXT},
        {wxACCEL_NORMAL, WXK_F1, wxID_HELP},
    };
    // clang-format on
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(entries)), entries));
}

bool CMainFrame::TryBefore(wxEvent& event) {
    if (IsRoutedCommand(event)) {
        // A disabled command does nothing, also when it comes from a key.
        if (event.GetEventType() == wxEVT_MENU && IsCommandDisabled(event.GetId())) return true;
        if (m_pView && event.GetEventObject() != m_pView && m_pView->GetEventHandler()->ProcessEventLocally(event))
            return true;
        if (m_pDoc && m_pDoc->ProcessEventLocally(event)) return true;
    }
    return wxFrame::TryBefore(event);
}

bool CMainFrame::TryAfter(wxEvent& event) {
    if (IsRoutedCommand(event) && m_pAppCommands && m_pAppCommands->ProcessEventLocally(event)) return true;
    return wxFrame::TryAfter(event);
}

bool CMainFrame::IsCommandDisabled(int id) {
    wxUpdateUIEvent update(id);
    update.SetEventObject(this);
    ProcessWindowEvent(update);
    return update.GetSetEnabled() && !update.GetEnabled();
}

void CMainFrame::ShowHelpContents() { m_pHelp->ShowContents(this); }

bool CMainFrame::CanOpenFile() {
    return m_pDoc && !IsBeingDeleted() && m_pModalDialogs->open.empty() && !IsCommandDisabled(wxID_OPEN);
}

void CMainFrame::OpenFileLater(const wxString& path) {
    CallAfter([this, path] {
        if (CanOpenFile()) m_pDoc->ScanFile(path);
    });
}

void CMainFrame::EndContextHelp() {
    if (m_pContextHelp) m_pContextHelp->EndContextHelp();
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
    event.Skip();
    if (!event.GetActive()) return;
    // While a modal dialog of this window is open, the window cannot be used:
    // activated, it brings the dialog to the front, as a disabled owner does
    // on Windows. Under a window manager that maps and raises this window
    // late, a closing message shown at once would otherwise stay under it.
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal() && dialog->IsShown() && dialog->GetParent() == this) {
            CallAfter([dialog] {
                for (wxWindow* still : wxTopLevelWindows)
                    if (still == dialog && dialog->IsModal()) dialog->Raise();
            });
            break;
        }
    }
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (m_pView && m_pView->StopOpeningToClose()) {
        // An error is being read back for the detail dialog: it stops, and
        // the view closes the window again once it has returned.
        if (event.CanVeto()) event.Veto();
        return;
    }
    if (m_pDoc && !m_pDoc->CanCloseFrame()) {
        // A scan runs on the document and the view: it is cancelled, and the
        // window closes once it has returned. Even a close that cannot be
        // refused must wait for that.
        if (event.CanVeto()) event.Veto();
        return;
    }
    m_pHelp->Close();
    // dict.dat is written while the window still owns the message of a
    // failed write; then the document goes, before the view.
    if (m_pDoc) m_pDoc->SaveModified();
    m_pView = nullptr;
    m_pDoc.reset();
    Destroy();
}

void CMainFrame::OnAppExit(wxCommandEvent&) { Close(); }

void CMainFrame::OnViewToolBar(wxCommandEvent&) {
    if (wxToolBar* tools = GetToolBar()) {
        tools->Show(!tools->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::OnUpdateViewToolBar(wxUpdateUIEvent& event) { event.Check(GetToolBar() && GetToolBar()->IsShown()); }

void CMainFrame::OnViewStatusBar(wxCommandEvent&) {
    if (wxStatusBar* status = GetStatusBar()) {
        status->Show(!status->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::OnUpdateViewStatusBar(wxUpdateUIEvent& event) {
    event.Check(GetStatusBar() && GetStatusBar()->IsShown());
}

void CMainFrame::OnHelpFinder(wxCommandEvent&) { ShowHelpContents(); }

void CMainFrame::OnHelp(wxCommandEvent&) { ShowHelpContents(); }

void CMainFrame::OnContextHelp(wxCommandEvent&) {
    if (m_pContextHelp) return;
    const wxString before = GetStatusBar()->GetStatusText();
    SetStatusText(wxASCII_STR(kContextHelpPrompt));
    wxContextHelp contextHelp(this, false);
    m_pContextHelp = &contextHelp;
    // Runs until the user clicks a window (which then gets a help event) or
    // presses a key.
    contextHelp.BeginContextHelp(this);
    m_pContextHelp = nullptr;
    SetStatusText(before);
}

void CMainFrame::OnHelpEvent(wxHelpEvent&) { ShowHelpContents(); }

}  // namespace tovlin
