#include "app/export_drop_target.h"

#include "app/main_frame.h"

namespace tovlin {

CExportDropTarget::CExportDropTarget(CMainFrame& frame) : m_frame(frame) {}

wxDragResult CExportDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult def) { return OnDragOver(x, y, def); }

wxDragResult CExportDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult) {
    // A copy, whatever the source offers: the dropped file is only read.
    return m_frame.CanOpenFile() ? wxDragCopy : wxDragNone;
}

bool CExportDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& fileNames) {
    if (fileNames.empty() || !m_frame.CanOpenFile()) return false;
    m_frame.OpenFileLater(fileNames[0]);
    return true;
}

}  // namespace tovlin
