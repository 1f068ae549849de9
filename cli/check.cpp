#include "cli/check.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>  // stat

#include "dict/dict_file.h"
#include "dict/dict_import.h"
#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "platform/exe_path.h"
#include "platform/io.h"
#include "platform/line_reader.h"
#include "platform/message_box.h"
#include "progress/progress_clock.h"
#include "review/report.h"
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
    "                          по умолчанию dict.dat рядом с программой\n"
    "  --kinds FILE            добавить виды документов из текстового файла\n"
    "  --kinds-encoding ENC    кодировка этого файла: dos (по умолчанию) или windows\n"
    "  --report FILE           записать отчёт в файл (cp1251, CR LF), как «Сохранить»\n"
    "  --quiet                 не показывать ход проверки\n"
    "  --help, --version\n"
    "\n"
    "Код возврата: 0 - ошибок нет, 1 - найдены ошибки, 2 - сбой.\n";

struct Options {
    std::optional<std::string> dict;
    std::optional<std::string> kinds;
    ImportEncoding kindsEncoding = ImportEncoding::Dos;
    std::optional<std::string> report;
    bool quiet = false;
    std::string exportPath;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The report (file or standard output) could not be written.
class ReportWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options ParseArgs(int argc, const char* const* argv, bool& help, bool& version) {
    Options o;
    bool haveExport = false, haveEncoding = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        std::string value;
        auto takeValue = [&](std::string_view name) -> bool {
            if (a == name) {
                if (i + 1 >= argc) throw UsageError("после " + std::string(name) + " нужно значение");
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
            help = true;
        else if (a == "--version")
            version = true;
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
                throw UsageError("неизвестная кодировка \"" + value + "\": dos или windows");
            haveEncoding = true;
        } else if (a == "--") {
            if (i + 1 < argc && !haveExport) {
                o.exportPath = argv[++i];
                haveExport = true;
            }
            if (i + 1 < argc) throw UsageError("лишний аргумент \"" + std::string(argv[i + 1]) + "\"");
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("неизвестный параметр \"" + std::string(a) + "\"");
        } else if (!haveExport) {
            o.exportPath = std::string(a);
            haveExport = true;
        } else {
            throw UsageError("лишний аргумент \"" + std::string(a) + "\"");
        }
    }
    if (help || version) return o;
    if (!haveExport) throw UsageError("не указан файл выгрузки");
    if (haveEncoding && !o.kinds) throw UsageError("--kinds-encoding задаётся вместе с --kinds");
    return o;
}

/// Buffered output of report lines: to a file in 1251 with CR LF, or to a
/// stream in UTF-8 with LF.
class ReportOut {
public:
    ReportOut(std::FILE* stream, std::unique_ptr<FileSink> file) : m_stream(stream), m_file(std::move(file)) {}

    void Add(int index, std::int32_t number, std::string_view firstKind) {
        const std::size_t at = m_buf.size();
        AppendReportLine(m_buf, index, number, ErrorText(firstKind));
        if (!m_file) {
            // The terminal gets UTF-8 and a plain LF.
            std::string line = AnsiToUtf8(std::string_view(m_buf).substr(at, m_buf.size() - at - 2));
            m_buf.resize(at);
            m_buf += line;
            m_buf += '\n';
        }
        if (m_buf.size() >= (1u << 16)) Flush();
    }

    void Flush() {
        if (m_buf.empty()) return;
        try {
            if (m_file) m_file->Write(m_buf);
        } catch (const IoError& e) {
            throw ReportWriteError(e.what());
        }
        if (!m_file && std::fwrite(m_buf.data(), 1, m_buf.size(), m_stream) != m_buf.size())
            throw ReportWriteError("write failed");
        m_buf.clear();
    }

    void Close() {
        Flush();
        try {
            if (m_file) m_file->Close();
        } catch (const IoError& e) {
            throw ReportWriteError(e.what());
        }
        if (!m_file && std::fflush(m_stream) != 0) throw ReportWriteError("write failed");
    }

private:
    std::FILE* m_stream;
    std::unique_ptr<FileSink> m_file;
    std::string m_buf;
};

/// A one-line progress bar on a terminal, redrawn at most ten times a second.
class ProgressBar {
public:
    ProgressBar(std::FILE* err, std::uint64_t length) : m_err(err), m_length(length) {}

