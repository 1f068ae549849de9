#pragma once
/// The progress window of a long import of kinds.

#include <chrono>
#include <cstdint>
#include <memory>

#include "dict/dict_import.h"

class wxDialog;
class wxGauge;
class wxStaticText;
class wxWindow;
class wxWindowDisabler;

namespace tovlin {

/// Shows how far an import has come once it has taken more than a moment,
/// with a button "Отменить" (also Escape and the close box) that stops it.
/// While the window is up, the program's other windows take no input; each
/// report of progress lets waiting window messages through, so the window
/// repaints and the button answers while the import runs on the window's
/// thread.
class CImportProgress : public ImportProgress {
public:
    /// An import that ends sooner shows no window at all.
    static constexpr std::chrono::milliseconds kShowAfter{300};
    /// How often waiting window messages are let through.
    static constexpr std::chrono::milliseconds kDispatchInterval{20};
    /// Control id of the cancel button.
    static constexpr int kIdCancel = 1020;

    /// The window, when it comes, is centred on `parent`.
    explicit CImportProgress(wxWindow* parent);
    /// Takes the window down.
    ~CImportProgress() override;
    CImportProgress(const CImportProgress&) = delete;
    CImportProgress& operator=(const CImportProgress&) = delete;

    bool OnProgress(ImportStep step, std::uint64_t done, std::uint64_t total) override;

    /// The window, or null while it has not come (or has gone).
    wxDialog* GetWindow() const { return m_dlg; }
    /// Whether the user asked to stop.
    bool IsCancelled() const { return m_bCancel; }

private:
    void Show();
    void Update(ImportStep step, std::uint64_t done, std::uint64_t total);
    void DispatchWaitingMessages();

    wxWindow* m_parent;
    wxDialog* m_dlg = nullptr;
    wxStaticText* m_text = nullptr;
    wxGauge* m_gauge = nullptr;
    std::unique_ptr<wxWindowDisabler> m_disabler;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDispatch{};
    bool m_bCancel = false;
};

}  // namespace tovlin
