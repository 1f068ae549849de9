// The main window as the user meets it: caption, menus, toolbar, status bar,
// keys, command routing, the About box, help and closing.
#include "tests/support/main_window_test.h"

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>  // GetMenuItemRect
#endif

#include "app/about_dlg.h"
#include "app/command_ids.h"
#include "app/menu_bar_command.h"
#include "app/tovlin_app.h"
#include "dict/dict_file.h"
#include "dict/dictionary_dlg_ui.h"
#include "tests/support/doc_test_util.h"
#include "tests/support/stored_errors.h"
#include "tests/support/test_text.h"

namespace tovlin::test {
namespace {

// The text the status bar returns to whenever no command is highlighted. Tests compare
// `StatusText()` with it after a menu closes, after the pointer leaves a tool, and after context
// help ends, to show that no prompt is left behind.
const char kIdle[] = "Для справки нажмите F1";

// Opens the window before each test body, so a test starts with a live `frame`, `view` and `doc`.
// Tests drive it by `Command()`, by `TypeKey()` or by events they build themselves, and read the
// outcome from the widgets, `StatusText()` and `help.requests`. A test that makes the window close
// by the exit command sets `frame` to null afterwards, because the pointer no longer leads to a
// window.
class AppShell : public MainWindowTest {
protected:
    AppShell() { OpenWindow(); }

    // Searches all the menus for `id`. `FindItem()` gives null for an id that no menu holds and
    // the callers dereference the result at once, so pass only ids of items in the menu bar.
    wxMenuItem* Item(int id) const { return frame->GetMenuBar()->FindItem(id); }

    // wx normally refreshes enabled states and check marks in idle time. This does it at once for
    // the frame and its children, so a check right after `SetScanning()` or a View command does
    // not read the old state.
    void UpdateUi() { frame->UpdateWindowUI(wxUPDATE_UI_RECURSE); }

