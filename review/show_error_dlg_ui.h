#pragma once
/// The error detail dialog.

#include <cstdint>
#include <optional>

#include <wx/dialog.h>

#include "scan/doc_record.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace tovlin {

class CDocTextCtrl;
class CTovlinView;

/// Shows one listed error in full: its number in the database and its place
/// among the errors in the caption, all its kinds and its whole text. "<" and
/// ">" ask the view for the previous and the next error. Modal, owned by the
/// main window; it works on its own copies of the error.
class CShowErrorDlg : public wxDialog {
public:
    /// Control ids.
    static constexpr int IDC_PREVIOUS = 1000;
    static constexpr int IDC_NEXT = 1001;
    static constexpr int IDC_TEXT = 1002;
    static constexpr int IDC_KINDS = 1003;

    /// The dialog for error `errorIndex` (from 0) of `errorCount`, stepping
    /// through `view`'s errors.
    CShowErrorDlg(CTovlinView& view, std::int32_t number, Lines kinds, Lines textLines, int errorCount, int errorIndex);
    /// Remembers where the dialog was for the next one.
    ~CShowErrorDlg() override;

    /// Shows another error of the same list; the count stays.
    void SetError(std::int32_t number, Lines kinds, Lines textLines, int errorIndex);

    std::int32_t GetNumber() const { return m_nNumber; }
    int GetErrorIndex() const { return m_nErrorIndex; }
    int GetErrorCount() const { return m_nErrorCount; }
    wxTextCtrl& GetKindsCtrl() const { return *m_pKinds; }
    CDocTextCtrl& GetTextCtrl() const { return *m_pText; }

    /// The caption of error `errorIndex` (from 0) of `errorCount` with
    /// database number `number`.
    static wxString Caption(std::int32_t number, int errorIndex, int errorCount);

    /// The window rectangle the next dialog opens with, once one has been
    /// closed: where the last one was. Kept for the run only.
    static std::optional<wxRect> GetRememberedRect();
    /// Goes back to the rectangle of the run's first dialog: (100, 100),
    /// 600 × 500 pixels at 96 DPI, scaled to the dialog's screen.
    static void ForgetRememberedRect();

private:
    void Fill();
    void LayoutControls(int cx, int cy);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnShow(wxShowEvent& event);

#ifdef __WXGTK__
    // The frame wx believed the window manager gives this window when it was
    // placed; while it still believes so, a change of it places it again.
    DecorSize m_placedFrame;
    bool m_bPlacing = false;
#endif

    CTovlinView& m_view;
    std::int32_t m_nNumber;
    Lines m_kinds;  // the text lines live in the text control
    int m_nErrorCount;
    int m_nErrorIndex;

    CDocTextCtrl* m_pText = nullptr;
    wxButton* m_pPrevious = nullptr;
    wxButton* m_pNext = nullptr;
    wxButton* m_pOk = nullptr;
    wxStaticText* m_pKindsLabel = nullptr;
    wxTextCtrl* m_pKinds = nullptr;
    wxStaticText* m_pTextLabel = nullptr;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tovlin
