#include "app/help_book.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlfilt.h>
#include <wx/html/htmlpars.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/splitter.h>
#include <wx/strconv.h>

#include "platform/data_path.h"
#include "platform/message_box.h"
#include "platform/window_group_ui.h"

namespace tovlin {

namespace {

// The system's MIME database may call .htm pages "application/xhtml+xml",
// which wxHTML would show as plain text; such pages are read as HTML in the
// character set their <meta> tag names.
class XhtmlPageFilter : public wxHtmlFilter {
public:
    bool CanRead(const wxFSFile& file) const override {
        return file.GetMimeType().StartsWith(wxASCII_STR("application/xhtml+xml"));
    }

    wxString ReadFile(const wxFSFile& file) const override {
        wxInputStream* in = file.GetStream();
        if (!in) return wxString();
        wxMemoryOutputStream out;
        in->Read(out);
        const wxStreamBuffer* buffer = out.GetOutputStreamBuffer();
        const char* bytes = static_cast<const char*>(buffer->GetBufferStart());
        const std::size_t size = out.GetLength();
        const wxString latin1(bytes, wxConvISO8859_1, size);
        const wxString charset = wxHtmlParser::ExtractCharsetInformation(latin1);
        if (charset.empty()) return latin1;
        const wxString text(bytes, wxCSConv(charset), size);
        return text.empty() ? latin1 : text;
    }
};

// The help window stands apart from the program's modal dialogs, as the
// system's help viewer does. wx's own help frame, opened over a modal dialog
// (F1 there), takes the input grab and runs an event loop of its own until it
// is closed, which leaves the dialog and the main window deaf meanwhile. This
// one takes no grab; in a window group of its own, the grab of a modal dialog
// does not reach it either.
class CHelpFrame : public wxHtmlHelpFrame {
public:
    using wxHtmlHelpFrame::wxHtmlHelpFrame;
#ifdef __WXGTK__
    void AddGrab() override {}
#endif
};

class CHelpController : public wxHtmlHelpController {
public:
    explicit CHelpController(wxWindow* parent) : wxHtmlHelpController(wxHF_DEFAULT_STYLE, parent) {}

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
        auto* frame = new CHelpFrame(data);
        frame->SetController(this);
        frame->SetTitleFormat(m_titleFormat);
        frame->Create(GetParentWindow(), wxID_HTML_HELPFRAME, wxString(), m_FrameStyle, m_Config, m_ConfigRoot);
        ScaleFirstSize(*frame);
        frame->SetShouldPreventAppExit(m_shouldPreventAppExit);
        PutInOwnWindowGroup(frame);
        m_helpFrame = frame;
        return frame;
    }

private:
    // wx gives the window its size in pixels at 96 DPI until the user has
    // sized it once (kept in the settings then): scaled here to the screen's.
    void ScaleFirstSize(wxHtmlHelpFrame& frame) const {
        const wxString width = wxASCII_STR("hcW");
        const wxString key = m_ConfigRoot.empty() ? width : wxASCII_STR("/") + m_ConfigRoot + wxASCII_STR("/") + width;
        if (m_Config && m_Config->HasEntry(key)) return;
        wxHtmlHelpFrameCfg& cfg = frame.GetHelpWindow()->GetCfgData();
        const wxSize size = frame.FromDIP(wxSize(cfg.w, cfg.h));
        if (size == wxSize(cfg.w, cfg.h)) return;
        frame.SetSize(size);
        if (wxSplitterWindow* splitter = frame.GetHelpWindow()->GetSplitterWindow(); splitter && splitter->IsSplit())
            splitter->SetSashPosition(frame.FromDIP(cfg.sashpos));
    }
};

std::unique_ptr<wxHelpControllerBase> MakeHtmlHelpController(wxWindow* parent) {
    static const bool ready = [] {
        // The .htb book is a zip archive, read through wxFileSystem.
        wxFileSystem::AddHandler(new wxZipFSHandler);
        wxHtmlWindow::AddFilter(new XhtmlPageFilter);
        // The pages' pictures.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        return true;
    }();
    (void)ready;
    auto controller = std::make_unique<CHelpController>(parent);
    controller->SetTitleFormat(wxString::FromUTF8("Справка Tovlin: %s"));
    return controller;
}

}  // namespace

CHelpBook::CHelpBook(wxString bookPath, ControllerFactory factory)
    : m_path(std::move(bookPath)), m_factory(factory ? std::move(factory) : MakeHtmlHelpController) {}

CHelpBook::~CHelpBook() { Close(); }

wxString CHelpBook::DefaultPath() {
    const std::string exe = DataPathCalls::Current().ExecutablePath();
    const std::string name = wxFileName(wxString::FromUTF8(exe)).GetName().utf8_string();
    return wxString::FromUTF8(FindProgramFile(name + ".htb"));
}

wxHelpControllerBase* CHelpBook::Open(wxWindow* parent) {
    if (m_controller) {
        m_controller->SetParentWindow(parent);
        return m_controller.get();
    }
    if (!wxFileName::FileExists(m_path)) return nullptr;
    auto controller = m_factory(parent);
    // A damaged book would be reported again by wx's own log window.
    wxLogNull noLog;
    if (!controller || !controller->Initialize(m_path)) return nullptr;
    m_controller = std::move(controller);
    return m_controller.get();
}

bool CHelpBook::Report(bool shown) {
    if (!shown) AppMessageBox("Failed to launch help.", MsgIcon::Error);
    return shown;
}

bool CHelpBook::ShowContents(wxWindow* parent) {
    wxHelpControllerBase* controller = Open(parent);
    return Report(controller && controller->DisplayContents());
}

bool CHelpBook::ShowTopic(wxWindow* parent, const wxString& topic) {
    wxHelpControllerBase* controller = Open(parent);
    return Report(controller && controller->DisplaySection(topic));
}

void CHelpBook::Close() {
    if (!m_controller) return;
    m_controller->Quit();
    m_controller.reset();
}

}  // namespace tovlin
