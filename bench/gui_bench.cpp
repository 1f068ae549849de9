// The scan command in the real window, timed against tovlin-check on the same
// file, with the window's peak memory; then the review of a million errors:
// opening the detail dialog far down the list, a step, Save and clearing.
// Runs under a display (scripts/bench.sh starts Xvfb):
//   gui_bench TOVLIN_CHECK DICT EXPORT...
// With --open, the first error of EXPORT opened in the detail dialog, in each
// form the window keeps it in (its place in the export, copied out to the
// scratch file, copied while scanned from a pipe), with the longest time the
// window went without answering and the peak memory:
//   gui_bench --open DICT EXPORT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>         // open
#include <malloc.h>        // malloc_trim
#include <sys/resource.h>  // getrusage
#include <sys/stat.h>      // stat, mkfifo
#include <unistd.h>        // write, close

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include "app/help_book.h"
#include "app/main_frame.h"
#include "app/tovlin_app.h"
#include "harness/event_loop_app_ui.h"
#include "harness/oem_text.h"
#include "platform/codepage.h"
#include "review/doc_text_ctrl_ui.h"
#include "review/show_error_dlg_ui.h"
#include "review/tovlin_view_ui.h"
#include "scan/tovlin_doc_ui.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor time (user and system) of this process or of its ended children.
double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// One run of the batch checker on `path`, report discarded.
Timing TimeChecker(const std::string& checker, const std::string& dict, const std::string& path) {
    const std::string cmd =
        "'" + checker + "' --quiet --dict '" + dict + "' --report /dev/null '" + path + "' 2>/dev/null";
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    const int rc = std::system(cmd.c_str());
    Timing t{Seconds(Clock::now() - start), CpuSeconds(RUSAGE_CHILDREN) - cpu};
    if (rc == -1) std::fprintf(stderr, "cannot run %s\n", checker.c_str());
    return t;
}

// Records the longest gap between ticks of a 50 ms timer: how long the window
// went without answering, and when in the run that was.
/// The closing message, whichever kind of box shows it; answered with OK.
class ExpectAnyMessageBox : public wxExpectModalBase<wxMessageDialogBase, ExpectAnyMessageBox> {
protected:
    int OnInvoked(wxMessageDialogBase*) const override { return wxID_OK; }
};

class GapMeter : public wxTimer {
public:
    void Begin() {
        m_start = m_last = Clock::now();
        m_maxGap = 0;
        m_maxGapEnd = 0;
        Start(50);
    }
    void End() {
        Stop();
        Notify();
    }
    void Notify() override {
        const auto now = Clock::now();
        if (Seconds(now - m_last) > m_maxGap) {
            m_maxGap = Seconds(now - m_last);
            m_maxGapEnd = Seconds(now - m_start);
        }
        m_last = now;
    }
    double MaxGap() const { return m_maxGap; }
    double MaxGapEnd() const { return m_maxGapEnd; }

private:
    Clock::time_point m_start, m_last;
    double m_maxGap = 0;
    double m_maxGapEnd = 0;
};

// The peak resident memory of this process since the last ResetPeakMemory,
// in MB (Linux; 0 elsewhere).
double PeakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

// A field of /proc/self/status in MB: "VmRSS", "RssAnon", "RssFile"...
double StatusMb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024;
    return 0;
}

double MemoryMb() { return StatusMb("VmRSS"); }

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double FileMb(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / (1024 * 1024) : 0;
}

// Stands in for the user at the detail dialog: shows it for real, paints it,
// presses ">" once and closes it, timing each part.
class DialogTimer : public wxModalDialogHook {
public:
    DialogTimer() { Register(); }
    ~DialogTimer() override { Unregister(); }