    // Adds `n` rows, giving each its own number from 100 up: `AddRows(3)` passes 100, 101 and 102.
    // Callers rely on the list then holding exactly `n` items, so call it on an empty list.
    void AddRows(int n) {
        for (int i = 0; i < n; ++i) test::AddErrorLines(*view, 100 + i, {Cp1251("Приказ")}, {}, {Cp1251("текст")});
    }
};

TEST_F(AppShell, CaptionIsTovlinAndStaysSoAfterNewDocument) {
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin");
    AddRows(2);
    // Sent as a key press rather than by `Command()`, so the whole way from the keyboard is
    // covered.
    TypeKey('N', wxMOD_CONTROL);
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin");
    // The new-document command leaves the list as it is.
    EXPECT_EQ(view->GetItemCount(), 2);
    EXPECT_EQ(view->GetColumnCount(), 3);
}

// The export named on the command line is scanned once the window shows; an
// empty argument names no file, and the window starts empty.
TEST_F(AppShell, CommandLineArgument) {
    // Empty must stay empty: were it completed like a relative name, it would become the current
    // directory and look like a file to scan.
    EXPECT_EQ(ExportPathArgument(wxString()), wxString());
    const wxString cwd = wxGetCwd();
    const wxString separator = wxFileName::GetPathSeparator();
    // A relative name is completed with the current directory: in `/tmp`, `export.txt` becomes
    // `/tmp/export.txt`.
    EXPECT_EQ(ExportPathArgument(wxASCII_STR("export.txt")), cwd + separator + wxASCII_STR("export.txt"));
    // An absolute path comes back as it went in, here with a Cyrillic file name to show that those
    // letters survive too.
    const wxString absolute = cwd + separator + wxString::FromUTF8("Приказ.txt");
    EXPECT_EQ(ExportPathArgument(absolute), absolute);
}

// Walks the real menu bar alongside a table of expected rows. Order counts, because each item is
// compared with the row at its own position and not looked up by id.
TEST_F(AppShell, MenusHoldTheirItemsInOrder) {
    struct Row {
        int id;  // wxID_SEPARATOR for a separator
        const char* label;
        const char* prompt;
        wxItemKind kind;
    };
    struct Menu {
        const char* title;
        std::vector<Row> rows;
    };
    // Labels are compared whole, with the `&` of the mnemonic and the tab before the shortcut, as
    // in `&Открыть...\tCtrl+O`. Changing a shortcut or a prompt in the application therefore means
    // changing it here.
    const std::vector<Menu> menus = {
        {"&Файл",
         {{wxID_OPEN, "&Открыть...\tCtrl+O", "Открыть существующий документ", wxITEM_NORMAL},
          {wxID_SAVE, "&Сохранить...\tCtrl+S", "Сохраняет отчёт с ошибками в файл", wxITEM_NORMAL},
          {wxID_SAVEAS, "Сохранить &как...", "Сохраняет отчёт с ошибками в файл под другим именем", wxITEM_NORMAL},
          {wxID_SEPARATOR, "", "", wxITEM_SEPARATOR},
          {ID_DICTIONARY, "Словарь &видов документов...", "Открывает словарь видов документов", wxITEM_NORMAL},
          {wxID_SEPARATOR, "", "", wxITEM_SEPARATOR},
          {ID_APP_EXIT, "В&ыход", "Завершает работу приложения", wxITEM_NORMAL}}},
        {"&Вид",
         {{ID_VIEW_TOOLBAR, "&Панель инструментов", "Отображает или скрывает паенль инструментов", wxITEM_CHECK},
          {ID_VIEW_STATUS_BAR, "&Строка состояния", "Отображает или скрывает строку состояния", wxITEM_CHECK}}},
        {"&Справка",
         {{wxID_HELP_CONTENTS, "&Справка", "Открыть  справку", wxITEM_NORMAL},
          {wxID_SEPARATOR, "", "", wxITEM_SEPARATOR},
          {wxID_ABOUT, "&О программе...", "Отображает информацию о программе", wxITEM_NORMAL}}},
    };
    wxMenuBar* bar = frame->GetMenuBar();
    // Fatal on a mismatch, since the loop below uses one index for both the bar and the table.
    ASSERT_EQ(bar->GetMenuCount(), menus.size());
    for (std::size_t m = 0; m < menus.size(); ++m) {
        SCOPED_TRACE(menus[m].title);
        EXPECT_EQ(bar->GetMenuLabel(m).utf8_string(), menus[m].title);
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        // Also fatal: the inner loop takes one row per item without a bounds check of its own.
        ASSERT_EQ(items.size(), menus[m].rows.size());
        // The item list is walked by iterator, so this counter keeps the table in step. It
        // advances before the separator's `continue`; otherwise every row after a separator would
        // be compared with the wrong item.
        std::size_t i = 0;
        for (const wxMenuItem* item : items) {
            const Row& row = menus[m].rows[i++];
            SCOPED_TRACE(row.label);
            EXPECT_EQ(item->GetKind(), row.kind);
            // Only the kind matters for a separator. Its empty label and prompt in the table are
            // fillers and are not compared.
            if (row.kind == wxITEM_SEPARATOR) continue;
            EXPECT_EQ(item->GetId(), row.id);
            EXPECT_EQ(item->GetItemLabel().utf8_string(), row.label);
            EXPECT_EQ(item->GetHelp().utf8_string(), row.prompt);
        }
    }
    // "Благодарности" is the command on the bar itself, between "Вид" and
    // "Справка".
    const wxRect thanks = frame->GetThanksCommand().GetScreenRect();
    // Checked before the position, because an empty rectangle would make the comparison of the
    // tops meaningless.
    EXPECT_FALSE(thanks.IsEmpty());
#ifdef __WXMSW__
    // A Windows menu bar is no window of its own: its first menu shows where
    // the bar is.
    RECT first{};
    // Item 0 is the first menu. The system gives its rectangle in screen coordinates, the same as
    // `GetScreenRect()` above, so the two tops can be compared directly.
    ASSERT_TRUE(::GetMenuItemRect(static_cast<HWND>(frame->GetHWND()), static_cast<HMENU>(bar->GetHMenu()), 0, &first));
    EXPECT_EQ(thanks.y, first.top);
#else
    EXPECT_EQ(thanks.y, bar->GetScreenPosition().y);
#endif
}

TEST_F(AppShell, ToolbarHasOpenSaveSeparatorDictionaryWithTheirTips) {
    wxToolBar* tools = frame->GetToolBar();
    // The separator counts as a tool: three buttons and one separator make 4.
    ASSERT_EQ(tools->GetToolsCount(), 4u);
    // The size of the art unscaled, which holds at 96 DPI. The `HighDpi` tests work out the size
    // for other scales.
    EXPECT_EQ(tools->GetToolBitmapSize(), wxSize(16, 15));
    struct Row {
        int id;
        const char* tooltip;
        const char* prompt;
    };
    const Row rows[] = {
        {wxID_OPEN, "Открыть", "Открыть существующий документ"},
        {wxID_SAVE, "Сохранить", "Сохраняет отчёт с ошибками в файл"},
        {wxID_SEPARATOR, "", ""},
        {ID_DICTIONARY, "Словарь видов документов", "Открывает словарь видов документов"},
    };
    for (std::size_t pos = 0; pos < std::size(rows); ++pos) {
        // Looked up by position, not by id, so that the order is tested and the separator can be
        // reached as well.
        const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(pos));
        ASSERT_NE(tool, nullptr);
        SCOPED_TRACE(rows[pos].tooltip);
        if (rows[pos].id == wxID_SEPARATOR) {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), rows[pos].id);
        EXPECT_EQ(tool->GetShortHelp().utf8_string(), rows[pos].tooltip);
        EXPECT_EQ(tool->GetLongHelp().utf8_string(), rows[pos].prompt);
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(16, 15));
    }
}

