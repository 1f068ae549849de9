// The dictionary editor dialog as the user works it: typing, adding,
// deleting, clearing and importing, with message boxes and the file dialog
// answered through wxTEST_DIALOG.
#include "tests/support/main_window_test.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#endif

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/command_ids.h"
#include "controls/list_cells.h"
#include "controls/title_tip.h"
#include "controls/type_ahead_list_ctrl.h"
#include "dict/dict_file.h"
#include "dict/dictionary_dlg_ui.h"
#include "dict/import_progress_ui.h"
#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "platform/io.h"
#include "platform/wx_text.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_patterns.h"
#include "tests/support/list_input.h"
#include "tests/support/message_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_text.h"

namespace tovlin::test {
namespace {

using Dlg = CDictionaryDlg;

// Takes the entries in the order given, after turning each into code page 1251 bytes, and does not
// sort them. Tests lean on that: a start of УКАЗ, АКТ still reads УКАЗ, АКТ after an import or a
// refused add, while a successful add through the dialog brings АКТ to the front.
CStringDict DictOf(std::initializer_list<std::string_view> utf8) {
    CStringDict dict;
    for (const auto& e : Cp1251Lines(utf8)) dict.Add(e);
    return dict;
}

/// The "Из файла" file dialog: checks its filter and answers with `path`
/// and the filter entry `filterIndex`, or cancels when `path` is empty.
class ExpectImportFile : public wxExpectModalBase<wxFileDialog, ExpectImportFile> {
public:
    ExpectImportFile(std::string path, int filterIndex) : m_path(std::move(path)), m_filterIndex(filterIndex) {}

protected:
    // Runs in place of the file dialog's own modal loop, and what it returns is what the calling
    // code gets from ShowModal. The checks come before the cancel branch, so a cancelled import
    // has its dialog checked too.
    int OnInvoked(wxFileDialog* dlg) const override {
        // A wildcard is a chain of description and pattern joined by "|". Both entries carry the
        // same pattern, so choosing one does not change which files are listed; it tells the
        // dialog which encoding to read with.
        EXPECT_EQ(dlg->GetWildcard().utf8_string(), "Все файлы Dos (*.*)|" + std::string(test::kAllFilesPattern) +
                                                        "|Все файлы Windows (*.*)|" + test::kAllFilesPattern);
        EXPECT_EQ(dlg->GetFilterIndex(), 0) << "the first entry is preselected";
        EXPECT_TRUE(dlg->HasFlag(wxFD_OPEN) && dlg->HasFlag(wxFD_FILE_MUST_EXIST));
        if (m_path.empty()) return wxID_CANCEL;
        dlg->SetPath(wxString::FromUTF8(m_path));
        // Entry 0 means Dos text and entry 1 Windows text to the tests below, in the order of the
        // wildcard.
        dlg->SetFilterIndex(m_filterIndex);
        return wxID_OK;
    }

private:
    std::string m_path;
    int m_filterIndex;
};

/// The question of "Очистить", answered with `answer`.
class ExpectClearQuestion : public wxExpectModalBase<wxMessageDialogBase, ExpectClearQuestion> {
public:
    explicit ExpectClearQuestion(int answer) : m_answer(answer) {}

protected:
    int OnInvoked(wxMessageDialogBase* dlg) const override {
        EXPECT_EQ(dlg->GetMessage().utf8_string(), "Очистить словарь?");
        EXPECT_EQ(dlg->GetCaption().utf8_string(), "Tovlin");
        const long style = dlg->GetMessageDialogStyle();
        EXPECT_EQ(style & wxICON_MASK, wxICON_QUESTION);
        // The mask keeps the button bits alone, so the comparison fails if a Cancel or OK button
        // is added as well as when Yes or No is gone.
        EXPECT_EQ(style & (wxYES_NO | wxCANCEL | wxOK), wxYES_NO);
        return m_answer;
    }

private:
    int m_answer;
};

/// The dialog's list, found by its control id.
CTypeAheadListCtrl& ListOf(const Dlg& dlg) {
    // The cast gives null both when no window has the id and when the window is of another class.
    // An exception reports either case, because ASSERT macros need a function returning void and
    // this one must return a reference.
    auto* list = dynamic_cast<CTypeAheadListCtrl*>(dlg.FindWindow(Dlg::IDC_LIST));
    if (!list) throw std::logic_error("the dialog has no type-ahead list");
    return *list;
}

/// What the user sees of a dictionary dialog, and what they do with it.
class DialogUser {
public:
    // Keeps a reference, not ownership: the dialog must outlive this object, or at least not be
    // used through it once destroyed. The controls are looked up anew on each call, so nothing
    // else is cached.
    explicit DialogUser(Dlg& dlg) : m_dlg(dlg) {}

    wxButton* Button(int id) const { return wxStaticCast(m_dlg.FindWindow(id), wxButton); }
    wxTextCtrl* Entry() const { return wxStaticCast(m_dlg.FindWindow(Dlg::IDC_NEW_ENTRY), wxTextCtrl); }
    CTypeAheadListCtrl& List() const { return ListOf(m_dlg); }

    /// The entry column, row by row, in UTF-8.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        // This is the cell text as the list draws it, not the stored bytes. Control characters
        // come out as pictures and a very long entry is cut near the column width, so tests about
        // exact contents read the dictionary instead.
        for (long r = 0; r < List().GetItemCount(); ++r) rows.push_back(List().GetItemText(r, 1).utf8_string());
        return rows;
    }
    /// The number column, row by row.
    std::vector<std::string> Numbers() const {
        std::vector<std::string> rows;
        for (long r = 0; r < List().GetItemCount(); ++r) rows.push_back(List().GetItemText(r, 0).utf8_string());
        return rows;
    }
    std::string Count() const { return m_dlg.FindWindow(Dlg::IDC_COUNT)->GetLabel().utf8_string(); }
    bool Enabled(int id) const { return Button(id)->IsEnabled(); }

