#pragma once
/// A command that sits on the menu bar itself, beside the menus.

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxFrame;
class wxMenu;
class wxCommandEvent;
class wxMenuEvent;

namespace tovlin {

/// "Благодарности" is a command on the menu bar, not a menu. GTK and Windows
/// menu bars can hold such an item natively: a click or Enter runs the command
/// at once and while the item is highlighted the status bar shows its prompt. Where
/// that is not available the item is a menu without entries that runs the
/// command as it opens.
class CMenuBarCommand {
public:
    /// Puts the item `label` (with a "&" before its mnemonic) at menu bar
    /// position `pos` of `frame`; running it sends the menu command `id` to
    /// the frame. `frame` must already have its menu bar.
    CMenuBarCommand(wxFrame& frame, size_t pos, int id, const wxString& label, const wxString& prompt);
    ~CMenuBarCommand();

    CMenuBarCommand(const CMenuBarCommand&) = delete;
    CMenuBarCommand& operator=(const CMenuBarCommand&) = delete;

    /// Where the item is shown, in screen coordinates; empty when unknown.
    wxRect GetScreenRect() const;

    /// Sends the command to the frame, as a click on the item does.
    void Run();
    /// Shows the prompt in the status bar, or gives the old text back.
    void Highlight(bool on);

private:
    void OnMenuOpen(wxMenuEvent& event);
    void OnHighlight(wxMenuEvent& event);
    void OnCommand(wxCommandEvent& event);

    wxFrame& m_frame;
    int m_id;
    wxString m_prompt;
    void* m_item = nullptr;   // the native GTK menu item; the Windows menu bar holding it
    void* m_shell = nullptr;  // the native GTK menu bar holding it
    size_t m_pos = 0;         // the item's place on the Windows menu bar
    unsigned long m_handlers[4] = {};
    wxMenu* m_menu = nullptr;  // the stand-in menu where there is no native item
};

}  // namespace tovlin
