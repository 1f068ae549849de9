#include "review/tovlin_view_ui.h"

#include <algorithm>
#include <memory>
#include <utility>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>  // WM_KEYDOWN, VK_F1
#endif
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "controls/list_cells.h"
#include "platform/file_dialog_ui.h"
#include "platform/io.h"
#include "platform/message_box.h"
#include "platform/message_dialog_ui.h"
#include "platform/wx_text.h"
#include "review/open_progress_ui.h"
#include "review/report.h"
#include "review/show_error_dlg_ui.h"

namespace tovlin {

namespace {

constexpr int kNumberColumnWidth = 40;
constexpr int kDatabaseColumnWidth = 100;

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

// Enter with any modifier: its release opens the selected error.
bool IsEnter(const wxKeyEvent& event) {
    return event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CTovlinView, wxListView)
    EVT_CHAR_HOOK(CTovlinView::OnCharHook)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, CTovlinView::OnItemActivated)
    EVT_MENU(wxID_SAVE, CTovlinView::OnFileSaveCommand)
    EVT_MENU(wxID_SAVEAS, CTovlinView::OnFileSaveAsCommand)
wxEND_EVENT_TABLE()

CTovlinView::CTovlinView(wxWindow* parent)
    : wxListView(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      m_openReport([](const std::string& path) { return OpenReportFile(path); }),
      m_openProgressDelay(COpenProgress::kShowAfter) {
    // The release of a key goes to the window that has the focus and no
    // further: the list itself on Windows, elsewhere the window of its rows,
    // which the list scrolls.
#ifdef __WXMSW__
    wxWindow* keys = this;
#else
    wxWindow* keys = GetTargetWindow();
#endif
    keys->Bind(wxEVT_KEY_UP, &CTovlinView::OnKeyUp, this);
    Bind(wxEVT_IDLE, &CTovlinView::OnIdle, this);
    m_copyTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CTovlinView::OnCopyTimer, this, m_copyTimer.GetId());
#ifdef __WXMSW__
    // F1 in the list comes back from the system as a request for help; the
    // list shows none. Help asked for with the mouse (context help) still
    // goes on to the window.
    Bind(wxEVT_HELP, [this](wxHelpEvent& event) {
        if (!m_bF1Down) event.Skip();
        m_bF1Down = false;
    });
#endif
}

void CTovlinView::OnInitialUpdate() {
    if (GetColumnCount() != 0) return;
    // The widths are pixels at 96 DPI, scaled to the screen's.
    const int numberWidth = FromDIP(kNumberColumnWidth), databaseWidth = FromDIP(kDatabaseColumnWidth);
    AppendColumn(wxASCII_STR("#"), wxLIST_FORMAT_LEFT, numberWidth);
    AppendColumn(wxString::FromUTF8("Номер в базе"), wxLIST_FORMAT_LEFT, databaseWidth);
    AppendColumn(wxString::FromUTF8("Ошибка в названии документа"), wxLIST_FORMAT_LEFT, GetSize().x - FromDIP(200));
    // The last column then fills the rest of the width, or takes the width of
    // its header if that is more; later resizes of the window keep the widths.
    SetColumnWidth(2, wxLIST_AUTOSIZE_USEHEADER);
    const int rest = GetClientSize().x - numberWidth - databaseWidth;
    SetColumnWidth(2, std::max(GetColumnWidth(2), rest));
}

void CTovlinView::ClearErrors() {
    DeleteAllItems();
    m_errors.Clear();
    m_copyTimer.Stop();
    m_bCopyFailed = false;
    m_bCopyWaiting = false;
    m_nRowNumberDigits = 0;
}

void CTovlinView::AddError(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
                           std::string_view oemText, const RecordPlace* place) {
    m_errors.Add(number, kinds, oemNine, oemText, place);
    if (!m_bBatch) ShowRows();
}

void CTovlinView::HoldExport(std::unique_ptr<HeldFile> exportFile, const std::string& exportName) {
    m_errors.Hold(std::move(exportFile));
    m_strExportName = exportName;
    m_bCopyFailed = false;
}

bool CTovlinView::HoldsExport() {
    if (!m_errors.Holds()) return false;
    if (!m_errors.ExportWanted()) return m_errors.CanHoldMore();
    // Another program waits to write the export: everything still in it
    // is copied now, before it may change.
    try {
        m_errors.CopyOutAndLetGo();
    } catch (...) {
        ShowRows();
        throw;
    }
    return false;
}

void CTovlinView::CopyOutAndLetGo() {
    m_copyTimer.Stop();
    try {
        m_errors.CopyOutAndLetGo();
    } catch (const std::exception&) {
        // The rows whose records could not be kept are gone.
        ShowRows();
        AppMessageBox("Ошибка чтения файла " + m_strExportName + ".", MsgIcon::Error);
    }
}

void CTovlinView::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // Not while a scan runs: it would slow the scan down, and a writer
    // waiting for the export is heard between records there. Nor while an
    // error is read back, which lets the idle processing run between its
    // pieces and would wait for the slices.
    if (m_bBatch || m_pOpening || m_bCopyWaiting || m_bCopyFailed || !m_errors.Holds()) return;
    if (m_errors.ExportWanted()) {
        CopyOutAndLetGo();
        return;
    }
    // A slice small enough for the window to answer between slices.
    constexpr std::uint64_t kCopySlice = 4 << 20;
    try {
        if (m_errors.CopyOut(kCopySlice)) event.RequestMore();
    } catch (const std::exception&) {
        // Nothing is lost while the export is held: try again later, and
        // listen for a writer meanwhile.
        m_bCopyFailed = true;
        m_copyTimer.Start(kCopyRetryMs);
    }
}

