#include "progress/progress_dlg_ui.h"

#include <algorithm>
#include <ctime>  // std::time
#include <string>
#include <utility>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "platform/time_span.h"
#include "progress/progress_clock.h"
#include "progress/text_progress_ctrl_ui.h"

namespace {

// The clip, embedded in the executable at build time from res/progress_anim.gif,
// 48 x 50 pixels, and the same drawn at twice the size.
#include "progress/progress_anim_data.inc"  // progress_anim_gif, progress_anim_2x_gif
const auto& kAnimationGif = progress_anim_gif;
const auto& kAnimationGif2x = progress_anim_2x_gif;
const wxSize kAnimationSize(48, 50);

// Position 0,0 of the owner's client area as the design counts it: a frame's
// client area there holds its toolbar, which wxWidgets leaves out of it. A
// toolbar above or left of wx's client area moves the corner up or left.
wxPoint ClientAreaOrigin(wxWindow* owner) {
    wxPoint origin = owner->ClientToScreen(wxPoint(0, 0));
    auto* frame = dynamic_cast<wxFrame*>(owner);
    wxToolBar* tools = frame ? frame->GetToolBar() : nullptr;
    if (tools && tools->IsShown()) {
        const wxPoint at = tools->GetScreenPosition();
        origin.x = std::min(origin.x, at.x);
        origin.y = std::min(origin.y, at.y);
    }
    return origin;
}

CProgressDlg::Clock& ClockSource() {
    static CProgressDlg::Clock clock;
    return clock;
}

std::int64_t Now() {
    const auto& clock = ClockSource();
    return clock ? clock() : static_cast<std::int64_t>(std::time(nullptr));
}

void SetText(wxStaticText* text, const wxString& value) {
    // Setting an unchanged label would still make the text flicker.
    if (text->GetLabel() != value) text->SetLabel(value);
}

}  // namespace

/// The window of the dialog. It forwards its events to the dialog object while
/// that is attached, and tells it when it goes away.
class CProgressDlg::Window : public wxDialog {
public:
    Window(CProgressDlg* owner, wxWindow* parent, const wxString& title, Count count);
    ~Window() override;

    /// Cuts the tie to the dialog object, which must not hear of this window again.
    void Detach() { m_owner = nullptr; }

    /// Shows the times and the document count, each only when it changed.
    void ShowTimes(const wxString& elapsed, const wxString& remaining, const wxString& documents);
    /// Moves the bar to `percent` and repaints it at once.
    void ShowPercent(int percent);
    /// Plays the clip again from its first frame, if it loaded.
    void RestartAnimation();

private:
    void OnShow(wxShowEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    CProgressDlg* m_owner;
    wxStaticText* m_elapsed;
    wxStaticText* m_remaining;
    wxStaticText* m_documents = nullptr;  // none without a document count
    wxAnimationCtrl* m_animate;
    CTextProgressCtrl* m_progress;

    wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(CProgressDlg::Window, wxDialog)
    EVT_SHOW(CProgressDlg::Window::OnShow)
    EVT_TIMER(wxID_ANY, CProgressDlg::Window::OnTimer)
    EVT_BUTTON(CProgressDlg::kIdCancel, CProgressDlg::Window::OnCancelButton)
    EVT_CLOSE(CProgressDlg::Window::OnClose)
wxEND_EVENT_TABLE()

CProgressDlg::Window::Window(CProgressDlg* owner, wxWindow* parent, const wxString& title, Count count)
    : m_owner(owner) {
    // The theme paints the background as it would anyway, without an erase
    // event first: each synchronous repaint of the percent bar paints the
    // dialog's background behind it, and the bar repaints a hundred times
    // in a scan.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

    const auto dlu = [this](int x) { return wxDLG_UNIT(this, wxSize(x, 0)).x; };
    const auto label = [this](const char* utf8) { return new wxStaticText(this, wxID_ANY, wxString::FromUTF8(utf8)); };
    // Values keep a fixed width so that a longer time does not shift the layout.
    const auto value = [this, &dlu](int id) {
        return new wxStaticText(this, id, wxString(), wxDefaultPosition, wxSize(dlu(50), -1), wxST_NO_AUTORESIZE);
    };

    m_elapsed = value(kIdElapsed);
    m_remaining = value(kIdRemaining);
    if (count == Count::Documents) m_documents = value(kIdDocuments);

    auto* grid = new wxFlexGridSizer(2, wxSize(dlu(6), dlu(3)));
    grid->Add(label("Прошло:"));
    grid->Add(m_elapsed);
    grid->Add(label("Осталось:"));
    grid->Add(m_remaining);
    if (m_documents) {
        grid->Add(label("Документов:"));
        grid->Add(m_documents);
    }

    // The clip is drawn pixel for pixel: the larger one where the program
    // scales its windows to about twice their size itself (Windows at 175 %
    // and more), so that it keeps its proportion to the texts.
    const bool twice = FromDIP(kAnimationSize.x) >= kAnimationSize.x * 7 / 4;
    m_animate = new wxAnimationCtrl(this, kIdAnimate, wxNullAnimation, wxDefaultPosition,
                                    twice ? kAnimationSize * 2 : kAnimationSize, wxAC_NO_AUTORESIZE | wxBORDER_NONE);
    {
        // A clip that does not load leaves the area empty, without a word.
        wxLogNull quiet;
        wxMemoryInputStream clip(twice ? kAnimationGif2x : kAnimationGif,
                                 twice ? sizeof kAnimationGif2x : sizeof kAnimationGif);
        m_animate->Load(clip, wxANIMATION_TYPE_GIF);
    }

    m_progress = new CTextProgressCtrl(this, kIdProgress);

    auto* cancel = new wxButton(this, kIdCancel, wxString::FromUTF8("Отменить"));
    // Escape and the close box ask for the same as the button.
    SetEscapeId(kIdCancel);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(grid, wxSizerFlags(1));
    top->Add(m_animate, wxSizerFlags().Top());

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, dlu(7)));
    column->Add(m_progress, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, dlu(7)));
    column->Add(cancel, wxSizerFlags().Center().Border(wxALL, dlu(7)));
    column->SetMinSize(wxSize(dlu(186), -1));
    SetSizerAndFit(column);
}

