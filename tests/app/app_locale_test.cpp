// The program under a Russian locale (run with LANG=ru_RU.UTF-8): the stock
// texts of wxWidgets and GTK are Russian, while the program's own texts,
// domain text and file names are what they are under any locale. On Windows
// wx's texts come from the catalogue beside the program.
#include "tests/support/main_window_test.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/artprov.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>
#include <wx/toolbar.h>
#include <wx/translation.h>

#include "app/about_dlg.h"
#include "app/app_locale.h"
#include "dict/dictionary_dlg_ui.h"
#include "dict/string_dict.h"
#ifndef _WIN32
#include "tests/support/gtk_texts.h"
#endif

namespace tovlin::test {
namespace {

namespace fs = std::filesystem;

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& t : texts) all += "[" + t + "] ";
    return all;
}

/// The language the environment asks for, as the C library reads it.
std::string EnvironmentLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

class AppLocale : public MainWindowTest {
protected:
    void SetUp() override {
        if (EnvironmentLanguage().rfind("ru_RU", 0) != 0)
            GTEST_SKIP() << "run under LANG=ru_RU.UTF-8 (CTest entry app_locale_ru)";
        ASSERT_TRUE(SetUpUiLocale()) << "the locale " << EnvironmentLanguage()
                                     << " is not installed (scripts/lib.sh ensure_locale)";
        m_set = true;
    }
    void TearDown() override {
        if (!m_set) return;
        CloseWindow();
        // The other window tests of this program expect no translations.
        wxTranslations::Set(nullptr);
        std::setlocale(LC_ALL, "C");
    }

private:
    bool m_set = false;
};

#ifndef _WIN32
TEST_F(AppLocale, MessageBoxButtonsAreRussian) {
    OpenWindow();
    // The program's failure and closing messages: OK.
    const auto ok = TextsOfModalDialog([] { AppMessageBox("Ошибка чтения файла x.", MsgIcon::Error); });
    EXPECT_TRUE(Has(ok, "Ошибка чтения файла x.")) << Joined(ok);
    // Russian GTK, as Russian Windows, keeps the Latin "OK".
    EXPECT_TRUE(Has(ok, "OK")) << Joined(ok);

    // The program's questions: Yes and No.
    const auto question = TextsOfModalDialog([this] {
        wxMessageBox(wxString::FromUTF8("Сохранить?"), wxASCII_STR("Tovlin"), wxYES_NO | wxICON_QUESTION, frame);
    });
    EXPECT_TRUE(Has(question, "Да")) << Joined(question);
    EXPECT_TRUE(Has(question, "Нет")) << Joined(question);
    EXPECT_FALSE(Has(question, "Yes") || Has(question, "No")) << Joined(question);
}

/// Whether `dialog` shows, among its windows, the art provider's message box
/// icon for `icon` (wxICON_ERROR, ...).
bool ShowsIcon(wxDialog& dialog, long icon) {
    const wxImage expected = wxArtProvider::GetMessageBoxIcon(icon).ConvertToImage();
    for (wxWindow* child : dialog.GetChildren()) {
        auto* bitmap = dynamic_cast<wxStaticBitmap*>(child);
        if (!bitmap || !bitmap->IsShownOnScreen() || !bitmap->GetBitmap().IsOk()) continue;
        const wxImage shown = bitmap->GetBitmap().ConvertToImage();
        if (shown.GetSize() == expected.GetSize() &&
            std::equal(shown.GetData(), shown.GetData() + 3 * shown.GetWidth() * shown.GetHeight(), expected.GetData()))
            return true;
    }
    return false;
}

