// The windows at the screen's DPI: sizes given in pixels at 96 DPI grow with
// the screen's scale, and the toolbar's pixel art stays sharp. Run at 96 DPI
// with the other window tests; scripts/test-windows.sh runs them again under
// Wine at 192 DPI, with TOVLIN_EXPECT_DPI=192 to make sure of it.
#include "tests/review/review_test_util.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/image.h>
#include <wx/toolbar.h>

#include "app/app_images.h"
#include "app/command_ids.h"
#include "tests/support/stored_errors.h"

namespace tovlin::test {
namespace {

/// `size` (pixels at 96 DPI) at the scale `scale`.
wxSize Scaled(wxSize size, double scale) {
    return wxSize(static_cast<int>(std::lround(size.x * scale)), static_cast<int>(std::lround(size.y * scale)));
}

class HighDpi : public MainWindowTest {
protected:
    void SetUp() override {
        OpenWindow();
        scale = frame->GetDPIScaleFactor();
        // A run meant for a raised DPI must really have it.
        if (const char* want = std::getenv("TOVLIN_EXPECT_DPI")) {
            ASSERT_EQ(frame->GetDPI().y, std::atoi(want));
            ASSERT_DOUBLE_EQ(scale, std::atoi(want) / 96.0);
        }
    }

    /// The whole multiple of the art the toolbar shows: wx rounds 150 % down
    /// and 175 % up.
    int ToolbarStep() const { return std::max(1, static_cast<int>(std::ceil(2 * scale)) / 2); }

