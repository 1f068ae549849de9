#pragma once
// The texts that a native GTK window shows, for asserting on stock dialogs
// that wxWidgets hands to GTK (message boxes, file dialogs). The few GTK
// calls are looked up by name, so the tests need no GTK headers.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "platform/gtk_function_ui.h"

namespace tovlin::test {

namespace gtk_texts_detail {

using GType = unsigned long;

struct Api {
    void (*containerForall)(void* container, void (*callback)(void* widget, void* data), void* data);
    int (*instanceIsA)(void* instance, GType type);
    GType (*containerType)();
    GType (*labelType)();
    GType (*dialogType)();
    const char* (*labelText)(void* label);
    int (*isVisible)(void* widget);
    void (*dialogResponse)(void* dialog, int response);

    static const Api* Get() {
        static const Api api = [] {
            Api a{};
            FindGtkFunction(a.containerForall, "gtk_container_forall");
            FindGtkFunction(a.instanceIsA, "g_type_check_instance_is_a");
            FindGtkFunction(a.containerType, "gtk_container_get_type");
            FindGtkFunction(a.labelType, "gtk_label_get_type");
            FindGtkFunction(a.dialogType, "gtk_dialog_get_type");
            FindGtkFunction(a.labelText, "gtk_label_get_text");
            FindGtkFunction(a.isVisible, "gtk_widget_is_visible");
            FindGtkFunction(a.dialogResponse, "gtk_dialog_response");
            return a;
        }();
        const bool complete = api.containerForall && api.instanceIsA && api.containerType && api.labelType &&
                              api.dialogType && api.labelText && api.isVisible && api.dialogResponse;
        return complete ? &api : nullptr;
    }
};

struct Walk {
    const Api& api;
    std::vector<std::string>& texts;
};

inline void Visit(void* widget, void* data) {
    auto& walk = *static_cast<Walk*>(data);
    if (!walk.api.isVisible(widget)) return;
    if (walk.api.instanceIsA(widget, walk.api.labelType())) {
        const char* text = walk.api.labelText(widget);
        if (text && *text) walk.texts.emplace_back(text);
    }
    if (walk.api.instanceIsA(widget, walk.api.containerType())) walk.api.containerForall(widget, &Visit, data);
}

}  // namespace gtk_texts_detail

/// The texts of the visible labels in the GTK widget `widget` and everything
/// inside it (buttons show theirs through labels), in the order GTK keeps
/// them. Empty when GTK is not there.
inline std::vector<std::string> GtkTexts(void* widget) {
    std::vector<std::string> texts;
    const auto* api = gtk_texts_detail::Api::Get();
    if (!api || !widget) return texts;
    gtk_texts_detail::Walk walk{*api, texts};
    gtk_texts_detail::Visit(widget, &walk);
    return texts;
}

/// The texts a wx window shows through its native GTK widget.
inline std::vector<std::string> GtkTexts(wxWindow* window) {
    return window ? GtkTexts(static_cast<void*>(window->GetHandle())) : std::vector<std::string>();
}

/// GTK's answer that closes a dialog as its Cancel button does.
constexpr int kGtkResponseCancel = -6;

/// Closes `dialog`, shown modally, as its Cancel button would: a native GTK
/// dialog through GTK, one that wx draws itself through wx.
inline void CancelModalDialog(wxDialog& dialog) {
    const auto* api = gtk_texts_detail::Api::Get();
    void* widget = dialog.GetHandle();
    if (api && widget && api->instanceIsA(widget, api->dialogType()))
        api->dialogResponse(widget, kGtkResponseCancel);
    else
        dialog.EndModal(wxID_CANCEL);
}

/// Runs `show`, which shows one modal dialog and returns once it is closed.
/// When the dialog is on screen, records the texts it shows, calls
/// `whileShown` with it if given, then closes it as its Cancel button would.
/// Fails if no dialog shows within five seconds.
inline std::vector<std::string> TextsOfModalDialog(const std::function<void()>& show,
                                                   const std::function<void(wxDialog&)>& whileShown = {}) {
    struct Watch : wxModalDialogHook {
        wxDialog* dialog = nullptr;
        int Enter(wxDialog* d) override {
            if (!dialog) dialog = d;
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } watch;
    watch.Register();

    std::vector<std::string> texts;
    const auto* api = gtk_texts_detail::Api::Get();
    const wxLongLong until = wxGetLocalTimeMillis() + 5000;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        void* widget = watch.dialog ? watch.dialog->GetHandle() : nullptr;
        const bool late = wxGetLocalTimeMillis() > until;
        if (!widget || !api || !api->isVisible(widget)) {
            if (late) {
                ADD_FAILURE() << "no modal dialog showed";
                if (widget) CancelModalDialog(*watch.dialog);
                poll.Stop();
            }
            return;
        }
        texts = GtkTexts(widget);
        // The dialog fills in its texts as it maps; wait until it has some.
        if (texts.empty() && !late) return;
        poll.Stop();
        if (whileShown) whileShown(*watch.dialog);
        CancelModalDialog(*watch.dialog);
    });
    poll.Start(20);
    show();
    poll.Stop();
    watch.Unregister();
    EXPECT_NE(watch.dialog, nullptr) << "no modal dialog";
    return texts;
}

}  // namespace tovlin::test
