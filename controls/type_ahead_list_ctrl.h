#pragma once
/// A title-tip list that selects rows by their first character.

#include "controls/title_tip_list_ctrl.h"

namespace tovlin {

/// Each typed character selects and focuses the first row whose text in the
/// search column begins with it, in either letter case of code page 1251,
/// and scrolls it into view. The character goes no further, so the list's
/// own incremental search never runs.
class CTypeAheadListCtrl : public CTitleTipListCtrl {
public:
    /// `nSearchColumn`: the column whose texts are searched.
    explicit CTypeAheadListCtrl(int nSearchColumn);

    /// Creates the list window, its tip, and takes the keyboard focus.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

    /// The search of one typed character, taken as its 1251 byte; returns the
    /// row selected, or -1 when no row begins with it.
    long SelectFirstStartingWith(wxChar ch);

protected:
    void OnChar(wxKeyEvent& event);

private:
    int m_nSearchColumn;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tovlin
