// The real help window over the help book that the build packs.
#include "tests/support/main_window_test.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "tests/support/system_install.h"

namespace tovlin::test {
namespace {

class AppHelpBook : public ::testing::Test {
protected:
    AppHelpBook() {
        owner = new wxFrame(nullptr, wxID_ANY, wxASCII_STR("owner"));
        owner->Show();
    }
    ~AppHelpBook() override {
        owner->Destroy();
        Flush();
        // No help window may outlive a test.
        EXPECT_EQ(HelpFrames(), 0);
    }

    static int HelpFrames() {
        int n = 0;
        for (wxWindow* top : wxTopLevelWindows)
            if (dynamic_cast<wxHtmlHelpFrame*>(top) && !top->IsBeingDeleted()) ++n;
        return n;
    }

    wxFrame* owner;
    MessageCapture recorder;
};

/// Counts the presses of the left mouse button that reach `window`.
struct ClickCounter {
    explicit ClickCounter(wxWindow* window) {
        window->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            ++count;
            event.Skip();
        });
    }
    int count = 0;
};

/// Clicks the middle of `window` through the display, as the user does.
void ClickOn(wxWindow* window) {
    wxUIActionSimulator sim;
    sim.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
    sim.MouseClick();
}

/// What the help window shows: its page and that page's title.
std::pair<std::string, std::string> ShownPage(CHelpBook& book) {
    auto* controller = dynamic_cast<wxHtmlHelpController*>(book.GetController());
    if (!controller || !controller->GetHelpWindow()) return {};
    wxHtmlWindow* html = controller->GetHelpWindow()->GetHtmlWindow();
    const std::string page = html->GetOpenedPage().utf8_string();
    return {page.substr(page.find_last_of(":/") + 1), html->GetOpenedPageTitle().utf8_string()};
}

TEST_F(AppHelpBook, OpensAtTheDefaultPageThenThanksThenTheDefaultPageAgain) {
    CHelpBook book(wxString::FromUTF8(TOVLIN_HELP_BOOK));
    ASSERT_TRUE(book.ShowContents(owner));
    EXPECT_TRUE(WaitFor("one help window", [] { return HelpFrames() == 1; }));
    EXPECT_EQ(ShownPage(book), std::make_pair(std::string("index.htm"), std::string("Tovlin: поиск ошибок типа 1.5")));

    ASSERT_TRUE(book.ShowTopic(owner, wxASCII_STR("thanks.htm")));
    EXPECT_EQ(ShownPage(book), std::make_pair(std::string("thanks.htm"), std::string("Благодарности")));

    ASSERT_TRUE(book.ShowContents(owner));
    EXPECT_EQ(ShownPage(book).first, "index.htm");
    EXPECT_EQ(HelpFrames(), 1);

    book.Close();
    EXPECT_TRUE(WaitFor("the help window to close", [] { return HelpFrames() == 0; }));
    EXPECT_TRUE(recorder.messages.empty());
}

