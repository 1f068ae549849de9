#include "dict/import_progress_ui.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "platform/plain_button_ui.h"
#include "platform/window_group_ui.h"

namespace tovlin {

namespace {

constexpr int kGaugeRange = 100;
// Bounds the messages let through at once, so that a flood of them cannot
// hold the import.
constexpr int kMaxDispatches = 1000;

int Percent(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 0;
    return static_cast<int>(std::min<std::uint64_t>(done, total) * kGaugeRange / total);
}

wxString StepText(ImportStep step) {
    return wxString::FromUTF8(step == ImportStep::Reading ? "Чтение файла..." : "Добавление в словарь...");
}

}  // namespace

CImportProgress::CImportProgress(wxWindow* parent) : m_parent(parent), m_start(std::chrono::steady_clock::now()) {}

CImportProgress::~CImportProgress() {
    m_disabler.reset();
    if (m_dlg) m_dlg->Destroy();
}

bool CImportProgress::OnProgress(ImportStep step, std::uint64_t done, std::uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (!m_dlg && now - m_start >= kShowAfter) Show();
    if (m_dlg && now - m_lastDispatch >= kDispatchInterval) {
        m_lastDispatch = now;
        Update(step, done, total);
        DispatchWaitingMessages();
    }
    return !m_bCancel;
}

void CImportProgress::Show() {
    m_dlg = new wxDialog(m_parent, wxID_ANY, wxASCII_STR("Tovlin"), wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxCLOSE_BOX);
    m_text = new wxStaticText(m_dlg, wxID_ANY, StepText(ImportStep::Reading));
    m_gauge = new wxGauge(m_dlg, wxID_ANY, kGaugeRange, wxDefaultPosition, wxDLG_UNIT(m_dlg, wxSize(160, 10)));
    wxButton* cancel = NewPlainButton(m_dlg, kIdCancel, wxString::FromUTF8("Отменить"));
    // The button, Escape and the close box all stop the import.
    auto stop = [this](wxEvent&) { m_bCancel = true; };
    cancel->Bind(wxEVT_BUTTON, stop);
    m_dlg->Bind(wxEVT_CLOSE_WINDOW, stop);
    m_dlg->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            m_bCancel = true;
        else
            event.Skip();
    });

    const int gap = wxDLG_UNIT(m_dlg, wxSize(7, 7)).x;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_text, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, gap));
    top->Add(m_gauge, wxSizerFlags().Expand().Border(wxALL, gap));
    top->Add(cancel, wxSizerFlags().Centre().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    m_dlg->SetSizerAndFit(top);
    m_dlg->CentreOnParent();
    // Out of reach of the grab of the modal dialog the import runs in, and
    // the only window that takes input meanwhile.
    PutInOwnWindowGroup(m_dlg);
    m_dlg->Show();
    m_disabler = std::make_unique<wxWindowDisabler>(m_dlg);
    cancel->SetFocus();
}

void CImportProgress::Update(ImportStep step, std::uint64_t done, std::uint64_t total) {
    const wxString text = StepText(step);
    if (m_text->GetLabel() != text) m_text->SetLabel(text);
    const int percent = Percent(done, total);
    if (m_gauge->GetValue() != percent) m_gauge->SetValue(percent);
}

void CImportProgress::DispatchWaitingMessages() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) return;
    for (int i = 0; i < kMaxDispatches && loop->Pending(); ++i) loop->Dispatch();
    // Events queued inside the program (CallAfter) wait in wx's own queue.
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

}  // namespace tovlin