    Clock::time_point start;
    double open = 0, step = 0;
    wxString captionAfterStep;

protected:
    int Enter(wxDialog* dialog) override {
        auto* dlg = dynamic_cast<tovlin::CShowErrorDlg*>(dialog);
        if (!dlg) return wxID_CANCEL;  // a wrap question: No
        dlg->Show();
        dlg->Update();
        wxTheApp->Yield(true);
        open = Seconds(Clock::now() - start);
        const auto before = Clock::now();
        wxCommandEvent click(wxEVT_BUTTON, tovlin::CShowErrorDlg::IDC_NEXT);
        click.SetEventObject(dlg->FindWindow(tovlin::CShowErrorDlg::IDC_NEXT));
        dlg->FindWindow(tovlin::CShowErrorDlg::IDC_NEXT)->ProcessWindowEvent(click);
        dlg->Update();
        wxTheApp->Yield(true);
        step = Seconds(Clock::now() - before);
        captionAfterStep = dlg->GetTitle();
        dlg->Hide();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// Fills the view with `count` small errors, as varied as a scan's.
void FillErrors(tovlin::CTovlinView& view, int count) {
    const tovlin::Lines kinds = {tovlin::Utf8ToAnsi("Приказ"), tovlin::Utf8ToAnsi("Постановление"),
                                 tovlin::Utf8ToAnsi("Решение")};
    tovlin::Lines k, nine = {"2019"};
    tovlin::Lines text = {tovlin::Utf8ToAnsi("\x04\x04ЗАГ----------------------------------------------"), "",
                          tovlin::Utf8ToAnsi("\x04\x04!!!----------------------------------------------"),
                          tovlin::Utf8ToAnsi("В связи с изменением законодательства министерство финансов сообщает.")};
    const std::string title = tovlin::Utf8ToAnsi("О ПОРЯДКЕ УЧЕТА НАЛОГА НА ДОБАВЛЕННУЮ СТОИМОСТЬ N ");
    view.BeginBatch();
    for (int i = 0; i < count; ++i) {
        k.assign(kinds.begin(), kinds.begin() + 1 + i % 3);
        text[1] = title + std::to_string(i);
        view.AddError(100000 + i, k, tovlin::harness::OemRun(nine), tovlin::harness::OemRun(text));
    }
    view.EndBatch();
}

// Opens the dialog on `row` of the view and steps once; prints the times.
void TimeDialog(tovlin::CTovlinView& view, long row, const char* what) {
    view.Select(row);
    view.EnsureVisible(row);
    wxTheApp->Yield(true);
    DialogTimer timer;
    timer.start = Clock::now();
    view.OpenSelectedError();
    std::printf("  %s: dialog open %.3f s, \">\" step %.3f s (%s)\n", what, timer.open, timer.step,
                timer.captionAfterStep.utf8_string().c_str());
}

// The review of a million errors: the list, the dialog far down, Save, clear.
void ReviewBench(tovlin::CTovlinView& view, const std::string& reportPath) {
    const int count = 1000000;
    view.ClearErrors();
    auto start = Clock::now();
    FillErrors(view, count);
    const double fill = Seconds(Clock::now() - start);
    std::printf("a list of %d errors\n", count);
    std::printf("  AddError      %7.3f s (%.0f errors/s), store %.0f MB, resident %.0f MB\n", fill, count / fill,
                view.Errors().Errors().BytesInMemory() / (1024.0 * 1024), MemoryMb());
    // The first dialog of the run also looks up the font and measures it.
    TimeDialog(view, 900000, "row 900,000, first dialog of the run");
    TimeDialog(view, 900000, "row 900,000 again");

    view.SetReportPath(wxString::FromUTF8(reportPath));
    // The processor time too: on a busy machine the wall time says more
    // about the other processes.
    const std::clock_t cpuStart = std::clock();
    start = Clock::now();
    view.OnFileSave();
    const double save = Seconds(Clock::now() - start);
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double mb = FileMb(reportPath);
    std::printf("  Save          %7.3f s for %.1f MB: %.0f MB/s (processor time %.3f s: %.0f MB/s)\n", save, mb,
                mb / save, cpu, mb / cpu);
    std::remove(reportPath.c_str());

    start = Clock::now();
    view.ClearErrors();
    std::printf("  ClearErrors   %7.3f s\n", Seconds(Clock::now() - start));

    // One record whose text is a single line of 100 MB.
    std::string line(100u << 20, 'x');
    const tovlin::Lines kinds{tovlin::Utf8ToAnsi("Указ")};
    view.AddError(1, kinds, "", tovlin::harness::OemRun({line}));
    line.clear();
    line.shrink_to_fit();
    view.EndBatch();
    TimeDialog(view, 0, "one 100 MB line");
    view.ClearErrors();
}

// Opens row 0 of the view in the detail dialog as a double click does, with
// the window's clock running, and prints what it took.
void TimeOpen(tovlin::CTovlinView& view, const char* what) {
    struct Opened : wxModalDialogHook {
        Clock::time_point at;
        std::size_t lines = 0;
        double mb = 0;
        int Enter(wxDialog* dialog) override {
            auto* dlg = dynamic_cast<tovlin::CShowErrorDlg*>(dialog);
            if (!dlg) return wxID_CANCEL;
            at = Clock::now();
            for (const std::string& line : dlg->GetTextCtrl().GetLines()) mb += line.size() / (1024.0 * 1024);
            lines = dlg->GetTextCtrl().GetLines().size();
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
    } opened;
    opened.Register();
    view.Select(0);
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
    // What an earlier open freed goes back to the system, so that this one's
    // peak is its own.
    ::malloc_trim(0);
    const double before = MemoryMb();
    GapMeter meter;
    ResetPeakMemory();
    meter.Begin();
    const auto start = Clock::now();
    view.OpenSelectedError();
    const double total = Seconds(Clock::now() - start);
    meter.End();
    const double peak = PeakMemoryMb();
    opened.Unregister();
    std::printf("  %s: dialog open after %.3f s (%zu lines, %.0f MB of text), closed after %.3f s\n", what,
                Seconds(opened.at - start), opened.lines, opened.mb, total);
    std::printf("    longest time without answering input: %.3f s; resident memory %.0f MB before, peak %.0f MB\n",
                meter.MaxGap(), before, peak);
    std::fflush(stdout);
}

// Scans `path` in the window, its closing message answered.
void Scan(tovlin::CMainFrame& frame, const wxString& path) {
    wxTEST_DIALOG(frame.GetDocument()->OnFileOpen(), wxExpectModal<wxFileDialog>(path), ExpectAnyMessageBox());
}

// The first error of `path` opened in each form the window keeps it in.
int OpenBench(tovlin::CMainFrame& frame, const std::string& path) {
    tovlin::CTovlinView& view = *frame.GetActiveView();
    std::printf("%s (%.0f MB): the first error opened\n", path.c_str(), FileMb(path));
    Scan(frame, wxString::FromUTF8(path));
    if (view.GetItemCount() == 0) return 1;
    TimeOpen(view, "its place in the export");
    while (view.Errors().Holds()) wxTheApp->Yield(true);
    TimeOpen(view, "copied out to the scratch file");

    // A pipe cannot be held: the scan copies the record while it reads it.
    const std::string fifo = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/gui_bench_" +
                             std::to_string(::getpid()) + ".fifo";
    if (::mkfifo(fifo.c_str(), 0600) != 0) return 1;
    std::thread writer([&] {
        const int out = ::open(fifo.c_str(), O_WRONLY);
        std::FILE* in = std::fopen(path.c_str(), "rb");
        std::vector<char> buf(1 << 20);
        for (std::size_t n; out >= 0 && in && (n = std::fread(buf.data(), 1, buf.size(), in)) > 0;)
            for (std::size_t at = 0; at < n;) {
                const ssize_t w = ::write(out, buf.data() + at, n - at);
                if (w <= 0) break;
                at += static_cast<std::size_t>(w);
            }
        if (in) std::fclose(in);
        if (out >= 0) ::close(out);
    });
    Scan(frame, wxString::FromUTF8(fifo));
    writer.join();
    std::remove(fifo.c_str());
    TimeOpen(view, "copied while scanned from a pipe");
    return 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

class BenchApp : public tovlin::harness::EventLoopApp {
    int RunInLoop() override {
        if (argc == 4 && argv[1] == wxASCII_STR("--open")) {
            tovlin::InstallMessageSink();
            tovlin::CAppCommands commands;
            auto doc = std::make_unique<tovlin::CTovlinDoc>(argv[2].utf8_string());
            tovlin::CMainFrame* frame =
                tovlin::CreateMainWindow(std::move(doc), commands, std::make_unique<tovlin::CHelpBook>(wxString()));
            if (!frame) return 2;
            SetTopWindow(frame);
            for (int i = 0; i < 20; ++i) Yield(true);
            const int rc = OpenBench(*frame, argv[3].utf8_string());
            frame->Close(true);
            for (int i = 0; i < 20; ++i) Yield(true);
            return rc;
        }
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
        std::printf("resident memory of the window before any scan: %.0f MB (%.0f MB of it mapped files)\n", MemoryMb(),
                    StatusMb("RssFile"));
        const int runs = 3;
        for (int f = 3; f < argc; ++f) {
            const wxString path = argv[f];
            std::vector<double> gui, guiCpu, cli, cliCpu;
            double peak = 0, maxGap = 0, maxGapAt = 0, maxGapOf = 0;
            for (int r = 0; r < runs; ++r) {
                const Timing c = TimeChecker(checker, dict, path.utf8_string());
                cli.push_back(c.wall);
                cliCpu.push_back(c.cpu);
                // Each run after the first starts by freeing the errors of
                // the one before, as a second scan in the program does.
                GapMeter meter;
                meter.Begin();
                ResetPeakMemory();
                const double cpu = CpuSeconds(RUSAGE_SELF);
                const auto start = Clock::now();
                // The scan as the program started on the export runs it: the
                // file dialog of File > Open is the user's time, not the scan's.
                wxTEST_DIALOG(frame->GetDocument()->ScanFile(path), ExpectAnyMessageBox());
                gui.push_back(Seconds(Clock::now() - start));
                guiCpu.push_back(CpuSeconds(RUSAGE_SELF) - cpu);
                meter.End();
                if (meter.MaxGap() > maxGap) {
                    maxGap = meter.MaxGap();
                    maxGapAt = meter.MaxGapEnd();
                    maxGapOf = gui.back();
                }
                peak = std::max(peak, PeakMemoryMb());
                for (int i = 0; i < 5; ++i) Yield(true);
            }
            const double g = Median(gui), c = Median(cli);
            std::printf("%s: %d errors listed\n", path.utf8_string().c_str(), frame->GetActiveView()->GetItemCount());
            std::printf("  window scan     %7.3f s (median of %d; processor %.3f s)\n", g, runs, Median(guiCpu));
            std::printf("  tovlin-check    %7.3f s (processor %.3f s)\n", c, Median(cliCpu));
            std::printf("  ratio           %7.2f\n", g / c);
            std::printf("  longest time without answering input: %.3f s (ending %.3f s into a %.3f s run)\n", maxGap,
                        maxGapAt, maxGapOf);
            const tovlin::ErrorStore& errors = frame->GetActiveView()->Errors().Errors();
            std::printf(
                "  peak resident memory of the window: %.0f MB (file %.0f MB, stored errors %.0f MB on disk, %.1f MB "
                "in memory)\n",
                peak, FileMb(path.utf8_string()), errors.BytesStored() / (1024.0 * 1024),
                errors.BytesInMemory() / (1024.0 * 1024));
            std::fflush(stdout);
        }
        ReviewBench(*frame->GetActiveView(), argv[argc - 1].utf8_string() + ".report.txt");
        std::fflush(stdout);
        frame->Close(true);
        for (int i = 0; i < 20; ++i) Yield(true);
        return 0;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
