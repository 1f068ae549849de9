// File > Open: the scan of an export file in the window.
#include "scan/tovlin_doc_ui.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>

#include "platform/file_dialog_ui.h"
#include "platform/held_file.h"
#include "platform/io.h"
#include "platform/line_reader.h"
#include "platform/message_box.h"
#include "platform/wx_text.h"
#include "progress/progress_dlg_ui.h"
#include "scan/doc_view_ui.h"
#include "scan/doc_window_ui.h"
#include "scan/scan_engine.h"

namespace tovlin {

namespace {

// Idle rounds after a pump; a handler that always asks for more must not
// hold the scan.
constexpr int kMaxIdleRounds = 100;
// Events dispatched in one pump; a source that never runs dry must not either.
constexpr int kMaxDispatches = 10000;

/// One scan in the window: owns the export file, the progress dialog and the
/// view's batch of pending rows for the scan's life, and hands the scan's
/// findings to the view. Everything it set up goes on every way out.
class WindowScan : public ScanObserver {
public:
    /// Empties the view and starts its batch; the file and the dialog come
    /// with Open.
    WindowScan(CTovlinDoc& doc, CDocView* view, std::int64_t& errorCount, const bool& closeRequested)
        : m_doc(doc), m_view(view), m_errorCount(errorCount), m_closeRequested(closeRequested) {
        if (m_view) {
            m_view->ClearErrors();
            m_view->BeginBatch();
        }
    }
    ~WindowScan() override {
        m_progress.reset();
        m_file.reset();
        if (m_view) m_view->EndBatch();
    }
    WindowScan(const WindowScan&) = delete;
    WindowScan& operator=(const WindowScan&) = delete;

    /// Opens the export and shows the progress dialog over `owner`. Opening
    /// and reading never wait in the system: while the file has no input at
    /// hand (a FIFO before or between its writer's writes), the window stays
    /// answered and Cancel or a close ends the wait. Throws IoError.
    void Open(const wxString& path, wxWindow* owner) {
        m_file = std::make_unique<FileSource>(PathBytes(path), [this] {
            if (!m_progress || Stopped()) return false;
            m_doc.DispatchWaitingMessages();
            return !Stopped();
        });
        m_progress = std::make_unique<CProgressDlg>(m_file->Length(), wxString::FromUTF8("Обработка файла"), owner);
        // A plain file that no one can change while its errors are kept as
        // places in it: the scan then copies nothing.
        if (m_view) {
            if (std::unique_ptr<HeldFile> held = HoldFile(*m_file))
                m_view->HoldExport(std::move(held), std::string(PathForDisplay(path).utf8_str()));
        }
    }

    ScanResult Run(const CStringDict& dict) {
        LineReader reader(*m_file);
        return RunScan(reader, dict, *this, RecordDetail::Full);
    }

    // The view keeps the record's place in the export, or field 9 and the
    // text as read; it converts and splits them only when the user opens
    // the error.
    void OnFault(RecordScanner& record) override {
        if (m_view) {
            const RecordPlace place{record.Begin(), record.End()};
            m_view->AddError(record.Number(), record.Kinds(), record.NineBlock(), record.TextBlock(), &place);
        }
        ++m_errorCount;
    }

    // While the export is held, nothing of a record but its number and kinds
    // is needed; once it is let go of, the view keeps copies.
    RecordDetail NextDetail(RecordDetail) override {
        return m_view && m_view->HoldsExport() ? RecordDetail::Summary : RecordDetail::Full;
    }

    bool OnRecordClosed(std::uint64_t count, std::uint64_t position) override {
        if (Stopped()) return false;
        if (count % CTovlinDoc::kProgressEveryRecords == 0) {
            m_progress->SetPosition(position);
            m_progress->SetDocumentCount(count);
        }
        m_doc.PumpWaitingMessages();
        return true;
    }

    // Inside a record that runs for megabytes: the same answers to the user,
    // without waiting for the record to close.
    bool OnLongStretch(std::uint64_t position) override {
        if (Stopped()) return false;
        m_progress->SetPosition(position);
        m_doc.DispatchWaitingMessages();
        return true;
    }