TEST_F(AppLocale, MessageBoxesShowTheirIconsWithTheirTextsAndButtons) {
    OpenWindow();
    // The three kinds of box look different: error, information, question.
    ASSERT_TRUE(wxArtProvider::GetMessageBoxIcon(wxICON_ERROR).IsOk());
    bool errorIcon = false, informationIcon = false, questionIcon = false;
    const auto error = TextsOfModalDialog([] { AppMessageBox("Ошибка чтения файла x.", MsgIcon::Error); },
                                          [&](wxDialog& box) { errorIcon = ShowsIcon(box, wxICON_ERROR); });
    EXPECT_TRUE(errorIcon);
    EXPECT_TRUE(Has(error, "Ошибка чтения файла x.") && Has(error, "OK")) << Joined(error);

    const auto information =
        TextsOfModalDialog([] { AppMessageBox("Найдено 3 ошибок типа 1.5", MsgIcon::Information); },
                           [&](wxDialog& box) { informationIcon = ShowsIcon(box, wxICON_INFORMATION); });
    EXPECT_TRUE(informationIcon);
    EXPECT_TRUE(Has(information, "Найдено 3 ошибок типа 1.5") && Has(information, "OK")) << Joined(information);

    // The dictionary editor's question.
    CStringDict dict;
    auto* dlg = new CDictionaryDlg(&dict, wxString::FromUTF8("Словарь видов документов"),
                                   wxString::FromUTF8("Виды документов"), frame);
    dlg->Show();
    ASSERT_TRUE(WaitFor("the dictionary editor to show", [&] { return dlg->IsShownOnScreen(); }));
    const auto question = TextsOfModalDialog(
        [&] {
            wxCommandEvent click(wxEVT_BUTTON, CDictionaryDlg::IDC_CLEAR);
            click.SetEventObject(dlg->FindWindow(CDictionaryDlg::IDC_CLEAR));
            dlg->ProcessWindowEvent(click);
        },
        [&](wxDialog& box) { questionIcon = ShowsIcon(box, wxICON_QUESTION); });
    EXPECT_TRUE(questionIcon);
    EXPECT_TRUE(Has(question, "Очистить словарь?") && Has(question, "Да") && Has(question, "Нет")) << Joined(question);
    dlg->Destroy();
    Flush();
}

TEST_F(AppLocale, FileDialogOfFileOpenIsRussian) {
    OpenWindow();
    const auto texts = TextsOfModalDialog([this] { Command(wxID_OPEN); });
    // GTK's own texts and the buttons.
    EXPECT_TRUE(Has(texts, "Другие места")) << Joined(texts);
    EXPECT_TRUE(Has(texts, "Имя")) << Joined(texts);
    EXPECT_TRUE(Has(texts, "Открыть")) << Joined(texts);
    EXPECT_TRUE(Has(texts, "Отменить") || Has(texts, "Отмена")) << Joined(texts);
    for (const char* english : {"Other Locations", "Name", "Open", "Cancel", "Recent"})
        EXPECT_FALSE(Has(texts, english)) << english << ": " << Joined(texts);
}

TEST_F(AppLocale, FileDialogOfSaveAsIsRussian) {
    OpenWindow();
    const auto texts = TextsOfModalDialog([this] { Command(wxID_SAVEAS); });
    EXPECT_TRUE(Has(texts, "Имя:")) << Joined(texts);
    EXPECT_TRUE(Has(texts, "Сохранить")) << Joined(texts);
    EXPECT_TRUE(Has(texts, "Отменить") || Has(texts, "Отмена")) << Joined(texts);
    for (const char* english : {"Name:", "Save", "Cancel", "Other Locations"})
        EXPECT_FALSE(Has(texts, english)) << english << ": " << Joined(texts);
}
#endif  // GTK

TEST_F(AppLocale, HelpWindowIsRussian) {
    MessageCapture recorder;
    CHelpBook book(wxString::FromUTF8(TOVLIN_HELP_BOOK));
    wxFrame owner(nullptr, wxID_ANY, wxASCII_STR("owner"));
    ASSERT_TRUE(book.ShowContents(&owner));
    auto* controller = dynamic_cast<wxHtmlHelpController*>(book.GetController());
    ASSERT_TRUE(controller && controller->GetFrame());
    wxFrame* help = controller->GetFrame();
    ASSERT_TRUE(WaitFor("the help window to show", [&] { return help->IsShownOnScreen(); }));

    auto* tabs = dynamic_cast<wxNotebook*>(help->FindWindow(wxID_HTML_NOTEBOOK));
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> pages;
    for (size_t i = 0; i < tabs->GetPageCount(); ++i) pages.push_back(tabs->GetPageText(i).utf8_string());
    EXPECT_EQ(pages, (std::vector<std::string>{"Содержание", "Индекс", "Поиск"}));

    auto* bookmarks = dynamic_cast<wxComboBox*>(help->FindWindow(wxID_HTML_BOOKMARKSLIST));
    ASSERT_NE(bookmarks, nullptr);
    EXPECT_EQ(bookmarks->GetValue().utf8_string(), "(закладки)");

    std::vector<std::string> tips;
    wxToolBar* tools = controller->GetHelpWindow()->GetToolBar();
    ASSERT_NE(tools, nullptr);
    for (size_t i = 0; i < tools->GetToolsCount(); ++i)
        if (const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i)); tool && !tool->IsSeparator())
            tips.push_back(tool->GetShortHelp().utf8_string());
    EXPECT_TRUE(Has(tips, "Перейти на один уровень вверх в иерархии документа")) << Joined(tips);
    EXPECT_TRUE(Has(tips, "Показать/скрыть панель навигации")) << Joined(tips);
    EXPECT_FALSE(Has(tips, "Go one level up in document hierarchy")) << Joined(tips);

    // The window's caption is the program's own.
    EXPECT_EQ(help->GetTitle().utf8_string().rfind("Справка Tovlin: ", 0), 0u) << help->GetTitle().utf8_string();
    book.Close();
    EXPECT_TRUE(recorder.messages.empty());
}