void CTovlinView::OnCopyTimer(wxTimerEvent&) {
    if (!m_errors.Holds()) {
        m_copyTimer.Stop();
        return;
    }
    if (m_errors.ExportWanted()) {
        CopyOutAndLetGo();
        return;
    }
    if (m_bCopyWaiting) {
        // The copy goes on while the window idles.
        m_bCopyWaiting = false;
        m_copyTimer.Stop();
        wxWakeUpIdle();
        return;
    }
    // Now and then, whether the disk has room again.
    if (++m_nCopyTicks % kCopyRetryTicks != 0) return;
    try {
        m_errors.CopyOut(UINT64_MAX);
        m_copyTimer.Stop();
    } catch (const std::exception&) {}
}

void CTovlinView::ShowRows() {
    const long shown = GetItemCount();
    if (!m_errors.ShowAll() && shown == static_cast<long>(m_errors.Shown())) return;
    const long count = static_cast<long>(m_errors.Shown());
    SetItemCount(count);
    FitRowNumbers();
    // Only rows that can be seen need painting; the rest appear on scrolling.
    if (const auto [first, last] = RowsInSight(shown, count); first <= last) RefreshItems(first, last);
}

void CTovlinView::FitRowNumbers() {
    // Only when the row count gains a digit: the user may have dragged the
    // column since.
    const int digits = static_cast<int>(std::to_string(GetItemCount()).size());
    if (digits <= m_nRowNumberDigits) return;
    m_nRowNumberDigits = digits;
    if (GetColumnCount() < 3) return;
    const int least = FromDIP(kNumberColumnWidth);
    const int added = FitNumberColumn(*this, 0, GetItemCount(), least);
    if (added > 0) SetColumnWidth(2, std::max(GetColumnWidth(2) - added, least));
}

void CTovlinView::BeginBatch() { m_bBatch = true; }

void CTovlinView::ShowPendingRows() {
    // A new row count repaints the whole list. Rows that come into sight are
    // worth it at once; rows below the page change only the scroll bar.
    const auto now = std::chrono::steady_clock::now();
    const auto [first, last] = RowsInSight(GetItemCount(), static_cast<long>(m_errors.Stored()));
    if (first > last && now - m_lastRowsShown < m_belowPageInterval) return;
    m_lastRowsShown = now;
    ShowRows();
}

std::pair<long, long> CTovlinView::RowsInSight(long from, long count) const {
    const long top = GetTopItem();
    return {std::max(from, top), std::min(count - 1, top + GetCountPerPage())};
}

void CTovlinView::EndBatch() {
    m_bBatch = false;
    ShowRows();
    // The copy out of the export waits a moment, so that what the scan
    // shows next (its closing message) is drawn first.
    if (m_errors.Holds()) {
        m_bCopyWaiting = true;
        m_copyTimer.Start(kCopyStartDelayMs);
    }
}

std::string CTovlinView::ErrorTextAt(std::size_t row) const { return m_errors.ErrorTextAt(row); }

