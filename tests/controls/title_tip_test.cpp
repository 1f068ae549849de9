// The title tip over a list, driven by the mouse and keyboard of the display.
#include "tests/support/list_input.h"

#include <string>
#include <vector>

#include <wx/frame.h>

#include "controls/title_tip.h"
#include "controls/type_ahead_list_ctrl.h"

namespace tovlin::test {
namespace {

// How far in from a cell's left edge the list draws the text of columns
// after the first: the native list of Windows 5 pixels, the generic one 2.
#ifdef __WXMSW__
constexpr int kSubItemTextOffset = 5;
#else
constexpr int kSubItemTextOffset = 2;
#endif

const char* const kLong = "A VERY LONG ENTRY THAT NO COLUMN OF THIS LIST IS WIDE ENOUGH TO SHOW";

/// A window with a two-column list: numbers, then entries.
class TitleTipList : public ::testing::Test {
protected:
    TitleTipList() {
        frame = new wxFrame(nullptr, wxID_ANY, wxASCII_STR("list"), wxPoint(50, 50), wxSize(420, 320));
        list = new CTypeAheadListCtrl(1);
        list->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        list->AppendColumn(wxASCII_STR("#"), wxLIST_FORMAT_RIGHT, 40);
        list->AppendColumn(wxASCII_STR("Entry"), wxLIST_FORMAT_LEFT, 200);
        const std::vector<std::string> entries = {"SHORT", kLong, "", "COLUMN", "CLIPPED NUMBER"};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const long row =
                list->InsertItem(static_cast<long>(i), wxString::Format(wxS("%i"), static_cast<int>(i) + 1));
            list->SetItem(row, 1, wxString::FromUTF8(entries[i]));
        }
        // A number too wide for its column.
        list->SetItem(4, 0, wxASCII_STR("1234567890123"));
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { activated.push_back(e.GetIndex()); });
        frame->Show();
        // Without a window manager the keyboard focus would follow the mouse
        // (onto the tip too); the frame takes it for good.
        frame->Raise();
        EXPECT_TRUE(WaitFor("the window to show and take focus",
                            [&] { return frame->IsShownOnScreen() && frame->IsActive(); }));
        list->SetFocus();
        Flush();
        EXPECT_TRUE(WaitUntilStill(*list));
        MoveMouse(Away());
    }

    ~TitleTipList() override {
        frame->Destroy();
        Flush();
    }

    CTitleTip& Tip() { return list->GetTitleTip(); }

    /// The cell of `row` and `col` in the list's client coordinates.
    /// A cell: its column of the row's bounds.
    wxRect Cell(long row, int col) const {
        wxRect r, bounds;
        list->GetSubItemRect(row, col, r);
        list->GetItemRect(row, bounds);
        r.y = bounds.y;
        r.height = bounds.height;
        return r;
    }
    /// Where the list draws a cell's text, from the cell's left edge: in the
    /// first column 2 pixels right of the item's label.
    int TextOffset(long row, int col) const {
        if (col > 0) return kSubItemTextOffset;
        wxRect label;
        list->GetItemRect(row, label, wxLIST_RECT_LABEL);
        return label.x - Cell(row, col).x + 2;
    }
    /// A point of the list in screen coordinates.
    wxPoint Screen(const wxPoint& client) const { return list->ClientToScreen(client); }
    wxPoint Centre(long row, int col) const {
        const wxRect c = Cell(row, col);
        return Screen(wxPoint(c.x + c.width / 2, c.y + c.height / 2));
    }
    /// Below the rows, where no tip shows.
    wxPoint Away() const { return Screen(wxPoint(100, list->GetClientSize().y - 10)); }

    /// Moves away, then to `screen`; the tip is up afterwards or not.
    bool TipAfterMovingTo(const wxPoint& screen) {
        MoveMouse(Away());
        EXPECT_FALSE(Tip().IsShown());
        MoveMouse(screen);
        return Tip().IsShown();
    }

    wxFrame* frame = nullptr;
    CTypeAheadListCtrl* list = nullptr;
    std::vector<long> activated;
};

TEST_F(TitleTipList, ShowsOverClippedCellsOnly) {
    struct Case {
        const char* name;
        long row;
        int col;
        bool shown;
    };
    const Case cases[] = {
        {"entry wider than its column", 1, 1, true},
        {"entry that fits", 0, 1, false},
        {"empty entry", 2, 1, false},
        {"number that fits", 1, 0, false},
        {"number wider than its column", 4, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TipAfterMovingTo(Centre(c.row, c.col)), c.shown);
        if (!c.shown || !Tip().IsShown()) continue;
        // Over the cell where the list draws the text, the whole text, in the
        // list's font, 3 pixels wider than the text, as high as the row.
        const wxRect cell = Cell(c.row, c.col);
        const wxString text = list->GetItemText(c.row, c.col);
        int textWidth = 0;
        list->GetTextExtent(text, &textWidth, nullptr);
        EXPECT_EQ(Tip().GetTitleText(), text);
        EXPECT_EQ(Tip().GetScreenPosition(), Screen(wxPoint(cell.x + TextOffset(c.row, c.col), cell.y - 1)));
        EXPECT_EQ(Tip().GetSize(), wxSize(textWidth + 3, cell.height + 1));
        EXPECT_TRUE(Tip().HasCapture());
    }
    // Past the last column, on a row with a long entry: nothing.
    const wxRect last = Cell(1, 1);
    EXPECT_FALSE(TipAfterMovingTo(Screen(wxPoint(last.GetRight() + 20, last.y + last.height / 2))));
}