CProgressDlg::Window::~Window() {
    if (m_owner) m_owner->OnWindowGone();
}

void CProgressDlg::Window::ShowTimes(const wxString& elapsed, const wxString& remaining, const wxString& documents) {
    SetText(m_elapsed, elapsed);
    SetText(m_remaining, remaining);
    if (m_documents) SetText(m_documents, documents);
}

void CProgressDlg::Window::ShowPercent(int percent) { m_progress->SetPos(percent); }

void CProgressDlg::Window::RestartAnimation() {
    m_animate->Stop();
    if (m_animate->GetAnimation().IsOk()) m_animate->Play();
}

void CProgressDlg::Window::OnShow(wxShowEvent& event) {
    event.Skip();
    if (m_owner) m_owner->OnShowWindow();
}

void CProgressDlg::Window::OnTimer(wxTimerEvent&) {
    if (m_owner) m_owner->OnTick();
}

void CProgressDlg::Window::OnCancelButton(wxCommandEvent&) {
    if (m_owner) m_owner->OnCancel();
}

void CProgressDlg::Window::OnClose(wxCloseEvent& event) {
    if (event.CanVeto()) {
        event.Veto();
        if (m_owner) m_owner->OnCancel();
        return;
    }
    // A close that cannot be refused takes the window; the object stays usable.
    if (m_owner)
        m_owner->DestroyWindow();
    else
        Destroy();
}

CProgressDlg::CProgressDlg(std::uint64_t length, const wxString& title, wxWindow* parent, Count count)
    : m_nLength(length), m_strTitle(title), m_strElapsed(wxASCII_STR("00:00")) {
    wxWindow* owner = parent && !parent->IsBeingDeleted() ? parent : nullptr;

    m_pWnd = new Window(this, owner, m_strTitle, count);
    if (!m_pWnd->GetHandle()) {
        m_pWnd->Detach();
        m_pWnd->Destroy();
        m_pWnd = nullptr;
        return;
    }
    m_timeStart = Now();
    m_timer.SetOwner(m_pWnd, kIdTimer);
    m_timer.Start(kTimerIntervalMs);

    UpdateControls();
    m_ptPlace = owner ? ClientAreaOrigin(owner) : wxPoint(0, 0);
    m_pWnd->Move(m_ptPlace);
    m_pWnd->Show();
}

CProgressDlg::~CProgressDlg() { DestroyWindow(); }

bool CProgressDlg::DestroyWindow() {
    if (!m_pWnd) return false;
    Window* window = m_pWnd;
    OnWindowGone();
    window->Detach();
    window->Destroy();
    return true;
}

wxDialog* CProgressDlg::GetWindow() const { return m_pWnd; }

void CProgressDlg::OnWindowGone() {
    m_timer.Stop();
    m_pWnd = nullptr;
}

void CProgressDlg::SetPosition(std::uint64_t nPos) {
    m_nPosition = nPos;
    if (m_pWnd) m_pWnd->ShowPercent(tovlin::PercentOf(m_nPosition, m_nLength));
}

void CProgressDlg::OnTick() {
    // A clock set back must not make the times run backwards into nonsense.
    const std::int64_t elapsed = std::max<std::int64_t>(0, Now() - m_timeStart);
    m_strElapsed = wxString::FromAscii(tovlin::FormatElapsed(elapsed).c_str());
    m_strRemaining =
        wxString::FromAscii(tovlin::FormatRemaining(tovlin::RemainingSeconds(m_nLength, m_nPosition, elapsed)).c_str());
    UpdateControls();
}

void CProgressDlg::OnCancel() { m_bCancel = true; }

void CProgressDlg::OnShowWindow() {
    m_pWnd->SetTitle(m_strTitle);
    // A window manager places a new window by its own rules when it maps it;
    // the place asked for before is asked for again once it is shown.
    if (m_pWnd->IsShown()) m_pWnd->Move(m_ptPlace);
    // Every showing starts the clip again from its first frame.
    m_pWnd->RestartAnimation();
}

void CProgressDlg::UpdateControls() {
    if (!m_pWnd) return;
    m_pWnd->ShowTimes(m_strElapsed, m_strRemaining, wxString::FromAscii(std::to_string(m_nDocuments).c_str()));
}

CProgressDlg::Clock CProgressDlg::SetClock(Clock clock) { return std::exchange(ClockSource(), std::move(clock)); }
