#include "app/menu_bar_command.h"

#include <wx/frame.h>
#include <wx/menu.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>  // InsertMenuW, GetMenuItemRect
#endif

#include "platform/gtk_function_ui.h"

namespace tovlin {

#ifdef __WXGTK__
namespace {

// wxWidgets wraps no GTK menu bar item without a submenu: the few GTK calls
// such an item needs are looked up by name.
struct GtkAllocationRect {
    int x, y, width, height;
};

using GCallback = void (*)();

struct GtkApi {
    GtkWidget* (*menuItemNewWithMnemonic)(const char* label);
    void (*menuShellInsert)(void* shell, GtkWidget* child, int position);
    void (*menuShellActivateItem)(void* shell, GtkWidget* item, int forceDeactivate);
    GtkWidget* (*widgetGetParent)(GtkWidget* widget);
    void (*widgetShow)(GtkWidget* widget);
    void (*widgetGetAllocation)(GtkWidget* widget, GtkAllocationRect* allocation);
    void* (*objectRef)(void* object);
    void (*objectUnref)(void* object);
    unsigned long (*signalConnectData)(void* instance, const char* signal, GCallback handler, void* data,
                                       void* destroyData, int flags);
    void (*signalHandlerDisconnect)(void* instance, unsigned long handlerId);

    /// The functions, or nullptr when one of them cannot be found.
    static const GtkApi* Get() {
        static const GtkApi api = Load();
        static const bool complete = api.menuItemNewWithMnemonic && api.menuShellInsert && api.menuShellActivateItem &&
                                     api.widgetGetParent && api.widgetShow && api.widgetGetAllocation &&
                                     api.objectRef && api.objectUnref && api.signalConnectData &&
                                     api.signalHandlerDisconnect;
        return complete ? &api : nullptr;
    }

private:
    static GtkApi Load() {
        GtkApi api{};
        FindGtkFunction(api.menuItemNewWithMnemonic, "gtk_menu_item_new_with_mnemonic");
        FindGtkFunction(api.menuShellInsert, "gtk_menu_shell_insert");
        FindGtkFunction(api.menuShellActivateItem, "gtk_menu_shell_activate_item");
        FindGtkFunction(api.widgetGetParent, "gtk_widget_get_parent");
        FindGtkFunction(api.widgetShow, "gtk_widget_show");
        FindGtkFunction(api.widgetGetAllocation, "gtk_widget_get_allocation");
        FindGtkFunction(api.objectRef, "g_object_ref");
        FindGtkFunction(api.objectUnref, "g_object_unref");
        FindGtkFunction(api.signalConnectData, "g_signal_connect_data");
        FindGtkFunction(api.signalHandlerDisconnect, "g_signal_handler_disconnect");
        return api;
    }
};

// "&Благодарности" in GTK's mnemonic form "_Благодарности".
std::string ToGtkMnemonic(const wxString& label) {
    std::string out;
    const std::string in = label.utf8_string();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (in[i] == '_') {
            out += "__";
        } else {
            out += in[i];
        }
    }
    return out;
}

void OnItemActivate(GtkWidget*, void* command) { static_cast<CMenuBarCommand*>(command)->Run(); }
void OnItemSelect(GtkWidget*, void* command) { static_cast<CMenuBarCommand*>(command)->Highlight(true); }
void OnItemDeselect(GtkWidget*, void* command) { static_cast<CMenuBarCommand*>(command)->Highlight(false); }

// A menu bar item without a submenu would only be selected by the first click
// and run by a second one; run it on the release of the first click instead.
int OnItemButtonRelease(GtkWidget* item, void*, void*) {
    const GtkApi* gtk = GtkApi::Get();
    gtk->menuShellActivateItem(gtk->widgetGetParent(item), item, 1);
    return 1;
}

template <class Fn>
GCallback AsCallback(Fn fn) {
    return reinterpret_cast<GCallback>(fn);
}

}  // namespace
#endif  // __WXGTK__

