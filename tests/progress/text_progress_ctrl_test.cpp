/*
 * Tests the text progress bar by what it paints. The pixels are read back from the screen and
 * compared with the system colours or with a second bar, and counters on the paint events tell
 * when a repaint took place. SetPos must paint before it returns if the filled width changes, so
 * some checks read straight after it; the others call Settle first, to let paints that are due
 * take place. Resize also zeroes the count, so a test counts its own paints.
 */
#include "progress/text_progress_ctrl_ui.h"

#include <cstring>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "tests/progress/screen_grab.h"
#include "tests/support/gui_test.h"

namespace {

using tovlin::test::Flush;
using tovlin::test::GrabClient;
using tovlin::test::Near;
using tovlin::test::PixelAt;
using tovlin::test::WaitFor;

// High enough to keep the text off the outer rows: the tests read the top and bottom four rows as
// plain bar colour.
constexpr int kBarHeight = 40;

wxColour Highlight() { return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT); }
wxColour WindowColour() { return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW); }

// The sizes are compared first because memcmp reads the same number of bytes from both images,
// three per pixel.
bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth() * a.GetHeight() * 3)) == 0;
}

// Pixels in columns [x0, x1) and rows [y0, y1) within `tolerance` of `colour`.
int CountNear(const wxImage& image, const wxColour& colour, int x0, int x1, int y0, int y1, int tolerance) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Near(PixelAt(image, x, y), colour, tolerance)) ++n;
    return n;
}

// A bar 200 pixels wide on a plain frame, with its paints counted.
class TextProgressTest : public ::testing::Test {
protected:
    TextProgressTest() {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxASCII_STR("bar"), wxPoint(40, 40), wxSize(500, 200));
        m_panel = new wxPanel(m_frame);
        // Placed clear of the bars: the widest is 260 pixels from x = 10 and so ends at 270, left
        // of this panel.
        m_sentinel = new wxPanel(m_panel, wxID_ANY, wxPoint(300, 100), wxSize(20, 20));
        m_sentinel->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            ++m_sentinelPaints;
            e.Skip();
        });
        m_bar = new CTextProgressCtrl(m_panel, wxID_ANY, wxPoint(10, 10), wxSize(200, kBarHeight));
        // Skip passes the event on to the control's own painting; this handler just counts.
        m_bar->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            ++m_paints;
            e.Skip();
        });
        m_frame->Show();
        EXPECT_TRUE(WaitFor("the bar to show", [this] { return m_bar->IsShownOnScreen(); }));
        // Paints from the first showing are let through and then dropped from the count.
        Settle();
        m_paints = 0;
    }
    ~TextProgressTest() override {
        m_frame->Destroy();
        Flush();
    }

    // Lets every paint that is due happen. The whole frame is drawn in one
    // pass, so once a freshly invalidated sibling has painted, so has the bar.
    void Settle() {
        const int before = m_sentinelPaints;
        m_sentinel->Refresh();
        EXPECT_TRUE(WaitFor("the sentinel to repaint", [&] { return m_sentinelPaints > before; }));
    }

    // The repaint caused by the new size is waited for before the count is zeroed, so it is not
    // taken for one caused by a later SetPos.
    void Resize(int width) {
        m_bar->SetSize(wxSize(width, kBarHeight));
        Settle();
        m_paints = 0;
    }

    // Highlight-coloured pixels from the left edge on a row the text never reaches.
    int FilledWidth() {
        const wxImage image = GrabClient(m_bar);
        int x = 0;
        while (x < image.GetWidth() && PixelAt(image, x, 1) == Highlight()) ++x;
        // The rest of the row must be pure window colour. A blended or stale pixel gives -1, which
        // matches no expected width.
        for (int rest = x; rest < image.GetWidth(); ++rest)
            if (PixelAt(image, rest, 1) != WindowColour()) return -1;  // neither part's colour
        return x;
    }

    wxFrame* m_frame;
    wxPanel* m_panel;
    wxPanel* m_sentinel;
    CTextProgressCtrl* m_bar;
    int m_paints = 0;
    int m_sentinelPaints = 0;
};

TEST_F(TextProgressTest, FilledWidthTruncatesTowardZero) {
    struct Case {
        int width, pos, filled;
    };
    // On 150 pixels, 1 % is 1.5 and fills 1, and 67 % is 100.5 and fills 100. Positions outside 0
    // to 100 fill nothing or the whole bar, yet GetPos gives them back unchanged.
    const Case cases[] = {
        {200, 50, 100}, {150, 1, 1},     {150, 0, 0},     {150, 66, 99},
        {150, 67, 100}, {150, 100, 150}, {150, 130, 150}, {150, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", position " << c.pos);
        Resize(c.width);
        m_bar->SetPos(c.pos);
        // Read straight away: the bar must have painted inside SetPos.
        EXPECT_EQ(FilledWidth(), c.filled);
        EXPECT_EQ(m_bar->GetPos(), c.pos);
    }
}

