#include "cli/check.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "dict/dict_file.h"
#include "dict/dict_import.h"
#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "platform/data_path.h"
#include "platform/line_reader.h"
#include "platform/message_box.h"
#include "progress/progress_clock.h"
#include "review/report.h"
#include "review/report_file.h"
#include "scan/scan_engine.h"

#ifndef TOVLIN_VERSION
#define TOVLIN_VERSION "1.1.0.1"
#endif

namespace tovlin {

namespace {

constexpr const char* kUsage =
    "Использование: tovlin-check [--dict FILE] [--kinds FILE [--kinds-encoding dos|windows]]\n"
    "                            [--report FILE] [--quiet] EXPORT\n"
    "\n"
    "Проверяет выгрузку базы документов (кодовая страница 866, записи разделены\n"
    "строками \"$$\") и перечисляет документы с ошибкой типа 1.5.\n"
    "\n"
    "  --dict FILE             словарь видов документов (формат dict.dat);\n"
    "                          по умолчанию словарь программы Tovlin (см. ниже)\n"
    "  --kinds FILE            добавить виды документов из текстового файла\n"
    "  --kinds-encoding ENC    кодировка этого файла: dos (по умолчанию) или windows\n"
    "  --report FILE           записать отчёт в файл (cp1251, CR LF), как «Сохранить»\n"
    "  --quiet                 не показывать ход проверки\n"
    "  --help, --version\n"
    "\n"
    "Код возврата: 0 - ошибок нет, 1 - найдены ошибки, 2 - сбой.\n";

// Where the dictionary is looked for without --dict, the same places and
// order as the window program's.
constexpr const char* kDictPlaces =
    "\n"
    "Словарь без --dict - тот же, что у программы Tovlin:\n"
#ifdef _WIN32
    "  dict.dat рядом с программой, если в её папку можно записывать\n"
    "  и это не папка Program Files;\n"
    "  иначе %%APPDATA%%\\Tovlin\\dict.dat,\n"
    "  а пока его нет - начальный словарь рядом с программой.\n"
#else
    "  dict.dat рядом с программой, если в её папку можно записывать;\n"
    "  иначе $XDG_DATA_HOME/tovlin/dict.dat (по умолчанию ~/.local/share/tovlin/dict.dat),\n"
    "  а пока его нет - начальный словарь: dict.dat рядом с программой\n"
    "  или, для программы в <prefix>/bin, <prefix>/share/tovlin/dict.dat.\n"
#endif
    "Сейчас используется: %s\n";

constexpr std::size_t kReportBuffer = 64 * 1024;
constexpr std::uint64_t kProgressEveryRecords = 1024;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr int kProgressBarWidth = 30;

/// Ends the check with exit status 2; the text is the whole message.
class CheckFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    bool help = false;
    bool version = false;
    std::optional<std::string> dict;
    std::optional<std::string> kinds;
    ImportEncoding kindsEncoding = ImportEncoding::Dos;
    std::optional<std::string> report;
    bool quiet = false;
    std::string exportPath;
};

/// What the check reads: the dictionary and the opened export.
struct Inputs {
    CStringDict dict;
    std::string dictPath;
    std::unique_ptr<ByteSource> exportFile;
};

int Fail(const CheckIo& io, const std::string& message) {
    std::fprintf(io.err, "%s\n", message.c_str());
    return 2;
}

CheckFailure UsageFailure(const std::string& reason) {
    std::string text = "tovlin-check: " + reason + "\n\n" + kUsage;
    text.pop_back();  // Fail ends the message with its own line end
    return CheckFailure(text);
}

CheckFailure ReadFailure(const std::string& path) { return CheckFailure("Ошибка чтения файла " + path + "."); }

CheckFailure ReportFailure(const std::optional<std::string>& reportPath) {
    if (reportPath) return CheckFailure("Ошибка сохранения отчета " + *reportPath);
    return CheckFailure("tovlin-check: ошибка записи в стандартный вывод");
}

Options ParseArgs(int argc, const char* const* argv) {
    Options o;
    bool haveExport = false, haveEncoding = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        std::string value;
        auto takeValue = [&](std::string_view name) -> bool {
            if (a == name) {
                if (i + 1 >= argc) throw UsageFailure("после " + std::string(name) + " нужно значение");
                value = argv[++i];
                return true;
            }
            if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=') {
                value = std::string(a.substr(name.size() + 1));
                return true;
            }
            return false;
        };
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--quiet" || a == "-q")
            o.quiet = true;
        else if (takeValue("--dict"))
            o.dict = value;
        else if (takeValue("--kinds"))
            o.kinds = value;
        else if (takeValue("--report"))
            o.report = value;
        else if (takeValue("--kinds-encoding")) {
            if (value == "dos")
                o.kindsEncoding = ImportEncoding::Dos;
            else if (value == "windows")
                o.kindsEncoding = ImportEncoding::Windows;
            else
                throw UsageFailure("неизвестная кодировка \"" + value + "\": dos или windows");
            haveEncoding = true;
        } else if (a == "--") {
            if (i + 1 < argc && !haveExport) {
                o.exportPath = argv[++i];
                haveExport = true;
            }
            if (i + 1 < argc) throw UsageFailure("лишний аргумент \"" + std::string(argv[i + 1]) + "\"");
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageFailure("неизвестный параметр \"" + std::string(a) + "\"");
        } else if (!haveExport) {
            o.exportPath = std::string(a);
            haveExport = true;
        } else {
            throw UsageFailure("лишний аргумент \"" + std::string(a) + "\"");
        }
    }
    if (o.help || o.version) return o;
    if (!haveExport) throw UsageFailure("не указан файл выгрузки");
    if (haveEncoding && !o.kinds) throw UsageFailure("--kinds-encoding задаётся вместе с --kinds");
    return o;
}

