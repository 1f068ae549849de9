/*
 * Shows read-only text in a grid of equal character cells, with its own caret, selection,
 * scrolling and painting. SetLines stores the strings and builds a grid of views into them; the
 * positions m_anchor and m_caret and the scroll offsets m_nTop and m_nLeft all refer to that grid.
 * Mouse and key handlers turn input into a text position and pass it to MoveCaret, which limits
 * it, scrolls it into view through ShowCaret and ScrollTo, and asks for a repaint. OnPaint then
 * draws the visible cells from this state. Cell sizes come from PickFont, which must run before
 * anything that counts rows or columns.
 */
#include "review/doc_text_ctrl_ui.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>  // WM_GETDLGCODE
#endif
#include <wx/caret.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

#include "platform/cell_font_ui.h"
#include "platform/codepage.h"
#include "platform/wx_text.h"
#include "review/caret_move.h"

namespace tovlin {

namespace {

// The text font: fixed pitch, 16 pixels high at 96 DPI.
constexpr int kFontHeight = 16;
// Rows a wheel notch scrolls when the system does not say.
constexpr int kWheelRows = 3;

// What a byte shows as. Tabs never get here: the grid turns them into spaces.
wxUniChar DisplayChar(unsigned char c) { return wxUniChar(static_cast<unsigned>(ShownChar1251(c))); }

// Scroll bars take int, while the grid counts in size_t; a larger count is held at INT_MAX instead
// of turning negative.
int ClampToInt(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

// The keys that move the caret, the number pad's among them.
std::optional<CaretKey> CaretKeyOf(int code) {
    static constexpr struct {
        int code;
        CaretKey key;
    } kKeys[] = {
        {WXK_LEFT, CaretKey::Left},
        {WXK_NUMPAD_LEFT, CaretKey::Left},
        {WXK_RIGHT, CaretKey::Right},
        {WXK_NUMPAD_RIGHT, CaretKey::Right},
        {WXK_UP, CaretKey::Up},
        {WXK_NUMPAD_UP, CaretKey::Up},
        {WXK_DOWN, CaretKey::Down},
        {WXK_NUMPAD_DOWN, CaretKey::Down},
        {WXK_PAGEUP, CaretKey::PageUp},
        {WXK_NUMPAD_PAGEUP, CaretKey::PageUp},
        {WXK_PAGEDOWN, CaretKey::PageDown},
        {WXK_NUMPAD_PAGEDOWN, CaretKey::PageDown},
        {WXK_HOME, CaretKey::Home},
        {WXK_NUMPAD_HOME, CaretKey::Home},
        {WXK_END, CaretKey::End},
        {WXK_NUMPAD_END, CaretKey::End},
    };
    for (const auto& k : kKeys)
        if (k.code == code) return k.key;
    // No value tells OnKeyDown that the key is not a caret key, and it then passes the key on.
    return std::nullopt;
}

}  // namespace

// Gaining and losing the focus share OnFocus, which tells them apart by event type. The timer
// entry accepts any id because the control is the owner of m_blink and gets its ticks directly.
wxBEGIN_EVENT_TABLE(CDocTextCtrl, wxWindow)
    EVT_PAINT(CDocTextCtrl::OnPaint)
    EVT_SIZE(CDocTextCtrl::OnSize)
    EVT_SCROLLWIN(CDocTextCtrl::OnScroll)
    EVT_MOUSEWHEEL(CDocTextCtrl::OnMouseWheel)
    EVT_LEFT_DOWN(CDocTextCtrl::OnLeftDown)
    EVT_LEFT_DCLICK(CDocTextCtrl::OnLeftDClick)
    EVT_MOTION(CDocTextCtrl::OnMotion)
    EVT_LEFT_UP(CDocTextCtrl::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(CDocTextCtrl::OnCaptureLost)
    EVT_KEY_DOWN(CDocTextCtrl::OnKeyDown)
    EVT_SET_FOCUS(CDocTextCtrl::OnFocus)
    EVT_KILL_FOCUS(CDocTextCtrl::OnFocus)
    EVT_TIMER(wxID_ANY, CDocTextCtrl::OnBlink)
    EVT_DPI_CHANGED(CDocTextCtrl::OnDPIChanged)
wxEND_EVENT_TABLE()

CDocTextCtrl::CDocTextCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_THEME | wxHSCROLL | wxVSCROLL),
      m_grid({std::string_view()}),
      m_blink(this) {
    // OnPaint clears and draws the whole client area itself, so a separate background erase would
    // only add flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(wxCURSOR_IBEAM));
    // The font comes before the scroll bars, since their page sizes are the client size divided by
    // the cell size.
    PickFont();
    UpdateScrollBars();
}

namespace {

// The text font and what its cells measure: the same for every dialog of the
// run on screens of one DPI, so worked out once for each pixel height.
struct TextFont {
    wxFont font;
    // Cell width and height in pixels, kept at 1 or more because they are used as divisors.
    int w = 1, h = 1;
    // For each byte value, whether its character is exactly one cell wide. OnPaint draws such
    // characters together in runs and the others one by one.
    std::array<bool, 256> wide{};
};

// Returns a reference into a static map. The nodes of a std::map do not move, so the reference
// stays valid when a font of another height is added later.
const TextFont& GetTextFont(int height) {
    static std::map<int, TextFont> fonts;
    // "Courier New" where it is installed, else the system's fixed-pitch
    // font: asking for a missing face may give a proportional one.
    static const bool hasCourierNew = wxFontEnumerator::IsValidFacename(wxASCII_STR("Courier New"));
    // One lookup both finds the entry and tells whether it is new; only a new one goes through the
    // slow measuring below.
    auto [at, added] = fonts.try_emplace(height);
    TextFont& t = at->second;
    if (added) {
        t.font =
            FontOfCellHeight(hasCourierNew ? wxASCII_STR("Courier New") : wxString(), wxFONTFAMILY_TELETYPE, height);
        // A screen context lets the font be measured before any control uses it, which PrepareFont
        // relies on.
        wxScreenDC dc;
        dc.SetFont(t.font);
        const wxSize m = dc.GetTextExtent(wxASCII_STR("M"));
        t.w = std::max(m.x, 1);
        t.h = std::max(m.y, 1);
        // With an M of 8 pixels, a character that measures 13 gets false here and is later centred
        // on its cell.
        for (int c = 0; c < 256; ++c)
            t.wide[static_cast<std::size_t>(c)] =
                dc.GetTextExtent(wxString(DisplayChar(static_cast<unsigned char>(c)))).x == t.w;
    }
    return t;
}

}  // namespace

// Fills the font cache for the DPI of the given window, so that a control made later at the same
// DPI finds its font already measured. The result itself is not needed here.
void CDocTextCtrl::PrepareFont(const wxWindow& window) { GetTextFont(window.FromDIP(kFontHeight)); }

// Copies the cell measures into the control. The scroll bars depend on them, so both callers go on
// to UpdateScrollBars.
void CDocTextCtrl::PickFont() {
    const TextFont& text = GetTextFont(FromDIP(kFontHeight));
    SetFont(text.font);
    m_nCellW = text.w;
    m_nCellH = text.h;
    m_bCellWide = text.wide;
}

void CDocTextCtrl::OnDPIChanged(wxDPIChangedEvent& event) {
    event.Skip();
    // Moved to a screen of another DPI: the font of that screen's size.
    PickFont();
    // New cell sizes change how many rows and columns fit, so the bars are set again and the caret
    // is brought back into view. The Refresh at the end is needed because ShowCaret repaints only
    // if it scrolls.
    UpdateScrollBars();
    ShowCaret();
    Refresh();
}

// 80 columns by 25 rows: cells of 8 by 16 pixels give 640 by 400.
wxSize CDocTextCtrl::DoGetBestClientSize() const { return {80 * m_nCellW, 25 * m_nCellH}; }

void CDocTextCtrl::SetLines(Lines lines) {
    // The strings are stored before the views are taken, so that the views point at memory the
    // control owns.
    m_lines = std::move(lines);
    // The views point into the strings' own buffers, which m_lines keeps in
    // place until the next SetLines.
    std::vector<std::string_view> rows(m_lines.begin(), m_lines.end());
    // Two lines give three rows, and no lines still give one. LineCount() - 1 in Clamp and HitTest
    // therefore cannot wrap below zero.
    rows.emplace_back();  // the empty row after the last line end
    m_grid = TextGrid(std::move(rows));
    m_bDragging = false;
    if (HasCapture()) ReleaseMouse();
    // The old positions may lie past the end of the new text, so they are reset before the scroll
    // bars or a repaint make use of them.
    m_anchor = m_caret = TextPos{};
    m_nWantedColumn = 0;
    m_nTop = m_nLeft = 0;
    UpdateScrollBars();
    Refresh();
}

// Every line gets a line end, the last one too, which matches the empty last row of the grid: "a"
// and "b" give "a\nb\n".
wxString CDocTextCtrl::GetValue() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += '\n';
    }
    return FromAnsi(text);
}