// Sends the events that highlighting would cause instead of opening real menus, which could hold
// the test in a menu loop. Each prompt is followed by a return to the idle text, so a prompt left
// over from one row cannot pass for the next.
TEST_F(AppShell, StatusBarShowsThePromptOfTheHighlightedCommandThenTheIdleText) {
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 1);
    EXPECT_EQ(StatusText(), kIdle);
    struct Row {
        int id;
        const char* prompt;
    };
    const Row menuRows[] = {
        {wxID_OPEN, "Открыть существующий документ"},
        {wxID_SAVEAS, "Сохраняет отчёт с ошибками в файл под другим именем"},
        {ID_APP_EXIT, "Завершает работу приложения"},
        {ID_VIEW_TOOLBAR, "Отображает или скрывает паенль инструментов"},
        {wxID_HELP_CONTENTS, "Открыть  справку"},
        {wxID_ABOUT, "Отображает информацию о программе"},
    };
    for (const Row& row : menuRows) {
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, row.id);
        frame->ProcessWindowEvent(highlight);
        EXPECT_EQ(StatusText(), row.prompt);
        // Closing the menu is what brings the idle text back; the highlight alone would leave the
        // prompt standing.
        wxMenuEvent close(wxEVT_MENU_CLOSE, 0, frame->GetMenuBar()->GetMenu(0));
        frame->ProcessWindowEvent(close);
        EXPECT_EQ(StatusText(), kIdle);
    }
    const Row toolRows[] = {
        {wxID_OPEN, "Открыть существующий документ"},
        {wxID_SAVE, "Сохраняет отчёт с ошибками в файл"},
        {ID_DICTIONARY, "Открывает словарь видов документов"},
    };
    for (const Row& row : toolRows) {
        // The toolbar's own hook for the pointer entering a tool. Calling it with `wxID_ANY`, as
        // below, means that the pointer has left the tools.
        frame->GetToolBar()->OnMouseEnter(row.id);
        EXPECT_EQ(StatusText(), row.prompt);
        frame->GetToolBar()->OnMouseEnter(wxID_ANY);
        EXPECT_EQ(StatusText(), kIdle);
    }
}

TEST_F(AppShell, ThanksOnTheMenuBarRunsOnOneClickAndShowsItsPromptWhilePressed) {
    const wxRect rect = frame->GetThanksCommand().GetScreenRect();
    ASSERT_FALSE(rect.IsEmpty());
    wxUIActionSimulator sim;
    // Aims at the middle of the command, so that rounding at the edges cannot put the pointer
    // beside it.
    sim.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    // On Windows a press on the menu bar enters the system's menu loop, which
    // returns only after the release; that loop still serves timers, so the
    // button is released from one, once the prompt shows or after 2 s.
    std::string promptWhilePressed;
    bool released = false;
    int ticks = 0;
    wxTimer release;
    release.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        promptWhilePressed = StatusText();
        // Ticks are counted only while the prompt is missing. At 50 ms each, ticks 1 to 39 return
        // and the 40th goes on to release the button, which makes the 2 s. The last text read
        // stays in `promptWhilePressed`, so a failure shows what the bar held.
        if (promptWhilePressed != "Благодарность за полезные замечания и советы" && ++ticks < 40) return;
        // Stopped first, so that no later tick releases the button a second time.
        release.Stop();
        sim.MouseUp();
        released = true;
    });
    // Must run before the press: once the menu loop has control, nothing else in this test could
    // start the timer that ends it.
    release.Start(50);
    sim.MouseDown();
    ASSERT_TRUE(WaitFor("the release of the button", [&] { return released; }));
    EXPECT_EQ(promptWhilePressed, "Благодарность за полезные замечания и советы");
    EXPECT_TRUE(WaitFor("a help request", [&] { return !help.requests.empty(); }));
    EXPECT_EQ(help.requests, std::vector<std::string>{"thanks.htm"});
    EXPECT_TRUE(WaitFor("the idle prompt in the status bar", [&] { return StatusText() == kIdle; }));
}