TEST_F(TitleTipList, FitsWithThreePixelsToSpareBetweenTheOffsets) {
    int textWidth = 0;
    list->GetTextExtent(wxASCII_STR("COLUMN"), &textWidth, nullptr);
    // The text offset at either end, and 3 pixels to spare.
    for (int extra : {0, -1}) {
        SCOPED_TRACE(extra);
        list->SetColumnWidth(1, textWidth + 3 + 2 * kSubItemTextOffset + extra);
        Flush();
        EXPECT_EQ(TipAfterMovingTo(Centre(3, 1)), extra < 0);
    }
}

TEST_F(TitleTipList, NoTipWhileAButtonOrModifierIsDown) {
    wxUIActionSimulator sim;
    for (int key : {WXK_SHIFT, WXK_CONTROL}) {
        SCOPED_TRACE(key);
        MoveMouse(Away());
        sim.KeyDown(key);
        MoveMouse(Centre(1, 1));
        EXPECT_FALSE(Tip().IsShown());
        sim.KeyUp(key);
        Flush();
    }
}

TEST_F(TitleTipList, StaysWhileTheMouseKeepsToTheCell) {
    const wxRect cell = Cell(1, 1);
    ASSERT_TRUE(TipAfterMovingTo(Centre(1, 1)));
    struct Case {
        const char* name;
        wxPoint client;
        bool stays;
    };
    const Case cases[] = {
        {"inside", wxPoint(cell.x + 10, cell.y + 3), true},
        {"a pixel left", wxPoint(cell.x - 1, cell.y + 3), true},
        {"a pixel above", wxPoint(cell.x + 10, cell.y - 1), true},
        {"a pixel below", wxPoint(cell.x + 10, cell.GetBottom() + 1), true},
        {"on the tip right of the cell", wxPoint(cell.GetRight() + 5, cell.y + 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoveMouse(Screen(c.client));
        EXPECT_EQ(Tip().IsShown(), c.stays);
        EXPECT_EQ(Tip().HasCapture(), c.stays);
    }
}

TEST_F(TitleTipList, AClickReachesTheListAndAQuickSecondOneDoubleClicks) {
    std::uint32_t now = 1000;
    Tip().m_tickCount = [&] { return now; };
    const wxPoint at = Centre(1, 1);

    ASSERT_TRUE(TipAfterMovingTo(at));
    ClickMouse();
    EXPECT_FALSE(Tip().IsShown());
    EXPECT_TRUE(
        WaitFor("row 1 to be selected", [&] { return RowsIn(*list, wxLIST_STATE_SELECTED) == std::vector<long>{1}; }));
    EXPECT_TRUE(activated.empty());

    // The tip comes back with the next move; a press within the double-click
    // time of the first is a double click on the row.
    MoveMouse(at + wxPoint(1, 0));
    ASSERT_TRUE(Tip().IsShown());
    now += 100;
    ClickMouse();
    EXPECT_TRUE(WaitFor("row 1 to be activated", [&] { return activated == std::vector<long>{1}; }));

    // Long after the last press, a press is a click again.
    MoveMouse(at);
    ASSERT_TRUE(Tip().IsShown());
    now += 10000;
    ClickMouse();
    EXPECT_FALSE(Tip().IsShown());
    EXPECT_EQ(activated, std::vector<long>{1});
    EXPECT_EQ(RowsIn(*list, wxLIST_STATE_SELECTED), std::vector<long>{1});
}

TEST_F(TitleTipList, AClickOnTheTipSelectsTheRowBeneath) {
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(TipAfterMovingTo(Centre(4, 0)));
    ClickMouse();
    EXPECT_TRUE(
        WaitFor("row 4 to be selected", [&] { return RowsIn(*list, wxLIST_STATE_SELECTED) == std::vector<long>{4}; }));
    EXPECT_TRUE(list->HasFocus() || list->GetRowArea()->HasFocus());
}

TEST_F(TitleTipList, AKeyTakesTheTipDownAndReachesTheList) {
    ASSERT_TRUE(TipAfterMovingTo(Centre(1, 1)));
    TypeChar('c');
    EXPECT_FALSE(Tip().IsShown());
    EXPECT_FALSE(Tip().HasCapture());
    // The type-ahead of the list had the key: the first entry beginning with C.
    EXPECT_EQ(RowsIn(*list, wxLIST_STATE_SELECTED), std::vector<long>{3});
}

}  // namespace
}  // namespace tovlin::test