/// Sends the core's own messages (the dictionary's) to the checker's stderr
/// while it lives.
class CoreMessagesTo {
public:
    explicit CoreMessagesTo(std::FILE* err)
        : m_previous(
              SetMessageSink([err](const std::string& text, MsgIcon) { std::fprintf(err, "%s\n", text.c_str()); })) {}
    ~CoreMessagesTo() { SetMessageSink(std::move(m_previous)); }
    CoreMessagesTo(const CoreMessagesTo&) = delete;
    CoreMessagesTo& operator=(const CoreMessagesTo&) = delete;

private:
    MessageSink m_previous;
};

/// The dictionary of --dict, else the window program's own, plus the kinds
/// of --kinds, and the opened export. A dictionary that was not read whole
/// fails the check: judged against part of it, a faulty export would pass.
Inputs LoadInputs(const Options& opt, const CheckIo& io) {
    Inputs in;
    if (opt.dict) {
        in.dictPath = *opt.dict;
        if (ReadDictFile(in.dictPath, in.dict) != DictFileState::Whole) throw ReadFailure(in.dictPath);
    } else {
        // Missing: an empty dictionary. Whatever stands there is read
        // without waiting, so a FIFO cannot hang a script.
        in.dictPath = LocateDictFile().source;
        if (ReadDictFile(in.dictPath, in.dict, Waiting::Never) == DictFileState::Partial)
            throw ReadFailure(in.dictPath);
    }
    if (opt.kinds) {
        try {
            AddImportedLines(in.dict, ReadImportFile(*opt.kinds, opt.kindsEncoding));
        } catch (const std::exception&) {
            throw ReadFailure(*opt.kinds);
        }
    }
    try {
        in.exportFile = io.openExport ? io.openExport(opt.exportPath) : std::make_unique<FileSource>(opt.exportPath);
    } catch (const std::exception&) {
        throw ReadFailure(opt.exportPath);
    }
    return in;
}

/// Report lines through a byte sink: to the --report file in 1251 with CR LF,
/// or to standard output in UTF-8 with LF. Any failure of the sink ends the
/// check with the report's message.
class ReportOut {
public:
    ReportOut(std::unique_ptr<ByteSink> sink, bool utf8, CheckFailure failure)
        : m_sink(std::move(sink)), m_utf8(utf8), m_failure(std::move(failure)) {}

    void Add(std::uint64_t index, std::int32_t number, std::string_view firstKind) {
        const std::size_t at = m_buf.size();
        AppendReportLine(m_buf, index, number, ErrorText(firstKind));
        if (m_utf8) {
            std::string line = AnsiToUtf8(std::string_view(m_buf).substr(at, m_buf.size() - at - 2));
            m_buf.resize(at);
            m_buf += line;
            m_buf += '\n';
        }
        if (m_buf.size() >= kReportBuffer) Guarded([this] { WriteBuffer(); });
    }

    /// Writes out the rest and closes the destination.
    void Close() {
        Guarded([this] {
            WriteBuffer();
            m_sink->Close();
        });
    }

    /// Ends an incomplete report after a failure elsewhere: a report file
    /// is not replaced, a pipe or a device gets the lines found so far.
    void Abandon() {
        Guarded([this] {
            WriteBuffer();
            m_sink->Abandon();
        });
    }

private:
    void WriteBuffer() {
        if (m_buf.empty()) return;
        m_sink->Write(m_buf);
        m_buf.clear();
    }

    template <class F>
    void Guarded(F&& f) {
        try {
            f();
        } catch (const IoError&) {
            throw m_failure;
        }
    }

    std::unique_ptr<ByteSink> m_sink;
    bool m_utf8;
    CheckFailure m_failure;
    std::string m_buf;
};