TEST_F(AppShell, ScanFlagDisablesOpenAndDictionaryInMenuAndToolbarOnly) {
    wxToolBar* tools = frame->GetToolBar();
    // Goes through both states twice, so that a command which is disabled once and never comes
    // back, or which ignores a second scan, is caught.
    for (bool scanning : {true, false, true, false}) {
        SCOPED_TRACE(scanning ? "scanning" : "idle");
        doc->SetScanning(scanning);
        UpdateUi();
        EXPECT_EQ(Item(wxID_OPEN)->IsEnabled(), !scanning);
        EXPECT_EQ(Item(ID_DICTIONARY)->IsEnabled(), !scanning);
        EXPECT_EQ(tools->GetToolEnabled(wxID_OPEN), !scanning);
        EXPECT_EQ(tools->GetToolEnabled(ID_DICTIONARY), !scanning);
        // Saving, leaving, the View items and help stay available during a scan. Exit is among
        // them although the window will not close then: that refusal comes when closing, not from
        // a disabled item.
        const int alwaysEnabled[] = {wxID_SAVE,          wxID_SAVEAS,        ID_APP_EXIT, ID_VIEW_TOOLBAR,
                                     ID_VIEW_STATUS_BAR, wxID_HELP_CONTENTS, wxID_ABOUT};
        for (int id : alwaysEnabled) EXPECT_TRUE(Item(id)->IsEnabled()) << id;
        EXPECT_TRUE(tools->GetToolEnabled(wxID_SAVE));
    }
}

TEST_F(AppShell, DisabledCommandsDoNothingAlsoFromTheirKeys) {
    std::vector<int> reached;
    // Bound without an id, it records every menu command that gets as far as the document.
    // `Skip()` lets the document's own handlers run afterwards; without it the dialogs expected
    // below would never open.
    doc->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        reached.push_back(e.GetId());
        e.Skip();
    });
    doc->SetScanning(true);
    UpdateUi();
    TypeKey('O', wxMOD_CONTROL);
    Command(wxID_OPEN);
    Command(ID_DICTIONARY);
    EXPECT_TRUE(reached.empty());

    doc->SetScanning(false);
    UpdateUi();
    // Enabled, Ctrl+O asks for an export file and the dictionary command
    // opens its dialog; the answer is Cancel to both.
    wxTEST_DIALOG(TypeKey('O', wxMOD_CONTROL), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    wxTEST_DIALOG(Command(ID_DICTIONARY), wxExpectDismissableModal<CDictionaryDlg>(wxID_CANCEL));
    // Only the two commands sent after the scan flag was cleared are recorded, in the order they
    // were sent. The three attempts made during the scan left nothing.
    EXPECT_EQ(reached, (std::vector<int>{wxID_OPEN, ID_DICTIONARY}));
}

