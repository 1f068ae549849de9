#pragma once
/// The main window.

#include <memory>

#include <wx/frame.h>

#include "scan/doc_window_ui.h"

class wxContextHelp;
class wxEventFilter;
class wxHelpEvent;

namespace tovlin {

class CHelpBook;
class CMenuBarCommand;
class CTovlinDoc;
class CTovlinView;

/// The one main window: menu, toolbar, one-pane status bar, accelerators and
/// the error list as its client area. It owns the document, and routes each
/// command to the view, then the document, then itself, then the application
/// object's commands. The document reaches it only as a CDocWindow.
class CMainFrame : public wxFrame, public CDocWindow {
public:
    /// Creates the window for `doc` with caption "Tovlin". Commands that the
    /// view, the document and the frame leave alone go to `appCommands`.
    CMainFrame(std::unique_ptr<CTovlinDoc> doc, wxEvtHandler* appCommands, std::unique_ptr<CHelpBook> help);
    /// Destroys the document if the window was not closed the normal way.
    ~CMainFrame() override;

    /// Makes `view` the one view, filling the client area, and hands the
    /// document this window and the view.
    void SetActiveView(CTovlinView* view);
    CTovlinView* GetActiveView() const { return m_pView; }
    /// The document, or nullptr once the window is closing.
    CTovlinDoc* GetDocument() const { return m_pDoc.get(); }
    CHelpBook& GetHelpBook() { return *m_pHelp; }
    /// The "Благодарности" command on the menu bar.
    CMenuBarCommand& GetThanksCommand() { return *m_pThanks; }

    /// Opens the help book at its default page.
    void ShowHelpContents();

    /// Whether File > Open would run now: it is enabled (no scan runs) and no
    /// modal dialog is open.
    bool CanOpenFile();
    /// Scans the export file at `path` as File > Open with that file does,
    /// once the event that asks for it is over (a drop must end before the
    /// scan lets messages through); nothing happens if File > Open cannot run
    /// by then.
    void OpenFileLater(const wxString& path);

    /// True while Shift+F1 waits for the user to pick a window.
    bool IsInContextHelp() const { return m_pContextHelp != nullptr; }
    /// Leaves that mode without help, as Escape does.
    void EndContextHelp();

    // CDocWindow
    void SetCaption(const wxString& caption) override { SetTitle(caption); }
    wxWindow* GetOwnerWindow() override;
    void CloseLater() override;

protected:
    bool TryBefore(wxEvent& event) override;
    bool TryAfter(wxEvent& event) override;

private:
    void CreateMenus();
    void CreateBars();
    void CreateAccelerators();
    bool IsCommandDisabled(int id);

    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnAppExit(wxCommandEvent& event);
    void OnViewToolBar(wxCommandEvent& event);
    void OnUpdateViewToolBar(wxUpdateUIEvent& event);
    void OnViewStatusBar(wxCommandEvent& event);
    void OnUpdateViewStatusBar(wxUpdateUIEvent& event);
    void OnHelpFinder(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnContextHelp(wxCommandEvent& event);
    void OnHelpEvent(wxHelpEvent& event);

    std::unique_ptr<CTovlinDoc> m_pDoc;
    CTovlinView* m_pView = nullptr;
    wxEvtHandler* m_pAppCommands;
    std::unique_ptr<CHelpBook> m_pHelp;
    std::unique_ptr<CMenuBarCommand> m_pThanks;
    std::unique_ptr<wxEventFilter> m_pDialogHelpKey;
    struct ModalDialogs;
    std::unique_ptr<ModalDialogs> m_pModalDialogs;
    wxContextHelp* m_pContextHelp = nullptr;

    wxDECLARE_EVENT_TABLE();
};

/// The main window, or nullptr when there is none; message boxes belong to it.
CMainFrame* GetMainFrame();

}  // namespace tovlin
