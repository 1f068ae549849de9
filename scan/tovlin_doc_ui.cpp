#include "scan/tovlin_doc_ui.h"

#include <sys/stat.h>  // stat

#include "dict/dict_file.h"
#include "platform/exe_path.h"
#include "platform/message_box.h"
#include "scan/doc_command_ids.h"

namespace tovlin {

namespace {

// A dict.dat without any write permission was made read-only on purpose and
// is not replaced, also not by root, whom its permissions do not stop.
bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CTovlinDoc, wxEvtHandler)
    EVT_MENU(wxID_OPEN, CTovlinDoc::OnFileOpenCommand)
    EVT_MENU(ID_DICTIONARY, CTovlinDoc::OnDictionaryCommand)
    EVT_UPDATE_UI(wxID_OPEN, CTovlinDoc::OnUpdateScanCommands)
    EVT_UPDATE_UI(ID_DICTIONARY, CTovlinDoc::OnUpdateScanCommands)
wxEND_EVENT_TABLE()

CTovlinDoc::CTovlinDoc() : CTovlinDoc(PathBeside(ExecutablePath(), "dict.dat")) {}

CTovlinDoc::CTovlinDoc(std::string dictPath) : m_strDictPath(std::move(dictPath)) { LoadDictionary(); }

CTovlinDoc::~CTovlinDoc() {
    if (m_bDictChanged) SaveDictionary();
}

bool CTovlinDoc::LoadDictionary() { return LoadDictFile(m_strDictPath, m_dict); }

bool CTovlinDoc::SaveDictionary() {
    bool saved = false;
    if (!IsReadOnlyFile(m_strDictPath)) {
        try {
            SaveDictFile(m_strDictPath, m_dict);
            saved = true;
        } catch (const std::exception&) {
            // Creating, writing or renaming failed; the old file is untouched.
        }
    }
    if (!saved) AppMessageBox("Ошибка сохранения файла служебных данных!", MsgIcon::Error);
    return saved;
}

void CTovlinDoc::SetWindow(CDocWindow* window, CTovlinView* view) {
    m_pWindow = window;
    m_pView = view;
}

bool CTovlinDoc::OnNewDocument() { return true; }

bool CTovlinDoc::CanCloseFrame() {
    if (m_bScanning) m_bCloseRequested = true;
    return !m_bScanning;
}

void CTovlinDoc::OnDictionary() {}

void CTovlinDoc::OnFileOpenCommand(wxCommandEvent&) { OnFileOpen(); }

void CTovlinDoc::OnDictionaryCommand(wxCommandEvent&) { OnDictionary(); }

void CTovlinDoc::OnUpdateScanCommands(wxUpdateUIEvent& event) { event.Enable(!m_bScanning); }

}  // namespace tovlin
