// The error list: row texts, stored copies, clearing, columns.
#include "tests/support/main_window_test.h"

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include <wx/toolbar.h>

#include "tests/support/stored_errors.h"
#include "tests/support/test_text.h"

namespace tovlin::test {
namespace {

// Drives the error list through the real control in an opened main window: each test adds records
// to the view, then compares what the control shows with what the view keeps. A row shows its
// place in the list, the record's number and a message built from the record's first kind. Inside
// a batch the control's row count may lag behind the records added, and ShowPendingRows and
// EndBatch bring it up to date. Clearing drops the rows and the selection, but not the report
// path, the current error or a widened number column.
class AppView : public MainWindowTest {
protected:
    AppView() { OpenWindow(); }

    /// The texts the control shows in row `row`.
    std::vector<std::string> Shown(long row) const {
        // Asks the control rather than the view's own RowText, so a wrong row count or column
        // order shows up here too.
        std::vector<std::string> texts;
        for (int column = 0; column < 3; ++column) texts.push_back(view->GetItemText(row, column).utf8_string());
        return texts;
    }
};

TEST_F(AppView, RowsShowPositionNumberAndTheFirstKindAsRead) {
    struct Case {
        std::int32_t number;
        Lines kinds;
        std::vector<std::string> shown;  // columns 1 and 2
    };
    // Only the first kind reaches the message, with its case and spaces untouched. A record
    // without kinds still gets a row, with nothing between the quotes. The 32-bit limits check
    // that the number is printed whole and with its sign.
    const Case cases[] = {
        {512, Cp1251Lines({"Приказ", "Письмо"}), {"512", "Не найден вид документа \"Приказ\""}},
        {-42, Cp1251Lines({"УКАЗ"}), {"-42", "Не найден вид документа \"УКАЗ\""}},
        {7, Cp1251Lines({" О  внесении "}), {"7", "Не найден вид документа \" О  внесении \""}},
        {0, Cp1251Lines({"ёлка Ёж"}), {"0", "Не найден вид документа \"ёлка Ёж\""}},
        {INT32_MAX, {"Decree"}, {"2147483647", "Не найден вид документа \"Decree\""}},
        {INT32_MIN, {}, {"-2147483648", "Не найден вид документа \"\""}},
    };
    for (const Case& c : cases) test::AddErrorLines(*view, c.number, c.kinds, {}, {});
    ASSERT_EQ(view->GetItemCount(), static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Column 0 counts from 1 whatever the record's number is: the first case, at index 0 with
        // number 512, must read "1", "512" and its message.
        const std::vector<std::string> expected = {std::to_string(i + 1), cases[i].shown[0], cases[i].shown[1]};
        EXPECT_EQ(Shown(static_cast<long>(i)), expected);
        EXPECT_EQ(view->RowText(static_cast<long>(i), 2).utf8_string(), cases[i].shown[1]);
        EXPECT_EQ(view->ErrorTextAt(i), Cp1251(cases[i].shown[1]));
    }
}

TEST_F(AppView, KeepsItsOwnCopyOfEachRecord) {
    Lines kinds = Cp1251Lines({"Приказ", "Письмо"});
    Lines nine = Cp1251Lines({"поле девять"});
    Lines text = Cp1251Lines({"первая строка", "", "..."});
    const DocRecord expected{12, kinds, nine, text};
    test::AddErrorLines(*view, 12, kinds, nine, text);
    // The caller's lists change after the add. A view that only referred to them would now show
    // "X", lose the ninth field and gain a text line.
    kinds[0] = "X";
    nine.clear();
    text.push_back("Y");
    ASSERT_EQ(view->Errors().Shown(), 1u);
    EXPECT_EQ(view->Errors().Record(0), expected);
    EXPECT_EQ(view->RowText(0, 2).utf8_string(), "Не найден вид документа \"Приказ\"");
}

TEST_F(AppView, ClearingEmptiesTheListAndNumbersStartAgain) {
    view->SetReportPath(wxString::FromUTF8("/tmp/Отчет.txt"));
    view->SetCurrentError(1);
    for (int i = 0; i < 3; ++i) test::AddErrorLines(*view, i, Cp1251Lines({"Указ"}), {}, {});
    // A selected row makes the clearing prove that it drops the selection as well as the rows.
    view->Select(2);
    view->ClearErrors();
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_EQ(view->Errors().Shown(), 0u);
    EXPECT_EQ(view->GetSelectedItemCount(), 0);
    // Two rows after three cleared ones: they must be numbered 1 and 2, not 4 and 5.
    test::AddErrorLines(*view, 900, Cp1251Lines({"Закон"}), {}, {});
    test::AddErrorLines(*view, 901, Cp1251Lines({"Закон"}), {}, {});
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"1", "900", "Не найден вид документа \"Закон\""}));
    EXPECT_EQ(Shown(1)[0], "2");
    // The report path and the current error outlive the rows.
    EXPECT_EQ(view->GetReportPath().utf8_string(), "/tmp/Отчет.txt");
    EXPECT_EQ(view->GetCurrentError(), 1);
}

