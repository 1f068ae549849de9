#pragma once
/// The one document of the program: the dictionary of document kinds, where it
/// is stored, and the state of the scan.

#include <chrono>
#include <cstdint>
#include <string>

#include <wx/string.h>

#include <wx/event.h>

#include "dict/string_dict.h"

namespace tovlin {

class CDocView;
class CDocWindow;
struct DictLocation;

/// Owns the dictionary for the whole run, loads dict.dat when it is created;
/// the main window has it written back when it closes (SaveModified).
/// Handles File > Open (the scan) and the dictionary command, and disables
/// both while a scan runs or the view reads an error back. The main window
/// and the view are handed to it when the window is built.
class CTovlinDoc : public wxEvtHandler {
public:
    /// Loads dict.dat from where LocateDictFile puts it: beside the running
    /// executable, or in the user's data folder for a system-wide install.
    CTovlinDoc();
    /// Keeps the dictionary in `where.path`, read from `where.source`.
    explicit CTovlinDoc(const DictLocation& where);
    /// Keeps and reads the dictionary at `dictPath`; tests keep their files
    /// apart from the program's this way.
    explicit CTovlinDoc(std::string dictPath);
    ~CTovlinDoc() override;

    CTovlinDoc(const CTovlinDoc&) = delete;
    CTovlinDoc& operator=(const CTovlinDoc&) = delete;

    /// Reads m_strDictSource into m_dict, silently. On failure m_dict keeps the
    /// entries read before it.
    bool LoadDictionary();
    /// Writes m_dict to m_strDictPath; a failure leaves the old file as it was
    /// and is reported to the user. A file that LoadDictionary could not read
    /// whole is first kept beside it (dict.dat.bak). When another copy of the
    /// program has written the file since it was read, only the entries added
    /// and removed here are applied to it (ApplyDictChanges), and m_dict
    /// becomes what was written.
    bool SaveDictionary();

    /// Writes the dictionary if it was changed during the run, once: the
    /// main window calls it when it closes. Returns false when a write failed
    /// (the user has been told).
    bool SaveModified();

    /// Attaches the main window and the view that shows the errors; either
    /// may be nullptr (no window: no caption, no owner, no rows). Both must
    /// outlive the document or be detached first.
    void SetWindow(CDocWindow* window, CDocView* view);

    /// The framework's new-document command: the one document stays as it
    /// is (the dictionary, the last scan's count), so there is nothing to do.
    bool OnNewDocument();

    /// The dictionary of document kinds.
    const CStringDict& GetDictionary() const { return m_dict; }
    /// Takes over `dict` as the dictionary, to be written when the window closes.
    void SetDictionary(CStringDict dict);
    /// Whether the dictionary was changed during the run and not yet written.
    bool IsDictionaryChanged() const { return m_bDictChanged; }
    /// Where the dictionary is kept.
    const std::string& GetDictPath() const { return m_strDictPath; }
    /// Whether a scan runs now.
    bool IsScanning() const { return m_bScanning; }
    /// Marks a scan as running, which disables File > Open and the
    /// dictionary command; the scan does it, and a test may.
    void SetScanning(bool scanning) { m_bScanning = scanning; }
    /// Faulty records of the current or the last scan.
    std::int64_t GetErrorCount() const { return m_nErrorCount; }

    /// False while a scan runs: the scan works on this document and its view.
    /// The refused close is remembered: the scan is cancelled and the main
    /// window closed as soon as the scan has returned.
    bool CanCloseFrame();

    /// File > Open: asks for an export file and scans it.
    void OnFileOpen();
    /// Scans the export file at `path` as if it had been chosen in the file
    /// dialog of File > Open.
    void ScanFile(const wxString& path);
    /// Lets waiting window messages through on every kPumpEveryCalls-th call
    /// during a scan.
    void PumpWaitingMessages();
    /// Lets waiting window messages through now, asking the window system at
    /// most every kQueueCheckInterval; every kRefreshInterval also shows the
    /// rows found meanwhile and runs the idle processing. Used by the pump,
    /// inside a long record and while the export has no input.
    void DispatchWaitingMessages();
    /// The dictionary command: edits a copy of the dictionary in its dialog
    /// and takes it over on OK after a change, to be written at the end of
    /// the run.
    void OnDictionary();

    /// The scan reports the position and the document count to the progress
    /// dialog after every this many records.
    static constexpr std::uint32_t kProgressEveryRecords = 10;
    /// PumpWaitingMessages lets messages through on every this many calls.
    static constexpr int kPumpEveryCalls = 30;
    /// How long the pump may go without asking the window system whether
    /// anything waits: a message found this much later cannot be told apart.
    static constexpr std::chrono::milliseconds kQueueCheckInterval{10};
    /// How often the pump shows new rows and runs the idle processing (which
    /// enables the toolbar): ten times a second, as fast as anyone can follow.
    static constexpr std::chrono::milliseconds kRefreshInterval{100};

private:
    CStringDict m_dict;
    std::string m_strDictPath;
    // The file the dictionary is read from: m_strDictPath, or the starting
    // dictionary beside the executable while the user has none of their own.
    std::string m_strDictSource;
    bool m_bDictChanged = false;
    bool m_bScanning = false;
    std::int64_t m_nErrorCount = 0;
    // m_strDictPath lies in the user's data folder, which a save creates.
    bool m_bDictInDataFolder = false;
    CDocWindow* m_pWindow = nullptr;
    CDocView* m_pView = nullptr;
    // dict.dat was there but not read whole; its bytes are kept before the
    // first save replaces it.
    bool m_bKeepOldDict = false;
    // The dictionary as read or last written: what this copy of the program
    // changed is told from it when another copy has written dict.dat since.
    CStringDict m_dictAsRead;
    // Calls of PumpWaitingMessages, counted across scans for the whole run.
    int m_nPumpCalls = 0;
    // When the pump last asked the window system for messages, and last
    // refreshed the list and the toolbar.
    std::chrono::steady_clock::time_point m_lastQueueCheck{};
    std::chrono::steady_clock::time_point m_lastRefresh{};
    // The main window asked to close while a scan ran.
    bool m_bCloseRequested = false;

    void OnFileOpenCommand(wxCommandEvent& event);
    void OnDictionaryCommand(wxCommandEvent& event);
    void OnUpdateScanCommands(wxUpdateUIEvent& event);

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tovlin
