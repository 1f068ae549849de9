// The dictionary dialog with a large dictionary, and an import of a large
// file into it. Runs under a display (scripts/bench.sh starts Xvfb):
//   dict_bench KINDS_FILE [ENTRIES]
// KINDS_FILE: one kind a line in code page 866 (tovlin-make-kinds writes one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/init.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "controls/type_ahead_list_ctrl.h"
#include "dict/dict_import.h"
#include "dict/dictionary_dlg_ui.h"
#include "dict/import_progress_ui.h"
#include "dict/string_dict.h"
#include "harness/event_loop_app_ui.h"
#include "harness/synthetic_kinds.h"
#include "platform/codepage.h"
#include "platform/io.h"

namespace {

using Clock = std::chrono::steady_clock;
using tovlin::CDictionaryDlg;
using tovlin::CStringDict;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// Starts a new peak of the resident memory.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void Settle() {
    for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
}

void Press(CDictionaryDlg& dlg, int id) {
    wxWindow* button = dlg.FindWindow(id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

class BenchApp : public tovlin::harness::EventLoopApp {
    int RunInLoop() override {
        if (argc < 2) {
            std::fprintf(stderr, "usage: dict_bench KINDS_FILE [ENTRIES]\n");
            return 2;
        }
        const std::string kindsPath = argv[1].utf8_string();
        const int entries = argc > 2 ? std::atoi(argv[2].utf8_string().c_str()) : 100000;
        const int runs = 5;

        CStringDict dict;
        for (int i = 0; i < entries; ++i)
            dict.Add(tovlin::OemToAnsi(tovlin::harness::SyntheticKind866(static_cast<std::uint32_t>(i) + (1u << 20))));
        dict.Sort();

        // Opening: the copy that the dictionary command makes, the dialog,
        // and its first paint.
        std::vector<double> open;
        for (int r = 0; r < runs; ++r) {
            const auto start = Clock::now();
            CStringDict working(dict);
            auto* dlg = new CDictionaryDlg(&working, wxString::FromUTF8("Словарь видов документов"),
                                           wxString::FromUTF8("Виды документов"));
            dlg->Show();
            dlg->Update();
            open.push_back(Seconds(Clock::now() - start));
            dlg->Destroy();
            Settle();
        }

        // Adding: "Внести" with the sort and the refill, and the repaint.
        CStringDict working(dict);
        auto* dlg = new CDictionaryDlg(&working, wxString::FromUTF8("Словарь видов документов"),
                                       wxString::FromUTF8("Виды документов"));
        dlg->Show();
        Settle();
        auto* entry = wxStaticCast(dlg->FindWindow(CDictionaryDlg::IDC_NEW_ENTRY), wxTextCtrl);
        std::vector<double> add;
        for (int r = 0; r < runs; ++r) {
            entry->SetValue(wxString::Format(wxS("новый вид %i"), r));
            const auto start = Clock::now();
            Press(*dlg, CDictionaryDlg::IDC_ADD);
            dlg->Update();
            add.push_back(Seconds(Clock::now() - start));
            Settle();
        }

        // Type-ahead: a character that no entry begins with reads every row.
        auto* found = dynamic_cast<tovlin::CTypeAheadListCtrl*>(dlg->FindWindow(CDictionaryDlg::IDC_LIST));
        if (!found) {
            std::fprintf(stderr, "the dialog has no type-ahead list\n");
            return 2;
        }
        tovlin::CTypeAheadListCtrl& list = *found;
        std::vector<double> typeAhead;
        for (int r = 0; r < runs; ++r) {
            const auto start = Clock::now();
            list.SelectFirstStartingWith(wxT('Z'));
            typeAhead.push_back(Seconds(Clock::now() - start));
        }

        // Deleting a selection: every 100th row, then a range of a tenth of
        // the rows. The list's selection answers in time linear in the number
        // of rows selected, so this grows with the square of the selection.
        std::vector<std::pair<long, double>> removals;
        for (const long step : {100L, 1L}) {
            const long rows = step == 1 ? working.GetCount() / 10 : working.GetCount() / step;
            for (long i = 0; i < rows; ++i) list.SetItemState(i * step, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            Settle();
            const auto begin = Clock::now();
            Press(*dlg, CDictionaryDlg::IDC_DELETE);
            dlg->Update();
            removals.emplace_back(rows, Seconds(Clock::now() - begin));
            Settle();
        }
        dlg->Destroy();
        Settle();

        // Import into an empty dictionary, through "Из файла".
        CStringDict empty;
        dlg = new CDictionaryDlg(&empty, wxString::FromUTF8("Словарь видов документов"),
                                 wxString::FromUTF8("Виды документов"));
        dlg->Show();
        Settle();
        std::uint64_t fileBytes = 0;
        try {
            fileBytes = tovlin::FileSource(kindsPath).Length();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
        const long rssBefore = StatusKb("VmRSS");
        ResetPeak();
        // The longest time the window does not answer: a timer ticking every
        // 10 ms is served only when the import lets waiting messages through.
        Clock::time_point lastTick = Clock::now();
        Clock::duration longestGap{}, longestGapEnd{};
        const auto start = Clock::now();
        wxTimer ticker;
        ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const Clock::time_point now = Clock::now();
            if (now - lastTick > longestGap) {
                longestGap = now - lastTick;
                longestGapEnd = now - start;
            }
            lastTick = now;
        });
        ticker.Start(10);
        const std::clock_t cpuStart = std::clock();
        wxTEST_DIALOG(Press(*dlg, CDictionaryDlg::IDC_IMPORT),
                      wxExpectModal<wxFileDialog>(wxString::FromUTF8(kindsPath)));
        dlg->Update();
        Settle();
        ticker.Stop();
        const double import = Seconds(Clock::now() - start);
        const double importCpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const long peak = StatusKb("VmHWM") - rssBefore;
        const int imported = empty.GetCount();
        dlg->Destroy();
        Settle();

        std::printf("dictionary of %d entries (the dialog on a copy, virtual list)\n", dict.GetCount());
        std::printf("  dialog opens        %7.3f s (median of %d; goal under 0.3 s)\n", Median(open), runs);
        std::printf("  add, sort, refill   %7.3f s (median of %d; goal under 0.3 s)\n", Median(add), runs);
        std::printf("  type-ahead, no match %6.3f s (median of %d)\n", Median(typeAhead), runs);
        for (const auto& [rows, seconds] : removals) std::printf("  delete %6ld rows     %7.3f s\n", rows, seconds);
        std::printf("import of %s (%.1f MB): %d kinds\n", kindsPath.c_str(), fileBytes / 1048576.0, imported);
        std::printf("  time                %7.3f s, %.3f s of processor time (goal under 2 s)\n", import, importCpu);
        std::printf("  memory at its peak  %7.1f MB above the start, %.2f x the file (goal under 4 x)\n", peak / 1024.0,
                    peak * 1024.0 / static_cast<double>(fileBytes));
        std::printf(
            "  longest unanswered  %7.3f s, ending %.3f s after the press (a 10 ms timer's longest wait; the "
            "progress window comes after %.1f s)\n",
            Seconds(longestGap), Seconds(longestGapEnd), Seconds(tovlin::CImportProgress::kShowAfter));
        std::fflush(stdout);
        return 0;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