wxString CDocTextCtrl::GetLineText(long row) const {
    // The sign is tested before the cast, which would turn a negative row into a huge one. The
    // empty last row counts as valid.
    if (row < 0 || static_cast<std::size_t>(row) >= m_grid.LineCount()) return wxString();
    return FromAnsi(m_grid.Line(static_cast<std::size_t>(row)));
}

TextPos CDocTextCtrl::Clamp(TextPos pos) const {
    pos.line = std::min(pos.line, m_grid.LineCount() - 1);
    pos.byte = std::min(pos.byte, m_grid.Line(pos.line).size());
    return pos;
}

void CDocTextCtrl::SetInsertionPoint(TextPos pos) { SetSelection(pos, pos); }

// The anchor is set first and MoveCaret is told to extend, or it would pull the anchor onto the
// caret. The anchor may lie after the caret; code that needs them in order sorts them itself.
void CDocTextCtrl::SetSelection(TextPos anchor, TextPos caret) {
    m_anchor = Clamp(anchor);
    MoveCaret(caret, true);
    m_nWantedColumn = m_grid.ColumnOf(m_caret);
}

// Takes the bytes of the rows rather than the painted cells, so a tab is copied as a tab. With
// rows "abc" and "def", a selection from byte 1 of the first to byte 2 of the second gives
// "bc\nde". An empty selection gives an empty string.
wxString CDocTextCtrl::GetStringSelection() const {
    const TextPos from = std::min(m_anchor, m_caret), to = std::max(m_anchor, m_caret);
    std::string text;
    for (std::size_t line = from.line; line <= to.line; ++line) {
        const std::string_view row = m_grid.Line(line);
        const std::size_t begin = line == from.line ? from.byte : 0;
        const std::size_t end = line == to.line ? to.byte : row.size();
        text.append(row.substr(begin, end - begin));
        if (line != to.line) text += '\n';
    }
    return FromAnsi(text);
}