TEST_F(AppShell, CommandsTravelViewDocumentFrameApplication) {
    // Above the range wx keeps for its stock ids, so no stock command shares the number.
    const int id = wxID_HIGHEST + 77;
    struct Case {
        bool viewHandles, docHandles, frameHandles;
        std::vector<std::string> expected;
    };
    // Each case moves the handling one stop further along. With `{false, true, true}` the view
    // notes its name and skips, the document notes its name and keeps the event, and the frame is
    // not reached although it would handle it.
    const Case cases[] = {
        {true, true, true, {"view"}},
        {false, true, true, {"view", "document"}},
        {false, false, true, {"view", "document", "frame"}},
        {false, false, false, {"view", "document", "frame", "application"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> visited;
        auto probe = [&visited](const char* name, bool handles) {
            // `name` and `handles` are copied because they are parameters of `probe` and end when
            // it returns. `visited` lives as long as the case, so a reference is enough.
            return [&visited, name, handles](wxCommandEvent& e) {
                visited.push_back(name);
                if (!handles) e.Skip();
            };
        };
        // Kept in named variables because `Unbind()` recognises a functor by its address. A second
        // call of `probe()` would give a different object, and the first would stay bound.
        auto onView = probe("view", c.viewHandles);
        auto onDoc = probe("document", c.docHandles);
        auto onFrame = probe("frame", c.frameHandles);
        // Always handles the event, as the last stop on the way, so the command counts as
        // processed even when the three before it pass it on.
        auto onApp = probe("application", true);
        view->Bind(wxEVT_MENU, onView, id);
        doc->Bind(wxEVT_MENU, onDoc, id);
        frame->Bind(wxEVT_MENU, onFrame, id);
        commands.Bind(wxEVT_MENU, onApp, id);
        // From the menu, from the toolbar (whose events rise to the frame),
        // and from a key: all enter at the frame.
        EXPECT_TRUE(Command(id));
        EXPECT_EQ(visited, c.expected);
        visited.clear();
        // `wxEVT_TOOL` is the same event type as `wxEVT_MENU`, which is why the probes bound above
        // also receive a toolbar click.
        wxCommandEvent fromToolbar(wxEVT_TOOL, id);
        fromToolbar.SetEventObject(frame->GetToolBar());
        frame->GetToolBar()->ProcessWindowEvent(fromToolbar);
        EXPECT_EQ(visited, c.expected);
        // The view, document, frame and application outlive this pass of the loop, but `visited`
        // does not. A probe left bound would write into a destroyed vector in the next case and
        // add names to its route.
        view->Unbind(wxEVT_MENU, onView, id);
        doc->Unbind(wxEVT_MENU, onDoc, id);
        frame->Unbind(wxEVT_MENU, onFrame, id);
        commands.Unbind(wxEVT_MENU, onApp, id);
    }
}

TEST_F(AppShell, EachCommandReachesItsOwner) {
    // Save belongs to the view, so the document never sees it; Open belongs to
    // the document, which the view lets pass.
    std::vector<int> atDoc;
    std::vector<int> atView;
    // Both recorders skip what they see, so the real owners still act and the file dialogs below
    // appear.
    doc->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        atDoc.push_back(e.GetId());
        e.Skip();
    });
    view->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        atView.push_back(e.GetId());
        e.Skip();
    });
    // With no report path yet, both ask for one.
    wxTEST_DIALOG(Command(wxID_SAVE), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    wxTEST_DIALOG(Command(wxID_SAVEAS), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    // The view comes first on the route and so sees all three; only Open goes on to the document.
    // Compare here, before the application's commands are sent, since the recorder on the view
    // would note those as well.
    EXPECT_EQ(atView, (std::vector<int>{wxID_SAVE, wxID_SAVEAS, wxID_OPEN}));
    EXPECT_EQ(atDoc, std::vector<int>{wxID_OPEN});
    // The application's commands: About and the thanks page.
    wxTEST_DIALOG(Command(wxID_ABOUT), wxExpectDismissableModal<CAboutDlg>(wxID_OK));
    Command(ID_THANKS);
    Command(wxID_HELP_CONTENTS);
    EXPECT_EQ(help.requests, (std::vector<std::string>{"thanks.htm", "contents"}));
}

// Each key must turn into its command and then find no handler, leaving caption, rows, selection
// and help untouched.
TEST_F(AppShell, EditAndPaneKeysDoNothing) {
    struct Key {
        int code;
        int modifiers;
        int command;
    };
    // Every edit command has two keys, such as Ctrl+C and Ctrl+Insert for copy, and both must give
    // the same id.
    const Key keys[] = {
        {'C', wxMOD_CONTROL, wxID_COPY},    {WXK_INSERT, wxMOD_CONTROL, wxID_COPY},
        {'V', wxMOD_CONTROL, wxID_PASTE},   {WXK_INSERT, wxMOD_SHIFT, wxID_PASTE},
        {'X', wxMOD_CONTROL, wxID_CUT},     {WXK_DELETE, wxMOD_SHIFT, wxID_CUT},
        {'Z', wxMOD_CONTROL, wxID_UNDO},    {WXK_BACK, wxMOD_ALT, wxID_UNDO},
        {WXK_F6, wxMOD_NONE, ID_NEXT_PANE}, {WXK_F6, wxMOD_SHIFT, ID_PREV_PANE},
    };
    AddRows(3);
    // The middle row of three, so that a key moving the selection up or down would show.
    view->Select(1);
    std::vector<int> unhandled;
    // The application is the last stop, so a command recorded here has been passed on by the view,
    // the document and the frame.
    commands.Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        unhandled.push_back(e.GetId());
        e.Skip();
    });
    for (const Key& key : keys) {
        SCOPED_TRACE(key.command);
        unhandled.clear();
        TypeKey(key.code, key.modifiers);
        // The key became its command, which nothing handled.
        EXPECT_EQ(unhandled, std::vector<int>{key.command});
        EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin");
        EXPECT_EQ(view->GetItemCount(), 3);
        EXPECT_EQ(view->GetFirstSelected(), 1);
        EXPECT_TRUE(help.requests.empty());
    }
}

