#pragma once
/// The program's help book and the window that shows it.

#include <functional>
#include <memory>

#include <wx/string.h>

class wxHelpControllerBase;
class wxWindow;

namespace tovlin {

/// The help book `<executable name>.htb` (a zip of .hhp, .hhc and .htm
/// pages). It is opened on the first request; a book that cannot be opened
/// is reported with one message and changes nothing else.
class CHelpBook {
public:
    /// Makes the controller that shows the book. Creating its window is left
    /// to this factory so that tests can watch the requests without windows.
    using ControllerFactory = std::function<std::unique_ptr<wxHelpControllerBase>(wxWindow* parent)>;

    /// The book at `bookPath`; an empty `factory` shows it in a
    /// wxHtmlHelpController window.
    explicit CHelpBook(wxString bookPath, ControllerFactory factory = {});
    /// Closes the help window.
    ~CHelpBook();

    CHelpBook(const CHelpBook&) = delete;
    CHelpBook& operator=(const CHelpBook&) = delete;

    /// Shows the book at its default page.
    bool ShowContents(wxWindow* parent);
    /// Shows the page `topic` of the book, such as "thanks.htm".
    bool ShowTopic(wxWindow* parent, const wxString& topic);
    /// Closes the help window, if one is open.
    void Close();

    const wxString& GetPath() const { return m_path; }
    /// The controller once the book was opened, else nullptr.
    wxHelpControllerBase* GetController() const { return m_controller.get(); }

    /// `<executable name>.htb` beside the running executable, or in
    /// <prefix>/share/tovlin when the program is installed system-wide.
    static wxString DefaultPath();

private:
    wxHelpControllerBase* Open(wxWindow* parent);
    bool Report(bool shown);

    wxString m_path;
    ControllerFactory m_factory;
    std::unique_ptr<wxHelpControllerBase> m_controller;
};

}  // namespace tovlin