TEST_F(TextProgressTest, RepaintsOnlyWhenTheFilledWidthChanges) {
    // SetPos returns the position held before the call, here the initial 0.
    EXPECT_EQ(m_bar->SetPos(50), 0);
    EXPECT_EQ(m_paints, 1) << "SetPos paints before it returns";
    EXPECT_EQ(m_bar->GetShownText(), wxASCII_STR("50%"));

    EXPECT_EQ(m_bar->SetPos(50), 50);
    // Gives a wrongly requested repaint the chance to happen before the count is checked.
    Settle();
    EXPECT_EQ(m_paints, 1);

    // 51 % of 200 pixels is a new width.
    EXPECT_EQ(m_bar->SetPos(51), 50);
    EXPECT_EQ(m_paints, 2);

    // On 50 pixels, 50 and 51 both fill 25: the text would change, the bar does not.
    Resize(50);
    m_bar->SetPos(50);
    m_paints = 0;
    EXPECT_EQ(m_bar->SetPos(51), 50);
    Settle();
    EXPECT_EQ(m_paints, 0);
}

TEST_F(TextProgressTest, ResizeMakesTheNextSetPosRepaint) {
    m_bar->SetPos(50);
    // 50 % of 201 pixels still fills 100: only the resize asks for the repaint.
    Resize(201);
    EXPECT_EQ(m_bar->SetPos(50), 50);
    EXPECT_EQ(m_paints, 1);
    EXPECT_EQ(FilledWidth(), 100);
}

TEST_F(TextProgressTest, AChangedBarPaintsAsANewOneWouldPaint) {
    // After a resize or a new text the bar paints just as a new one would:
    // nothing of the old size or text shows.
    struct Case {
        int width, pos;
        const char* label;
    };
    // The same bar goes through the rows in order, so each row starts from the size, position and
    // text left by the one before. That is what could leave old pixels behind.
    const Case cases[] = {
        {200, 30, ""},           {120, 30, ""},           {120, 31, ""}, {260, 31, ""},
        {260, 31, "Идёт поиск"}, {90, 31, "Идёт\nпоиск"}, {90, 31, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", position " << c.pos << ", label " << c.label);
        Resize(c.width);
        m_bar->SetLabel(wxString::FromUTF8(c.label));
        m_bar->SetPos(c.pos);
        Settle();
        // The reference bar has the same parent, size, label and position, but stands lower down
        // so that the two do not overlap.
        auto* fresh = new CTextProgressCtrl(m_panel, wxID_ANY, wxPoint(10, 100), wxSize(c.width, kBarHeight));
        fresh->SetLabel(wxString::FromUTF8(c.label));
        fresh->SetPos(c.pos);
        Settle();
        EXPECT_TRUE(SamePixels(GrabClient(m_bar), GrabClient(fresh)));
        fresh->Destroy();
    }
}

TEST_F(TextProgressTest, SetPosWithoutAWindowChangesNothing) {
    // Two-step creation: the default constructor makes no window. Until Create, SetPos returns -1
    // and stores nothing, so the first call after it still reports 0 as the old position.
    auto* bar = new CTextProgressCtrl;
    EXPECT_EQ(bar->SetPos(30), -1);
    EXPECT_EQ(bar->GetPos(), 0);
    ASSERT_TRUE(bar->Create(m_panel, wxID_ANY, wxPoint(10, 60), wxSize(100, kBarHeight)));
    EXPECT_EQ(bar->SetPos(30), 0);
    EXPECT_EQ(bar->GetPos(), 30);
}

