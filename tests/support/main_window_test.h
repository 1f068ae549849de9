#pragma once
// Shared pieces of the main window tests: a help controller that records
// instead of opening windows, message box expectations, keys typed through
// the display, and the main window built as start-up builds it.

// First: it sets up wxTEST_DIALOG before any wx header can.
#include "tests/support/gui_test.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/eventfilter.h>
#include <wx/helpbase.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "app/help_book.h"
#include "app/main_frame.h"
#include "app/tovlin_app.h"
#include "review/tovlin_view_ui.h"
#include "scan/tovlin_doc_ui.h"
#include "tests/support/message_capture.h"
#include "tests/support/temp_dir.h"

namespace tovlin::test {

/// What the help book was asked to show, in order: "contents" or the topic.
struct HelpLog {
    std::vector<std::string> requests;
    std::vector<wxWindow*> parents;
    int controllersMade = 0;
    int quits = 0;
};

/// Records requests in a HelpLog.
class FakeHelpController : public wxHelpControllerBase {
public:
    explicit FakeHelpController(HelpLog& log) : m_log(log) {}

    bool Initialize(const wxString&) override { return true; }
    bool LoadFile(const wxString&) override { return true; }
    bool DisplayContents() override { return Record("contents"); }
    bool DisplaySection(int) override { return Record("section number"); }
    bool DisplaySection(const wxString& section) override { return Record(section.utf8_string()); }
    bool DisplayBlock(long) override { return Record("block"); }
    bool KeywordSearch(const wxString& k, wxHelpSearchMode) override { return Record("search " + k.utf8_string()); }
    bool Quit() override {
        ++m_log.quits;
        return true;
    }

private:
    bool Record(const std::string& what) {
        m_log.requests.push_back(what);
        m_log.parents.push_back(GetParentWindow());
        return true;
    }
    HelpLog& m_log;
};

inline CHelpBook::ControllerFactory FakeHelpFactory(HelpLog& log) {
    return [&log](wxWindow* parent) {
        ++log.controllersMade;
        auto controller = std::make_unique<FakeHelpController>(log);
        controller->SetParentWindow(parent);
        return std::unique_ptr<wxHelpControllerBase>(std::move(controller));
    };
}

/// A message box with `text`, caption "Tovlin", OK, `icon` and `owner`;
/// answered with OK.
class ExpectMessage : public wxExpectModalBase<wxMessageDialogBase, ExpectMessage> {
public:
    ExpectMessage(std::string text, long icon, wxWindow* owner)
        : m_text(std::move(text)), m_icon(icon), m_owner(owner) {}

protected:
    int OnInvoked(wxMessageDialogBase* dlg) const override {
        EXPECT_EQ(dlg->GetMessage().utf8_string(), m_text);
        EXPECT_EQ(dlg->GetCaption().utf8_string(), "Tovlin");
        const long style = dlg->GetMessageDialogStyle();
        EXPECT_EQ(style & wxICON_MASK, m_icon);
        EXPECT_EQ(style & (wxYES_NO | wxCANCEL | wxOK), wxOK);
        EXPECT_EQ(dlg->GetParent(), m_owner);
        return wxID_OK;
    }

private:
    std::string m_text;
    long m_icon;
    wxWindow* m_owner;
};

/// Counts the releases of one key anywhere in the program; a release comes
/// after everything its press set off, so it marks the end of a key stroke.
class KeyUpCounter : public wxEventFilter {
public:
    explicit KeyUpCounter(int key) : m_key(key) { wxEvtHandler::AddFilter(this); }
    ~KeyUpCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_KEY_UP && static_cast<wxKeyEvent&>(event).GetKeyCode() == m_key) ++count;
        return Event_Skip;
    }
    int count = 0;

private:
    int m_key;
};

/// Types `key` with `modifiers` through the display, as the user does, and
/// waits until the stroke is over.
inline void TypeKey(int key, int modifiers = wxMOD_NONE) {
    KeyUpCounter released(key);
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    EXPECT_TRUE(WaitFor("the key to be released", [&] { return released.count > 0; })) << "key " << key;
    Flush();
}

/// The main window as start-up builds it, with dict.dat and the help book in
/// a scratch folder and a help controller that records.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : m_previousSink(InstallMessageSink()) {
        dictPath = dir.File("dict.dat");
        bookPath = dir.File("tovlin.htb");
        // The recording controller never reads the book; it only has to exist.
        std::FILE* book = std::fopen(bookPath.c_str(), "wb");
        if (book) std::fclose(book);
    }

    ~MainWindowTest() override {
        CloseWindow();
        SetMessageSink(std::move(m_previousSink));
    }

    void OpenWindow() {
        frame = CreateMainWindow(std::make_unique<CTovlinDoc>(dictPath), commands,
                                 std::make_unique<CHelpBook>(wxString::FromUTF8(bookPath), FakeHelpFactory(help)));
        ASSERT_NE(frame, nullptr);
        doc = frame->GetDocument();
        view = frame->GetActiveView();
        ASSERT_TRUE(WaitFor("the main window to show and take focus",
                            [&] { return frame->IsShownOnScreen() && frame->IsActive(); }));
        view->SetFocus();
        Flush();
    }

    void CloseWindow() {
        if (!frame) return;
        if (frame->GetDocument()) frame->GetDocument()->SetScanning(false);
        frame->Close();
        EXPECT_TRUE(WaitFor("the main window to close", [] { return GetMainFrame() == nullptr; }));
        frame = nullptr;
        doc = nullptr;
        view = nullptr;
    }

    /// Sends menu command `id` to the main window, as its menu, toolbar and
    /// keys do.
    bool Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        return frame->ProcessWindowEvent(event);
    }

    std::string StatusText() const { return frame->GetStatusBar()->GetStatusText().utf8_string(); }

    TempDir dir;
    std::string dictPath;
    std::string bookPath;
    HelpLog help;
    CAppCommands commands;
    CMainFrame* frame = nullptr;
    CTovlinDoc* doc = nullptr;
    CTovlinView* view = nullptr;

private:
    MessageSink m_previousSink;
};

}  // namespace tovlin::test