#ifndef _WIN32
// The buttons of the program's dialogs say what the program gives them, not
// what GTK's stock buttons say in the user's language ("Отменить", its own OK).
TEST_F(AppLocale, DialogButtonsKeepTheProgramsTexts) {
    OpenWindow();
    CStringDict entries;
    auto* dictionary = new CDictionaryDlg(&entries, wxString::FromUTF8("Словарь видов документов"),
                                          wxString::FromUTF8("Виды документов"), frame);
    auto* about = new CAboutDlg(frame);
    for (wxDialog* dialog : {static_cast<wxDialog*>(dictionary), static_cast<wxDialog*>(about)}) {
        dialog->Show();
        ASSERT_TRUE(WaitFor("the dialog to show", [&] { return dialog->IsShownOnScreen(); }));
        Flush();
        const auto texts = GtkTexts(dialog);
        EXPECT_TRUE(Has(texts, "OK")) << Joined(texts);
        EXPECT_FALSE(Has(texts, "Отменить")) << Joined(texts);
        if (dialog == dictionary) {
            EXPECT_TRUE(Has(texts, "Отмена")) << Joined(texts);
        }
        dialog->Destroy();
        Flush();
    }
}

// The locale changes neither the program's texts nor the conversion of domain
// text (866 in the file, 1251 inside) nor the handling of a file name in
// Cyrillic letters.
TEST_F(AppLocale, OwnTextsDomainTextAndFileNamesStayAsTheyAre) {
    fs::copy_file(TOVLIN_EXAMPLES "/dict.dat", dictPath);
    const std::string exportPath = dir.File("выгрузка №1.txt");
    fs::copy_file(TOVLIN_EXAMPLES "/sample.txt", exportPath);
    OpenWindow();

    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(bar->GetMenuLabel(0).utf8_string(), "&Файл");
    EXPECT_EQ(bar->FindItem(wxID_OPEN)->GetItemLabel().utf8_string(), "&Открыть...\tCtrl+O");
    EXPECT_EQ(StatusText(), "Для справки нажмите F1");
    // The message of a help book that cannot be opened is the program's own.
    fs::remove(bookPath);
    wxTEST_DIALOG(Command(wxID_HELP_CONTENTS), ExpectMessage("Failed to launch help.", wxICON_ERROR, frame));

    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(exportPath)),
                  ExpectMessage("Найдено 5 ошибок типа 1.5", wxICON_INFORMATION, frame));
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin - " + exportPath);
    const std::vector<std::string> expected = {
        "Не найден вид документа \"Приказ\"",  "Не найден вид документа \"Постановление\"",
        "Не найден вид документа \"Решение\"", "Не найден вид документа \"О внесении\"",
        "Не найден вид документа \"Указ\"",
    };
    ASSERT_EQ(view->GetItemCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < view->GetItemCount(); ++row)
        EXPECT_EQ(view->GetItemText(row, 2).utf8_string(), expected[static_cast<size_t>(row)]) << "row " << row;
    EXPECT_EQ(view->GetItemText(2, 1).utf8_string(), "-7");

    // A message that names the file gives its name as it is.
    fs::remove(exportPath);
    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(exportPath)),
                  ExpectMessage("Ошибка чтения файла " + exportPath + ".", wxICON_ERROR, frame));
}
#endif  // GTK

}  // namespace
}  // namespace tovlin::test
