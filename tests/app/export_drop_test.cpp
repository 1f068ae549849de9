// Export files dragged from another window and dropped on the main window.
// The drag is a real one: the mouse is pressed on a source window, moved onto
// the main window through the display and released there.
#include "tests/support/main_window_test.h"

#include <filesystem>
#include <string>
#include <vector>

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#ifdef __WXGTK__
#include "tests/support/gtk_texts.h"
#endif
#include "tests/support/test_text.h"

namespace tovlin::test {
namespace {

namespace fs = std::filesystem;

/// A window to drag files from: pressing the mouse on it starts a drag of
/// `files`, which the display's mouse then carries to the point given.
class DragSource {
public:
    DragSource() {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxASCII_STR("source"), wxPoint(900, 600), wxSize(200, 150));
        m_panel = new wxPanel(m_frame);
        m_frame->Show();
        m_panel->Bind(wxEVT_LEFT_DOWN, &DragSource::OnMouseDown, this);
        m_step.Bind(wxEVT_TIMER, &DragSource::OnStep, this);
    }
    ~DragSource() { m_frame->Destroy(); }

    /// Drags `files` onto the screen point `to` and drops them there.
    /// Returns what the drop target answered.
    wxDragResult DragTo(const std::vector<std::string>& files, const wxPoint& to) {
        m_files = files;
        m_to = to;
        m_result = wxDragError;
        m_done = false;
        m_pressed = false;
        EXPECT_TRUE(WaitFor("the source window to show", [this] { return m_panel->IsShownOnScreen(); }));
        wxUIActionSimulator sim;
        // The window may take a moment before it answers the mouse; a press
        // that went nowhere is released and made again.
        for (int attempt = 0; attempt < 3 && !m_pressed; ++attempt) {
            sim.MouseMove(m_panel->GetScreenPosition() + wxPoint(50 + attempt, 50));
            Flush();
            sim.MouseDown();
            if (!WaitFor(
                    "the press on the source", [this] { return m_pressed; }, 2000))
                sim.MouseUp();
        }
        EXPECT_TRUE(WaitFor(
            "the drag to end", [this] { return m_done; }, 10000));
        return m_result;
    }

private:
    void OnMouseDown(wxMouseEvent&) {
        m_pressed = true;
        wxFileDataObject data;
        for (const auto& f : m_files) data.AddFile(wxString::FromUTF8(f));
        wxDropSource source(data, m_panel);
        m_stepIndex = 0;
        m_step.Start(30);
        // Runs its own loop until the button is released; the timer moves
        // the mouse meanwhile.
        m_result = source.DoDragDrop(wxDrag_CopyOnly);
        m_step.Stop();
        m_done = true;
    }

    void OnStep(wxTimerEvent&) {
        wxUIActionSimulator sim;
        const wxPoint from = m_panel->GetScreenPosition() + wxPoint(50, 50);
        constexpr int kSteps = 10;
        if (m_stepIndex < kSteps) {
            ++m_stepIndex;
            sim.MouseMove(from + (m_to - from) * m_stepIndex / kSteps);
        } else if (m_stepIndex < kSteps + 3) {
            // A few more moves on the spot let the target answer.
            ++m_stepIndex;
            sim.MouseMove(m_to + wxPoint(m_stepIndex % 2, 0));
        } else {
            m_step.Stop();
            sim.MouseUp();
        }
    }

    wxFrame* m_frame;
    wxPanel* m_panel;
    wxTimer m_step;
    int m_stepIndex = 0;
    std::vector<std::string> m_files;
    wxPoint m_to;
    wxDragResult m_result = wxDragError;
    bool m_pressed = false;
    bool m_done = false;
};

class AppDrop : public MainWindowTest {
protected:
    AppDrop() {
        fs::copy_file(TOVLIN_EXAMPLES "/dict.dat", dictPath);
        exportPath = dir.File("выгрузка.txt");
        fs::copy_file(TOVLIN_EXAMPLES "/sample.txt", PathFromUtf8(exportPath));
    }

