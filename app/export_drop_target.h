#pragma once
/// Export files dropped on the main window.

#include <wx/dnd.h>

namespace tovlin {

class CMainFrame;

/// Accepts files dragged onto the main window and scans the first of them
/// exactly as File > Open with that file would. While File > Open is disabled
/// (a scan runs) or a modal dialog is open, it accepts nothing.
class CExportDropTarget : public wxFileDropTarget {
public:
    explicit CExportDropTarget(CMainFrame& frame);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& fileNames) override;

private:
    CMainFrame& m_frame;
};

}  // namespace tovlin