TEST_F(AppShell, ViewMenuHidesAndShowsToolbarAndStatusBarWithCheckMarks) {
    struct Bar {
        int id;
        wxWindow* window;
    };
    const Bar bars[] = {{ID_VIEW_TOOLBAR, frame->GetToolBar()}, {ID_VIEW_STATUS_BAR, frame->GetStatusBar()}};
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.id);
        // The check mark is set by the update events, so refresh it before reading it, here and
        // after each command below.
        UpdateUi();
        EXPECT_TRUE(Item(bar.id)->IsChecked());
        // In screen coordinates, because hiding the toolbar moves the top of the view while hiding
        // the status bar moves its bottom. The height grows in both cases.
        const wxRect before = view->GetScreenRect();

        Command(bar.id);
        UpdateUi();
        EXPECT_FALSE(bar.window->IsShown());
        EXPECT_FALSE(Item(bar.id)->IsChecked());
        // The list takes the room the bar leaves.
        EXPECT_TRUE(WaitFor("the view to grow", [&] { return view->GetScreenRect().height > before.height; }));

        // The same command works as a switch, so sending it again brings the bar back. The view
        // must then regain its exact former rectangle, position included.
        Command(bar.id);
        UpdateUi();
        EXPECT_TRUE(bar.window->IsShown());
        EXPECT_TRUE(Item(bar.id)->IsChecked());
        EXPECT_TRUE(WaitFor("the view to shrink back", [&] { return view->GetScreenRect() == before; }));
    }
}

/// Looks at the About box instead of showing it.
class ExpectAbout : public wxExpectModalBase<CAboutDlg, ExpectAbout> {
public:
    explicit ExpectAbout(wxWindow* owner) : m_owner(owner) {}

protected:
    // Runs in place of the modal loop, and its return value becomes the result of `ShowModal()`.
    // Only `EXPECT_` checks fit here, since gtest's `ASSERT_` macros need a function returning
    // void.
    int OnInvoked(CAboutDlg* dlg) const override {
        EXPECT_EQ(dlg->GetTitle().utf8_string(), "О программе");
        EXPECT_EQ(dlg->GetParent(), m_owner);
        std::vector<std::string> texts;
        const wxStaticBitmap* icon = nullptr;
        const wxButton* ok = nullptr;
        for (const wxWindow* child : dlg->GetChildren()) {
            // Sorts the children by their type. The texts keep the order of the child list, so
            // name and version must come before the description.
            if (auto* text = dynamic_cast<const wxStaticText*>(child)) texts.push_back(text->GetLabel().utf8_string());
            if (auto* bitmap = dynamic_cast<const wxStaticBitmap*>(child)) icon = bitmap;
            if (auto* button = dynamic_cast<const wxButton*>(child)) ok = button;
        }
        EXPECT_EQ(texts,
                  (std::vector<std::string>{"Tovlin версия 1.1", "Поиск ошибок типа 1.5 в выгрузке базы документов"}));
        // The pointer is tested in the same expression, so a missing picture or button fails the
        // check instead of crashing the test.
        EXPECT_TRUE(icon && icon->GetBitmap().GetSize() == wxSize(32, 32));
        EXPECT_TRUE(ok && ok->GetId() == wxID_OK && ok->GetLabel() == wxASCII_STR("OK"));
        EXPECT_TRUE(ok && dlg->GetDefaultItem() == ok);
        return wxID_OK;
    }

private:
    // Only compared with the dialog's parent; not owned.
    wxWindow* m_owner;
};

TEST_F(AppShell, AboutBoxShowsIconNameVersionAndOk) { wxTEST_DIALOG(Command(wxID_ABOUT), ExpectAbout(frame)); }

// The box is created inside the command, so the test has no pointer to it and looks through the
// top-level windows. Null means that none is on screen. Callers ask again each time, because the
// box may have gone since the last look.
CAboutDlg* ShownAboutBox() {
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* about = dynamic_cast<CAboutDlg*>(top); about && about->IsShownOnScreen()) return about;
    return nullptr;
}