    wxPoint OverTheList() const {
        const wxRect list = view->GetScreenRect();
        return list.GetPosition() + wxPoint(list.width / 2, list.height / 2);
    }

    std::string exportPath;
};

TEST_F(AppDrop, DroppedExportIsScannedAsFileOpenWouldScanIt) {
    OpenWindow();
    DragSource source;
    wxDragResult result = wxDragError;
    wxTEST_DIALOG(
        {
            result = source.DragTo({exportPath}, OverTheList());
            EXPECT_TRUE(WaitFor("the scan to end", [&] { return view->GetItemCount() == 5 && !doc->IsScanning(); }));
            Flush();
        },
        ExpectMessage("Найдено 5 ошибок типа 1.5", wxICON_INFORMATION, frame));
    EXPECT_EQ(result, wxDragCopy);
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin - " + exportPath);
    EXPECT_EQ(view->GetItemText(0, 2).utf8_string(), "Не найден вид документа \"Приказ\"");
}

TEST_F(AppDrop, OnlyTheFirstOfSeveralFilesIsScanned) {
    const std::string second = dir.Write("second.txt", "$0\r\n1\r\n$$\r\n");
    OpenWindow();
    DragSource source;
    wxTEST_DIALOG(
        {
            source.DragTo({exportPath, second}, OverTheList());
            EXPECT_TRUE(WaitFor("the scan to end", [&] { return view->GetItemCount() == 5 && !doc->IsScanning(); }));
            Flush();
        },
        ExpectMessage("Найдено 5 ошибок типа 1.5", wxICON_INFORMATION, frame));
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin - " + exportPath);
}

TEST_F(AppDrop, NothingIsAcceptedWhileAScanRuns) {
    OpenWindow();
    // The document's own flag, as the scan sets it; the menu item follows it.
    doc->SetScanning(true);
    DragSource source;
    // Any dialog, such as a scan's message, is a failure here.
    GTestDialogHook noDialog(__FILE__, __LINE__, "NothingIsAcceptedWhileAScanRuns");
    const wxDragResult result = source.DragTo({exportPath}, OverTheList());
    EXPECT_TRUE(result == wxDragNone || result == wxDragCancel) << result;
    Flush();
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin");
    EXPECT_EQ(view->GetItemCount(), 0);
    doc->SetScanning(false);
}

#ifdef __WXGTK__
// While a modal dialog is open (here the closing message of a scan) the main
// window takes no command, and so no dropped file either. The message box is
// shown for real and closed through GTK; on Windows it is the system's own.
TEST_F(AppDrop, NothingIsAcceptedWhileAModalDialogIsOpen) {
    OpenWindow();
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString files;
    files.Add(wxString::FromUTF8(exportPath));
    wxDragResult over = wxDragCopy;
    bool dropped = true;
    TextsOfModalDialog([] { AppMessageBox("Найдено 0 ошибок типа 1.5", MsgIcon::Information); },
                       [&](wxDialog&) {
                           over = target->OnDragOver(10, 10, wxDragCopy);
                           dropped = target->OnDropFiles(10, 10, files);
                       });
    EXPECT_EQ(over, wxDragNone);
    EXPECT_FALSE(dropped);
    Flush();
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tovlin");
    EXPECT_EQ(target->OnDragOver(10, 10, wxDragCopy), wxDragCopy) << "once the message is closed";
}
#endif

TEST_F(AppDrop, AFileThatCannotBeReadGivesTheScansMessage) {
    OpenWindow();
    const std::string folder = dir.File("folder");
    fs::create_directory(folder);
    DragSource source;
    wxTEST_DIALOG(
        {
            source.DragTo({folder}, OverTheList());
            EXPECT_TRUE(WaitFor("the scan to end", [&] { return frame->GetTitle() != wxASCII_STR("Tovlin"); }));
            Flush();
        },
        ExpectMessage("Ошибка чтения файла " + folder + ".", wxICON_ERROR, frame));
}

}  // namespace
}  // namespace tovlin::test
