#include "review/open_progress_ui.h"

#include <utility>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/utils.h>  // wxBusyCursor
#include <wx/window.h>

#include "platform/window_group_ui.h"
#include "progress/progress_dlg_ui.h"

namespace tovlin {

namespace {

// Events dispatched after one piece; a source that never runs dry must not
// hold the reading.
constexpr int kMaxDispatches = 1000;
// Idle rounds; a handler that always asks for more must not either.
constexpr int kMaxIdleRounds = 100;

}  // namespace

COpenProgress::COpenProgress(wxWindow* owner, wxString title, wxWindow* waiting, std::chrono::milliseconds showAfter)
    : m_owner(owner), m_strTitle(std::move(title)), m_waiting(waiting), m_showAfter(showAfter) {}

COpenProgress::~COpenProgress() {
    // The waiting window first, so that it can take the focus back from the
    // progress dialog as that goes.
    if (m_bDisabledWaiting) {
        m_waiting->Enable();
        if (wxWindow* focus = m_nWaitingFocus != wxID_NONE ? m_waiting->FindWindow(m_nWaitingFocus) : nullptr)
            focus->SetFocus();
    }
    m_pDlg.reset();
    m_busy.reset();
}

bool COpenProgress::IsStopped() const { return m_bStop || (m_pDlg && m_pDlg->IsCancelled()); }

bool COpenProgress::OnProgress(std::uint64_t done, std::uint64_t total) {
    if (!m_busy) {
        // All of it in one piece: as quick as it ever was.
        if (done >= total) return !IsStopped();
        Begin();
    }
    if (!m_pDlg && std::chrono::steady_clock::now() - m_start >= m_showAfter) {
        m_pDlg = std::make_unique<CProgressDlg>(total, m_strTitle, m_owner, CProgressDlg::Count::Nothing);
        // Within reach also while the detail dialog runs modally.
        PutInOwnWindowGroup(m_pDlg->GetWindow());
    }
    if (m_pDlg) m_pDlg->SetPosition(done);
    DispatchWaitingMessages();
    return !IsStopped();
}

void COpenProgress::Begin() {
    m_busy = std::make_unique<wxBusyCursor>();
    m_start = std::chrono::steady_clock::now();
    if (m_waiting && m_waiting->IsEnabled()) {
        wxWindow* focus = wxWindow::FindFocus();
        if (focus && focus != m_waiting && wxGetTopLevelParent(focus) == m_waiting) m_nWaitingFocus = focus->GetId();
        m_waiting->Disable();
        m_bDisabledWaiting = true;
    }
}

void COpenProgress::DispatchWaitingMessages() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) return;
    for (int i = 0; i < kMaxDispatches && loop->Pending(); ++i) loop->Dispatch();
    // Events queued inside the program (CallAfter) wait in wx's own queue.
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastIdle >= kIdleInterval) {
        m_lastIdle = now;
        for (int i = 0; i < kMaxIdleRounds && loop->ProcessIdle(); ++i) {}
    }
}

}  // namespace tovlin
