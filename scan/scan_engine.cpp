#include "scan/scan_engine.h"

#include <cstring>

#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "platform/line_reader.h"
#include "platform/line_split.h"

namespace tovlin {

namespace {

// 866 straight to upper-cased 1251.
struct OemUpperTable {
    unsigned char t[256];
    OemUpperTable() {
        for (int i = 0; i < 256; ++i) t[i] = kUpper1251[kOemToAnsi[i]];
    }
};
const OemUpperTable kOemUpper;

inline unsigned char Conv(char c) { return kOemToAnsi[static_cast<unsigned char>(c)]; }

// Whether the converted line begins with `marker`.
bool BeginsWithConverted(std::string_view oem, std::string_view marker) {
    if (oem.size() < marker.size()) return false;
    for (std::size_t i = 0; i < marker.size(); ++i)
        if (Conv(oem[i]) != static_cast<unsigned char>(marker[i])) return false;
    return true;
}

bool IsTerminatorConverted(std::string_view oem) {
    if (oem.size() == 3 && Conv(oem[0]) == '.' && Conv(oem[1]) == '.' && Conv(oem[2]) == '.') return true;
    for (char c : oem)
        if (Conv(c) != ' ') return false;
    return true;
}

// The field of a tag line ("$" and one more byte, not "$"); the tag runs to
// the first space.
Field TagFieldConverted(std::string_view oem) {
    const std::size_t n = oem.size();
    const unsigned char t1 = Conv(oem[1]);
    if (n == 2 || Conv(oem[2]) == ' ') {
        switch (t1) {
            case '0': return Field::Number;
            case '5': return Field::Kinds;
            case '9': return Field::Nine;
            default: return Field::None;
        }
    }
    if (t1 == '1' && Conv(oem[2]) == '8' && (n == 3 || Conv(oem[3]) == ' ')) return Field::Text;
    return Field::None;
}

void AssignConverted(std::string& dst, std::string_view oem) {
    dst.resize(oem.size());
    OemToAnsiCopy(dst.data(), oem.data(), oem.size());
}

// Grows or shrinks `dst` to `n` lines, keeping the buffers of dropped lines
// in `spare` for later records instead of freeing them.
void ResizeLines(Lines& dst, std::size_t n, Lines& spare) {
    while (dst.size() > n) {
        spare.push_back(std::move(dst.back()));
        dst.pop_back();
    }
    while (dst.size() < n) {
        if (spare.empty()) {
            dst.emplace_back();
        } else {
            dst.push_back(std::move(spare.back()));
            spare.pop_back();
        }
    }
}

// The lines of a run of converted lines, into reused line buffers.
void FillLines(Lines& dst, std::string_view arena, Lines& spare) {
    std::size_t n = 0;
    ForEachLine(arena, [&](std::string_view line) {
        if (n == dst.size()) ResizeLines(dst, n + 1, spare);
        dst[n++].assign(line);
    });
    ResizeLines(dst, n, spare);
}

}  // namespace

RecordScanner::RecordScanner(const CStringDict& dict, RecordDetail detail)
    : m_detail(detail), m_nextDetail(detail), m_dict(&dict) {}

void RecordScanner::Reset() {
    m_detail = m_nextDetail;
    m_begin = m_end = 0;
    m_hasLines = false;
    m_bClean = false;
    m_bDetailConverted = false;
    m_field = Field::None;
    m_title = Title::Before;
    m_number = 0;
    m_kindCount = 0;
    m_titleArena.clear();
    m_titleEnds.clear();
    m_nineArena.clear();
    m_textArena.clear();
}

void RecordScanner::AddLine(std::string_view line) {
    m_hasLines = true;
    if (m_bClean) return;
    const std::size_t n = line.size();
    if (n >= 2 && Conv(line[0]) == '$' && Conv(line[1]) != '$') {
        if (Field f = TagFieldConverted(line); f != Field::None) m_field = f;
        return;
    }
    if (m_field == Field::None) return;  // dropped whatever it is
    if (IsTerminatorConverted(line)) {
        if (m_field == Field::Text)
            AddTextLine(line);
        else
            m_field = Field::None;
        return;
    }
    switch (m_field) {
        case Field::Number:
            AssignConverted(m_scratch, line);
            m_number = ParseNumber(m_scratch);
            break;
        case Field::Kinds:
            if (m_kindCount == m_kinds.size()) m_kinds.emplace_back();
            AssignConverted(m_kinds[m_kindCount++], line);
            break;
        case Field::Nine:
            if (m_detail == RecordDetail::Full) {
                m_nineArena.append(line);
                m_nineArena += "\r\n";
            }
            break;
        case Field::Text: AddTextLine(line); break;
        case Field::None: break;
    }
}

void RecordScanner::AddTextLine(std::string_view line) {
    if (m_detail == RecordDetail::Full) {
        m_textArena.append(line);
        m_textArena += "\r\n";
    }
    switch (m_title) {
        case Title::Before:
            if (BeginsWithConverted(line, kTitleStartMarker)) m_title = Title::Inside;
            break;
        case Title::Inside:
            if (BeginsWithConverted(line, kTitleEndMarker)) {
                m_title = Title::After;
                OnTitleClosed();
                break;
            }
            {
                const std::size_t at = m_titleArena.size();
                m_titleArena.resize(at + line.size() + 2);
                char* out = m_titleArena.data() + at;
                *out++ = ' ';
                for (char c : line) *out++ = static_cast<char>(kOemUpper.t[static_cast<unsigned char>(c)]);
                *out = ' ';
                m_titleEnds.push_back(m_titleArena.size());
            }
            break;
        case Title::After: break;
    }
}

void RecordScanner::OnTitleClosed() {
    // The title block is final now, and kinds still to come can only add
    // reasons for a record to be clean: a kind outside the dictionary, or one
    // that the title names. So a record with kinds that is not faulty now
    // never will be. Only a faulty record's field 9 and text are reported,
    // so for any other they need not be kept.
    if (m_detail != RecordDetail::Full || !m_dict || m_kindCount == 0 || IsFault()) return;
    m_bClean = true;
    m_nineArena.clear();
    m_textArena.clear();
}

bool RecordScanner::IsFault() {
    if (m_bClean || m_kindCount == 0 || m_titleEnds.empty()) return false;
    // Every kind must be in the dictionary before the title is looked at.
    m_padded.clear();
    m_paddedEnds.clear();
    for (std::size_t k = 0; k < m_kindCount; ++k) {
        m_scratch = m_kinds[k];
        MakeUpper1251(m_scratch);
        if (m_dict->IsNew(m_scratch)) return false;
        m_padded += ' ';
        m_padded += m_scratch;
        m_padded += ' ';
        m_paddedEnds.push_back(m_padded.size());
    }
    const std::string_view arena(m_titleArena);
    const std::string_view kinds(m_padded);
    if (kinds.size() <= kDirectSearchBytes) {
        // A few short kinds, the usual case: searching for each in turn costs
        // at most their total length per title byte, and nothing to set up.
        std::size_t begin = 0;
        for (std::size_t end : m_titleEnds) {
            const std::string_view line = arena.substr(begin, end - begin);
            std::size_t from = 0;
            for (std::size_t to : m_paddedEnds) {
                if (line.find(kinds.substr(from, to - from)) != std::string_view::npos) return false;
                from = to;
            }
            begin = end;
        }
        return true;
    }
    // Many or long kinds: one pass over each title line for all of them
    // together, each distinct kind once.
    m_kindPatterns.Clear();
    std::size_t from = 0;
    for (std::size_t to : m_paddedEnds) {
        m_kindPatterns.Add(kinds.substr(from, to - from));
        from = to;
    }
    m_kindPatterns.Prepare();
    std::size_t begin = 0;
    for (std::size_t end : m_titleEnds) {
        if (m_kindPatterns.FoundIn(arena.substr(begin, end - begin))) return false;
        begin = end;
    }
    return true;
}

const DocRecord& RecordScanner::Record() {
    m_record.number = m_number;
    m_record.kinds.resize(m_kindCount);
    for (std::size_t i = 0; i < m_kindCount; ++i) m_record.kinds[i] = m_kinds[i];
    // Each field is converted in one pass, not line by line; CR and LF
    // convert to themselves and nothing else converts to them.
    if (!m_bDetailConverted) {
        OemToAnsiInPlace(m_nineArena);
        OemToAnsiInPlace(m_textArena);
        m_bDetailConverted = true;
    }
    FillLines(m_record.tagNineLines, m_nineArena, m_spareLines);
    FillLines(m_record.textLines, m_textArena, m_spareLines);
    return m_record;
}

DocRecord RecordScanner::Parse(std::string_view oemRecord) {
    static const CStringDict noKinds;
    RecordScanner scanner(noKinds, RecordDetail::Full);
    scanner.m_dict = nullptr;
    // The lines as the reader gives them (Ctrl+Z ends the input), taken
    // where they stand rather than copied line by line.
    ForEachLine(oemRecord.substr(0, oemRecord.find('\x1A')), [&](std::string_view line) { scanner.AddLine(line); });
    return scanner.Record();
}

RecordParser::RecordParser() = default;
RecordParser::~RecordParser() = default;

void RecordParser::Feed(std::string_view oemBytes) { m_bytes.append(oemBytes); }

DocRecord RecordParser::Finish() {
    DocRecord record = RecordScanner::Parse(m_bytes);
    m_bytes.clear();
    return record;
}

RecordScanner::Skip RecordScanner::CanSkip() const {
    // Only a line beginning with "$" (a tag or the separator) changes these
    // states. The shortcut relies on no other 866 byte converting to "$".
    if (m_bClean) return Skip::Drop;
    const bool pastTitle = m_field == Field::Text && m_title == Title::After;
    if (m_detail == RecordDetail::Summary)
        return (m_field == Field::None || m_field == Field::Nine || pastTitle) ? Skip::Drop : Skip::None;
    if (m_field == Field::None) return Skip::Drop;
    return pastTitle ? Skip::AddText : Skip::None;
}

namespace {

// Tells the observer of long stretches inside one record.
class LongStretchWatch : public RefillListener {
public:
    explicit LongStretchWatch(ScanObserver& observer) : m_observer(observer) {}
    bool OnRefill(std::uint64_t position) override {
        if (position - m_mark < kLongStretchBytes) return true;
        m_mark = position;
        return m_observer.OnLongStretch(position);
    }
    void RecordClosed(std::uint64_t position) { m_mark = position; }

private:
    ScanObserver& m_observer;
    std::uint64_t m_mark = 0;
};

}  // namespace

ScanResult RunScan(LineReader& reader, const CStringDict& dict, ScanObserver& observer, RecordDetail detail) {
    RecordScanner record(dict, detail);
    LongStretchWatch watch(observer);
    reader.SetRefillListener(&watch);
    struct Unhook {
        LineReader& reader;
        ~Unhook() { reader.SetRefillListener(nullptr); }
    } unhook{reader};
    std::uint64_t count = 0;
    std::uint64_t recordBegin = 0;
    record.SetDetail(observer.NextDetail(detail));
    record.Reset();
    std::string_view line;
    for (;;) {
        const auto skip = record.CanSkip();
        if (skip != RecordScanner::Skip::None &&
            !reader.SkipToLineStartingWith('$', skip == RecordScanner::Skip::AddText ? record.TextSink() : nullptr))
            break;
        const std::uint64_t lineBegin = reader.Position();
        if (!reader.Next(line)) break;
        if (line.size() == 2 && Conv(line[0]) == '$' && Conv(line[1]) == '$') {
            if (record.IsFault()) {
                record.SetPlace(recordBegin, lineBegin);
                observer.OnFault(record);
            }
            ++count;
            recordBegin = reader.Position();
            if (!observer.OnRecordClosed(count, recordBegin)) return ScanResult::Cancelled;
            watch.RecordClosed(recordBegin);
            record.SetDetail(observer.NextDetail(record.Detail()));
            record.Reset();
            continue;
        }
        record.AddLine(line);
    }
    if (reader.Stopped()) return ScanResult::Cancelled;
    const std::uint64_t end = reader.Position();
    observer.OnEndOfInput();
    if (record.HasLines() && record.IsFault()) {
        record.SetPlace(recordBegin, end);
        observer.OnFault(record);
    }
    return ScanResult::Completed;
}

}  // namespace tovlin
