#pragma once
/// What the user sees while a large error is read back for the detail dialog.

#include <chrono>
#include <cstdint>
#include <memory>

#include <wx/defs.h>  // wxWindowID
#include <wx/string.h>

class CProgressDlg;
class wxBusyCursor;
class wxWindow;

namespace tovlin {

/// Keeps the windows answering while a record is read back a piece at a time
/// (ErrorStore::Record), and shows that it is. A record read in one piece
/// shows nothing and lets nothing through. From its second piece on, the
/// busy cursor shows, the window that asked for the record (the detail
/// dialog, on a step) takes no input, and after every piece the waiting
/// window messages are let through, so that the windows repaint, timers tick
/// and the main window can be moved or closed. Once the reading has taken
/// more than a moment, the scan's progress dialog, without its document
/// count, shows how far it has come; its "Отменить", Escape and close box
/// stop the reading.
class COpenProgress {
public:
    /// A reading that ends sooner shows no progress dialog.
    static constexpr std::chrono::milliseconds kShowAfter{300};
    /// How often the idle processing runs meanwhile, which disables and
    /// enables the commands of the toolbar.
    static constexpr std::chrono::milliseconds kIdleInterval{100};

    /// The progress dialog, when it comes, is captioned `title` and owned by
    /// `owner`. `waiting`, when given, takes no input until the reading is
    /// over.
    COpenProgress(wxWindow* owner, wxString title, wxWindow* waiting = nullptr,
                  std::chrono::milliseconds showAfter = kShowAfter);
    /// Takes the dialog and the busy cursor down and gives `waiting` its
    /// input back, and the focus to the control of it that had it.
    ~COpenProgress();
    COpenProgress(const COpenProgress&) = delete;
    COpenProgress& operator=(const COpenProgress&) = delete;

    /// Told of every piece read (an ErrorStore::ReadProgress); returns false
    /// once the reading is to stop.
    bool OnProgress(std::uint64_t done, std::uint64_t total);
    /// Asks the reading to stop at its next piece.
    void Stop() { m_bStop = true; }
    /// Whether the reading is to stop: Stop() or the dialog's cancel.
    bool IsStopped() const;

private:
    void Begin();
    void DispatchWaitingMessages();

    wxWindow* m_owner;
    wxString m_strTitle;
    wxWindow* m_waiting;
    bool m_bDisabledWaiting = false;
    wxWindowID m_nWaitingFocus = wxID_NONE;  // the control of it that had the focus
    std::chrono::milliseconds m_showAfter;
    std::unique_ptr<wxBusyCursor> m_busy;
    std::unique_ptr<CProgressDlg> m_pDlg;
    std::chrono::steady_clock::time_point m_start{};
    std::chrono::steady_clock::time_point m_lastIdle{};
    bool m_bStop = false;
};

}  // namespace tovlin