TEST_F(AppShell, EscapeEndsTheAboutBox) {
    bool shown = false;
    bool endedByEscape = false;
    // Queued before the command is sent: `Command(wxID_ABOUT)` does not return until the box ends,
    // so the key press has to come from a call that the box's own event loop runs.
    wxTheApp->CallAfter([&] {
        shown = static_cast<bool>(WaitFor("the About box", [] { return ShownAboutBox() != nullptr; }));
        if (!shown) return;
        // Under a window manager the box takes the keyboard once the manager
        // has given it the focus.
        // Without one the keys reach it at once, whatever wx says of the focus.
        for (int i = 0; i < 100; ++i) {
            CAboutDlg* about = ShownAboutBox();
            // Stops early when the box is active or already gone. Otherwise it gives up after 100
            // rounds of 20 ms, about 2 s, and sends the key regardless.
            if (!about || about->IsActive()) break;
            wxMilliSleep(20);
            wxTheApp->Yield(true);
        }
        // Under a window manager the release may reach another window once
        // the box has gone: only the press is waited for.
        wxUIActionSimulator().Char(WXK_ESCAPE);
        endedByEscape = static_cast<bool>(WaitFor("the About box to end", [] { return ShownAboutBox() == nullptr; }));
        // Never leave the test hanging in the dialog.
        if (CAboutDlg* about = ShownAboutBox()) about->EndModal(wxID_NONE);
    });
    Command(wxID_ABOUT);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(endedByEscape);
}

TEST_F(AppShell, HelpMenuOpensTheBookAtItsDefaultPageAlsoAfterThanks) {
    Command(wxID_HELP_CONTENTS);
    Command(ID_THANKS);
    Command(wxID_HELP_CONTENTS);
    EXPECT_EQ(help.requests, (std::vector<std::string>{"contents", "thanks.htm", "contents"}));
    for (wxWindow* parent : help.parents) EXPECT_EQ(parent, frame);
    // Three requests, one controller: the first request makes it and the later ones use it again.
    EXPECT_EQ(help.controllersMade, 1);
}

TEST_F(AppShell, MissingHelpBookGivesOneMessageAndChangesNothing) {
    // Removed before the first help command. The book is looked for on demand, so a missing file
    // shows up only when a command asks for it.
    std::filesystem::remove(bookPath);
    for (int id : {int{wxID_HELP_CONTENTS}, ID_THANKS}) {
        wxTEST_DIALOG(Command(id), ExpectMessage("Failed to launch help.", wxICON_ERROR, frame));
    }
    // Both commands fail before a controller is made.
    EXPECT_EQ(help.controllersMade, 0);
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin");
    EXPECT_EQ(StatusText(), kIdle);
}

TEST_F(AppShell, F1InADialogOpensTheBookAtItsDefaultPage) {
    auto* dialog = new wxDialog(frame, wxID_ANY, wxASCII_STR("Dialog"));
    auto* button = new wxButton(dialog, wxID_OK, wxASCII_STR("OK"));
    dialog->Show();
    dialog->Raise();
    button->SetFocus();
    // F1 goes to the window with the focus, so the key must wait until the button has it;
    // otherwise another window could answer.
    ASSERT_TRUE(WaitFor("the dialog to show with focus on its button",
                        [&] { return dialog->IsShownOnScreen() && wxWindow::FindFocus() == button; }));
    TypeKey(WXK_F1);
    EXPECT_EQ(help.requests, std::vector<std::string>{"contents"});
    // Destroying a top-level window only queues its deletion; `Flush()` gives the queue a chance
    // to run before the test ends.
    dialog->Destroy();
    Flush();
}

TEST_F(AppShell, F1AndShiftF1InTheListShowNoHelp) {
    AddRows(2);
    view->SetFocus();
    Flush();
    // Should Shift+F1 start context help after all, end it so the test ends.
    wxTimer safety;
    safety.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { frame->EndContextHelp(); });
    safety.Start(500);
    TypeKey(WXK_F1);
    TypeKey(WXK_F1, wxMOD_SHIFT);
    safety.Stop();
    EXPECT_TRUE(help.requests.empty());
    EXPECT_FALSE(frame->IsInContextHelp());
    EXPECT_EQ(StatusText(), kIdle);
}