/// The files of the help book the build packs, by name, with their bytes.
std::map<std::string, std::string> BookFiles() {
    std::map<std::string, std::string> files;
    wxFFileInputStream file(wxString::FromUTF8(TOVLIN_HELP_BOOK));
    wxZipInputStream zip(file);
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        wxMemoryOutputStream out;
        zip.Read(out);
        std::string bytes(out.GetLength(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        files[entry->GetName().utf8_string()] = std::move(bytes);
    }
    return files;
}

/// The pictures a page names in its <img> tags.
std::vector<std::string> PicturesOf(const std::string& page) {
    static const std::regex img(R"re(<img\s[^>]*src="([^"]+)")re", std::regex::icase);
    std::vector<std::string> names;
    for (std::sregex_iterator it(page.begin(), page.end(), img), end; it != end; ++it) names.push_back((*it)[1]);
    return names;
}

/// The sizes of the cells of a shown page, the cells inside others too.
void CollectCellSizes(const wxHtmlCell* cell, std::vector<wxSize>& sizes) {
    for (; cell; cell = cell->GetNext()) {
        sizes.emplace_back(cell->GetWidth(), cell->GetHeight());
        CollectCellSizes(cell->GetFirstChild(), sizes);
    }
}

// The pages teach with pictures: each picture a page names is in the book as
// a PNG, and the help window shows it at its own size, which it can only
// when it has read the picture (one it cannot read is a small placeholder).
TEST_F(AppHelpBook, PagesShowTheirPicturesFromTheBook) {
    const std::map<std::string, std::string> files = BookFiles();
    ASSERT_FALSE(files.empty());
    std::map<std::string, std::vector<std::string>> picturesOfPage;
    std::set<std::string> named;
    for (const auto& [name, bytes] : files) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".htm") continue;
        EXPECT_EQ(name.find('/'), std::string::npos) << "pages sit at the top of the book: " << name;
        for (const std::string& picture : PicturesOf(bytes)) {
            picturesOfPage[name].push_back(picture);
            named.insert(picture);
        }
    }
    for (const char* page : {"index.htm", "first.htm", "error15.htm", "dictionary.htm", "errors.htm", "scan.htm"})
        EXPECT_FALSE(picturesOfPage[page].empty()) << page << " shows no picture";
    EXPECT_TRUE(named.count("sample-error.png")) << "the sample's own error";

    std::map<std::string, wxSize> sizeOf;
    for (const std::string& picture : named) {
        const auto it = files.find(picture);
        if (it == files.end()) {
            ADD_FAILURE() << picture << " is named by a page but not in the book";
            continue;
        }
        const std::string& png = it->second;
        if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) {
            ADD_FAILURE() << picture << " is no PNG";
            continue;
        }
        const auto u32 = [&](std::size_t at) {
            return static_cast<int>(
                static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
                static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
        };
        sizeOf[picture] = wxSize(u32(16), u32(20));
    }

    CHelpBook book(wxString::FromUTF8(TOVLIN_HELP_BOOK));
    for (const auto& [page, pictures] : picturesOfPage) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(book.ShowTopic(owner, wxString::FromUTF8(page)));
        ASSERT_EQ(ShownPage(book).first, page);
        auto* controller = dynamic_cast<wxHtmlHelpController*>(book.GetController());
        std::vector<wxSize> cells;
        CollectCellSizes(controller->GetHelpWindow()->GetHtmlWindow()->GetInternalRepresentation(), cells);
        for (const std::string& picture : pictures) {
            if (!sizeOf.count(picture)) continue;
            EXPECT_TRUE(std::find(cells.begin(), cells.end(), sizeOf[picture]) != cells.end())
                << picture << " is not shown at its size " << sizeOf[picture].x << "x" << sizeOf[picture].y;
        }
    }
    book.Close();
    EXPECT_TRUE(WaitFor("the help window to close", [] { return HelpFrames() == 0; }));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(AppHelpBook, BookThatCannotBeReadGivesOneMessageAndNoWindow) {
    TempDir dir;
    const std::string damaged = dir.File("tovlin.htb");
    {
        std::FILE* f = std::fopen(damaged.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a zip", f);
        std::fclose(f);
    }
    for (const std::string& path : {damaged, dir.File("missing.htb")}) {
        SCOPED_TRACE(path);
        recorder.messages.clear();
        CHelpBook book(wxString::FromUTF8(path));
        EXPECT_FALSE(book.ShowTopic(owner, wxASCII_STR("thanks.htm")));
        Flush();
        EXPECT_EQ(recorder.messages,
                  (std::vector<MessageCapture::Message>{{"Failed to launch help.", MsgIcon::Error}}));
        EXPECT_EQ(book.GetController(), nullptr);
        EXPECT_EQ(HelpFrames(), 0);
    }
}

// Help opened from a modal dialog (F1 there) is a window of its own: the
// dialog and, once the dialog is closed, the main window still take input
// while the help window stays open, and the help window takes input too.
TEST_F(AppHelpBook, HelpFromAModalDialogLeavesTheDialogAndTheMainWindowAnswering) {
    owner->SetSize(0, 0, 400, 300);
    auto* ownerPanel = new wxPanel(owner);
    owner->SendSizeEvent();
    ClickCounter ownerClicks(ownerPanel);

    CHelpBook book(wxString::FromUTF8(TOVLIN_HELP_BOOK));
    wxDialog dlg(owner, wxID_ANY, wxASCII_STR("dialog"), wxPoint(20, 360), wxSize(300, 200));
    auto* button = new wxButton(&dlg, wxID_ANY, wxASCII_STR("OK"), wxPoint(20, 20), wxSize(120, 40));
    ClickCounter dialogClicks(button);
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { dlg.EndModal(wxID_OK); });

    wxTimer scenario;
    scenario.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ASSERT_TRUE(WaitFor("the dialog to show", [&] { return button->IsShownOnScreen(); }));
        // A help window that holds the input does not return from here until
        // it is closed.
        bool showing = true;
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!showing) return;
            ADD_FAILURE() << "the help window held the input";
            book.Close();
        });
        watchdog.StartOnce(5000);
        ASSERT_TRUE(book.ShowContents(owner));
        showing = false;
        auto* controller = dynamic_cast<wxHtmlHelpController*>(book.GetController());
        ASSERT_TRUE(controller && controller->GetFrame());
        wxFrame* help = controller->GetFrame();
        help->SetSize(500, 0, 600, 500);
        ASSERT_TRUE(WaitFor("the help window to show", [&] { return help->IsShownOnScreen(); }));

        ClickCounter helpClicks(controller->GetHelpWindow()->GetHtmlWindow());
        ClickOn(controller->GetHelpWindow()->GetHtmlWindow());
        EXPECT_TRUE(WaitFor("the help window to take a click", [&] { return helpClicks.count > 0; }));

        ClickOn(button);
        EXPECT_TRUE(WaitFor("the dialog to take a click", [&] { return dialogClicks.count > 0; }));
        if (dialogClicks.count == 0) dlg.EndModal(wxID_CANCEL);
    });
    scenario.StartOnce(10);
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);

    ASSERT_NE(book.GetController(), nullptr);
    ClickOn(ownerPanel);
    EXPECT_TRUE(WaitFor("the main window to take a click", [&] { return ownerClicks.count > 0; }));
    book.Close();
    EXPECT_TRUE(WaitFor("the help window to close", [] { return HelpFrames() == 0; }));
}

#ifndef _WIN32
// A system-wide install on Windows keeps the book beside the program.
TEST_F(AppHelpBook, SystemWideInstallFindsTheBookInTheSharedDataFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("usr/bin"));
    std::filesystem::create_directories(dir.File("usr/share/tovlin"));
    SystemInstall install(dir.File("usr/bin/tovlin"), dir.File("data"));
    EXPECT_EQ(CHelpBook::DefaultPath().utf8_string(), dir.File("usr/bin/tovlin.htb")) << "neither exists";
    std::filesystem::copy_file(TOVLIN_HELP_BOOK, dir.File("usr/share/tovlin/tovlin.htb"));
    EXPECT_EQ(CHelpBook::DefaultPath().utf8_string(), dir.File("usr/share/tovlin/tovlin.htb"));
    std::filesystem::copy_file(TOVLIN_HELP_BOOK, dir.File("usr/bin/tovlin.htb"));
    EXPECT_EQ(CHelpBook::DefaultPath().utf8_string(), dir.File("usr/bin/tovlin.htb")) << "beside comes first";
}
#endif

}  // namespace
}  // namespace tovlin::test
