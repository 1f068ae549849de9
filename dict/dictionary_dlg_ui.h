#pragma once
/// The dictionary editor dialog.

#include <functional>
#include <string>

#include <wx/dialog.h>

#include "dict/dict_import.h"

class wxButton;
class wxListEvent;

namespace tovlin {

class CStringDict;
class CTypeAheadListCtrl;

/// Lists the entries of a working dictionary with their numbers and lets the
/// user type new ones in, delete the selected ones, clear the dictionary or
/// import kinds from a text file. It changes only the dictionary it is given;
/// its caller asks IsModified once it has ended.
class CDictionaryDlg : public wxDialog {
public:
    enum { IDD = 130 };

    /// Control ids of the dialog.
    static constexpr int IDC_IMPORT = 1000;
    static constexpr int IDC_CLEAR = 1001;
    static constexpr int IDC_DELETE = 1002;
    static constexpr int IDC_ADD = 1003;
    static constexpr int IDC_COUNT = 1004;
    static constexpr int IDC_LIST = 1005;
    static constexpr int IDC_NEW_ENTRY = 1006;

    /// Builds the dialog on `pDict`, which it does not own, with the window
    /// caption and the entry column's title.
    CDictionaryDlg(CStringDict* pDict, const wxString& caption, const wxString& columnTitle,
                   wxWindow* pParent = nullptr);

    /// Rebuilds the list and the count from the working dictionary, with the
    /// list painted once afterwards. No row is selected after it.
    void FillList();

    /// Whether a command changed the working dictionary; the caller reads it
    /// once the dialog has ended. It never goes back to false.
    bool IsModified() const { return m_bModified; }

    /// Reads the import file at `path` (UTF-8) in `encoding`, telling
    /// `progress` how far it has come. Throws on any failure, ImportCancelled
    /// when `progress` stopped it.
    using ImportReader =
        std::function<ImportedLines(const std::string& path, ImportEncoding encoding, ImportProgress* progress)>;
    /// Replaces the reading of the import file, so that tests can make a read
    /// fail or take long; the dialog reads from disk otherwise.
    void SetImportReader(ImportReader reader);

private:
    ImportReader m_readImport;

    CStringDict* m_pDict;
    wxString m_strCaption;
    wxString m_strColumnTitle;
    // Set by every command that changes the working dictionary.
    bool m_bModified = false;
    wxString m_strCount;
    CTypeAheadListCtrl* m_listDict;
    wxString m_strNewEntry;

    void CreateControls();
    /// Widens the number column when the last row number no longer fits.
    void FitColumns();
    int EntryHeaderWidth() const;

    void OnInitDialog(wxInitDialogEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnItemChangedList(wxListEvent& event);
    void OnChangeNewEntry(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);

    wxButton* Button(int id) const;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tovlin
