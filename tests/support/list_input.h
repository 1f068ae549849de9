#pragma once
// Mouse and keyboard input through the display, as the user gives it, for
// the tests of the list controls and of the dictionary dialog.

#include "tests/support/gui_test.h"

#include <wx/eventfilter.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace tovlin::test {

/// Counts events of one type anywhere in the program while it lives.
class EventCounter : public wxEventFilter {
public:
    explicit EventCounter(wxEventType type) : m_type(type) { wxEvtHandler::AddFilter(this); }
    ~EventCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == m_type) ++count;
        return Event_Skip;
    }
    int count = 0;

private:
    wxEventType m_type;
};

/// Moves the mouse to `screen` and waits until a window has had the move.
inline void MoveMouse(const wxPoint& screen) {
    // Where the mouse already is, no window hears of a move.
    if (wxGetMousePosition() == screen) return;
    EventCounter moves(wxEVT_MOTION);
    wxUIActionSimulator().MouseMove(screen);
    EXPECT_TRUE(WaitFor("a window to have the mouse move", [&] { return moves.count > 0; }))
        << "to " << screen.x << "," << screen.y;
    Flush();
}

/// Presses and releases the left button where the mouse is, and waits until
/// the release has arrived.
inline void ClickMouse() {
    EventCounter ups(wxEVT_LEFT_UP);
    wxUIActionSimulator().MouseClick();
    EXPECT_TRUE(WaitFor("the button to be released", [&] { return ups.count > 0; }));
    Flush();
}

/// Types the character `key` through the display and waits until a key has
/// been released (the release of a letter carries the key's code, its
/// capital, not the character typed).
inline void TypeChar(int key, int modifiers = wxMOD_NONE) {
    EventCounter ups(wxEVT_KEY_UP);
    wxUIActionSimulator().Char(key, modifiers);
    EXPECT_TRUE(WaitFor("the key to be released", [&] { return ups.count > 0; })) << "key " << key;
    Flush();
}

/// Delivers a typed character to `window` as its keyboard would, for the
/// characters (Cyrillic ones) that the test display's keyboard lacks.
inline void SendChar(wxWindow* window, wxChar ch) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_uniChar = ch;
    event.m_keyCode = ch < 0x80 ? static_cast<int>(ch) : static_cast<int>(WXK_NONE);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    window->HandleWindowEvent(event);
    Flush();
}

/// Rows of `list` in the state `state` (selected, focused), in order.
inline std::vector<long> RowsIn(const wxListCtrl& list, int state) {
    std::vector<long> rows;
    for (long r = list.GetNextItem(-1, wxLIST_NEXT_ALL, state); r != -1;
         r = list.GetNextItem(r, wxLIST_NEXT_ALL, state))
        rows.push_back(r);
    return rows;
}

}  // namespace tovlin::test
