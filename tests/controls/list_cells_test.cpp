// What list cells show: 1251 text on one row, no more of it than can be
// seen, and number columns wide enough for their numbers.
#include "tests/support/gui_test.h"

#include <string>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "controls/list_cells.h"
#include "platform/codepage.h"
#include "tests/support/test_text.h"

namespace tovlin::test {
namespace {

TEST(ListCells, CellTextShowsEveryByteWithinOneRow) {
    struct Case {
        std::string ansi;
        std::size_t maxChars;
        const char* shown;  // UTF-8
    };
    // A tab fills up to the next multiple of eight: after "A" it gives seven blanks, after eight
    // blanks and "AB" six. The limit counts shown characters, so "A", tab, "B" cut to 4 is "A" and
    // three blanks.
    const Case cases[] = {
        {Cp1251("Указ"), std::string::npos, "Указ"},
        {Cp1251("ВИД\rДОКУМЕНТА"), std::string::npos, "ВИД♪ДОКУМЕНТА"},
        {"A\nB\r\n", std::string::npos, "A◙B♪◙"},
        {std::string("\x00\x04\x04\x7f\x98", 5), std::string::npos, "�♦♦⌂�"},
        {"A\tB", std::string::npos, "A       B"},
        {"\tAB\tC", std::string::npos, "        AB      C"},
        {Cp1251("Приказ"), 3, "При"},
        {"A\tB", 4, "A   "},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CellText(c.ansi, c.maxChars).utf8_string(), c.shown) << Hex(c.ansi);
}

class NumberColumn : public ::testing::Test {
protected:
    NumberColumn() {
        frame = new wxFrame(nullptr, wxID_ANY, wxASCII_STR("list"), wxPoint(50, 50), wxSize(400, 300));
        list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        list->AppendColumn(wxASCII_STR("#"), wxLIST_FORMAT_LEFT, 40);
        list->AppendColumn(wxASCII_STR("Entry"), wxLIST_FORMAT_LEFT, 200);
        frame->Show();
        EXPECT_TRUE(WaitFor("the window to show", [&] { return frame->IsShownOnScreen(); }));
    }
    ~NumberColumn() override {
        // A top-level window is deleted only when pending events are handled, hence Flush after
        // Destroy. The list goes with its parent.
        frame->Destroy();
        Flush();
    }

    void AddRow(long number) {
        const long row = list->InsertItem(list->GetItemCount(), wxString::Format(wxS("%li"), number));
        list->SetItem(row, 1, wxASCII_STR("entry"));
    }

    /// The width the list gives the column to show its numbers whole.
    int AutoWidth() {
        // The list can only be asked by resizing the column, so the old width is put back and the
        // tests' own checks stay valid.
        const int width = list->GetColumnWidth(0);
        list->SetColumnWidth(0, wxLIST_AUTOSIZE);
        const int fits = list->GetColumnWidth(0);
        list->SetColumnWidth(0, width);
        return fits;
    }

    wxFrame* frame;
    wxListCtrl* list;
};

// A list in a window, for what its cells ask of the font.
class FilledCell : public NumberColumn {};

// However narrow the character a row repeats, the text a cell asks for runs
// past the cell's edge, so that the list clips it and ends it with "…".
TEST_F(FilledCell, TextRunsPastAnyWidthWhateverItsCharacters) {
    for (const int width : {1, 37, 200, 1500}) {
        const std::size_t chars = CharsToFill(*list, width);
        for (int c = 1; c < 0x100; ++c) {
            const wxUniChar shown(static_cast<unsigned>(ShownChar1251(static_cast<unsigned char>(c))));
            int w = 0;
            list->GetTextExtent(wxString(shown), &w, nullptr);
            if (w == 0) continue;  // the soft hyphen: nothing fills a cell with it
            list->GetTextExtent(wxString(shown, chars), &w, nullptr);
            EXPECT_GT(w, width) << "byte " << c << ", " << chars << " characters";
        }
    }
    // The wider the cell, the more it asks for.
    EXPECT_GT(CharsToFill(*list, 400), CharsToFill(*list, 200));
}

TEST_F(NumberColumn, WidensWhenTheLargestNumberNoLongerFits) {
    for (long n : {1L, 2L, 99L}) AddRow(n);
    // The result is the number of pixels added, 0 when the width stays.
    EXPECT_EQ(FitNumberColumn(*list, 0, 99, 40), 0) << "two digits fit the least width";
    EXPECT_EQ(list->GetColumnWidth(0), 40);

    AddRow(1234567);
    // Seven digits need more than 40 pixels; the exact width depends on the font, so it is
    // compared with the list's own measure.
    const int added = FitNumberColumn(*list, 0, 1234567, 40);
    EXPECT_GT(added, 0);
    EXPECT_EQ(list->GetColumnWidth(0), 40 + added);
    EXPECT_GE(list->GetColumnWidth(0), AutoWidth());
}

TEST_F(NumberColumn, NeverNarrowsAColumn) {
    AddRow(5);
    // 90 is wider than one digit needs, as if the user had dragged it, and must stay.
    list->SetColumnWidth(0, 90);
    EXPECT_EQ(FitNumberColumn(*list, 0, 5, 40), 0);
    EXPECT_EQ(list->GetColumnWidth(0), 90);
    // Dragged narrower than the least width: a fit brings the least back.
    list->SetColumnWidth(0, 10);
    FitNumberColumn(*list, 0, 5, 40);
    EXPECT_EQ(list->GetColumnWidth(0), 40);
}

}  // namespace
}  // namespace tovlin::test
