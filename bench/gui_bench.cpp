// The scan command in the real window, timed against tovlin-check on the same
// file. Runs under a display (scripts/bench.sh starts Xvfb):
//   gui_bench TOVLIN_CHECK DICT EXPORT...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include "app/help_book.h"
#include "app/main_frame.h"
#include "app/tovlin_app.h"
#include "review/tovlin_view_ui.h"
#include "scan/tovlin_doc_ui.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Time of one run of the batch checker on `path`, report discarded.
double TimeChecker(const std::string& checker, const std::string& dict, const std::string& path) {
    const std::string cmd =
        "'" + checker + "' --quiet --dict '" + dict + "' --report /dev/null '" + path + "' 2>/dev/null";
    const auto start = Clock::now();
    const int rc = std::system(cmd.c_str());
    const double t = Seconds(Clock::now() - start);
    if (rc == -1) std::fprintf(stderr, "cannot run %s\n", checker.c_str());
    return t;
}

// Records the longest gap between ticks of a 50 ms timer: how long the window
// went without answering.
class GapMeter : public wxTimer {
public:
    void Begin() {
        m_last = Clock::now();
        m_maxGap = 0;
        Start(50);
    }
    double End() {
        Stop();
        return std::max(m_maxGap, Seconds(Clock::now() - m_last));
    }
    void Notify() override {
        const auto now = Clock::now();
        m_maxGap = std::max(m_maxGap, Seconds(now - m_last));
        m_last = now;
    }

private:
    Clock::time_point m_last;
    double m_maxGap = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override {
        SetExitOnFrameDelete(false);
        CallAfter([this] {
            m_result = Run();
            ExitMainLoop();
        });
        return true;
    }
    int OnRun() override {
        wxApp::OnRun();
        return m_result;
    }

private:
    int Run() {
        if (argc < 4) {
            std::fprintf(stderr, "usage: gui_bench TOVLIN_CHECK DICT EXPORT...\n");
            return 2;
        }
        const std::string checker = argv[1].utf8_string();
        const std::string dict = argv[2].utf8_string();
        tovlin::InstallMessageSink();
        tovlin::CAppCommands commands;
        auto doc = std::make_unique<tovlin::CTovlinDoc>(dict);
        tovlin::CMainFrame* frame =
            tovlin::CreateMainWindow(std::move(doc), commands, std::make_unique<tovlin::CHelpBook>(wxString()));
        if (!frame) return 2;
        SetTopWindow(frame);
        for (int i = 0; i < 20; ++i) Yield(true);
        const int runs = 3;
        for (int f = 3; f < argc; ++f) {
            const wxString path = argv[f];
            std::vector<double> gui, cli, gaps;
            for (int r = 0; r < runs; ++r) {
                cli.push_back(TimeChecker(checker, dict, path.utf8_string()));
                GapMeter meter;
                meter.Begin();
                const auto start = Clock::now();
                wxTEST_DIALOG(frame->GetDocument()->OnFileOpen(), wxExpectModal<wxFileDialog>(path),
                              wxExpectModal<wxMessageDialog>(wxID_OK));
                gui.push_back(Seconds(Clock::now() - start));
                gaps.push_back(meter.End());
                for (int i = 0; i < 5; ++i) Yield(true);
            }
            const double g = Median(gui), c = Median(cli);
            std::printf("%s: %d errors listed\n", path.utf8_string().c_str(), frame->GetActiveView()->GetItemCount());
            std::printf("  window scan     %7.3f s (median of %d)\n", g, runs);
            std::printf("  tovlin-check    %7.3f s\n", c);
            std::printf("  ratio           %7.2f\n", g / c);
            std::printf("  longest time without answering input: %.3f s\n",
                        *std::max_element(gaps.begin(), gaps.end()));
            std::fflush(stdout);
        }
        frame->Close(true);
        for (int i = 0; i < 20; ++i) Yield(true);
        return 0;
    }

    int m_result = 1;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