void CDocTextCtrl::SelectAll() { SetSelection({}, m_grid.End()); }

void CDocTextCtrl::Copy() {
    // Without a selection the clipboard keeps what it has.
    if (!HasSelection()) return;
    wxClipboardLocker clipboard;
    // The locker holds the clipboard open until the end of the method; if it could not be opened,
    // nothing is copied. SetData takes ownership of the new object, so it is not deleted here.
    if (!!clipboard) wxTheClipboard->SetData(new wxTextDataObject(GetStringSelection()));
}

// Counts whole rows only: 100 pixels at 16 per row give 6. The minimum of 1 keeps the page keys
// moving in a very low window.
std::size_t CDocTextCtrl::PageRows() const {
    return static_cast<std::size_t>(std::max(GetClientSize().y / m_nCellH, 1));
}

std::size_t CDocTextCtrl::PageColumns() const {
    return static_cast<std::size_t>(std::max(GetClientSize().x / m_nCellW, 1));
}

void CDocTextCtrl::UpdateScrollBars() {
    // Showing or hiding a bar resizes the client area, which comes back here.
    if (m_bUpdatingBars) return;
    m_bUpdatingBars = true;
    // One column more than the widest line, for the caret at its end.
    SetScrollbar(wxVERTICAL, ClampToInt(m_nTop), ClampToInt(PageRows()), ClampToInt(m_grid.LineCount()));
    SetScrollbar(wxHORIZONTAL, ClampToInt(m_nLeft), ClampToInt(PageColumns()), ClampToInt(m_grid.MaxWidth() + 1));
    m_bUpdatingBars = false;
}

