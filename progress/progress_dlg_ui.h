#pragma once
/// The progress dialog of the scan.

#include <cstdint>
#include <functional>

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

class wxDialog;
class wxWindow;

/// The small modeless dialog a scan keeps up while it reads an export file:
/// elapsed and remaining time, the number of documents read, a looping
/// animation, the percent bar and the button "Отменить". It only records what
/// the scan reports, ticks once a second and raises a flag that the scan polls;
/// it never drives the scan. Reading a large record back for the error
/// detail dialog shows it too, without the document count.
///
/// The object and its window are apart, as the scan needs them: the window
/// can go first (`DestroyWindow`, or with the window that owns it), and the
/// object then stays usable with nothing on screen.
class CProgressDlg {
public:
    /// Whole seconds since 1970-01-01 00:00 UTC.
    using Clock = std::function<std::int64_t()>;

    /// Control ids of the window.
    static constexpr int kIdCancel = 1007;
    static constexpr int kIdElapsed = 1008;
    static constexpr int kIdRemaining = 1009;
    static constexpr int kIdProgress = 1010;
    static constexpr int kIdAnimate = 1011;
    static constexpr int kIdDocuments = 1012;
    /// Id of the one-second timer.
    static constexpr int kIdTimer = 1;
    /// How often the timer ticks.
    static constexpr int kTimerIntervalMs = 1000;

    /// What the dialog counts besides the bytes.
    enum class Count {
        Documents,  ///< the documents read, as a scan does
        Nothing,    ///< no count: the bytes of one large record, say
    };

    /// Shows the dialog for a file of `length` bytes with the caption `title`,
    /// owned by `parent` and at the top left of its client area; without a
    /// parent (or with one being deleted) it has no owner and sits at the top
    /// left of the screen.
    CProgressDlg(std::uint64_t length, const wxString& title, wxWindow* parent = nullptr,
                 Count count = Count::Documents);
    /// Destroys the window if it still exists.
    ~CProgressDlg();

    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    /// Records the byte position reached and moves the bar at once.
    void SetPosition(std::uint64_t nPos);
    /// Whether a cancel was asked for (button, Escape or close box); once set,
    /// it stays set.
    bool IsCancelled() const { return m_bCancel; }

    /// Takes the window off the screen at once and stops the clock; the window
    /// object itself is freed when waiting events have run. Returns false when
    /// there was no window.
    bool DestroyWindow();
    /// The dialog's window, or null once it is gone.
    wxDialog* GetWindow() const;
    /// Whether the one-second clock runs; it stops with the window.
    bool IsTimerRunning() const { return m_timer.IsRunning(); }

    /// One tick of the clock: recomputes the elapsed and remaining times and
    /// shows them with the document count. The timer calls it every second.
    void OnTick();

    /// Replaces the time source of every dialog and returns the previous one;
    /// an empty clock restores the system's.
    static Clock SetClock(Clock clock);

    /// The documents read so far, which the next tick shows.
    void SetDocumentCount(std::uint64_t count) { m_nDocuments = count; }

private:
    class Window;

    std::uint64_t m_nDocuments = 0;
    // Where the window stands: the top left of its owner's client area.
    wxPoint m_ptPlace;
    void OnCancel();
    void OnShowWindow();
    void OnWindowGone();
    void UpdateControls();

    std::int64_t m_timeStart = 0;
    std::uint64_t m_nLength;
    std::uint64_t m_nPosition = 0;
    bool m_bCancel = false;
    wxString m_strTitle;
    wxString m_strElapsed;
    wxString m_strRemaining;
    Window* m_pWnd = nullptr;
    wxTimer m_timer;
};