CMenuBarCommand::CMenuBarCommand(wxFrame& frame, size_t pos, int id, const wxString& label, const wxString& prompt)
    : m_frame(frame), m_id(id), m_prompt(prompt) {
    wxMenuBar* bar = frame.GetMenuBar();
#ifdef __WXGTK__
    const GtkApi* gtk = GtkApi::Get();
    if (gtk && bar && bar->GetMenuCount() > 0) {
        m_shell = gtk->widgetGetParent(bar->GetMenu(0)->m_owner);
        GtkWidget* item = gtk->menuItemNewWithMnemonic(ToGtkMnemonic(label).c_str());
        m_item = gtk->objectRef(item);
        gtk->menuShellInsert(m_shell, item, static_cast<int>(pos));
        gtk->widgetShow(item);
        m_handlers[0] = gtk->signalConnectData(item, "activate", AsCallback(OnItemActivate), this, nullptr, 0);
        m_handlers[1] = gtk->signalConnectData(item, "select", AsCallback(OnItemSelect), this, nullptr, 0);
        m_handlers[2] = gtk->signalConnectData(item, "deselect", AsCallback(OnItemDeselect), this, nullptr, 0);
        m_handlers[3] =
            gtk->signalConnectData(item, "button-release-event", AsCallback(OnItemButtonRelease), this, nullptr, 0);
        return;
    }
#endif
#ifdef __WXMSW__
    // A Windows menu bar holds a plain command beside its menus: a click
    // sends WM_COMMAND with the id, which the frame receives as the menu
    // command, and highlighting it sends WM_MENUSELECT, a menu highlight
    // event with the id. wxWidgets finds its own menus by handle, not by
    // position, so the extra item does not disturb them.
    if (bar && bar->GetHMenu() &&
        ::InsertMenuW(static_cast<HMENU>(bar->GetHMenu()), static_cast<UINT>(pos), MF_BYPOSITION | MF_STRING,
                      static_cast<UINT_PTR>(id), label.wc_str())) {
        m_item = bar->GetHMenu();
        m_pos = pos;
        ::DrawMenuBar(static_cast<HWND>(frame.GetHWND()));
        m_frame.Bind(wxEVT_MENU_HIGHLIGHT, &CMenuBarCommand::OnHighlight, this, m_id);
        // A command on the bar closes no menu, so nothing else gives the
        // status bar its text back.
        m_frame.Bind(wxEVT_MENU, &CMenuBarCommand::OnCommand, this, m_id);
        return;
    }
#endif
    m_menu = new wxMenu;
    if (bar) bar->Insert(pos, m_menu, label);
    m_frame.Bind(wxEVT_MENU_OPEN, &CMenuBarCommand::OnMenuOpen, this);
}

CMenuBarCommand::~CMenuBarCommand() {
#ifdef __WXGTK__
    if (m_item) {
        const GtkApi* gtk = GtkApi::Get();
        for (unsigned long handler : m_handlers) gtk->signalHandlerDisconnect(m_item, handler);
        gtk->objectUnref(m_item);
        return;
    }
#endif
#ifdef __WXMSW__
    if (m_item) {
        m_frame.Unbind(wxEVT_MENU_HIGHLIGHT, &CMenuBarCommand::OnHighlight, this, m_id);
        m_frame.Unbind(wxEVT_MENU, &CMenuBarCommand::OnCommand, this, m_id);
        return;
    }
#endif
    m_frame.Unbind(wxEVT_MENU_OPEN, &CMenuBarCommand::OnMenuOpen, this);
}

wxRect CMenuBarCommand::GetScreenRect() const {
#ifdef __WXGTK__
    if (m_item && m_frame.GetMenuBar()) {
        GtkAllocationRect a{};
        GtkApi::Get()->widgetGetAllocation(static_cast<GtkWidget*>(m_item), &a);
        return wxRect(m_frame.GetMenuBar()->GetScreenPosition() + wxPoint(a.x, a.y), wxSize(a.width, a.height));
    }
#endif
#ifdef __WXMSW__
    RECT r{};
    if (m_item && ::GetMenuItemRect(static_cast<HWND>(m_frame.GetHWND()), static_cast<HMENU>(m_item),
                                    static_cast<UINT>(m_pos), &r))
        return wxRect(wxPoint(r.left, r.top), wxPoint(r.right - 1, r.bottom - 1));
#endif
    return wxRect();
}

void CMenuBarCommand::Run() {
    wxCommandEvent event(wxEVT_MENU, m_id);
    event.SetEventObject(&m_frame);
    m_frame.HandleWindowEvent(event);
}

void CMenuBarCommand::Highlight(bool on) { m_frame.DoGiveHelp(on ? m_prompt : wxString(), on); }

void CMenuBarCommand::OnHighlight(wxMenuEvent&) { Highlight(true); }

void CMenuBarCommand::OnCommand(wxCommandEvent& event) {
    Highlight(false);
    event.Skip();  // the frame runs the command
}

void CMenuBarCommand::OnMenuOpen(wxMenuEvent& event) {
    event.Skip();
    if (event.GetMenu() == m_menu) Run();
}

}  // namespace tovlin