    /// Replaces the text of the new-entry box, as typing does.
    void Type(const std::string& utf8) {
        // SetValue sends a text event, which ChangeValue would not. The dialog needs that event to
        // enable or disable Внести.
        Entry()->SetValue(wxString::FromUTF8(utf8));
        Flush();
    }
    /// Presses a button, which must be enabled.
    void Press(int id) {
        wxButton* button = Button(id);
        // A failed ASSERT leaves this method alone, not the test that called it. The failure is
        // recorded, no click is sent, and the caller goes on with its next statement.
        ASSERT_TRUE(button->IsEnabled()) << "button " << id << " is disabled";
        // The click is built by hand and handled synchronously, so the dialog's handler, with
        // whatever message or file dialog it opens, has finished when ProcessWindowEvent returns.
        // Mouse position and window stacking play no part.
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        Flush();
    }
    void Select(std::initializer_list<long> rows) {
        // Row numbers are zero-based, one less than the number shown in the first column. Rows
        // selected earlier stay selected, since nothing is cleared first.
        for (long r : rows) List().SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Flush();
    }
    std::vector<long> Selected() const { return RowsIn(List(), wxLIST_STATE_SELECTED); }

    /// "Из файла" answered with `path` and the filter entry.
    void Import(const std::string& path, int filterIndex) {
        // wxTEST_DIALOG puts its modal hook in place just for this one statement and reports a
        // failure if the expected dialog does not come up. An empty path makes the expectation
        // cancel.
        wxTEST_DIALOG(Press(Dlg::IDC_IMPORT), ExpectImportFile(path, filterIndex));
    }

private:
    Dlg& m_dlg;
};

// Reads the dictionary itself and not the list, so a comparison with it shows whether the dialog
// changed its data as well as its display.
std::vector<std::string> Utf8(const CStringDict& dict) {
    std::vector<std::string> out;
    for (int i = 0; i < dict.GetCount(); ++i) out.push_back(AnsiToUtf8(dict.GetAt(i)));
    return out;
}

/// A dictionary dialog shown on its own over a working dictionary.
class DictionaryDialog : public ::testing::Test {
protected:
    void Open(CStringDict start) {
        // The dialog is given the address of this member and edits it in place, which lets the
        // tests look at the result without closing the dialog. A test that opens several dialogs
        // must destroy the earlier one first, since this assignment replaces the dictionary under
        // it.
        dict = std::move(start);
        // Created on the heap because it goes through Destroy, which deletes the window later.
        // Show, unlike ShowModal, returns at once, so the test body can go on and work the
        // controls itself.
        dlg = new Dlg(&dict, wxString::FromUTF8("Словарь видов документов"), wxString::FromUTF8("Виды документов"));
        dlg->Show();
        // Without a window manager the keyboard focus would follow the mouse;
        // the dialog takes it for good.
        dlg->Raise();
        ASSERT_TRUE(
            WaitFor("the dialog to show and take focus", [&] { return dlg->IsShownOnScreen() && dlg->IsActive(); }));
        Flush();
        user = std::make_unique<DialogUser>(*dlg);
    }

    ~DictionaryDialog() override {
        // The order matters. The helper refers to the dialog, so it goes first. Destroy puts off
        // the deletion of a top-level window, and the Flush after it comes while the dictionary
        // the dialog points to still exists, since members are destroyed only after this body.
        user.reset();
        if (dlg) dlg->Destroy();
        Flush();
    }

    /// Rows, numbers and count agree with `expected` (UTF-8), in order.
    void ExpectShows(const std::vector<std::string>& expected) {
        EXPECT_EQ(user->Rows(), expected);
        std::vector<std::string> numbers;
        // The expected numbers are counted afresh from 1, so for three entries they are 1, 2, 3
        // whatever was there before. A delete that left gaps in the numbering would fail here.
        for (std::size_t i = 0; i < expected.size(); ++i) numbers.push_back(std::to_string(i + 1));
        EXPECT_EQ(user->Numbers(), numbers);
        EXPECT_EQ(user->Count(), std::to_string(expected.size()));
        // Compares the working dictionary too, so a list that looks right over wrong data is
        // caught.
        EXPECT_EQ(Utf8(dict), expected);
    }

