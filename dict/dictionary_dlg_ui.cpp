#include "dict/dictionary_dlg_ui.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valgen.h>

#include "controls/list_cells.h"
#include "controls/type_ahead_list_ctrl.h"
#include "dict/import_progress_ui.h"
#include "dict/string_dict.h"
#include "platform/file_dialog_ui.h"
#include "platform/io.h"
#include "platform/line_reader.h"
#include "platform/message_box.h"
#include "platform/message_dialog_ui.h"
#include "platform/plain_button_ui.h"
#include "platform/wx_text.h"

namespace tovlin {

namespace {

constexpr int kSearchColumn = 1;
// Pixels at 96 DPI, scaled to the screen's.
constexpr int kNumberColumnWidth = 40;
// Room around a header's text.
constexpr int kHeaderPadding = 16;

ImportedLines ReadImportFromDisk(const std::string& path, ImportEncoding encoding, ImportProgress* progress) {
    // A pipe or a device could hold the window forever: a regular file only,
    // opened without waiting for a FIFO's writer.
    FileSource file(path, Waiting::Never);
    if (!file.IsRegular()) throw IoError("not a regular file: " + path);
    return ReadImportLines(file, encoding, LineReader::kDefaultBuffer, kImportMemoryAnyFile, progress);
}

}  // namespace

wxBEGIN_EVENT_TABLE(CDictionaryDlg, wxDialog)
    EVT_INIT_DIALOG(CDictionaryDlg::OnInitDialog)
    EVT_BUTTON(IDC_CLEAR, CDictionaryDlg::OnClear)
    EVT_BUTTON(IDC_DELETE, CDictionaryDlg::OnDelete)
    EVT_BUTTON(IDC_ADD, CDictionaryDlg::OnAdd)
    EVT_LIST_ITEM_SELECTED(IDC_LIST, CDictionaryDlg::OnItemChangedList)
    EVT_LIST_ITEM_DESELECTED(IDC_LIST, CDictionaryDlg::OnItemChangedList)
    EVT_LIST_ITEM_FOCUSED(IDC_LIST, CDictionaryDlg::OnItemChangedList)
    EVT_TEXT(IDC_NEW_ENTRY, CDictionaryDlg::OnChangeNewEntry)
    EVT_BUTTON(IDC_IMPORT, CDictionaryDlg::OnImport)
wxEND_EVENT_TABLE()

CDictionaryDlg::CDictionaryDlg(CStringDict* pDict, const wxString& caption, const wxString& columnTitle,
                               wxWindow* pParent)
    : wxDialog(pParent, IDD, wxASCII_STR("Dialog")),
      m_readImport(ReadImportFromDisk),
      m_pDict(pDict),
      m_strCaption(caption),
      m_strColumnTitle(columnTitle),
      m_listDict(new CTypeAheadListCtrl(kSearchColumn)) {
    CreateControls();
}

void CDictionaryDlg::SetImportReader(ImportReader reader) { m_readImport = std::move(reader); }

void CDictionaryDlg::CreateControls() {
    // Children in tab order: the list, the new entry, then the buttons.
    auto* countCaption = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Количество документов:"));
    auto* count = new wxStaticText(this, IDC_COUNT, wxASCII_STR("Static"));
    count->SetValidator(wxGenericValidator(&m_strCount));

    m_listDict->Create(this, IDC_LIST, wxDefaultPosition, wxDLG_UNIT(this, wxSize(190, 140)),
                       wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_SUNKEN);
    m_listDict->SetTextSource([this](long row, long column, std::size_t maxChars) {
        if (column == 0) return wxString::Format(wxS("%i"), static_cast<int>(row) + 1);
        return row < m_pDict->GetCount() ? CellText(m_pDict->GetAt(static_cast<int>(row)), maxChars) : wxString();
    });

    auto* entryCaption = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Новый документ"));
    auto* entry = new wxTextCtrl(this, IDC_NEW_ENTRY);
    entry->SetValidator(wxGenericValidator(&m_strNewEntry));

    auto* add = new wxButton(this, IDC_ADD, wxString::FromUTF8("Внести"));
    auto* import = new wxButton(this, IDC_IMPORT, wxString::FromUTF8("Из файла"));
    auto* remove = new wxButton(this, IDC_DELETE, wxString::FromUTF8("Удалить"));
    auto* clear = new wxButton(this, IDC_CLEAR, wxString::FromUTF8("Очистить"));
    auto* ok = NewPlainButton(this, wxID_OK, wxASCII_STR("OK"));
    auto* cancel = NewPlainButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена"));
    add->SetDefault();
    add->Disable();
    remove->Disable();

    const wxSizerFlags label = wxSizerFlags().Left();
    const int gap = wxDLG_UNIT(this, wxSize(4, 4)).x;

    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(countCaption, wxSizerFlags().Centre());
    countRow->AddSpacer(gap);
    countRow->Add(count, wxSizerFlags(1).Centre());

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(countRow, wxSizerFlags().Expand());
    left->AddSpacer(gap / 2);
    left->Add(m_listDict, wxSizerFlags(1).Expand());
    left->AddSpacer(gap);
    left->Add(entryCaption, label);
    left->AddSpacer(gap / 2);
    left->Add(entry, wxSizerFlags().Expand());

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // The buttons start level with the list.
    buttons->AddSpacer(count->GetBestSize().y + gap / 2);
    for (wxButton* b : {add, import, remove, clear}) buttons->Add(b, wxSizerFlags().Expand().Border(wxBOTTOM, gap / 2));
    buttons->AddStretchSpacer();
    buttons->Add(ok, wxSizerFlags().Expand().Border(wxBOTTOM, gap / 2));
    buttons->Add(cancel, wxSizerFlags().Expand());

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, wxSizerFlags(1).Expand().Border(wxALL, gap * 2));
    top->Add(buttons, wxSizerFlags().Expand().Border(wxTOP | wxBOTTOM | wxRIGHT, gap * 2));
    SetSizerAndFit(top);
}