TEST_F(AppView, OneRowIsSelectedAtATime) {
    for (int i = 0; i < 4; ++i) test::AddErrorLines(*view, i, Cp1251Lines({"Указ"}), {}, {});
    view->Select(1);
    view->Select(3);
    EXPECT_EQ(view->GetSelectedItemCount(), 1);
    EXPECT_EQ(view->GetFirstSelected(), 3);
}

TEST_F(AppView, ColumnsFillTheWidthOnceAndKeepTheirWidths) {
    const char* headers[] = {"#", "Номер в базе", "Ошибка в названии документа"};
    ASSERT_EQ(view->GetColumnCount(), 3);
    for (int column = 0; column < 3; ++column) {
        wxListItem item;
        // GetColumn fills in only the fields named in the mask, so both text and format must be
        // asked for.
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        ASSERT_TRUE(view->GetColumn(column, item));
        EXPECT_EQ(item.GetText().utf8_string(), headers[column]);
        EXPECT_EQ(item.GetAlign(), wxLIST_FORMAT_LEFT);
    }
    const int widths[] = {view->GetColumnWidth(0), view->GetColumnWidth(1), view->GetColumnWidth(2)};
    EXPECT_EQ(widths[0], 40);
    EXPECT_EQ(widths[1], 100);
    // The last column takes what the two fixed ones leave, 40 + 100 = 140: a client width of 600
    // gives it 460.
    EXPECT_EQ(widths[2], view->GetClientSize().x - 140);

    frame->SetSize(frame->GetSize() + wxSize(200, 50));
    // The new size may arrive later through events. Without this wait the widths could be compared
    // before there was any room to grow into, and the check would prove nothing.
    EXPECT_TRUE(WaitFor("the view to widen",
                        [&] { return view->GetClientSize().x >= widths[0] + widths[1] + widths[2] + 150; }));
    // A repeated initial update must neither add the columns again nor stretch the last one to the
    // new width.
    view->OnInitialUpdate();
    EXPECT_EQ(view->GetColumnCount(), 3);
    for (int column = 0; column < 3; ++column) EXPECT_EQ(view->GetColumnWidth(column), widths[column]);
}

TEST_F(AppView, RowsFarBelowTheVisibleOnesShowTheirOwnTexts) {
    const Lines kinds = Cp1251Lines({"Распоряжение"});
    const int count = 200000;
    // In one batch, as a scan adds them: the list learns of them at once.
    view->BeginBatch();
    // The numbers run apart from the row numbers, so a row showing another's text is noticed: the
    // last, i = 199999, has 599990 beside row number 200000.
    for (int i = 0; i < count; ++i) test::AddErrorLines(*view, i * 3 - 7, kinds, {}, {});
    view->EndBatch();
    ASSERT_EQ(view->GetItemCount(), count);
    EXPECT_EQ(view->GetTopItem(), 0);
    EXPECT_EQ(Shown(count - 1), (std::vector<std::string>{"200000", std::to_string((count - 1) * 3 - 7),
                                                          "Не найден вид документа \"Распоряжение\""}));
    view->EnsureVisible(count - 1);
    Flush();
    EXPECT_GT(view->GetTopItem(), count - 100);
}

