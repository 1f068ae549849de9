#include "scan/tovlin_doc_ui.h"

#include "dict/dict_file.h"
#include "platform/data_path.h"
#include "platform/message_box.h"
#include "scan/doc_command_ids.h"
#include "scan/doc_view_ui.h"

namespace tovlin {

wxBEGIN_EVENT_TABLE(CTovlinDoc, wxEvtHandler)
    EVT_MENU(wxID_OPEN, CTovlinDoc::OnFileOpenCommand)
    EVT_MENU(ID_DICTIONARY, CTovlinDoc::OnDictionaryCommand)
    EVT_UPDATE_UI(wxID_OPEN, CTovlinDoc::OnUpdateScanCommands)
    EVT_UPDATE_UI(ID_DICTIONARY, CTovlinDoc::OnUpdateScanCommands)
wxEND_EVENT_TABLE()

CTovlinDoc::CTovlinDoc() : CTovlinDoc(LocateDictFile()) {}

CTovlinDoc::CTovlinDoc(const DictLocation& where)
    : m_strDictPath(where.path), m_strDictSource(where.source), m_bDictInDataFolder(!where.beside) {
    LoadDictionary();
}

CTovlinDoc::CTovlinDoc(std::string dictPath) : CTovlinDoc(DictLocation{dictPath, dictPath, true}) {}

CTovlinDoc::~CTovlinDoc() = default;

bool CTovlinDoc::SaveModified() {
    if (!m_bDictChanged) return true;
    m_bDictChanged = false;
    return SaveDictionary();
}

void CTovlinDoc::SetDictionary(CStringDict dict) {
    m_dict = std::move(dict);
    m_bDictChanged = true;
}

bool CTovlinDoc::LoadDictionary() {
    // Never waits: a FIFO or a device in the file's place must not keep the
    // window from coming up.
    const DictFileState state = ReadDictFile(m_strDictSource, m_dict, Waiting::Never);
    m_dictAsRead = m_dict;
    // Only a file that the save replaces needs its bytes kept.
    m_bKeepOldDict = state == DictFileState::Partial && m_strDictSource == m_strDictPath;
    return state == DictFileState::Whole;
}

bool CTovlinDoc::SaveDictionary() {
    try {
        // Another copy of the program may have written dict.dat since this
        // one read it: then only this copy's own additions and removals go
        // over what is there now, so that neither copy's changes are lost.
        CStringDict now;
        if (ReadDictFile(m_strDictPath, now, Waiting::Never) == DictFileState::Whole && !(now == m_dictAsRead)) {
            m_dict = ApplyDictChanges(m_dictAsRead, m_dict, now);
            m_bKeepOldDict = false;  // the file is whole now
        }
        // What could not be read is not thrown away by the save: its bytes
        // stay beside the new file.
        if (m_bKeepOldDict) KeepCopyBeside(m_strDictPath);
        m_bKeepOldDict = false;
        // The user's data folder may not exist yet.
        if (m_bDictInDataFolder) MakeFoldersFor(m_strDictPath);
        // A write-protected file is refused; a failure leaves the old file whole.
        SaveDictFile(m_strDictPath, m_dict);
        m_dictAsRead = m_dict;
        return true;
    } catch (const std::exception&) {
        AppMessageBox("Ошибка сохранения файла служебных данных!", MsgIcon::Error);
        return false;
    }
}

void CTovlinDoc::SetWindow(CDocWindow* window, CDocView* view) {
    m_pWindow = window;
    m_pView = view;
}

bool CTovlinDoc::OnNewDocument() { return true; }

bool CTovlinDoc::CanCloseFrame() {
    if (m_bScanning) m_bCloseRequested = true;
    return !m_bScanning;
}

void CTovlinDoc::OnDictionary() {
    // dict.dat is written when the main window closes, at the end of the run.
    if (m_dict.EditInDialog("Словарь видов документов", "Виды документов")) m_bDictChanged = true;
}

void CTovlinDoc::OnFileOpenCommand(wxCommandEvent&) { OnFileOpen(); }

void CTovlinDoc::OnDictionaryCommand(wxCommandEvent&) { OnDictionary(); }

void CTovlinDoc::OnUpdateScanCommands(wxUpdateUIEvent& event) {
    // Nor while the view reads an error back for its detail dialog: a scan
    // would empty the list under it, and the dictionary's dialog would hold it.
    event.Enable(!m_bScanning && !(m_pView && m_pView->IsOpeningError()));
}

}  // namespace tovlin