void CDictionaryDlg::OnInitDialog(wxInitDialogEvent& event) {
    // The framework's part: the data members into the controls.
    event.Skip();
    TransferDataToWindow();
    SetTitle(m_strCaption);

    if (m_listDict->GetColumnCount() == 0) {
        m_listDict->AppendColumn(wxASCII_STR("#"), wxLIST_FORMAT_RIGHT, FromDIP(kNumberColumnWidth));
        m_listDict->AppendColumn(m_strColumnTitle, wxLIST_FORMAT_LEFT, 0);
    }
    // The entry column fills the rest of the list's width, its header in any
    // case; room is kept for the vertical scroll bar that many rows bring.
    const int rest = m_listDict->GetClientSize().x - FromDIP(kNumberColumnWidth) -
                     wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_listDict);
    m_listDict->SetColumnWidth(1, std::max(rest, EntryHeaderWidth()));

    FillList();
    m_listDict->SetFocus();
}

void CDictionaryDlg::FillList() {
    // Drawing is held off while the rows change, and the list is painted
    // once, background included, afterwards.
    m_listDict->Freeze();
    m_listDict->DeleteAllItems();
    m_listDict->SetItemCount(m_pDict->GetCount());
    FitColumns();
    m_strCount = wxString::Format(wxS("%i"), m_pDict->GetCount());
    m_listDict->Thaw();
    m_listDict->Refresh(true);
    TransferDataToWindow();
}

int CDictionaryDlg::EntryHeaderWidth() const {
    int headerWidth = 0;
    m_listDict->GetTextExtent(m_strColumnTitle, &headerWidth, nullptr);
    return headerWidth + FromDIP(kHeaderPadding);
}