TEST_F(AppView, DuringAScanRowsComingIntoSightShowAtOnceAndRowsBelowThePageWait) {
    const Lines kinds = Cp1251Lines({"Приказ"});
    const auto add = [&](long rows) {
        for (long i = 0; i < rows; ++i) test::AddErrorLines(*view, 1, kinds, {}, {});
    };
    const long page = view->GetCountPerPage();
    // The first two rows must leave room on the page, or the next ones would not count as coming
    // into sight.
    ASSERT_GT(page, 2);
    // An hour is longer than the test runs, so until this is changed rows appear only because of
    // where the list is scrolled.
    view->SetBelowPageInterval(std::chrono::hours(1));
    view->BeginBatch();
    add(2);
    view->ShowPendingRows();
    EXPECT_EQ(view->GetItemCount(), 2);
    // Some of them fill the page: all are shown.
    add(3 * page);
    view->ShowPendingRows();
    EXPECT_EQ(view->GetItemCount(), 2 + 3 * page);
    // Below the page: they wait.
    add(5);
    view->ShowPendingRows();
    EXPECT_EQ(view->GetItemCount(), 2 + 3 * page);
    // Scrolled to the end, the user sees them come.
    view->EnsureVisible(view->GetItemCount() - 1);
    Flush();
    // The end of the list is in sight now, so the five waiting rows appear although the hour has
    // not passed.
    view->ShowPendingRows();
    EXPECT_EQ(view->GetItemCount(), 2 + 3 * page + 5);
    // Back at the top, they wait no longer than the interval.
    view->EnsureVisible(0);
    Flush();
    add(1);
    view->ShowPendingRows();
    EXPECT_EQ(view->GetItemCount(), 2 + 3 * page + 5);
    // With no interval left, the row already waiting appears at the next call, without scrolling.
    view->SetBelowPageInterval(std::chrono::milliseconds(0));
    view->ShowPendingRows();
    EXPECT_EQ(view->GetItemCount(), 2 + 3 * page + 6);
    add(7);
    // Ending the batch shows the last seven rows with no ShowPendingRows before it: 5 + 1 + 7
    // gives the 13 beyond the first 2 + 3 * page.
    view->EndBatch();
    EXPECT_EQ(view->GetItemCount(), 2 + 3 * page + 13);
}

TEST_F(AppView, ControlBytesOfAKindStayInTheirRow) {
    test::AddErrorLines(*view, 1, {Cp1251("При\rказ\nЪ\tа")}, {}, {});
    const wxString shown = view->GetItemText(0, 2);
    for (wxUniChar c : {wxUniChar('\r'), wxUniChar('\n'), wxUniChar('\t')})
        EXPECT_EQ(shown.Find(c), wxNOT_FOUND) << static_cast<int>(c.GetValue());
    // Compares only up to the first control byte, so what is shown in place of such bytes stays
    // open.
    EXPECT_TRUE(shown.StartsWith(wxString::FromUTF8("Не найден вид документа \"При")));
    // The report keeps the bytes as they are.
    EXPECT_EQ(view->ErrorTextAt(0), Cp1251("Не найден вид документа \"При\rказ\nЪ\tа\""));
}

TEST_F(AppView, TheNumberColumnWidensForSevenDigitRowNumbers) {
    const int least = view->GetColumnWidth(0);
    const Lines kinds = Cp1251Lines({"Приказ"});
    view->BeginBatch();
    // A million rows is the least that reaches seven digits: index 999999 is row 1000000.
    for (int i = 0; i < 1000000; ++i) view->AddError(i, kinds, "", "");
    view->EndBatch();
    ASSERT_EQ(view->GetItemCount(), 1000000);
    EXPECT_EQ(view->GetItemText(999999, 0).utf8_string(), "1000000");
    EXPECT_GT(view->GetColumnWidth(0), view->GetTextExtent(wxASCII_STR("1000000")).x);
    EXPECT_GT(view->GetColumnWidth(0), least);
    // A new scan keeps the width the numbers had; the user may drag it.
    view->ClearErrors();
    EXPECT_GT(view->GetColumnWidth(0), least);
}

}  // namespace
}  // namespace tovlin::test