    double scale = 1;
};

// Each pixel of the art becomes a square of step × step pixels of the same
// colour and transparency: no blur.
void ExpectWholePixels(const wxImage& one, const wxImage& shown, int step) {
    ASSERT_EQ(shown.GetSize(), one.GetSize() * step);
    ASSERT_EQ(shown.HasAlpha(), one.HasAlpha());
    int wrong = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x) {
            const int ox = x / step, oy = y / step;
            if (shown.GetRed(x, y) != one.GetRed(ox, oy) || shown.GetGreen(x, y) != one.GetGreen(ox, oy) ||
                shown.GetBlue(x, y) != one.GetBlue(ox, oy) ||
                (one.HasAlpha() && shown.GetAlpha(x, y) != one.GetAlpha(ox, oy)))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "pixels that are not copies of the art's";
}

TEST_F(HighDpi, ToolbarImagesHaveTwiceTheArtMadeOfWholePixels) {
    for (const ToolbarImage image : {ToolbarImage::Open, ToolbarImage::Save, ToolbarImage::Dictionary}) {
        SCOPED_TRACE(static_cast<int>(image));
        const wxBitmapBundle bundle = GetToolbarImage(image);
        EXPECT_EQ(bundle.GetDefaultSize(), wxSize(kToolbarImageWidth, kToolbarImageHeight));
        const wxImage one = bundle.GetBitmap(wxSize(kToolbarImageWidth, kToolbarImageHeight)).ConvertToImage();
        const wxImage two = bundle.GetBitmap(wxSize(2 * kToolbarImageWidth, 2 * kToolbarImageHeight)).ConvertToImage();
        ExpectWholePixels(one, two, 2);
    }
}

TEST_F(HighDpi, ToolbarShowsItsImagesAtTheScreensScaleAndSharp) {
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    const int step = ToolbarStep();
    const wxSize size(kToolbarImageWidth * step, kToolbarImageHeight * step);
    EXPECT_EQ(tools->GetToolBitmapSize(), size);
    const wxSize one(kToolbarImageWidth, kToolbarImageHeight);
    for (const int id : {static_cast<int>(wxID_OPEN), static_cast<int>(wxID_SAVE), static_cast<int>(ID_DICTIONARY)}) {
        SCOPED_TRACE(id);
        const wxToolBarToolBase* tool = tools->FindById(id);
        ASSERT_NE(tool, nullptr);
        const wxBitmap shown = tool->GetNormalBitmap(tools->GetToolBitmapSize());
        EXPECT_EQ(shown.GetSize(), size);
        ExpectWholePixels(tool->GetNormalBitmapBundle().GetBitmap(one).ConvertToImage(), shown.ConvertToImage(), step);
    }
    // The buttons hold their pictures whole.
    EXPECT_GE(tools->GetToolSize().x, size.x);
    EXPECT_GE(tools->GetToolSize().y, size.y);
}

TEST_F(HighDpi, MainWindowAndItsColumnsScale) {
    EXPECT_EQ(frame->GetSize(), Scaled(wxSize(800, 560), scale));
    ASSERT_EQ(view->GetColumnCount(), 3);
    EXPECT_EQ(view->GetColumnWidth(0), Scaled(wxSize(40, 0), scale).x);
    EXPECT_EQ(view->GetColumnWidth(1), Scaled(wxSize(100, 0), scale).x);
    // The last column fills the rest.
    EXPECT_GE(view->GetColumnWidth(0) + view->GetColumnWidth(1) + view->GetColumnWidth(2), view->GetClientSize().x);
}

TEST_F(HighDpi, DetailDialogHoldsItsControlsAndScaledText) {
    AddErrorLines(*view, 512, {Cp1251("Указ")}, {}, {Cp1251("Текст документа"), Cp1251("конец")});
    view->Select(0);
    view->Focus(0);
    CShowErrorDlg::ForgetRememberedRect();
    bool opened = false;
    const auto check = [&](CShowErrorDlg& dlg) {
        opened = true;
        // Shown for real, as its modal run would show it.
        dlg.Show();
        dlg.Raise();
        ASSERT_TRUE(
            WaitFor("the dialog to show and take focus", [&] { return dlg.IsShownOnScreen() && dlg.IsActive(); }));
        Flush();
        const wxSize corner = Scaled(wxSize(100, 100), scale);
        EXPECT_EQ(dlg.GetRect(), wxRect(wxPoint(corner.x, corner.y), Scaled(wxSize(600, 500), scale)));
        const wxRect client(dlg.GetClientSize());
        const wxRect kinds = dlg.GetKindsCtrl().GetRect();
        const wxRect text = dlg.GetTextCtrl().GetRect();
        for (const int id : {static_cast<int>(CShowErrorDlg::IDC_PREVIOUS), static_cast<int>(CShowErrorDlg::IDC_NEXT),
                             static_cast<int>(wxID_OK)}) {
            SCOPED_TRACE(id);
            const wxWindow* button = dlg.FindWindow(id);
            const wxRect rect = button->GetRect();
            EXPECT_TRUE(client.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
                                               << " in a client area of " << client.width << "x" << client.height;
            EXPECT_GT(rect.y, text.GetBottom()) << "the button overlaps the text";
            // Its label fits.
            EXPECT_GE(rect.height, button->GetTextExtent(wxASCII_STR("OK")).y);
        }
        EXPECT_GE(text.y, kinds.GetBottom());
        // The text font is 16 pixels high at 96 DPI.
        EXPECT_GE(dlg.GetTextCtrl().GetCellSize().y, dlg.FromDIP(14));
        EXPECT_LE(dlg.GetTextCtrl().GetCellSize().y, dlg.FromDIP(24));
        dlg.Hide();
    };
    wxTEST_DIALOG(view->OpenSelectedError(), ExpectErrorDialog(check));
    EXPECT_TRUE(opened);
}

TEST_F(HighDpi, HelpWindowOpensScaledUntilTheUserSizedIt) {
    struct Case {
        const char* name;
        bool sized;  // a size the user left it at, kept in the settings
    };
    for (const Case c : {Case{"first opening", false}, Case{"sized by the user", true}}) {
        SCOPED_TRACE(c.name);
        TempDir settings;
        auto* config =
            new wxFileConfig(wxASCII_STR("Tovlin"), wxString(), wxString::FromUTF8(settings.File("settings.ini")),
                             wxString(), wxCONFIG_USE_LOCAL_FILE);
        if (c.sized) {
            config->Write(wxASCII_STR("/wxWindows/wxHtmlHelpController/hcW"), 650L);
            config->Write(wxASCII_STR("/wxWindows/wxHtmlHelpController/hcH"), 450L);
        }
        std::unique_ptr<wxConfigBase> previous(wxConfigBase::Set(config));
        {
            CHelpBook book(wxString::FromUTF8(TOVLIN_HELP_BOOK));
            ASSERT_TRUE(book.ShowContents(frame));
            auto* controller = dynamic_cast<wxHtmlHelpController*>(book.GetController());
            ASSERT_NE(controller, nullptr);
            wxHtmlHelpFrame* window = controller->GetFrame();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->GetSize(), c.sized ? wxSize(650, 450) : Scaled(wxSize(700, 480), scale));
            book.Close();
        }
        Flush();
        delete wxConfigBase::Set(previous.release());
    }
}

}  // namespace
}  // namespace tovlin::test