TEST_F(AppShell, ContextHelpAsksForAWindowThenOpensTheBook) {
    // The mode runs its own loop, which dispatches timers but no queued calls.
    std::string promptDuringMode;
    bool inMode = false;
    wxTimer pick;
    // Reads the prompt and the mode while the mode is running, because both are back to normal
    // once `Command()` returns. Only then does it click the middle of the list to choose a window.
    pick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        promptDuringMode = StatusText();
        inMode = frame->IsInContextHelp();
        const wxRect list = view->GetScreenRect();
        wxUIActionSimulator sim;
        sim.MouseMove(list.GetPosition() + wxPoint(list.width / 2, list.height / 2));
        sim.MouseClick();
    });
    // Ends the mode should the click go astray, so that the test cannot hang.
    wxTimer safety;
    safety.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { frame->EndContextHelp(); });
    // Both timers must be running before the command, which returns only when the mode has ended.
    // The pick comes after 100 ms, the rescue after 5 s, so the rescue plays no part when the
    // click lands.
    pick.StartOnce(100);
    safety.StartOnce(5000);
    Command(wxID_HELP_CONTEXT);
    pick.Stop();
    safety.Stop();
    EXPECT_TRUE(inMode);
    EXPECT_EQ(promptDuringMode, "Select an object on which to get Help");
    EXPECT_EQ(help.requests, std::vector<std::string>{"contents"});
    EXPECT_FALSE(frame->IsInContextHelp());
    EXPECT_EQ(StatusText(), kIdle);
}

TEST_F(AppShell, MessagesBelongToTheMainWindowWhileItExists) {
    struct Case {
        MsgIcon icon;
        long style;
    };
    for (const Case& c : {Case{MsgIcon::Error, wxICON_ERROR}, Case{MsgIcon::Information, wxICON_INFORMATION}}) {
        wxTEST_DIALOG(AppMessageBox("Найдено 3 ошибок типа 1.5", c.icon),
                      ExpectMessage("Найдено 3 ошибок типа 1.5", c.style, frame));
    }
    // With the main window gone, a message must still appear, now with no parent.
    CloseWindow();
    wxTEST_DIALOG(AppMessageBox("Без окна", MsgIcon::Error), ExpectMessage("Без окна", wxICON_ERROR, nullptr));
}

TEST_F(AppShell, ExitClosesTheWindowAndWritesTheChangedDictionary) {
    test::ChangeDictionary(*doc, [&](CStringDict& dict) { dict.Add(Cp1251("Приказ")); });
    // Changing the dictionary writes nothing by itself; the file first appears when the window
    // closes.
    EXPECT_FALSE(std::filesystem::exists(dictPath));
    Command(ID_APP_EXIT);
    EXPECT_TRUE(WaitFor("the main window to close", [] { return GetMainFrame() == nullptr; }));
    // The window has been destroyed, so the pointer must not be used again.
    frame = nullptr;
    CStringDict written;
    ASSERT_TRUE(LoadDictFile(dictPath, written));
    // The word was added as `Приказ` and comes back in capitals, so the expected entry is
    // `ПРИКАЗ`.
    EXPECT_EQ(written.Entries(), std::vector<std::string>{Cp1251("ПРИКАЗ")});
}

TEST_F(AppShell, FailedDictionaryWriteAtExitIsReportedByTheWindow) {
    {
        CStringDict old;
        old.Add(Cp1251("Старый"));
        SaveDictFile(dictPath, old);
    }
    // Leaves the file readable but not writable, so that the write at exit fails while the check
    // below can still load it.
    std::filesystem::permissions(dictPath, std::filesystem::perms::owner_read);
    test::ChangeDictionary(*doc, [&](CStringDict& dict) { dict.Add(Cp1251("Новый")); });
    wxTEST_DIALOG(Command(ID_APP_EXIT),
                  ExpectMessage("Ошибка сохранения файла служебных данных!", wxICON_ERROR, frame));
    // A failed write is reported but does not hold the window open.
    EXPECT_TRUE(WaitFor("the main window to close", [] { return GetMainFrame() == nullptr; }));
    frame = nullptr;
    CStringDict onDisk;
    ASSERT_TRUE(LoadDictFile(dictPath, onDisk));
    // The earlier entry is still on disk and the new one is absent: the failed write has not
    // damaged the old file.
    EXPECT_EQ(onDisk.Entries(), std::vector<std::string>{Cp1251("СТАРЫЙ")});
}

TEST_F(AppShell, WindowStaysOpenWhileAScanRuns) {
    doc->SetScanning(true);
    Command(ID_APP_EXIT);
    // Tried both ways, by the Exit command and by closing the frame directly, because the refusal
    // must not depend on the menu. `Flush()` then lets any pending close take effect before the
    // checks.
    frame->Close();
    Flush();
    EXPECT_EQ(GetMainFrame(), frame);
    EXPECT_TRUE(frame->IsShown());
    // Ending the scan lifts the refusal, and the same Exit command now closes the window.
    doc->SetScanning(false);
    Command(ID_APP_EXIT);
    EXPECT_TRUE(WaitFor("the main window to close", [] { return GetMainFrame() == nullptr; }));
    frame = nullptr;
}

}  // namespace
}  // namespace tovlin::test