wxString CTovlinView::RowText(long row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_errors.Shown()) return wxString();
    switch (column) {
        case 0: return wxString::Format(wxASCII_STR("%ld"), row + 1);
        case 1:
            return wxString::Format(wxASCII_STR("%ld"),
                                    static_cast<long>(m_errors.Number(static_cast<std::size_t>(row))));
        case 2:
            try {
                // No more of a very long kind than the cell can show; control
                // bytes drawn within the row.
                return CellText(ErrorTextAt(static_cast<std::size_t>(row)), CharsToFill(*this, GetColumnWidth(2)));
            } catch (const std::exception&) {
                // The stored record could not be read back: the row stays
                // without its text rather than taking the window down.
                return wxString();
            }
        default: return wxString();
    }
}

wxString CTovlinView::OnGetItemText(long item, long column) const { return RowText(item, static_cast<int>(column)); }

int CTovlinView::OnGetItemImage(long) const { return -1; }

void CTovlinView::OnCharHook(wxKeyEvent& event) {
    // F1 and Shift+F1 would reach the window's help accelerators next; from
    // the list they show no help.
    const int modifiers = event.GetModifiers();
    if (event.GetKeyCode() == WXK_F1 && (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT)) return;
    // Enter opens the selected error when it is released; the list must not
    // see it go down, or it would open the row at once.
    if (IsEnter(event)) {
        m_bEnterDown = true;
        return;
    }
    event.Skip();
}

void CTovlinView::OnKeyUp(wxKeyEvent& event) {
    if (!IsEnter(event) || !m_bEnterDown) {
        event.Skip();
        return;
    }
    m_bEnterDown = false;
    OpenSelectedError();
}

void CTovlinView::OnItemActivated(wxListEvent&) {
    // A double click on a row.
    OpenSelectedError();
}

void CTovlinView::OpenSelectedError() {
    // One error at a time: a double click or Enter while one is read back
    // opens nothing more.
    if (m_pOpening) return;
    // Rows found while the list waited to repaint join it first, so that the
    // dialog's count and its stepping agree with the list.
    ShowRows();
    if (GetSelectedItemCount() != 1) return;
    const long row = GetFirstSelected();
    if (row < 0 || static_cast<std::size_t>(row) >= m_errors.Shown()) return;
    const int count = static_cast<int>(m_errors.Shown());
    std::optional<DocRecord> record;
    try {
        record = ReadRecord(static_cast<int>(row), count, nullptr);
    } catch (const std::exception&) {
        wxBell();
    }
    if (record) {
        m_errors.SetCurrentError(static_cast<int>(row));
        CShowErrorDlg dialog(*this, record->number, std::move(record->kinds), std::move(record->textLines), count,
                             m_errors.CurrentError());
        record.reset();
        dialog.ShowModal();
    }
    // The main window asked to close while the error was read: it closes
    // now that nothing of the view runs any more.
    if (std::exchange(m_bCloseAfterOpen, false)) {
        wxWindow* top = wxGetTopLevelParent(this);
        top->CallAfter([top] { top->Close(); });
    }
}

void CTovlinView::NextError(CShowErrorDlg& dialog) {
    if (m_pOpening || m_errors.Shown() == 0) return;
    if (m_errors.AtLast() && !AskToWrap(dialog, "Вы достигли последней ошибки. Перейти к первой?")) return;
    const int before = m_errors.CurrentError();
    m_errors.StepForward();
    // Stopped by the user: as if ">" had not been pressed.
    if (!ShowCurrentError(dialog)) m_errors.SetCurrentError(before);
}

void CTovlinView::PreviousError(CShowErrorDlg& dialog) {
    if (m_pOpening || m_errors.Shown() == 0) return;
    if (m_errors.AtFirst() && !AskToWrap(dialog, "Вы достигли первой ошибки. Перейти к последней?")) return;
    const int before = m_errors.CurrentError();
    m_errors.StepBack();
    if (!ShowCurrentError(dialog)) m_errors.SetCurrentError(before);
}