    void OnEndOfInput() override {
        // The dialog and the file go before the last record is judged.
        m_progress.reset();
        m_file->Close();
    }

private:
    bool Stopped() const { return m_progress->IsCancelled() || m_closeRequested; }

    CTovlinDoc& m_doc;
    CDocView* m_view;
    std::int64_t& m_errorCount;
    const bool& m_closeRequested;
    std::unique_ptr<FileSource> m_file;
    std::unique_ptr<CProgressDlg> m_progress;
};

}  // namespace

void CTovlinDoc::OnFileOpen() {
    wxFileDialog dialog(nullptr, wxString::FromUTF8("Открытие"), wxString(), wxString(),
                        wxString::FromUTF8("Текстовые файлы Dos (*.*)|") + wxASCII_STR(kAllFilesPattern),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    const wxString path = GetChosenPath(dialog);
    if (path.empty()) return;
    ScanFile(path);
}

void CTovlinDoc::ScanFile(const wxString& path) {
    // A name that is not UTF-8 shows with replacement characters; the file
    // itself is opened by its bytes.
    if (m_pWindow) m_pWindow->SetCaption(wxASCII_STR("Tovlin - ") + PathForDisplay(path));
    wxWindow* owner = m_pWindow ? m_pWindow->GetOwnerWindow() : nullptr;
    m_bScanning = true;
    m_nErrorCount = 0;
    m_bCloseRequested = false;
    // The first pump of a scan shows its rows and disables the commands at once.
    m_lastRefresh = {};

    ScanResult result = ScanResult::Completed;
    bool failed = false;
    try {
        WindowScan scan(*this, m_pView, m_nErrorCount, m_bCloseRequested);
        scan.Open(path, owner);
        result = scan.Run(m_dict);
    } catch (const ReadCancelled&) {
        // Cancelled while waiting for input: as a cancel between records.
        result = ScanResult::Cancelled;
    } catch (const std::exception&) {
        // A failed open or read, a record that could not be kept (a full
        // disk under the temporary folder), or exhausted memory.
        failed = true;
    }
    if (failed) {
        // One message, once the dialog is gone; the rows found so far stay.
        AppMessageBox("Ошибка чтения файла " + std::string(PathForDisplay(path).utf8_str()) + ".", MsgIcon::Error);
        result = ScanResult::Cancelled;
    }
    m_bScanning = false;

    if (m_bCloseRequested) {
        // The main window asked to close while the scan ran: close it now,
        // once this command has returned.
        m_bCloseRequested = false;
        if (m_pWindow) m_pWindow->CloseLater();
        return;
    }
    if (result == ScanResult::Completed) {
        char text[64];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(m_nErrorCount));
        AppMessageBox("Найдено " + std::string(text) + " ошибок типа 1.5", MsgIcon::Information);
    }
}

void CTovlinDoc::PumpWaitingMessages() {
    if (++m_nPumpCalls < kPumpEveryCalls) return;
    m_nPumpCalls = 0;
    DispatchWaitingMessages();
}

void CTovlinDoc::DispatchWaitingMessages() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) return;
    // The pump comes round every few hundred microseconds, far more often
    // than input or a timer tick can arrive; asking the window system each
    // time would cost the scan more than the messages themselves.
    const auto now = std::chrono::steady_clock::now();
    const bool refresh = now - m_lastRefresh >= kRefreshInterval;
    if (refresh) {
        m_lastRefresh = now;
        // The list takes on the new rows here, recomputes its scroll range
        // in the idle processing below and repaints with the next messages.
        if (m_pView) m_pView->ShowPendingRows();
    }
    if (now - m_lastQueueCheck >= kQueueCheckInterval) {
        m_lastQueueCheck = now;
        for (int i = 0; i < kMaxDispatches && loop->Pending(); ++i) loop->Dispatch();
    }
    // Events queued inside the program (CallAfter, QueueEvent) wait in wx's
    // own queue, which the window system knows nothing of; looking there is
    // cheap.
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    // Then the idle processing, where the enabling of the commands reaches
    // the toolbar.
    if (refresh)
        for (int i = 0; i < kMaxIdleRounds && loop->ProcessIdle(); ++i) {}
}

}  // namespace tovlin