// Limits the offsets so that the last page stays filled: 100 rows with 30 visible allow a top of
// at most 70. Callers may therefore pass values that are too large. If nothing changes there is no
// repaint, so a caller that needs one asks for it itself.
void CDocTextCtrl::ScrollTo(std::size_t top, std::size_t left) {
    const std::size_t rows = PageRows(), columns = PageColumns();
    const std::size_t maxTop = m_grid.LineCount() > rows ? m_grid.LineCount() - rows : 0;
    const std::size_t width = m_grid.MaxWidth() + 1;
    const std::size_t maxLeft = width > columns ? width - columns : 0;
    top = std::min(top, maxTop);
    left = std::min(left, maxLeft);
    if (top == m_nTop && left == m_nLeft) return;
    m_nTop = top;
    m_nLeft = left;
    UpdateScrollBars();
    Refresh();
}

// Scrolls by the least that brings the caret into view. With 10 rows visible from row 0, a caret
// on row 12 moves the top to 3, so that it stands on the last visible row.
void CDocTextCtrl::ShowCaret() {
    const std::size_t rows = PageRows(), columns = PageColumns();
    std::size_t top = m_nTop, left = m_nLeft;
    if (m_caret.line < top)
        top = m_caret.line;
    else if (m_caret.line >= top + rows)
        top = m_caret.line - rows + 1;
    const std::size_t column = m_grid.ColumnOf(m_caret);
    if (column < left)
        left = column;
    else if (column >= left + columns)
        left = column - columns + 1;
    ScrollTo(top, left);
    m_bCaretOn = true;
    if (m_blink.IsRunning()) m_blink.Start();  // a moved caret shows at once
}

// Leaves m_nWantedColumn alone, so that moving up and down can keep it; callers set it afterwards.
// The repaint is asked for even without scrolling, since the caret or the selection may have
// changed.
void CDocTextCtrl::MoveCaret(TextPos pos, bool extend) {
    m_caret = Clamp(pos);
    if (!extend) m_anchor = m_caret;
    ShowCaret();
    Refresh();
}

TextPos CDocTextCtrl::HitTest(const wxPoint& point) const {
    // Outside the window (while the mouse is held) the next row or column
    // outside counts, so that dragging there scrolls.
    std::size_t line;
    // Negative values are handled apart, because integer division rounds toward zero: -5 / 16 is
    // 0, which would be the first visible row rather than the one above it.
    if (point.y < 0)
        line = m_nTop > 0 ? m_nTop - 1 : 0;
    else
        line = m_nTop + static_cast<std::size_t>(point.y / m_nCellH);
    line = std::min(line, m_grid.LineCount() - 1);
    // Half a cell is added so that a click goes to the nearer edge of a character. With cells of 8
    // pixels, x = 3 gives column 0 and x = 5 gives column 1.
    std::size_t column;
    if (point.x < 0)
        column = m_nLeft > 0 ? m_nLeft - 1 : 0;
    else
        column = m_nLeft + static_cast<std::size_t>((point.x + m_nCellW / 2) / m_nCellW);
    return {line, m_grid.ByteAt(line, column)};
}

void CDocTextCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour fore = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const bool focused = HasFocus();
    // The selection stays visible, paler, while another control has the focus.
    const wxColour selBack = wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE);
    const wxColour selFore = focused ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : fore;
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    dc.SetFont(GetFont());
    // The text is drawn over the selection rectangle, so it must not paint a background of its
    // own.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    const wxSize client = GetClientSize();
    // One row more than fits whole, for a row cut off at the bottom: 100 pixels at 16 per row give
    // 7.
    const std::size_t rows = static_cast<std::size_t>(client.y / m_nCellH) + 1;
    const std::size_t columns = static_cast<std::size_t>(client.x / m_nCellW) + 2;
    const TextPos selFrom = std::min(m_anchor, m_caret), selTo = std::max(m_anchor, m_caret);
    // Takes only columns from m_nLeft on, as the subtraction is unsigned; the uses below keep to
    // that.
    auto xOf = [&](std::size_t column) { return static_cast<int>(column - m_nLeft) * m_nCellW; };

    wxString run;
    for (std::size_t r = 0; r < rows && m_nTop + r < m_grid.LineCount(); ++r) {
        const std::size_t line = m_nTop + r;
        const int y = static_cast<int>(r) * m_nCellH;
        // Selected columns of this row; a selected line end shows as one cell.
        std::size_t s0 = 0, s1 = 0;
        if (HasSelection() && line >= selFrom.line && line <= selTo.line) {
            s0 = line == selFrom.line ? m_grid.ColumnOf(selFrom) : 0;
            // A line of width 5 selected past its end gets columns up to 6, and the sixth cell
            // stands for the line end.
            s1 = line == selTo.line ? m_grid.ColumnOf(selTo) : m_grid.Width(line) + 1;
        }
        const std::size_t shownEnd = m_nLeft + columns;
        // Draws only the part of the selection in view: with m_nLeft at 10, selected columns 4 to
        // 20 are painted from 10 to 20.
        if (s1 > s0 && s1 > m_nLeft && s0 < shownEnd) {
            const std::size_t a = std::max(s0, m_nLeft), b = std::min(s1, shownEnd);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(selBack));
            dc.DrawRectangle(xOf(a), y, static_cast<int>(b - a) * m_nCellW, m_nCellH);
        }
        const std::string cells = m_grid.Cells(line, m_nLeft, columns);
        for (std::size_t i = 0; i < cells.size();) {
            const auto isSelected = [&](std::size_t k) { return m_nLeft + k >= s0 && m_nLeft + k < s1; };
            const bool selected = isSelected(i);
            dc.SetTextForeground(selected ? selFore : fore);
            const auto c = static_cast<unsigned char>(cells[i]);
            if (!m_bCellWide[c]) {
                // Wider or narrower than a cell in this font: alone, centred.
                const wxString one(DisplayChar(c));
                const int w = dc.GetTextExtent(one).x;
                dc.DrawText(one, xOf(m_nLeft + i) + (m_nCellW - w) / 2, y);
                ++i;
                continue;
            }
            run.clear();
            std::size_t j = i;
            // A run ends where the selection starts or stops, or at a character that does not fill
            // its cell. The cell at i passes both tests, so each run has at least one character
            // and the outer loop moves on.
            while (j < cells.size() && m_bCellWide[static_cast<unsigned char>(cells[j])] && isSelected(j) == selected)
                run += DisplayChar(static_cast<unsigned char>(cells[j++]));
            dc.DrawText(run, xOf(m_nLeft + i), y);
            i = j;
        }
    }

    if (focused && m_bCaretOn && m_caret.line >= m_nTop && m_caret.line < m_nTop + rows) {
        const std::size_t column = m_grid.ColumnOf(m_caret);
        if (column >= m_nLeft && column < m_nLeft + columns) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(fore));
            dc.DrawRectangle(xOf(column), static_cast<int>(m_caret.line - m_nTop) * m_nCellH, 1, m_nCellH);
        }
    }
}