bool CTovlinView::ShowCurrentError(CShowErrorDlg& dialog) {
    std::optional<DocRecord> record;
    bool failed = false;
    try {
        record = ReadRecord(m_errors.CurrentError(), dialog.GetErrorCount(), &dialog);
    } catch (const std::exception&) {
        failed = true;
    }
    // The main window is closing: the dialog goes first.
    if (m_bCloseAfterOpen && dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    if (failed) {
        // The dialog keeps what it shows; the next step goes on from the
        // error that could not be read.
        wxBell();
        return true;
    }
    if (!record) return false;
    dialog.SetError(record->number, std::move(record->kinds), std::move(record->textLines), m_errors.CurrentError());
    return true;
}

std::optional<DocRecord> CTovlinView::ReadRecord(int index, int count, CShowErrorDlg* stepping) {
    // A progress dialog, if one comes, stands over the window the user looks
    // at and names the error it reads.
    wxWindow* owner = stepping ? static_cast<wxWindow*>(stepping) : wxGetTopLevelParent(this);
    const wxString title = CShowErrorDlg::Caption(m_errors.Number(static_cast<std::size_t>(index)), index, count);
    COpenProgress progress(owner, title, stepping, m_openProgressDelay);
    m_pOpening = &progress;
    struct Done {
        COpenProgress*& opening;
        ~Done() { opening = nullptr; }
    } done{m_pOpening};
    try {
        return m_errors.Record(static_cast<std::size_t>(index), [&progress](std::uint64_t read, std::uint64_t total) {
            return progress.OnProgress(read, total);
        });
    } catch (const ReadCancelled&) {
        return std::nullopt;
    }
}

bool CTovlinView::StopOpeningToClose() {
    if (!m_pOpening) return false;
    m_pOpening->Stop();
    m_bCloseAfterOpen = true;
    return true;
}

bool CTovlinView::AskToWrap(CShowErrorDlg& dialog, const char* question) {
    // Over the dialog, which is the active window; a modal box comes to the
    // front by itself.
    return ShowMessageBox(&dialog, U(question), wxYES_NO | wxICON_QUESTION) == wxID_YES;
}

wxString CTovlinView::GetReportPath() const { return PathFromBytes(m_errors.ReportPath()); }

void CTovlinView::SetReportPath(const wxString& path) { m_errors.SetReportPath(PathBytes(path)); }

void CTovlinView::OnFileSave() {
    if (m_errors.ReportPath().empty()) {
        OnFileSaveAs();
        return;
    }
    // The report holds the rows the list shows, every one found so far.
    ShowRows();
    try {
        wxBusyCursor busy;
        std::unique_ptr<ByteSink> sink = m_openReport(m_errors.ReportPath());
        m_errors.WriteReport(*sink);
        sink->Close();
    } catch (const std::exception&) {
        // Whatever failed (the file, a write, memory): one message; the
        // report path stays for the next try.
        AppMessageBox("Ошибка сохранения отчета " + std::string(PathForDisplay(GetReportPath()).utf8_str()),
                      MsgIcon::Error);
    }
}

void CTovlinView::OnFileSaveAs() {
    // The dialog does not ask about replacing a file itself: the name typed
    // may still get the default extension, and the one question must be about
    // the file that will be written.
    wxFileDialog dialog(wxGetTopLevelParent(this), U("Сохранение"), wxString(), U("Отчет"),
                        U("Текстовые файлы (*.*)|") + wxASCII_STR(kAllFilesPattern), wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK) return;
    wxString path = GetChosenPath(dialog);
    if (path.empty()) return;
    // The default extension, for a name typed without one.
    wxFileName name(path);
    if (!name.HasExt() && !path.EndsWith(wxASCII_STR("."))) {
        name.SetExt(wxASCII_STR("txt"));
        path = name.GetFullPath();
    }
    if (wxFileName::Exists(path)) {
        CMessageDlg confirm(
            wxGetTopLevelParent(this),
            PathForDisplay(wxFileName(path).GetFullName()) + U(" уже существует.\nВы хотите заменить его?"),
            U("Подтвердить сохранение в виде"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        if (confirm.ShowModal() != wxID_YES) return;
    }
    SetReportPath(path);
    OnFileSave();
}

void CTovlinView::OnFileSaveCommand(wxCommandEvent&) { OnFileSave(); }

void CTovlinView::OnFileSaveAsCommand(wxCommandEvent&) { OnFileSaveAs(); }

#ifdef __WXMSW__
bool CTovlinView::MSWShouldPreProcessMessage(WXMSG* msg) {
    // The system hands F1 over as a message of its own (WM_KEYF1, which no
    // header names), and turns it into a request for help.
    constexpr UINT kKeyF1 = 0x004D;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN || msg->message == kKeyF1;
    if (keyDown || (msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MBUTTONDBLCLK))
        m_bF1Down = msg->message == kKeyF1 || (keyDown && msg->wParam == VK_F1);
    if (m_bF1Down) return false;
    return wxListView::MSWShouldPreProcessMessage(msg);
}
#endif

}  // namespace tovlin