    TempDir files;
    MessageCapture messages;
    CStringDict dict;
    // Null while no dialog is open. A test that destroys the dialog itself must reset this, or the
    // destructor would call Destroy on it a second time.
    Dlg* dlg = nullptr;
    std::unique_ptr<DialogUser> user;
};

TEST_F(DictionaryDialog, StartsWithTheDictionaryAndItsTexts) {
    Open(DictOf({"УКАЗ", "АКТ"}));
    EXPECT_EQ(dlg->GetTitle().utf8_string(), "Словарь видов документов");
    EXPECT_EQ(dlg->GetId(), 130);
    ExpectShows({"УКАЗ", "АКТ"});
    wxListItem header;
    // The mask names the fields GetColumn is asked to fill in, so it has to be set before the
    // calls.
    header.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
    ASSERT_EQ(user->List().GetColumnCount(), 2);
    user->List().GetColumn(0, header);
    EXPECT_EQ(header.GetText().utf8_string(), "#");
    EXPECT_EQ(header.GetAlign(), wxLIST_FORMAT_RIGHT);
    EXPECT_EQ(header.GetWidth(), 40);
    user->List().GetColumn(1, header);
    EXPECT_EQ(header.GetText().utf8_string(), "Виды документов");
    EXPECT_EQ(header.GetAlign(), wxLIST_FORMAT_LEFT);
    EXPECT_GT(header.GetWidth(), user->List().GetClientSize().x / 2) << "the entry column takes the rest";

    // The state right after opening: Внести is disabled because the box is empty, and Удалить
    // because no row is selected. The other four depend on neither.
    struct Control {
        int id;
        const char* label;
        bool enabled;
    };
    const Control controls[] = {
        {Dlg::IDC_ADD, "Внести", false},
        {Dlg::IDC_IMPORT, "Из файла", true},
        {Dlg::IDC_DELETE, "Удалить", false},
        {Dlg::IDC_CLEAR, "Очистить", true},
        {wxID_OK, "OK", true},
        {wxID_CANCEL, "Отмена", true},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(user->Button(c.id)->GetLabel().utf8_string(), c.label);
        EXPECT_EQ(user->Enabled(c.id), c.enabled) << c.label;
    }
    // Внести is the default button, not OK, so Enter in the new-entry box adds the text and does
    // not close the dialog.
    EXPECT_EQ(dlg->GetDefaultItem(), user->Button(Dlg::IDC_ADD));
    EXPECT_FALSE(dlg->IsModified());
    // The list has an inner window for its rows, and either of the two may be the one that holds
    // the focus.
    EXPECT_TRUE(user->List().HasFocus() || user->List().GetRowArea()->HasFocus());

    // Tab order: the list, the new entry, then the buttons as listed.
    std::vector<int> order;
    // Children are listed in the order that keyboard navigation follows. Static texts are left out
    // because they cannot take the focus.
    for (wxWindow* child : dlg->GetChildren())
        if (!dynamic_cast<wxStaticText*>(child)) order.push_back(child->GetId());
    EXPECT_EQ(order, (std::vector<int>{Dlg::IDC_LIST, Dlg::IDC_NEW_ENTRY, Dlg::IDC_ADD, Dlg::IDC_IMPORT,
                                       Dlg::IDC_DELETE, Dlg::IDC_CLEAR, wxID_OK, wxID_CANCEL}));
}

TEST_F(DictionaryDialog, AnEmptyDictionaryShowsNoRows) {
    Open(CStringDict());
    ExpectShows({});
    EXPECT_EQ(user->Count(), "0");
}

// Shows what becomes of typed text: outer spaces are cut, letters are raised to capitals, inner
// spaces stay as typed. Thus "  приказ " turns into ПРИКАЗ, while "о  внесении" keeps both its
// inner spaces. The duplicate case also shows that a refusal does not sort, as its rows remain
// УКАЗ, АКТ.
TEST_F(DictionaryDialog, AddNormalisesSortsAndRefusesDuplicates) {
    struct Case {
        const char* name;
        const char* typed;
        std::vector<std::string> shown;  // afterwards
        const char* message;             // the duplicate message, or nullptr
    };
    const Case cases[] = {
        {"small letters", "  приказ ", {"АКТ", "ПРИКАЗ", "УКАЗ"}, nullptr},
        {"present in another case", "Указ", {"УКАЗ", "АКТ"}, "Запись \"УКАЗ\" уже находится в словаре!"},
        {"two inner spaces", "о  внесении", {"АКТ", "О  ВНЕСЕНИИ", "УКАЗ"}, nullptr},
        {"spaces only", "   ", {"", "АКТ", "УКАЗ"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(DictOf({"УКАЗ", "АКТ"}));
        // The capture gathers messages over the whole test, so it is emptied for the count below
        // to belong to this case alone.
        messages.messages.clear();
        user->Type(c.typed);
        EXPECT_TRUE(user->Enabled(Dlg::IDC_ADD)) << "any text, spaces too, enables Внести";
        user->Press(Dlg::IDC_ADD);
        ExpectShows(c.shown);
        if (c.message) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, c.message);
            EXPECT_EQ(messages.messages[0].icon, MsgIcon::Error);
            EXPECT_EQ(user->Entry()->GetValue().utf8_string(), c.typed) << "the typed text stays";
            EXPECT_TRUE(user->Enabled(Dlg::IDC_ADD));
            EXPECT_FALSE(dlg->IsModified());
        } else {
            EXPECT_TRUE(messages.messages.empty());
            EXPECT_EQ(user->Entry()->GetValue(), wxString());
            EXPECT_FALSE(user->Enabled(Dlg::IDC_ADD));
            EXPECT_TRUE(dlg->IsModified());
        }
        // Each case gets a fresh dialog and dictionary. From here until the next Open the helper
        // still refers to the destroyed dialog and must not be used.
        dlg->Destroy();
        dlg = nullptr;
        Flush();
    }
}

TEST_F(DictionaryDialog, TheEmptyEntryIsAddedOnce) {
    Open(DictOf({"УКАЗ"}));
    // Two spaces and one space both trim down to the empty entry, so the second add is refused as
    // a duplicate although the typed texts differ.
    user->Type("  ");
    user->Press(Dlg::IDC_ADD);
    user->Type(" ");
    user->Press(Dlg::IDC_ADD);
    ExpectShows({"", "УКАЗ"});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Запись \"\" уже находится в словаре!");
}