void CDictionaryDlg::FitColumns() {
    if (m_listDict->GetColumnCount() < 2) return;
    // The numbers stay readable however many entries there are; the entry
    // column gives up the room they take.
    const int added = FitNumberColumn(*m_listDict, 0, m_pDict->GetCount(), FromDIP(kNumberColumnWidth));
    if (added > 0) m_listDict->SetColumnWidth(1, std::max(m_listDict->GetColumnWidth(1) - added, EntryHeaderWidth()));
}

void CDictionaryDlg::OnChangeNewEntry(wxCommandEvent&) {
    TransferDataFromWindow();
    Button(IDC_ADD)->Enable(!m_strNewEntry.empty());
}

void CDictionaryDlg::OnItemChangedList(wxListEvent&) {
    Button(IDC_DELETE)->Enable(m_listDict->GetSelectedItemCount() > 0);
}

void CDictionaryDlg::OnAdd(wxCommandEvent&) {
    TransferDataFromWindow();
    // The duplicate message comes from Add; the typed text stays then.
    if (!m_pDict->Add(ToAnsi(m_strNewEntry))) return;
    m_pDict->Sort();
    m_bModified = true;
    FillList();
    m_strNewEntry.clear();
    TransferDataToWindow();
    Button(IDC_ADD)->Disable();
}

void CDictionaryDlg::OnDelete(wxCommandEvent&) {
    const int selected = m_listDict->GetSelectedItemCount();
    if (selected > 0) {
        std::vector<unsigned> rows;
        rows.reserve(static_cast<std::size_t>(selected));
        long row = -1;
        for (int i = 0; i < selected; ++i) {
            row = m_listDict->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
            if (row < 0) break;
            rows.push_back(static_cast<unsigned>(row));
        }
        // All in one pass, as removing them from the highest index down would.
        m_pDict->RemoveAt(rows);
        FillList();
        m_bModified = true;
    }
    Button(IDC_DELETE)->Disable();
}

void CDictionaryDlg::OnClear(wxCommandEvent&) {
    if (ShowMessageBox(this, wxString::FromUTF8("Очистить словарь?"), wxYES_NO | wxICON_QUESTION) != wxID_YES) return;
    m_pDict->RemoveAll();
    m_bModified = true;
    FillList();
}

void CDictionaryDlg::OnImport(wxCommandEvent&) {
    const wxString files = wxASCII_STR("|") + wxASCII_STR(kAllFilesPattern);
    wxFileDialog dialog(this, wxString::FromUTF8("Открытие"), wxString(), wxString(),
                        wxString::FromUTF8("Все файлы Dos (*.*)") + files + wxASCII_STR("|") +
                            wxString::FromUTF8("Все файлы Windows (*.*)") + files,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    const wxString path = GetChosenPath(dialog);
    if (path.empty()) return;
    const ImportEncoding encoding = dialog.GetFilterIndex() == 0 ? ImportEncoding::Dos : ImportEncoding::Windows;

    // The whole file is read before the dictionary is touched, and a failure
    // anywhere leaves the dictionary and the list as they were; so does a
    // cancel in the progress window that a long import shows. The file is
    // opened by the bytes of its name.
    bool added = false;
    try {
        wxBusyCursor busy;
        CImportProgress progress(this);
        ImportedLines lines = m_readImport(PathBytes(path), encoding, &progress);
        added = AddImportedLines(*m_pDict, lines, &progress);
        // The window answers while a large file's lines are given back; a
        // cancel now comes too late to matter.
        const std::size_t count = lines.Count();
        lines.Release([&] { progress.OnProgress(ImportStep::Adding, count, count); });
    } catch (const ImportCancelled&) {
        return;
    } catch (const std::exception&) {
        AppMessageBox("Ошибка чтения файла!", MsgIcon::Error);
        return;
    }
    if (added) m_bModified = true;
    FillList();
}

wxButton* CDictionaryDlg::Button(int id) const { return wxStaticCast(FindWindow(id), wxButton); }

}  // namespace tovlin