TEST_F(TextProgressTest, EndsAreOneColourWithTextInTheOther) {
    struct Case {
        int pos;
        wxColour back, text;
        const char* shown;
    };
    const Case cases[] = {
        {0, WindowColour(), Highlight(), "0%"},
        {100, Highlight(), WindowColour(), "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        m_bar->SetPos(c.pos);
        Settle();
        EXPECT_EQ(m_bar->GetShownText(), wxASCII_STR(c.shown));
        const wxImage image = GrabClient(m_bar);
        const int w = image.GetWidth();
        EXPECT_EQ(CountNear(image, c.back, 0, w, 0, 4, 0), w * 4) << "rows above the text";
        EXPECT_EQ(CountNear(image, c.back, 0, w, kBarHeight - 4, kBarHeight, 0), w * 4) << "rows below";
        // The tolerance of 40 takes in text pixels that smoothing has blended slightly with the
        // background.
        EXPECT_GT(CountNear(image, c.text, 0, w, 4, kBarHeight - 4, 40), 5) << "the text shows";
        // Every pixel lies between the two colours: nothing else is drawn.
        for (int y = 0; y < kBarHeight; ++y)
            for (int x = 0; x < w; ++x) {
                const wxColour p = PixelAt(image, x, y);
                // Takes the smaller and the larger end itself, since the theme decides which of
                // the two colours is brighter in a channel.
                const auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
                ASSERT_TRUE(between(p.Red(), c.back.Red(), c.text.Red()) &&
                            between(p.Green(), c.back.Green(), c.text.Green()) &&
                            between(p.Blue(), c.back.Blue(), c.text.Blue()))
                    << "pixel " << x << "," << y;
            }
    }
}

TEST_F(TextProgressTest, TextSwitchesColourAtTheEdgeOfTheBar) {
    m_bar->SetPos(50);
    Settle();
    const wxImage image = GrabClient(m_bar);
    // "50%" is centred on the edge at x = 100: the "5" stands on the bar, the
    // "%" beside it, and each must show against its own part.
    EXPECT_GT(CountNear(image, WindowColour(), 0, 100, 4, kBarHeight - 4, 40), 5);
    EXPECT_GT(CountNear(image, Highlight(), 100, 200, 4, kBarHeight - 4, 40), 5);
    // One half of the bar over two rows is 100 * 2 = 200 pixels, and all of them must match
    // exactly.
    EXPECT_EQ(CountNear(image, Highlight(), 0, 100, 0, 2, 0), 200);
    EXPECT_EQ(CountNear(image, WindowColour(), 100, 200, 0, 2, 0), 200);
}

TEST_F(TextProgressTest, LabelReplacesThePercentage) {
    m_bar->SetPos(50);
    Settle();
    // Kept as the reference picture: clearing the label later must bring back exactly these
    // pixels.
    const wxImage percent = GrabClient(m_bar);
    const wxString text = wxString::FromUTF8("Идёт поиск");

    m_paints = 0;
    m_bar->SetLabel(text);
    Settle();
    // At least one, because the number of paints for a new label is left open.
    EXPECT_GE(m_paints, 1);
    EXPECT_EQ(m_bar->GetLabel(), text);
    EXPECT_EQ(m_bar->GetShownText(), text);
    EXPECT_FALSE(SamePixels(GrabClient(m_bar), percent));

    m_paints = 0;
    m_bar->SetLabel(text);
    Settle();
    EXPECT_EQ(m_paints, 0) << "the same text again does not repaint";

    // An empty label means no label, so the percentage shows again.
    m_bar->SetLabel(wxString());
    Settle();
    EXPECT_EQ(m_bar->GetLabel(), wxString());
    EXPECT_EQ(m_bar->GetShownText(), wxASCII_STR("50%"));
    EXPECT_TRUE(SamePixels(GrabClient(m_bar), percent));
}

TEST_F(TextProgressTest, GetWindowTextCopiesIntoTheCallersBuffer) {
    struct Case {
        const char* text;
        int size;
        int copied;
        const char* expected;
    };
    // The size counts the terminating null: 4 copies three characters and the null, 1 leaves just
    // the null, and 0 writes nothing. Characters are counted, not UTF-8 bytes, so three Cyrillic
    // letters also fit into 4.
    const Case cases[] = {
        {"0123456789", 4, 3, "012"}, {"0123456789", 11, 10, "0123456789"}, {"0123456789", 20, 10, "0123456789"},
        {"0123456789", 1, 0, ""},    {"0123456789", 0, 0, nullptr},        {"", 4, 0, ""},
        {"Обработка", 4, 3, "Обр"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " into " << c.size);
        m_bar->SetLabel(wxString::FromUTF8(c.text));
        wxChar buffer[32];
        // The filler makes a write outside the allowed part visible.
        std::fill(std::begin(buffer), std::end(buffer), wxT('#'));
        EXPECT_EQ(m_bar->GetWindowText(buffer, c.size), c.copied);
        if (c.expected) {
            EXPECT_EQ(wxString(buffer), wxString::FromUTF8(c.expected));
        }
        // Starts behind both the stated size and the null. For size 0 that is index 1, so index 0
        // gets its own check below.
        for (int i = std::max(c.size, c.copied + 1); i < 32; ++i)
            ASSERT_EQ(buffer[i], wxT('#')) << "beyond the buffer at " << i;
        if (!c.expected) {
            EXPECT_EQ(buffer[0], wxT('#'));
        }
    }
    m_bar->SetLabel(wxASCII_STR("text"));
    // A null buffer gives 0 even though the size claims room for ten.
    EXPECT_EQ(m_bar->GetWindowText(nullptr, 10), 0);
}

}  // namespace