/// The --report file, created only when it is none of the inputs (creating it
/// empties it) and may be written, else standard output.
ReportOut OpenReport(const Options& opt, const CheckIo& io, const Inputs& in) {
    if (!opt.report) return ReportOut(std::make_unique<StreamSink>(io.out), true, ReportFailure(opt.report));
    const std::string& path = *opt.report;
    if (IsSameFile(path, opt.exportPath) || IsSameFile(path, in.dictPath) ||
        (opt.kinds && IsSameFile(path, *opt.kinds)))
        throw CheckFailure("tovlin-check: файл отчета совпадает с входным файлом " + path);
    try {
        // Written beside the old report and put in its place only when whole,
        // as the window's Save does; a pipe may wait for its reader here.
        std::unique_ptr<ByteSink> sink =
            io.openReport ? io.openReport(path) : OpenReportFile(path, *io.files, Waiting::Allowed);
        return ReportOut(std::move(sink), false, ReportFailure(opt.report));
    } catch (const IoError&) {
        throw ReportFailure(opt.report);
    }
}

/// A one-line progress bar on a terminal, redrawn at most ten times a second
/// and wiped when it goes.
class ProgressBar {
public:
    ProgressBar(std::FILE* err, std::uint64_t length) : m_err(err), m_length(length) {}
    ~ProgressBar() {
        if (!m_drawn) return;
        std::fprintf(m_err, "\r%*s\r", 79, "");
        std::fflush(m_err);
    }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(std::uint64_t count, std::uint64_t position) {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_last < kProgressInterval) return;
        m_last = now;
        int percent = m_length ? PercentOf(position, m_length) : 0;
        if (percent > 100) percent = 100;
        if (percent < 0) percent = 0;
        char bar[kProgressBarWidth + 1];
        const int filled = percent * kProgressBarWidth / 100;
        for (int i = 0; i < kProgressBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
        bar[kProgressBarWidth] = '\0';
        std::fprintf(m_err, "\r[%s] %3d%%  документов: %llu", bar, percent, static_cast<unsigned long long>(count));
        std::fflush(m_err);
        m_drawn = true;
    }

private:
    std::FILE* m_err;
    std::uint64_t m_length;
    std::chrono::steady_clock::time_point m_last{};
    bool m_drawn = false;
};

class CheckObserver : public ScanObserver {
public:
    CheckObserver(ReportOut& report, ProgressBar* bar) : m_report(report), m_bar(bar) {}

    void OnFault(RecordScanner& record) override {
        const auto kinds = record.Kinds();
        m_report.Add(m_errors, record.Number(), kinds.empty() ? std::string_view() : std::string_view(kinds.front()));
        ++m_errors;
    }

    bool OnRecordClosed(std::uint64_t count, std::uint64_t position) override {
        if (m_bar && count % kProgressEveryRecords == 0) m_bar->Update(count, position);
        return true;
    }

    std::uint64_t Errors() const { return m_errors; }

private:
    ReportOut& m_report;
    ProgressBar* m_bar;
    std::uint64_t m_errors = 0;
};

/// Judges every record of the export and reports the faulty ones; returns
/// their number. A read failure keeps the lines reported so far.
std::uint64_t Scan(const Options& opt, const CheckIo& io, Inputs& in, ReportOut& report) {
    std::optional<ProgressBar> bar;
    if (io.errIsTerminal && !opt.quiet) bar.emplace(io.err, in.exportFile->Length());
    CheckObserver observer(report, bar ? &*bar : nullptr);
    try {
        LineReader reader(*in.exportFile);
        RunScan(reader, in.dict, observer, RecordDetail::Summary);
    } catch (const CheckFailure&) {
        throw;
    } catch (const std::exception&) {
        // A read error or exhausted memory: no report of part of the export
        // takes an old report's place.
        try {
            report.Abandon();
        } catch (const CheckFailure&) {}
        throw ReadFailure(opt.exportPath);
    }
    report.Close();
    return observer.Errors();
}

}  // namespace

int RunCheck(int argc, const char* const* argv, const CheckIo& io) {
    try {
        const Options opt = ParseArgs(argc, argv);
        if (opt.help) {
            std::fputs(kUsage, io.out);
            std::fprintf(io.out, kDictPlaces, LocateDictFile().source.c_str());
            return 0;
        }
        if (opt.version) {
            std::fprintf(io.out, "tovlin-check %s\n", TOVLIN_VERSION);
            return 0;
        }
        const CoreMessagesTo messages(io.err);
        Inputs inputs = LoadInputs(opt, io);
        ReportOut report = OpenReport(opt, io, inputs);
        const std::uint64_t errors = Scan(opt, io, inputs, report);
        std::fprintf(io.err, "Найдено %llu ошибок типа 1.5\n", static_cast<unsigned long long>(errors));
        return errors == 0 ? 0 : 1;
    } catch (const CheckFailure& failure) {
        return Fail(io, failure.what());
    }
}

int RunCheck(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool errIsTerminal) {
    CheckIo io;
    io.out = out;
    io.err = err;
    io.errIsTerminal = errIsTerminal;
    return RunCheck(argc, argv, io);
}

}  // namespace tovlin
