#pragma once
/// The error list of the main window.

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include <wx/listctrl.h>
#include <wx/timer.h>

#include "review/error_list.h"
#include "review/report_file.h"
#include "scan/doc_view_ui.h"

namespace tovlin {

class COpenProgress;
class CShowErrorDlg;

/// The main window's client area: one row for every document that the current
/// or the last scan found to have a type-1.5 error, in the order found. The
/// view owns the error list (ErrorList: its own copy of each record, on
/// disk) and only draws from it. The list is virtual, so it stays quick with
/// any number of rows. A row opens in the error detail dialog; the list goes
/// to a report file with File > Save and Save As.
class CTovlinView : public wxListView, public CDocView {
public:
    /// Creates the list as a child of `parent`; the columns come with the
    /// first OnInitialUpdate().
    explicit CTovlinView(wxWindow* parent);

    /// Creates the three columns the first time; later calls change nothing.
    void OnInitialUpdate();

    /// Removes all rows and the stored records.
    void ClearErrors() override;
    /// Stores the record (see ErrorStore::Add) and appends its row, at once
    /// unless a batch runs. Throws IoError.
    void AddError(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
                  std::string_view oemText, const RecordPlace* place = nullptr) override;
    void HoldExport(std::unique_ptr<HeldFile> exportFile, const std::string& exportName) override;
    bool HoldsExport() override;

    /// The error list; entry i is row i.
    const ErrorList& Errors() const { return m_errors; }

    /// While a scan adds errors in quick succession the list takes on new
    /// rows only when the scan lets it repaint: every new row count repaints
    /// the whole list and its scroll bar, which would cost the scan more than
    /// the reading.
    void BeginBatch() override;
    /// Shows the rows added since the last call: at once when some of them
    /// come into sight, else once kBelowPageInterval has passed since rows
    /// were last shown, as they only lengthen the scroll range.
    void ShowPendingRows() override;
    static constexpr std::chrono::milliseconds kBelowPageInterval{500};
    void SetBelowPageInterval(std::chrono::milliseconds interval) { m_belowPageInterval = interval; }
    /// Shows every pending row and ends the batch.
    void EndBatch() override;
    /// The text that row `row` shows in `column` (0 to 2).
    wxString RowText(long row, int column) const;
    /// Column 2 of row `row` in code page 1251, as the report writes it.
    std::string ErrorTextAt(std::size_t row) const;

    /// Opens the detail dialog for the selected row and holds until it is
    /// closed; does nothing unless exactly one row is selected, or while an
    /// error is being read back for the dialog. A large record is read a
    /// piece at a time while the windows answer (see COpenProgress); if the
    /// user stops that, nothing opens and nothing changes.
    void OpenSelectedError();
    /// ">" in `dialog`: the next error, after the last one the first if the
    /// user agrees.
    void NextError(CShowErrorDlg& dialog);
    /// "<" in `dialog`: the previous error, before the first one the last if
    /// the user agrees.
    void PreviousError(CShowErrorDlg& dialog);

    /// Whether an error is being read back for the detail dialog: a scan
    /// must wait, and so must a second error.
    bool IsOpeningError() const override { return m_pOpening != nullptr; }
    /// The main window is closing: the error being read back stops, and the
    /// window is closed again once the view has returned from opening it.
    /// Returns false when no error is being read.
    bool StopOpeningToClose();
    /// The pieces records are read back in, and how long reading one goes on
    /// before its progress dialog comes; a test makes both small.
    void SetReadPieceSize(std::size_t bytes) { m_errors.SetReadPieceSize(bytes); }
    void SetOpenProgressDelay(std::chrono::milliseconds delay) { m_openProgressDelay = delay; }

    /// Index of the error that the detail dialog shows.
    int GetCurrentError() const { return m_errors.CurrentError(); }
    void SetCurrentError(int index) { m_errors.SetCurrentError(index); }
    /// Path of the report file that Save writes; empty until Save As.
    wxString GetReportPath() const;
    void SetReportPath(const wxString& path);
    /// Where the records of the next scan are kept; a test hands in a
    /// scratch space that fails, as a full disk does.
    void SetScratchFactory(ScratchFactory makeScratch) { m_errors.SetScratchFactory(std::move(makeScratch)); }
    /// Where Save sends the report; a test hands in a sink that fails.
    void SetReportOpener(ReportOpener opener) { m_openReport = std::move(opener); }

    /// File > Save: writes the report to the report path, asking for one
    /// first if there is none.
    void OnFileSave();
    /// File > Save As: asks for the report file and writes it.
    void OnFileSaveAs();

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
#ifdef __WXMSW__
    // Windows runs the window's accelerators before the list sees a key;
    // F1 must reach the list, which shows no help for it.
    bool MSWShouldPreProcessMessage(WXMSG* msg) override;
    // F1 was the last key or button pressed in the list: the request for
    // help that the system makes of it is the key's, not context help's.
    bool m_bF1Down = false;
#endif

private:
    void OnCharHook(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnFileSaveCommand(wxCommandEvent& event);
    void OnFileSaveAsCommand(wxCommandEvent& event);

    void OnIdle(wxIdleEvent& event);
    void CopyOutAndLetGo();
    void OnCopyTimer(wxTimerEvent& event);
    void ShowRows();
    // Of the rows from `from` to `count` - 1, the first and the last in
    // sight; the first is past the last when none is.
    std::pair<long, long> RowsInSight(long from, long count) const;
    void FitRowNumbers();
    // Shows the current error in `dialog`; false when the user stopped it.
    bool ShowCurrentError(CShowErrorDlg& dialog);
    // Error `index` of `count` read back for the detail dialog; `stepping` is
    // the dialog that steps to it, if any. Nothing when the reading was
    // stopped; throws when it failed.
    std::optional<DocRecord> ReadRecord(int index, int count, CShowErrorDlg* stepping);
    bool AskToWrap(CShowErrorDlg& dialog, const char* question);

    ErrorList m_errors;
    bool m_bBatch = false;
    std::chrono::steady_clock::time_point m_lastRowsShown;
    std::chrono::milliseconds m_belowPageInterval = kBelowPageInterval;
    // The held export's name as the user knows it (UTF-8), for the message
    // when copying out of it fails.
    std::string m_strExportName;
    // Copying out of the held export failed (a full disk): the records stay
    // places in it, and the copy is tried again now and then, or at once when
    // another program waits to write the export.
    bool m_bCopyFailed = false;
    // The scan has just ended: the copy starts after kCopyStartDelayMs.
    bool m_bCopyWaiting = false;
    wxTimer m_copyTimer;
    int m_nCopyTicks = 0;
    // How often a writer is listened for after a failed copy, and how many
    // such ticks pass between tries.
    static constexpr int kCopyRetryMs = 200;
    static constexpr int kCopyRetryTicks = 25;
    static constexpr int kCopyStartDelayMs = 300;
    // Digits of the row count that the "#" column was last fitted to.
    int m_nRowNumberDigits = 0;
    ReportOpener m_openReport;
    // Enter went down on the list: its release opens the selected error.
    bool m_bEnterDown = false;
    // The error being read back for the detail dialog, while it is.
    COpenProgress* m_pOpening = nullptr;
    std::chrono::milliseconds m_openProgressDelay;
    // The main window asked to close while an error was being read.
    bool m_bCloseAfterOpen = false;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tovlin
