#pragma once
/// The error list of the main window.

#include <cstdint>

#include <wx/listctrl.h>

#include "review/error_store.h"
#include "review/report_file.h"
#include "scan/doc_record.h"

namespace tovlin {

class CShowErrorDlg;

/// The main window's client area: one row for every document that the current
/// or the last scan found to have a type-1.5 error, in the order found. The
/// view keeps its own copy of each record. The list is virtual, so it stays
/// quick with any number of rows. A row opens in the error detail dialog; the
/// list goes to a report file with File > Save and Save As.
class CTovlinView : public wxListView {
public:
    /// Creates the list as a child of `parent`; the columns come with the
    /// first OnInitialUpdate().
    explicit CTovlinView(wxWindow* parent);

    /// Creates the three columns the first time; later calls change nothing.
    void OnInitialUpdate();

    /// Removes all rows and the stored records.
    void ClearErrors();
    /// Stores a copy of the record and appends its row.
    void AddError(std::int32_t number, const Lines& kinds, const Lines& tagNineLines, const Lines& textLines);
    /// The same for a record whose field 9 and text are still runs of 866
    /// lines as read from the export (see ErrorStore::AddOem).
    void AddOemError(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
                     std::string_view oemText);

    /// The stored records; entry i is row i.
    const ErrorStore& Errors() const { return m_errors; }

    /// While a scan adds errors in quick succession the list takes on new
    /// rows only when the scan lets it repaint: every new row count repaints
    /// the whole list and its scroll bar, which would cost the scan more than
    /// the reading.
    void BeginBatch();
    /// Shows the rows added since the last call.
    void ShowPendingRows();
    /// Shows every pending row and ends the batch.
    void EndBatch();
    /// The text that row `row` shows in `column` (0 to 2).
    wxString RowText(long row, int column) const;
    /// Column 2 of row `row` in code page 1251, as the report writes it.
    std::string ErrorTextAt(std::size_t row) const;

    /// Opens the detail dialog for the selected row and holds until it is
    /// closed; does nothing unless exactly one row is selected.
    void OpenSelectedError();
    /// ">" in `dialog`: the next error, after the last one the first if the
    /// user agrees.
    void NextError(CShowErrorDlg& dialog);
    /// "<" in `dialog`: the previous error, before the first one the last if
    /// the user agrees.
    void PreviousError(CShowErrorDlg& dialog);

    /// Index of the error that the detail dialog shows.
    int GetCurrentError() const { return m_nCurrentError; }
    void SetCurrentError(int index) { m_nCurrentError = index; }
    /// Path of the report file that Save writes; empty until Save As.
    const wxString& GetReportPath() const { return m_strReportPath; }
    void SetReportPath(const wxString& path) { m_strReportPath = path; }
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

    void ShowRows();
    void ShowCurrentError(CShowErrorDlg& dialog);
    bool AskToWrap(CShowErrorDlg& dialog, const char* question);

    ErrorStore m_errors;
    bool m_bBatch = false;
    int m_nCurrentError = 0;
    wxString m_strReportPath;
    ReportOpener m_openReport;
    // Enter went down on the list: its release opens the selected error.
    bool m_bEnterDown = false;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tovlin
