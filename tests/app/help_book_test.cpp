// The real help window over the help book that the build packs.
#include "tests/support/main_window_test.h"

#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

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
                  (std::vector<MessageCapture::Message>{{"Не удалось открыть справку.", MsgIcon::Error}}));
        EXPECT_EQ(book.GetController(), nullptr);
        EXPECT_EQ(HelpFrames(), 0);
    }
}

}  // namespace
}  // namespace tovlin::test