void CDocTextCtrl::OnSize(wxSizeEvent& event) {
    // A larger window may show the end of the text; keep the view within it.
    const std::size_t top = m_nTop, left = m_nLeft;
    m_nTop = m_nLeft = 0;
    ScrollTo(top, left);
    // ScrollTo returns early if the view ends up at the top left, yet the page size has changed,
    // so the bars and the picture are renewed in any case.
    UpdateScrollBars();
    Refresh();
    event.Skip();
}

void CDocTextCtrl::OnScroll(wxScrollWinEvent& event) {
    const bool vertical = event.GetOrientation() == wxVERTICAL;
    const std::size_t page = vertical ? PageRows() : PageColumns();
    const std::size_t end = vertical ? m_grid.LineCount() : m_grid.MaxWidth() + 1;
    std::size_t pos = vertical ? m_nTop : m_nLeft;
    const wxEventType type = event.GetEventType();
    // Only the steps back need a guard against going below zero; a position past the end is cut to
    // the last page by ScrollTo.
    if (type == wxEVT_SCROLLWIN_TOP)
        pos = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        pos = end;
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        pos = pos > 0 ? pos - 1 : 0;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        pos += 1;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        pos = pos > page ? pos - page : 0;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        pos += page;
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK || type == wxEVT_SCROLLWIN_THUMBRELEASE)
        pos = static_cast<std::size_t>(std::max(event.GetPosition(), 0));
    if (vertical)
        ScrollTo(pos, m_nLeft);
    else
        ScrollTo(m_nTop, pos);
}

void CDocTextCtrl::OnMouseWheel(wxMouseEvent& event) {
    // Avoids a division by zero; 120 is the usual rotation of one notch.
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    const bool horizontal = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL || event.ShiftDown();
    int steps = event.GetWheelRotation() / delta;
    // A rotation smaller than a notch still counts as one step: 40 with a delta of 120 divides to
    // 0 and becomes 1.
    if (steps == 0) steps = event.GetWheelRotation() > 0 ? 1 : (event.GetWheelRotation() < 0 ? -1 : 0);
    const int perStep = horizontal ? std::max(event.GetColumnsPerAction(), 1)
                                   : (event.GetLinesPerAction() > 0 ? event.GetLinesPerAction() : kWheelRows);
    // Rotation away from the user scrolls up; a horizontal wheel's positive
    // rotation scrolls right.
    const long move = horizontal ? static_cast<long>(steps) * perStep : -static_cast<long>(steps) * perStep;
    // The offset is unsigned, so a move back is compared first: 3 rows up from row 10 gives 7, and
    // from row 2 gives 0.
    const auto moved = [move](std::size_t from) {
        if (move < 0) return from > static_cast<std::size_t>(-move) ? from - static_cast<std::size_t>(-move) : 0;
        return from + static_cast<std::size_t>(move);
    };
    if (horizontal)
        ScrollTo(m_nTop, moved(m_nLeft));
    else
        ScrollTo(moved(m_nTop), m_nLeft);
}

// With Shift the anchor stays and the selection reaches to the click. Capturing the mouse keeps
// the motion events coming when the pointer leaves the window, which scrolling by dragging needs.
void CDocTextCtrl::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    MoveCaret(HitTest(event.GetPosition()), event.ShiftDown());
    m_nWantedColumn = m_grid.ColumnOf(m_caret);
    m_bDragging = true;
    if (!HasCapture()) CaptureMouse();
}

// Does not start a drag, so moving the mouse with the button still down leaves the word selected.
void CDocTextCtrl::OnLeftDClick(wxMouseEvent& event) {
    const TextPos at = HitTest(event.GetPosition());
    const auto [begin, end] = m_grid.WordAt(at);
    SetSelection({at.line, begin}, {at.line, end});
}