TEST_F(DictionaryDialog, EnterInTheNewEntryAdds) {
    Open(DictOf({"УКАЗ"}));
    // The key press below is sent to whichever window has the focus, so the box must have it
    // first.
    user->Entry()->SetFocus();
    user->Type("Order");
    TypeChar(WXK_RETURN);
    // The key arrives as an event some time after it is sent, hence a wait and not an immediate
    // check.
    EXPECT_TRUE(WaitFor("the entry to be added", [&] { return user->Rows().size() == 2; }));
    ExpectShows({"ORDER", "УКАЗ"});
    // With the box empty, Внести is disabled and Enter adds nothing.
    TypeChar(WXK_RETURN);
    ExpectShows({"ORDER", "УКАЗ"});
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(DictionaryDialog, DeletesTheSelectedRowsAndRenumbers) {
    Open(DictOf({"А", "Б", "В", "Г", "Д", "Е", "Ж"}));
    EXPECT_FALSE(user->Enabled(Dlg::IDC_DELETE));
    // The rows are Б, Г and Ж, the last being the end of the list. Indexes shift as rows go: once
    // row 1 is out, index 3 means Д and no longer Г. Deleting upwards without allowing for that
    // would take the wrong entries.
    user->Select({1, 3, 6});
    EXPECT_TRUE(user->Enabled(Dlg::IDC_DELETE)) << "a selection enables Удалить";
    user->Press(Dlg::IDC_DELETE);
    ExpectShows({"А", "В", "Д", "Е"});
    EXPECT_TRUE(user->Selected().empty());
    EXPECT_FALSE(user->Enabled(Dlg::IDC_DELETE));
    EXPECT_TRUE(dlg->IsModified());
}

TEST_F(DictionaryDialog, DeleteWithNoRowSelectedChangesNothing) {
    // A refill leaves no row selected but Удалить as it was.
    struct Case {
        const char* name;
        // Brings about the state under test: the list is filled again, by an add or by an import,
        // after a row was selected.
        std::function<void(DialogUser&, TempDir&)> refill;
        std::vector<std::string> shown;
        bool modified;  // by the refill
    };
    const Case cases[] = {
        {"after an add",
         [](DialogUser& user, TempDir&) {
             user.Type("В");
             user.Press(Dlg::IDC_ADD);
         },
         {"А", "Б", "В"},
         true},
        {"after an import of kinds already present",
         [](DialogUser& user, TempDir& files) { user.Import(files.Write("kinds.txt", Cp866("а\r\nБ\r\n")), 0); },
         {"А", "Б"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(DictOf({"А", "Б"}));
        user->Select({0});
        c.refill(*user, files);
        // These three checks fix the starting point of the press: no row selected, yet the button
        // still enabled. If it did not hold, the press would not test what the name says.
        ASSERT_EQ(dlg->IsModified(), c.modified);
        ASSERT_TRUE(user->Selected().empty());
        ASSERT_TRUE(user->Enabled(Dlg::IDC_DELETE));
        // With nothing selected the press leaves the entries and the modified flag alone; its one
        // visible effect is that the button becomes disabled.
        user->Press(Dlg::IDC_DELETE);
        ExpectShows(c.shown);
        EXPECT_EQ(dlg->IsModified(), c.modified) << "the press itself is no change";
        EXPECT_FALSE(user->Enabled(Dlg::IDC_DELETE));
        dlg->Destroy();
        dlg = nullptr;
        Flush();
    }
}

TEST_F(DictionaryDialog, ClearAsksFirst) {
    struct Case {
        const char* name;
        // An initializer_list does not own its strings; it refers to an array that lives as long
        // as the table below. A case copied to somewhere that outlives the table would be left
        // pointing at nothing.
        std::initializer_list<std::string_view> start;
        int answer;
        std::vector<std::string> shown;
        bool modified;
    };
    const Case cases[] = {
        {"No keeps everything", {"УКАЗ", "АКТ"}, wxID_NO, {"УКАЗ", "АКТ"}, false},
        {"Yes empties", {"УКАЗ", "АКТ"}, wxID_YES, {}, true},
        {"Yes on an empty dictionary still counts as a change", {}, wxID_YES, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(DictOf(c.start));
        // The press does not return until the question is answered, so the rows can be checked
        // straight after it.
        wxTEST_DIALOG(user->Press(Dlg::IDC_CLEAR), ExpectClearQuestion(c.answer));
        ExpectShows(c.shown);
        EXPECT_EQ(dlg->IsModified(), c.modified);
        dlg->Destroy();
        dlg = nullptr;
        Flush();
    }
}

// The same bytes, "Приказ", "ёлка" and "Указ" in code page 866.
const std::string kDosKinds = Cp866("Приказ\r\n  ёлка \r\nУказ\r\n");

TEST_F(DictionaryDialog, ImportReadsTheEncodingOfTheChosenEntry) {
    struct Case {
        const char* name;
        int filterIndex;
        // Code page 1251 bytes, compared with the stored entries directly. In "Приказ" the 866
        // byte E0 stands for "р"; read as 1251 it is "а", which becomes the capital C0. The final
        // A0 of the second Windows entry stays, so trimming takes plain spaces but not a no-break
        // space.
        std::vector<std::string> added;
    };
    // Read as Windows text, the 866 bytes are other letters, upper-cased as
    // 1251 has them: "Приказ" becomes Џ А Ё Є, a no-break space and §, and
    // "Указ" is no longer the entry УКАЗ.
    const Case cases[] = {
        {"Dos", 0, Cp1251Lines({"ПРИКАЗ", "ЁЛКА"})},
        {"Windows", 1, {"\x8F\xC0\xA8\xAA\xA0\xA7", "\xD1\xAB\xAA\xA0", "\x93\xAA\xA0\xA7"}},
    };
    const std::string path = files.Write("kinds.txt", kDosKinds);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(DictOf({"УКАЗ"}));
        user->Import(path, c.filterIndex);
        std::vector<std::string> expected = Cp1251Lines({"УКАЗ"});
        // Imported entries go to the end without sorting. The Dos reading adds two, as Указ
        // matches the entry already there; the Windows reading adds all three.
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(dict.Entries(), expected);
        EXPECT_EQ(user->List().GetItemCount(), static_cast<long>(expected.size()));
        EXPECT_TRUE(dlg->IsModified());
        EXPECT_TRUE(messages.messages.empty());
        dlg->Destroy();
        dlg = nullptr;
        Flush();
    }
}

TEST_F(DictionaryDialog, ImportAppendsNewLinesInFileOrderAndSkipsTheRest) {
    Open(DictOf({"УКАЗ", "АКТ"}));
    // Of the seven lines, three are added: РЕШЕНИЕ, the empty entry and О ВНЕСЕНИИ. Указ and акт
    // are in the dictionary already, the second РЕШЕНИЕ repeats a line of the same file, and the
    // line of spaces trims to the empty entry once more. The three inner spaces become one,
    // whereas a typed entry keeps its inner spaces.
    user->Import(files.Write("kinds.txt", Cp866("решение\r\nУказ\r\n\r\nРЕШЕНИЕ\r\nакт\r\nо   внесении\r\n   \r\n")),
                 0);
    // After the existing entries, unsorted; the empty line once.
    ExpectShows({"УКАЗ", "АКТ", "РЕШЕНИЕ", "", "О ВНЕСЕНИИ"});
    EXPECT_TRUE(dlg->IsModified());
    EXPECT_TRUE(messages.messages.empty());

    // An add sorts all of them.
    user->Type("Письмо");
    user->Press(Dlg::IDC_ADD);
    ExpectShows({"", "АКТ", "О ВНЕСЕНИИ", "ПИСЬМО", "РЕШЕНИЕ", "УКАЗ"});
}

TEST_F(DictionaryDialog, AnImportOfPresentLinesOnlyRefillsTheList) {
    Open(DictOf({"УКАЗ", "АКТ"}));
    // The selection serves as a marker: a refill of the list drops it, so checking it afterwards
    // tells whether the list was filled again even when the rows are equal. Other tests here use
    // it the same way.
    user->Select({1});
    // The last line has no line end and must still be read as a line.
    user->Import(files.Write("kinds.txt", Cp866("указ\r\nАкт")), 0);
    ExpectShows({"УКАЗ", "АКТ"});
    EXPECT_FALSE(dlg->IsModified());
    EXPECT_TRUE(user->Selected().empty()) << "the list was refilled";
}

TEST_F(DictionaryDialog, CancellingTheFileDialogChangesNothing) {
    Open(DictOf({"УКАЗ"}));
    user->Select({0});
    user->Import("", 0);
    ExpectShows({"УКАЗ"});
    EXPECT_EQ(user->Selected(), std::vector<long>{0}) << "the list was not refilled";
    EXPECT_FALSE(dlg->IsModified());
}

TEST_F(DictionaryDialog, AFailureInTheMiddleOfTheFileAddsNothing) {
    Open(DictOf({"УКАЗ"}));
    // The injected reader does not use the path it is handed, so the text of the file named below
    // has no effect. The source fails partway through, and the lines read before the failure must
    // not reach the dictionary.
    dlg->SetImportReader([](const std::string&, ImportEncoding encoding, ImportProgress*) {
        FailingSource source(Cp866("Приказ\r\nРешение\r\nАкт\r\n"), 5);
        return ReadImportLines(source, encoding);
    });
    user->Select({0});
    user->Import(files.Write("kinds.txt", "ignored"), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Ошибка чтения файла!");
    EXPECT_EQ(messages.messages[0].icon, MsgIcon::Error);
    ExpectShows({"УКАЗ"});
    EXPECT_EQ(user->Selected(), std::vector<long>{0}) << "the list was not refilled";
    EXPECT_FALSE(dlg->IsModified());
}

/// Kinds given a little at a time, each read taking a while, as from a slow
/// disk; `onRead` runs before each read.
class SlowSource : public ByteSource {
public:
    SlowSource(std::string data, std::function<void()> onRead) : m_data(std::move(data)), m_onRead(std::move(onRead)) {}
    // Hands out at most what is left and returns 0 at the end, which is how the reader learns that
    // the data is over. The hook runs even for that last read.
    std::size_t Read(char* buf, std::size_t size) override {
        m_onRead();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::size_t n = std::min(size, m_data.size() - m_pos);
        std::copy_n(m_data.data() + m_pos, n, buf);
        m_pos += n;
        return n;
    }
    std::uint64_t Length() const override { return m_data.size(); }

private:
    std::string m_data;
    std::function<void()> m_onRead;
    std::size_t m_pos = 0;
};

/// The progress window of an import, when one is up.
wxDialog* ImportProgressWindow(const wxDialog* besides) {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        // The window is recognised by its cancel button's id, not by its title. The caller's own
        // dialog is passed as `besides` so that it cannot be taken for the progress window.
        if (dialog && dialog != besides && dialog->IsShown() && dialog->FindWindow(CImportProgress::kIdCancel))
            return dialog;
    }
    return nullptr;
}

// An import that takes more than a moment shows how far it has come, keeps
// the dictionary dialog from taking input meanwhile, and stops at a press on
// "Отменить", adding nothing.
TEST_F(DictionaryDialog, ALongImportShowsItsProgressAndCanBeCancelled) {
    Open(DictOf({"УКАЗ"}));
    std::string kinds;
    // The loop measures UTF-8, where "Вид" takes 6 bytes, but code page 866 needs 3, so the 2 MB
    // shrink to about 1.66 MB. At 1024 bytes and at least 2 ms a read that makes some 1,600 reads,
    // or more than three seconds, enough time for the window to appear and be clicked.
    for (int i = 0; kinds.size() < (2u << 20); ++i) kinds += "Вид " + std::to_string(i) + "\r\n";
    kinds = Cp866(kinds);
    std::size_t reads = 0;
    bool clicked = false;
    std::string caption, step, button;
    bool dialogTookInput = true;
    dlg->SetImportReader([&](const std::string&, ImportEncoding encoding, ImportProgress* progress) {
        // The hook works with windows directly, so it counts on the reads being made in the main
        // thread. It captures locals by reference, which holds because the reader runs inside the
        // Import call below.
        SlowSource source(kinds, [&] {
            ++reads;
            wxDialog* window = ImportProgressWindow(dlg);
            // The first reads come before the window is up, and the reads after the click must not
            // click again.
            if (!window || clicked) return;
            // What the user sees, then a click on the button.
            caption = window->GetTitle().utf8_string();
            for (wxWindow* child : window->GetChildren()) {
                if (auto* text = dynamic_cast<wxStaticText*>(child)) step = text->GetLabel().utf8_string();
            }
            auto* cancel = wxStaticCast(window->FindWindow(CImportProgress::kIdCancel), wxButton);
            button = cancel->GetLabel().utf8_string();
            dialogTookInput = dlg->IsEnabled();
            wxUIActionSimulator sim;
            // Aims at the middle of the button: its top left corner on the screen plus half its
            // size.
            sim.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
            sim.MouseClick();
            clicked = true;
        });
        return ReadImportLines(source, encoding, 1024, kImportMemoryAnyFile, progress);
    });
    user->Select({0});
    user->Import(files.Write("kinds.txt", "ignored"), 0);
    // Stops here if the hook found no window, since the captured texts would then be empty and the
    // checks below would fail with misleading messages.
    ASSERT_TRUE(clicked) << "no progress window came";
    EXPECT_EQ(caption, "Tovlin");
    EXPECT_EQ(step, "Чтение файла...");
    EXPECT_EQ(button, "Отменить");
    EXPECT_FALSE(dialogTookInput);
    // Reading to the end would take at least this many reads of 1024 bytes, so a smaller count
    // proves the cancel cut the reading short.
    EXPECT_LT(reads, kinds.size() / 1024) << "the file was read to its end";
    // Stopped: no message, nothing added, the list as it was.
    EXPECT_TRUE(messages.messages.empty());
    ExpectShows({"УКАЗ"});
    EXPECT_EQ(user->Selected(), std::vector<long>{0}) << "the list was refilled";
    EXPECT_FALSE(dlg->IsModified());
    // The progress window is gone and the dictionary dialog takes input again, so the disabling
    // during the import was undone on the cancelled path too.
    EXPECT_EQ(ImportProgressWindow(dlg), nullptr);
    EXPECT_TRUE(dlg->IsEnabled());
}

TEST_F(DictionaryDialog, FilesThatCannotBeReadGiveOneMessage) {
    struct Case {
        const char* name;
        std::string path;
    };
    std::vector<Case> cases = {
        {"a folder", files.Path().string()},
        {"missing", files.File("missing.txt")},
    };
#ifndef _WIN32
    const std::string fifo = files.File("kinds.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Its reads fail, for root too.
    cases.push_back({"unreadable", "/proc/self/mem"});
    // No writer ever comes: refused at once, not waited on.
    cases.push_back({"a FIFO", fifo});
    cases.push_back({"a device without end", "/dev/zero"});
#endif
    // One dialog serves every case: a failed import must leave it unchanged, so each case starts
    // from the state that the one before was checked to have kept.
    Open(DictOf({"УКАЗ"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        user->Import(c.path, 0);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "Ошибка чтения файла!");
        ExpectShows({"УКАЗ"});
        EXPECT_FALSE(dlg->IsModified());
    }
}

TEST_F(DictionaryDialog, OddFilesImportByTheRules) {
    struct Case {
        const char* name;
        // The binary case gives its length, 9, because a plain literal would end at the first NUL.
        // Its three lines are 01 02 00 FF, then a lone 00, then 7F; cut at the NUL they yield
        // "\x01\x02", the empty entry and "\x7F".
        std::string bytes;
        std::vector<std::string> entries;  // 1251, after "УКАЗ"
        bool modified;
    };
    std::string emptyLines;
    // 4,194,304 line ends of two bytes each make 8 MB. As they are all the same empty entry, just
    // one is added.
    for (int i = 0; i < 1 << 22; ++i) emptyLines += "\r\n";
    const Case cases[] = {
        {"empty", "", {}, false},
        // A NUL ends a line's text, as it ends an entry of dict.dat.
        {"binary, NUL bytes and all", std::string("\x01\x02\0\xFF\r\n\0\n\x7F", 9), {"\x01\x02", "", "\x7F"}, true},
        {"8 MB of empty lines", emptyLines, {""}, true},
        {"control characters", "\t\xD3\xCA\xC0\xC7\r\n\x1B[0m\n", {"\t\xD3\xCA\xC0\xC7", "\x1B[0M"}, true},
        {"Ctrl+Z ends the input", Cp1251("акт\r\n\x1Aрешение\r\n"), Cp1251Lines({"АКТ"}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(DictOf({"УКАЗ"}));
        // Entry 1 reads the file as Windows text, so the bytes of the table reach the dictionary
        // unchanged apart from the capitals: "\x1B[0m" ends up as "\x1B[0M". The leading tab of
        // the fourth case stays, as trimming does not take it.
        user->Import(files.Write("odd.txt", c.bytes), 1);
        std::vector<std::string> expected = Cp1251Lines({"УКАЗ"});
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(dict.Entries(), expected);
        EXPECT_EQ(user->Count(), std::to_string(expected.size()));
        EXPECT_EQ(dlg->IsModified(), c.modified);
        EXPECT_TRUE(messages.messages.empty());
        // Every row shows its entry, control characters as their pictures.
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(user->List().GetItemText(static_cast<long>(i), 1), CellText(expected[i])) << i;
        dlg->Destroy();
        dlg = nullptr;
        Flush();
    }
}

TEST_F(DictionaryDialog, ATitleTipShowsAWideEntryInFull) {
    const char* wide = "РАСПОРЯЖЕНИЕ ПРАВИТЕЛЬСТВА РОССИЙСКОЙ ФЕДЕРАЦИИ О ПОРЯДКЕ ПРИМЕНЕНИЯ НАСТОЯЩИХ ПРАВИЛ";
    Open(DictOf({"УКАЗ", wide, ""}));
    CTypeAheadListCtrl& list = user->List();
    wxRect cell;
    // The rectangle is in the list's own coordinates, so the point is converted to screen
    // coordinates for the mouse. It lies 20 pixels into the cell and halfway down the row.
    list.GetSubItemRect(1, 1, cell);
    MoveMouse(list.ClientToScreen(wxPoint(cell.x + 20, cell.y + cell.height / 2)));
    EXPECT_TRUE(list.GetTitleTip().IsShown());
    EXPECT_EQ(list.GetTitleTip().GetTitleText().utf8_string(), wide);
    // The empty entry, numbered, shows none.
    EXPECT_EQ(user->Numbers(), (std::vector<std::string>{"1", "2", "3"}));
    list.GetSubItemRect(2, 1, cell);
    MoveMouse(list.ClientToScreen(wxPoint(cell.x + 20, cell.y + cell.height / 2)));
    EXPECT_FALSE(list.GetTitleTip().IsShown());
}

TEST_F(DictionaryDialog, ControlBytesInAnEntryStayWithinItsRow) {
    // A CR, an LF and a tab get into kinds through an import of a file with
    // odd line ends; they show as the detail dialog shows them.
    CStringDict start;
    for (const char* kind : {"ВИД\rДОКУМЕНТА", "ПЕРВАЯ\nВТОРАЯ", "А\tБ"}) start.Add(Cp1251(kind));
    // Sorted beforehand so that the rows come in a known order, which puts the entry with the CR
    // at index 1 for the last check.
    start.Sort();
    Open(std::move(start));
    // The tab is widened to the next multiple of eight: after one letter that takes 7 spaces. CR
    // shows as ♪ and LF as ◙, so neither can break the row.
    EXPECT_EQ(user->Rows(), (std::vector<std::string>{"А       Б", "ВИД♪ДОКУМЕНТА", "ПЕРВАЯ◙ВТОРАЯ"}));
    // The bytes stay as they are.
    EXPECT_EQ(dict.GetAt(1), Cp1251("ВИД\rДОКУМЕНТА"));
}

TEST_F(DictionaryDialog, AVeryLongEntryIsDrawnAndTippedOnlyAsFarAsItCanBeSeen) {
    // Kinds of 70,000 characters, as an import of the wrong file gives.
    const std::string huge = Cp1251("ЖУРНАЛ ") + std::string(70000, 'X');
    CStringDict start;
    // The three long kinds share their first 70,007 characters and differ only after that, far
    // beyond what can be seen, yet they remain separate entries.
    for (const std::string& kind : {Cp1251("АКТ"), huge, huge + "Y", huge + "Z", Cp1251("УКАЗ")}) start.Add(kind);
    Open(std::move(start));
    CTypeAheadListCtrl& list = user->List();
    const int width = list.GetColumnWidth(1);
    // What the list draws the cell from: no more characters than the column
    // has pixels, still wider than the column, so that it ends in "…".
    const wxString cell = list.GetItemText(1, 1);
    EXPECT_LE(cell.length(), static_cast<std::size_t>(width));
    EXPECT_GT(list.GetTextExtent(cell).x, width);
    EXPECT_TRUE(FromAnsi(huge).StartsWith(cell));

    // The tip shows what fits on the screen and ends with "…".
    wxRect rect;
    list.GetSubItemRect(1, 1, rect);
    MoveMouse(list.ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
    CTitleTip& tip = list.GetTitleTip();
    ASSERT_TRUE(tip.IsShown());
    const wxString tipText = tip.GetTitleText();
    EXPECT_TRUE(tipText.EndsWith(wxString::FromUTF8("…"))) << tipText.length();
    // The ellipsis is a single character, so leaving off the last one gives the part that must
    // match the start of the entry.
    EXPECT_TRUE(FromAnsi(huge).StartsWith(tipText.Left(tipText.length() - 1)));
    // GetRight names the last pixel inside the rectangle, so on a screen of width w the furthest
    // it may reach is w - 1.
    EXPECT_LE(tip.GetScreenRect().GetRight(), wxGetDisplaySize().x - 1);
    EXPECT_GT(tip.GetSize().x, rect.width);
    tip.Dismiss();

    // Type-ahead reads as far as it needs to.
    SendChar(&list, wxString::FromUTF8("у")[0]);
    // The search has to pass over the three long rows to reach УКАЗ at index 4.
    EXPECT_EQ(user->Selected(), std::vector<long>{4});
    EXPECT_EQ(dict.GetAt(1), huge);
}

TEST_F(DictionaryDialog, TheNumberColumnWidensForSevenDigitRowNumbers) {
    CStringDict start;
    const int count = 1'000'100;
    // Room for 8 bytes an entry: the longest, "K1000099", has a letter and seven digits.
    start.Reserve(count, 8u * count);
    for (int i = 0; i < count; ++i) start.Add("K" + std::to_string(i));
    Open(std::move(start));
    CTypeAheadListCtrl& list = user->List();
    EXPECT_EQ(list.GetItemText(count - 1, 0).utf8_string(), "1000100");
    // Brings rows with seven-digit numbers on screen, because the autosize used for comparison
    // below goes by the rows that are visible.
    list.EnsureVisible(count - 1);
    Flush();
    // Read before the autosize below, which overwrites the width the dialog had chosen.
    const int width = list.GetColumnWidth(0);
    EXPECT_GE(width, 40);
    // At least as wide as the list itself makes a column to show the row
    // numbers on screen whole.
    list.SetColumnWidth(0, wxLIST_AUTOSIZE);
    EXPECT_GE(width, list.GetColumnWidth(0));
}

TEST_F(DictionaryDialog, TypeAheadSelectsAndEnablesDelete) {
    Open(DictOf({"", "АКТ", "УКАЗ", "ПРИКАЗ"}));
    ASSERT_FALSE(user->Enabled(Dlg::IDC_DELETE));
    // The key goes to the window that has the focus, without setting it first, so this also relies
    // on the list being focused when the dialog opens. The small letter finds УКАЗ, as the search
    // ignores case.
    SendChar(wxWindow::FindFocus(), wxString::FromUTF8("у")[0]);
    EXPECT_EQ(user->Selected(), std::vector<long>{2});
    EXPECT_TRUE(user->Enabled(Dlg::IDC_DELETE));
}

/// The dictionary dialog of the dictionary command: shows it for real, lets
/// `act` work it and answers with what `act` returns.
class ExpectDictionaryDialog : public wxExpectModalBase<Dlg, ExpectDictionaryDialog> {
public:
    explicit ExpectDictionaryDialog(std::function<int(Dlg&, DialogUser&)> act) : m_act(std::move(act)) {}

protected:
    // Stands in for the modal loop, so the dialog is not shown by ShowModal and has to be shown
    // and focused here. For the same reason a press on OK merely hides it; the calling command
    // learns the outcome from the value returned by `act`.
    int OnInvoked(Dlg* dlg) const override {
        EXPECT_EQ(dlg->GetParent(), nullptr);
        dlg->Show();
        dlg->Raise();
        EXPECT_TRUE(
            WaitFor("the dialog to show and take focus", [&] { return dlg->IsShownOnScreen() && dlg->IsActive(); }));
        Flush();
        DialogUser user(*dlg);
        const int answer = m_act(*dlg, user);
        // Some callbacks return with the dialog still open, so it is hidden here whatever they
        // did.
        dlg->Hide();
        return answer;
    }

private:
    std::function<int(Dlg&, DialogUser&)> m_act;
};

class DictionaryCommand : public MainWindowTest {
protected:
    DictionaryCommand() {
        const CStringDict start = DictOf({"УКАЗ", "АКТ"});
        // The file has to be on disk before the window opens, since that is where the document
        // gets the dictionary these tests start from.
        SaveDictFile(dictPath, start);
        OpenWindow();
        kinds = kindsDir.Write("kinds.txt", Cp866("Решение\r\n"));
    }

    /// The dictionary command, with the dialog worked by `act`, which
    /// returns how the dialog ended.
    void Edit(std::function<int(Dlg&, DialogUser&)> act) {
        wxTEST_DIALOG(Command(ID_DICTIONARY), ExpectDictionaryDialog(std::move(act)));
    }

    TempDir kindsDir;
    std::string kinds;
};

TEST_F(DictionaryCommand, OkWithoutAChangeKeepsTheDictionary) {
    Edit([](Dlg& dlg, DialogUser& user) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "Словарь видов документов");
        EXPECT_EQ(user.Rows(), (std::vector<std::string>{"УКАЗ", "АКТ"}));
        // Text left in the box is not added by OK.
        user.Type("Приказ");
        user.Press(wxID_OK);
        EXPECT_FALSE(dlg.IsShown());
        return wxID_OK;
    });
    EXPECT_EQ(Utf8(doc->GetDictionary()), (std::vector<std::string>{"УКАЗ", "АКТ"}));
    EXPECT_FALSE(doc->IsDictionaryChanged());
}

TEST_F(DictionaryCommand, OkAfterAChangeTakesTheCopyOver) {
    Edit([](Dlg& dlg, DialogUser& user) {
        user.Type("Приказ");
        user.Press(Dlg::IDC_ADD);
        // A cancelled import after the add must not undo the modified state, or OK would drop the
        // added entry.
        user.Import("", 0);
        user.Press(wxID_OK);
        EXPECT_FALSE(dlg.IsShown());
        return wxID_OK;
    });
    EXPECT_EQ(Utf8(doc->GetDictionary()), (std::vector<std::string>{"АКТ", "ПРИКАЗ", "УКАЗ"}));
    EXPECT_TRUE(doc->IsDictionaryChanged());
    // dict.dat is written when the document goes, not before.
    CStringDict onDisk;
    // Still the old contents: OK hands the copy to the document, and the file is left as it was.
    ASSERT_TRUE(LoadDictFile(dictPath, onDisk));
    EXPECT_EQ(Utf8(onDisk), (std::vector<std::string>{"УКАЗ", "АКТ"}));
    CloseWindow();
    ASSERT_TRUE(LoadDictFile(dictPath, onDisk));
    EXPECT_EQ(Utf8(onDisk), (std::vector<std::string>{"АКТ", "ПРИКАЗ", "УКАЗ"}));
}

TEST_F(DictionaryCommand, CancelDiscardsEveryChangeImportsIncluded) {
    struct Case {
        const char* name;
        std::function<void(Dlg&)> close;
    };
    const Case cases[] = {
        {"Отмена", [](Dlg& dlg) { DialogUser(dlg).Press(wxID_CANCEL); }},
        // The dialog goes with the press, so no window sees the release.
        {"Escape", [](Dlg&) { wxUIActionSimulator().Char(WXK_ESCAPE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback captures the loop's case by reference, which is fine because Edit runs it
        // to the end before returning.
        Edit([&](Dlg& dlg, DialogUser& user) {
            user.Import(kinds, 0);
            user.Type("Приказ");
            user.Press(Dlg::IDC_ADD);
            user.Select({0});
            user.Press(Dlg::IDC_DELETE);
            // From УКАЗ, АКТ the import appends РЕШЕНИЕ, the add puts in ПРИКАЗ and sorts to АКТ,
            // ПРИКАЗ, РЕШЕНИЕ, УКАЗ, and the delete takes row 0, АКТ.
            EXPECT_EQ(user.Rows(), (std::vector<std::string>{"ПРИКАЗ", "РЕШЕНИЕ", "УКАЗ"}));
            EXPECT_TRUE(dlg.IsModified());
            c.close(dlg);
            // The simulated Escape is handled as an event later on, so the closing is waited for;
            // after the press on Отмена the condition already holds.
            EXPECT_TRUE(WaitFor("the dialog to close", [&] { return !dlg.IsShown(); }));
            return wxID_CANCEL;
        });
        // Also the premise of the next pass, which opens the dialog over the same document and
        // expects the same two entries.
        EXPECT_EQ(Utf8(doc->GetDictionary()), (std::vector<std::string>{"УКАЗ", "АКТ"}));
        EXPECT_FALSE(doc->IsDictionaryChanged());
    }
}

TEST_F(DictionaryCommand, TheDuplicateMessageBelongsToTheMainWindow) {
    Edit([&](Dlg& dlg, DialogUser& user) {
        user.Type("акт");
        // The message box is answered through its own expectation here, which also checks that its
        // parent is the main window.
        wxTEST_DIALOG(user.Press(Dlg::IDC_ADD),
                      ExpectMessage("Запись \"АКТ\" уже находится в словаре!", wxICON_ERROR, frame));
        EXPECT_EQ(user.Entry()->GetValue().utf8_string(), "акт");
        EXPECT_TRUE(dlg.IsShown());
        return wxID_CANCEL;
    });
    EXPECT_FALSE(doc->IsDictionaryChanged());
}

// A real modal run: the title tip must get the mouse while the dialog holds
// the program's input.
TEST_F(DictionaryCommand, TheTitleTipWorksWhileTheDialogIsModal) {
    const char* wide = "РАСПОРЯЖЕНИЕ ПРАВИТЕЛЬСТВА РОССИЙСКОЙ ФЕДЕРАЦИИ О ПОРЯДКЕ ПРИМЕНЕНИЯ НАСТОЯЩИХ ПРАВИЛ";
    CStringDict working = DictOf({"УКАЗ", wide});
    Dlg dlg(&working, wxString::FromUTF8("Словарь"), wxString::FromUTF8("Виды"), frame);
    bool shown = false, hidden = false, selected = false;
    // Queued before ShowModal and run by its event loop, so the steps happen while the dialog is
    // truly modal. The captured locals stay valid because ShowModal returns before this function
    // does.
    dlg.CallAfter([&] {
        dlg.Raise();
        // EXPECT and not ASSERT: leaving the callback early would skip EndModal and ShowModal
        // would not return.
        EXPECT_TRUE(
            WaitFor("the dialog to show and take focus", [&] { return dlg.IsShownOnScreen() && dlg.IsActive(); }));
        CTypeAheadListCtrl& list = ListOf(dlg);
        wxRect cell;
        list.GetSubItemRect(1, 1, cell);
        const wxPoint at = list.ClientToScreen(wxPoint(cell.x + 20, cell.y + cell.height / 2));
        MoveMouse(at);
        // Noted before the click, as the click may take the tip away.
        shown = list.GetTitleTip().IsShown();
        ClickMouse();
        selected = WaitFor("row 2 to be selected",
                           [&] { return RowsIn(list, wxLIST_STATE_SELECTED) == std::vector<long>{1}; });
        MoveMouse(at + wxPoint(2, 0));
        // Five pixels above the bottom of the list, below its two rows, where there is no entry to
        // show a tip for.
        MoveMouse(list.ClientToScreen(wxPoint(cell.x + 20, list.GetClientSize().y - 5)));
        hidden = !list.GetTitleTip().IsShown();
        dlg.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(selected);
    EXPECT_TRUE(hidden);
}

}  // namespace
}  // namespace tovlin::test
