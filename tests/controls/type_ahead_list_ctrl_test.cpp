// First-character search of the type-ahead list.
#include "tests/support/list_input.h"

#include <string>
#include <vector>

#include <wx/frame.h>

#include "controls/type_ahead_list_ctrl.h"

namespace tovlin::test {
namespace {

/// A window with a type-ahead list over column 1 of `entries`.
class TypeAheadList : public ::testing::Test {
protected:
    void Open(const std::vector<std::string>& entries, long style = wxLC_REPORT) {
        frame = new wxFrame(nullptr, wxID_ANY, wxASCII_STR("list"), wxPoint(50, 50), wxSize(300, 200));
        list = new CTypeAheadListCtrl(1);
        list->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        list->AppendColumn(wxASCII_STR("#"), wxLIST_FORMAT_RIGHT, 40);
        list->AppendColumn(wxASCII_STR("Entry"), wxLIST_FORMAT_LEFT, 200);
        if (style & wxLC_VIRTUAL) {
            list->SetTextSource([entries](long row, long col, std::size_t) {
                return col == 0 ? wxString::Format(wxS("%i"), static_cast<int>(row) + 1)
                                : wxString::FromUTF8(entries[static_cast<std::size_t>(row)]);
            });
            list->SetItemCount(static_cast<long>(entries.size()));
        } else {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const long row =
                    list->InsertItem(static_cast<long>(i), wxString::Format(wxS("%i"), static_cast<int>(i) + 1));
                list->SetItem(row, 1, wxString::FromUTF8(entries[i]));
            }
        }
        frame->Show();
        // Without a window manager the keyboard focus would follow the mouse
        // (onto the tip too); the frame takes it for good.
        frame->Raise();
        EXPECT_TRUE(WaitFor("the window to show and take focus",
                            [&] { return frame->IsShownOnScreen() && frame->IsActive(); }));
        list->SetFocus();
        Flush();
    }

    ~TypeAheadList() override {
        if (frame) frame->Destroy();
        Flush();
    }

    /// Types `ch` into the list, through the display when its keyboard has
    /// the key unshifted.
    void Type(wxChar ch) {
        if (ch < 0x80 && wxIsalnum(ch)) {
            TypeChar(ch);
        } else {
            SendChar(wxWindow::FindFocus(), ch);
        }
    }

    wxFrame* frame = nullptr;
    CTypeAheadListCtrl* list = nullptr;
};

const std::vector<std::string> kEntries = {
    "", "ACT", "ПРИКАЗ", "приказы", "ЁЛКА", "ёж", "РЕШЕНИЕ", "ORDER", "?",
};

TEST_F(TypeAheadList, SelectsTheFirstRowBeginningWithTheCharacterInEitherCase) {
    struct Case {
        const char* typed;  // UTF-8, one character
        long row;           // selected and focused afterwards; -1: as before
    };
    const Case cases[] = {
        {"п", 2},
        {"П", 2},
        {"ё", 4},
        {"Ё", 4},
        {"р", 6},
        {"o", 7},
        {"A", 1},
        {"a", 1},
        {"?", 8},
        // No entry begins with these: the selection stays as it was (a space
        // does not toggle the focused row either).
        {"z", -1},
        {"я", -1},
        {"1", -1},
        {" ", -1},
        // Characters that code page 1251 lacks match nothing, not even "?".
        {"ß", -1},
        {"中", -1},
    };
    Open(kEntries);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Two rows selected before, to show that typing leaves one.
        for (long r : RowsIn(*list, wxLIST_STATE_SELECTED)) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
        list->SetItemState(5, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list->SetItemState(7, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        const wxString typed = wxString::FromUTF8(c.typed);
        Type(typed[0]);
        if (c.row < 0) {
            EXPECT_EQ(RowsIn(*list, wxLIST_STATE_SELECTED), (std::vector<long>{5, 7}));
            EXPECT_EQ(RowsIn(*list, wxLIST_STATE_FOCUSED), std::vector<long>{5});
        } else {
            EXPECT_EQ(RowsIn(*list, wxLIST_STATE_SELECTED), std::vector<long>{c.row});
            EXPECT_EQ(RowsIn(*list, wxLIST_STATE_FOCUSED), std::vector<long>{c.row});
        }
    }
}

TEST_F(TypeAheadList, TheSameLetterTwiceSelectsTheSameRow) {
    // The list's own search would move on to the next row beginning with O.
    Open({"ORDER", "OFFICE", "OATH"});
    for (int i = 0; i < 3; ++i) {
        TypeChar('o');
        EXPECT_EQ(RowsIn(*list, wxLIST_STATE_SELECTED), std::vector<long>{0}) << i;
    }
    // Nor does it make a prefix of the letters typed ("OF"): no entry begins
    // with F, so nothing changes.
    TypeChar('f');
    EXPECT_EQ(RowsIn(*list, wxLIST_STATE_SELECTED), std::vector<long>{0});
}

TEST_F(TypeAheadList, AnEmptyEntryIsNeverChosen) {
    Open({"", "", "B"});
    for (wxChar ch : {wxChar('b'), wxChar(' '), wxChar('x')}) Type(ch);
    EXPECT_EQ(RowsIn(*list, wxLIST_STATE_SELECTED), std::vector<long>{2});
}

TEST_F(TypeAheadList, ScrollsTheRowIntoViewInAVirtualList) {
    std::vector<std::string> entries(5000, "A");
    entries[4321] = "ZEBRA";
    Open(entries, wxLC_REPORT | wxLC_VIRTUAL);
    TypeChar('z');
    EXPECT_EQ(RowsIn(*list, wxLIST_STATE_SELECTED), std::vector<long>{4321});
    const long top = list->GetTopItem();
    EXPECT_LE(top, 4321);
    EXPECT_GE(top + list->GetCountPerPage(), 4321);
}

TEST_F(TypeAheadList, ArrowKeysStillMoveInTheList) {
    Open({"ACT", "ORDER", "OATH"});
    TypeChar('o');
    TypeChar(WXK_DOWN);
    EXPECT_EQ(RowsIn(*list, wxLIST_STATE_SELECTED), std::vector<long>{2});
}

}  // namespace
}  // namespace tovlin::test