void CDocTextCtrl::OnMotion(wxMouseEvent& event) {
    if (!m_bDragging || !event.LeftIsDown()) return;
    // Outside the window HitTest gives the next row or column beyond the edge, and MoveCaret
    // scrolls to show it.
    MoveCaret(HitTest(event.GetPosition()), true);
    m_nWantedColumn = m_grid.ColumnOf(m_caret);
}

void CDocTextCtrl::OnLeftUp(wxMouseEvent&) {
    m_bDragging = false;
    if (HasCapture()) ReleaseMouse();
}

// The capture is already gone here, so only the drag is ended. wxWidgets expects a window that
// captures the mouse to handle this event.
void CDocTextCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) { m_bDragging = false; }

void CDocTextCtrl::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    const bool shift = event.ShiftDown(), ctrl = event.ControlDown();
    // With Shift, Ctrl falls through to the caret keys, so that Ctrl+Shift+End extends the
    // selection. On Windows AltGr arrives as Ctrl+Alt, which the Alt test keeps out.
    if (ctrl && !shift && !event.AltDown()) {
        if (code == 'A') return SelectAll();
        if (code == 'C' || code == WXK_INSERT || code == WXK_NUMPAD_INSERT) return Copy();
    }
    const std::optional<CaretKey> key = CaretKeyOf(code);
    if (!key) return event.Skip();  // Tab, Enter and Escape belong to the dialog
    const std::size_t page = PageRows();
    // A page key scrolls the view by a page as well as moving the caret.
    if (key == CaretKey::PageUp) ScrollTo(m_nTop > page ? m_nTop - page : 0, m_nLeft);
    // View and caret move by the same page: from top 40 and caret 45, a page of 20 gives 60 and
    // 65, so the caret keeps its place in the window unless the text ends first.
    if (key == CaretKey::PageDown) ScrollTo(m_nTop + page, m_nLeft);
    const CaretState next = MoveCaretByKey(m_grid, {m_anchor, m_caret, m_nWantedColumn}, *key, shift, ctrl, page);
    // MoveCaretByKey has already decided where the anchor goes, so it is stored as it is and
    // MoveCaret is told to extend, whether or not Shift is down.
    m_anchor = next.anchor;
    MoveCaret(next.caret, true);
    m_nWantedColumn = next.wantedColumn;
}

void CDocTextCtrl::OnFocus(wxFocusEvent& event) {
    if (event.GetEventType() == wxEVT_SET_FOCUS) {
        m_bCaretOn = true;
        const int blink = wxCaret::GetBlinkTime();
        // Without a positive blink time the timer is not started and the caret stays on.
        if (blink > 0) m_blink.Start(blink);
    } else {
        m_blink.Stop();
        m_bCaretOn = false;
    }
    // The whole control is repainted, because the selection colours depend on the focus as well.
    Refresh();
    event.Skip();
}

void CDocTextCtrl::OnBlink(wxTimerEvent&) {
    m_bCaretOn = !m_bCaretOn;
    // The row just past the last whole one is let through, since part of it may show. The state
    // flips even when the caret is out of view.
    if (m_caret.line < m_nTop || m_caret.line > m_nTop + PageRows()) return;
    const std::size_t column = m_grid.ColumnOf(m_caret);
    // Only the strip one pixel wide under the caret is repainted at each blink, not the text.
    if (column >= m_nLeft && column <= m_nLeft + PageColumns())
        RefreshRect(wxRect(static_cast<int>(column - m_nLeft) * m_nCellW,
                           static_cast<int>(m_caret.line - m_nTop) * m_nCellH, 1, m_nCellH));
}

#ifdef __WXMSW__
// Tells the dialog that arrow keys and characters are for this control; otherwise the arrows would
// move the focus between controls. Tab is not asked for, so it still leaves the control.
bool CDocTextCtrl::MSWHandleMessage(WXLRESULT* result, WXUINT message, WXWPARAM wParam, WXLPARAM lParam) {
    if (message == WM_GETDLGCODE) {
        *result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    }
    return wxWindow::MSWHandleMessage(result, message, wParam, lParam);
}
#endif

}  // namespace tovlin