    void Update(std::uint32_t count, std::uint64_t position, bool force = false) {
        const auto now = std::chrono::steady_clock::now();
        if (!force && now - m_last < std::chrono::milliseconds(100)) return;
        m_last = now;
        int percent = m_length ? PercentOf(position, m_length) : 0;
        if (percent > 100) percent = 100;
        if (percent < 0) percent = 0;
        char bar[31];
        const int filled = percent * 30 / 100;
        for (int i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '.';
        bar[30] = '\0';
        std::fprintf(m_err, "\r[%s] %3d%%  документов: %u", bar, percent, count);
        std::fflush(m_err);
        m_drawn = true;
    }

    void Clear() {
        if (!m_drawn) return;
        std::fprintf(m_err, "\r%*s\r", 79, "");
        std::fflush(m_err);
        m_drawn = false;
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

    void OnFault(const DocRecord& record) override {
        m_report.Add(static_cast<int>(m_errors), record.number,
                     record.kinds.empty() ? std::string_view() : std::string_view(record.kinds.front()));
        ++m_errors;
    }

    bool OnRecordClosed(std::uint32_t count, std::uint64_t position) override {
        if (m_bar && (count & 1023) == 0) m_bar->Update(count, position);
        return true;
    }

    std::uint64_t Errors() const { return m_errors; }

private:
    ReportOut& m_report;
    ProgressBar* m_bar;
    std::uint64_t m_errors = 0;
};

std::string ReadFailure(const std::string& path) { return "Ошибка чтения файла " + path + "."; }

/// Whether two paths name the same existing file, whatever the spelling.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

int RunCheck(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool errIsTerminal) {
    bool help = false, version = false;
    Options opt;
    try {
        opt = ParseArgs(argc, argv, help, version);
    } catch (const UsageError& e) {
        std::fprintf(err, "tovlin-check: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    if (help) {
        std::fputs(kUsage, out);
        return 0;
    }
    if (version) {
        std::fprintf(out, "tovlin-check %s\n", TOVLIN_VERSION);
        return 0;
    }

    // Messages of the core (the dictionary's own) go to stderr as well.
    MessageSink previous =
        SetMessageSink([err](const std::string& text, MsgIcon) { std::fprintf(err, "%s\n", text.c_str()); });
    struct RestoreSink {
        MessageSink& previous;
        ~RestoreSink() { SetMessageSink(std::move(previous)); }
    } restore{previous};

    CStringDict dict;
    const std::string dictPath = opt.dict ? *opt.dict : PathBeside(ExecutablePath(), "dict.dat");
    if (opt.dict) {
        if (!LoadDictFile(dictPath, dict)) {
            std::fprintf(err, "%s\n", ReadFailure(dictPath).c_str());
            return 2;
        }
    } else {
        LoadDictFile(dictPath, dict);  // missing: empty
    }
    if (opt.kinds) {
        try {
            AddImportedLines(dict, ReadImportFile(*opt.kinds, opt.kindsEncoding));
        } catch (const std::exception&) {
            std::fprintf(err, "%s\n", ReadFailure(*opt.kinds).c_str());
            return 2;
        }
    }

    std::unique_ptr<FileSource> source;
    try {
        source = std::make_unique<FileSource>(opt.exportPath);
    } catch (const std::exception&) {
        std::fprintf(err, "%s\n", ReadFailure(opt.exportPath).c_str());
        return 2;
    }

    std::unique_ptr<FileSink> reportFile;
    if (opt.report) {
        // Creating the report empties its file, which must not be one that
        // this check reads.
        if (SameFile(*opt.report, opt.exportPath) || SameFile(*opt.report, dictPath) ||
            (opt.kinds && SameFile(*opt.report, *opt.kinds))) {
            std::fprintf(err, "tovlin-check: файл отчета совпадает с входным файлом %s\n", opt.report->c_str());
            return 2;
        }
        try {
            reportFile = std::make_unique<FileSink>(*opt.report);
        } catch (const std::exception&) {
            std::fprintf(err, "Ошибка сохранения отчета %s\n", opt.report->c_str());
            return 2;
        }
    }
    ReportOut report(out, std::move(reportFile));
    std::optional<ProgressBar> bar;
    if (errIsTerminal && !opt.quiet) bar.emplace(err, source->Length());
    CheckObserver observer(report, bar ? &*bar : nullptr);

    auto reportFailure = [&] {
        if (bar) bar->Clear();
        if (opt.report)
            std::fprintf(err, "Ошибка сохранения отчета %s\n", opt.report->c_str());
        else
            std::fprintf(err, "tovlin-check: ошибка записи в стандартный вывод\n");
        return 2;
    };
    try {
        LineReader reader(*source);
        RunScan(reader, dict, observer, RecordDetail::Summary);
    } catch (const ReportWriteError&) {
        return reportFailure();
    } catch (const std::exception&) {
        // A read error or exhausted memory: the lines found so far stay written.
        if (bar) bar->Clear();
        try {
            report.Close();
        } catch (const std::exception&) {}
        std::fprintf(err, "%s\n", ReadFailure(opt.exportPath).c_str());
        return 2;
    }
    if (bar) bar->Clear();
    try {
        report.Close();
    } catch (const ReportWriteError&) {
        return reportFailure();
    }
    std::fprintf(err, "Найдено %llu ошибок типа 1.5\n", static_cast<unsigned long long>(observer.Errors()));
    return observer.Errors() == 0 ? 0 : 1;
}

}  // namespace tovlin
