#pragma once
// Shared pieces of the error review tests: the detail dialog and the
// question boxes answered through wxTEST_DIALOG, and 1251 test text.

#include "tests/support/main_window_test.h"

#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/msgdlg.h>

#include "review/doc_text_ctrl_ui.h"
#include "review/show_error_dlg_ui.h"
#include "tests/support/test_text.h"
#include "tests/support/title_markers.h"

namespace tovlin::test {

/// The error detail dialog; `act` looks at it, and may press its buttons,
/// before it is answered with OK.
class ExpectErrorDialog : public wxExpectModalBase<CShowErrorDlg, ExpectErrorDialog> {
public:
    explicit ExpectErrorDialog(std::function<void(CShowErrorDlg&)> act) : m_act(std::move(act)) {}

protected:
    int OnInvoked(CShowErrorDlg* dlg) const override {
        m_act(*dlg);
        return wxID_OK;
    }

private:
    std::function<void(CShowErrorDlg&)> m_act;
};

/// A question with `text`, caption "Tovlin", Yes and No and the question
/// icon, over the error detail dialog; answered with `answer`.
class ExpectQuestion : public wxExpectModalBase<wxMessageDialogBase, ExpectQuestion> {
public:
    ExpectQuestion(std::string text, int answer) : m_text(std::move(text)), m_answer(answer) {}

protected:
    int OnInvoked(wxMessageDialogBase* dlg) const override {
        EXPECT_EQ(dlg->GetMessage().utf8_string(), m_text);
        EXPECT_EQ(dlg->GetCaption().utf8_string(), "Tovlin");
        const long style = dlg->GetMessageDialogStyle();
        EXPECT_EQ(style & wxICON_MASK, wxICON_QUESTION);
        EXPECT_EQ(style & (wxYES_NO | wxCANCEL | wxOK), wxYES_NO);
        EXPECT_NE(dynamic_cast<CShowErrorDlg*>(dlg->GetParent()), nullptr);
        return m_answer;
    }

private:
    std::string m_text;
    int m_answer;
};

/// Fails the test for any modal dialog shown while it lives, and cancels
/// the dialog instead of waiting for a user.
class NoDialogHook : public wxModalDialogHook {
public:
    NoDialogHook() { Register(); }
    ~NoDialogHook() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override {
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

/// An export (866, CR LF) of `count` records numbered from 0, each with the
/// kind "Приказ" and a title that does not name it.
inline std::string FaultyExport(int count) {
    std::string data;
    for (int i = 0; i < count; ++i)
        data += "$0\r\n" + std::to_string(i) + "\r\n$5\r\n" + Cp866("Приказ") + "\r\n$18\r\n" + kTitleStart866 +
                "\r\n" + Cp866("О ПОРЯДКЕ") + "\r\n" + kTitleEnd + "\r\n" + Cp866("Текст ") + std::to_string(i) +
                "\r\n$$\r\n";
    return data;
}

inline const std::string kLastQuestion = "Вы достигли последней ошибки. Перейти к первой?";
inline const std::string kFirstQuestion = "Вы достигли первой ошибки. Перейти к последней?";

/// Presses button `id` of `dialog` as a click does.
inline void Press(CShowErrorDlg& dialog, int id) {
    auto* button = wxDynamicCast(dialog.FindWindow(id), wxButton);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

/// What the dialog shows: caption, kinds and text, in UTF-8.
struct Shown {
    std::string caption, kinds, text;
    bool operator==(const Shown&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{" << s.caption << " | " << s.kinds << " | " << s.text << "}";
}

inline Shown ShownIn(const CShowErrorDlg& dialog) {
    return {dialog.GetTitle().utf8_string(), dialog.GetKindsCtrl().GetValue().utf8_string(),
            dialog.GetTextCtrl().GetValue().utf8_string()};
}

}  // namespace tovlin::test
