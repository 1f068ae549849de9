#include "scan/scan_engine.h"

#include <algorithm>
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
    m_titleText.Clear();
    m_titleLines = 0;
    m_inLine = false;
    m_nineArena.clear();
    m_textArena.clear();
    if (m_buildLines) {
        m_record.tagNineLines.clear();
        m_record.textLines.clear();
    }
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
            DetailBegins(m_record.tagNineLines, m_nineArena, line);
            DetailEnds(m_record.tagNineLines, m_nineArena);
            break;
        case Field::Text: AddTextLine(line); break;
        case Field::None: break;
    }
}

void RecordScanner::AddTextLine(std::string_view line) {
    BeginTextLine(line);
    EndTextLine();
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
    if (m_bClean || m_kindCount == 0 || m_titleLines == 0) return false;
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
    const std::string_view kinds(m_padded);
    std::size_t longest = 0;
    for (std::size_t from = 0; std::size_t to : m_paddedEnds) {
        longest = std::max(longest, to - from);
        from = to;
    }
    // A title held in pieces (a huge one) is searched piece by piece; a kind
    // found where two pieces meet lies whole in their shared bytes.
    const std::size_t overlap = longest - 1;
    if (kinds.size() <= kDirectSearchBytes) {
        // A few short kinds, the usual case: searching for each in turn costs
        // at most their total length per title byte, and nothing to set up.
        return !m_titleText.AnyPiece(
            [&](std::string_view title) {
                std::size_t from = 0;
                for (std::size_t to : m_paddedEnds) {
                    if (title.find(kinds.substr(from, to - from)) != std::string_view::npos) return true;
                    from = to;
                }
                return false;
            },
            overlap);
    }
    // Many or long kinds: one pass over the title for all of them together,
    // each distinct kind once.
    m_kindPatterns.Clear();
    std::size_t from = 0;
    for (std::size_t to : m_paddedEnds) {
        m_kindPatterns.Add(kinds.substr(from, to - from));
        from = to;
    }
    m_kindPatterns.Prepare();
    return !m_titleText.AnyPiece([&](std::string_view title) { return m_kindPatterns.FoundIn(title); }, overlap);
}

void RecordScanner::AddLinePart(std::string_view part, bool lineEnds) {
    if (!m_inLine) {
        if (lineEnds) {
            AddLine(part);
            return;
        }
        m_inLine = true;
        BeginLongLine(part);
        return;
    }
    ContinueLongLine(part);
    if (lineEnds) {
        EndLongLine();
        m_inLine = false;
    }
}

namespace {

bool AllSpaces(std::string_view oem) {
    for (char c : oem)
        if (Conv(c) != ' ') return false;
    return true;
}

void AppendConverted(std::string& dst, std::string_view oem) {
    const std::size_t at = dst.size();
    dst.resize(at + oem.size());
    OemToAnsiCopy(dst.data() + at, oem.data(), oem.size());
}

}  // namespace

// The same decisions as AddLine, taken on the line's first part where they
// depend on its beginning and at its end where they depend on all of it
// (whether it is blank, and so ends its field). A line of at least
// kMinLinePart bytes cannot be a separator, a terminator "..." or shorter
// than a title marker.
void RecordScanner::BeginLongLine(std::string_view part) {
    m_hasLines = true;
    m_lineUse = LineUse::Drop;
    if (m_bClean) return;
    if (Conv(part[0]) == '$' && Conv(part[1]) != '$') {
        if (Field f = TagFieldConverted(part); f != Field::None) m_field = f;
        return;
    }
    m_lineBlank = true;
    switch (m_field) {
        case Field::None: return;
        case Field::Number:
            m_numberParser = {};
            m_lineUse = LineUse::Number;
            break;
        case Field::Kinds:
            if (m_kindCount == m_kinds.size()) m_kinds.emplace_back();
            m_kinds[m_kindCount].clear();
            m_kindTooLong = false;
            m_lineUse = LineUse::Kind;
            break;
        case Field::Nine:
            m_lineStart = m_nineArena.size();
            m_lineUse = LineUse::Nine;
            DetailBegins(m_record.tagNineLines, m_nineArena, {});
            break;
        case Field::Text:
            m_lineUse = LineUse::Text;
            BeginTextLine(part);
            return;
    }
    ContinueLongLine(part);
}

void RecordScanner::ContinueLongLine(std::string_view part) {
    if (m_lineUse == LineUse::Drop || m_bClean) return;
    // A text line stays text when blank; any other ends its field.
    if (m_lineBlank && m_lineUse != LineUse::Text) m_lineBlank = AllSpaces(part);
    switch (m_lineUse) {
        case LineUse::Drop: break;
        case LineUse::Number:
            AssignConverted(m_scratch, part);
            m_numberParser.Feed(m_scratch);
            break;
        case LineUse::Kind: {
            // A kind longer than every entry of the dictionary is outside it;
            // only whether the line is blank is left to learn.
            std::string& kind = m_kinds[m_kindCount];
            if (m_kindTooLong) break;
            if (kind.size() + part.size() > LongestKind()) {
                m_kindTooLong = true;
                std::string().swap(kind);
                break;
            }
            AppendConverted(kind, part);
            break;
        }
        case LineUse::Nine: DetailGoesOn(m_record.tagNineLines, m_nineArena, part); break;
        case LineUse::Text:
            DetailGoesOn(m_record.textLines, m_textArena, part);
            if (m_lineInTitle) AppendTitle(part);
            break;
    }
}

void RecordScanner::EndLongLine() {
    const LineUse use = m_lineUse;
    m_lineUse = LineUse::Drop;
    if (use == LineUse::Drop || m_bClean) return;
    switch (use) {
        case LineUse::Drop: break;
        case LineUse::Number:
            if (m_lineBlank)
                m_field = Field::None;
            else
                m_number = m_numberParser.Value();
            break;
        case LineUse::Kind:
            if (m_lineBlank)
                m_field = Field::None;
            else if (m_kindTooLong)
                MarkClean();
            else
                ++m_kindCount;
            break;
        case LineUse::Nine:
            if (m_lineBlank) {
                m_field = Field::None;
                DetailDropped(m_record.tagNineLines, m_nineArena, m_lineStart);
            } else {
                DetailEnds(m_record.tagNineLines, m_nineArena);
            }
            break;
        case LineUse::Text: EndTextLine(); break;
    }
}

void RecordScanner::EndTextLine() {
    if (m_bClean) return;
    DetailEnds(m_record.textLines, m_textArena);
    if (m_lineInTitle) {
        m_titleText.Append(" \n");
        ++m_titleLines;
    }
}

void RecordScanner::BeginTextLine(std::string_view part) {
    DetailBegins(m_record.textLines, m_textArena, part);
    m_lineInTitle = false;
    switch (m_title) {
        case Title::Before:
            if (BeginsWithConverted(part, kTitleStartMarker)) m_title = Title::Inside;
            break;
        case Title::Inside:
            if (BeginsWithConverted(part, kTitleEndMarker)) {
                m_title = Title::After;
                OnTitleClosed();
                break;
            }
            // A record read back is not judged: its title is not kept.
            if (!m_dict) break;
            m_lineInTitle = true;
            *m_titleText.Extend(1) = ' ';
            AppendTitle(part);
            break;
        case Title::After: break;
    }
}

void RecordScanner::DetailBegins(Lines& lines, std::string& arena, std::string_view part) {
    if (m_detail != RecordDetail::Full) return;
    if (!m_buildLines) {
        arena.append(part);
        return;
    }
    lines.emplace_back();
    AppendConverted(lines.back(), part);
}

void RecordScanner::DetailGoesOn(Lines& lines, std::string& arena, std::string_view part) {
    if (m_detail != RecordDetail::Full) return;
    if (!m_buildLines) {
        arena.append(part);
        return;
    }
    // A line grown past kReserveFrom gets room up to the record's end at
    // once, rather than being copied at each doubling of a huge line.
    std::string& line = lines.back();
    const std::size_t size = line.size() + part.size();
    if (size > line.capacity() && size >= kReserveFrom && m_restOfRecord > 0)
        line.reserve(size + static_cast<std::size_t>(std::min<std::uint64_t>(m_restOfRecord, SIZE_MAX - size)));
    AppendConverted(line, part);
}

void RecordScanner::DetailEnds(Lines& lines, std::string& arena) {
    if (m_detail != RecordDetail::Full) return;
    if (!m_buildLines) {
        arena += "\r\n";
        return;
    }
    // A line given room up to the record's end that ended early gives it back.
    std::string& line = lines.back();
    if (line.capacity() > 2 * line.size() + 4096) line.shrink_to_fit();
}

void RecordScanner::DetailDropped(Lines& lines, std::string& arena, std::size_t lineStart) {
    if (m_detail != RecordDetail::Full) return;
    if (m_buildLines)
        lines.pop_back();
    else
        arena.resize(lineStart);
}

void RecordScanner::AppendTitle(std::string_view part) {
    char* out = m_titleText.Extend(part.size());
    for (char c : part) *out++ = static_cast<char>(kOemUpper.t[static_cast<unsigned char>(c)]);
}

void RecordScanner::MarkClean() {
    if (!m_dict) return;
    m_bClean = true;
    m_nineArena.clear();
    m_textArena.clear();
    m_titleText.Clear();
}

std::size_t RecordScanner::LongestKind() {
    // Only a record being judged may drop a kind; a record being read back
    // keeps what it shows.
    if (!m_dict) return SIZE_MAX;
    if (!m_longestKnown) {
        m_longestKind = 0;
        for (int i = 0; i < m_dict->GetCount(); ++i) m_longestKind = std::max(m_longestKind, m_dict->GetAt(i).size());
        m_longestKnown = true;
    }
    return m_longestKind;
}

const DocRecord& RecordScanner::Record() {
    m_record.number = m_number;
    m_record.kinds.resize(m_kindCount);
    for (std::size_t i = 0; i < m_kindCount; ++i) m_record.kinds[i] = m_kinds[i];
    if (m_buildLines) return m_record;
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
    scanner.Record();
    return std::move(scanner.m_record);
}

RecordParser::RecordParser() : m_scanner(NewScanner()) {}

std::unique_ptr<RecordScanner> RecordParser::NewScanner() {
    auto scanner = std::make_unique<RecordScanner>(NoKinds(), RecordDetail::Full);
    scanner->m_dict = nullptr;
    scanner->m_buildLines = true;
    return scanner;
}

RecordParser::~RecordParser() = default;

const CStringDict& RecordParser::NoKinds() {
    static const CStringDict noKinds;
    return noKinds;
}

void RecordParser::Feed(std::string_view bytes) {
    if (m_ended) return;
    m_fed += bytes.size();
    // What may still come after these bytes (and a CR held back).
    m_scanner->m_restOfRecord = m_expected > m_fed ? m_expected - m_fed + 1 : 0;
    // Ctrl+Z ends the input, as it ends it for the reader.
    if (const std::size_t z = bytes.find('\x1A'); z != std::string_view::npos) {
        bytes = bytes.substr(0, z);
        m_ended = true;
    }
    if (!m_head.empty()) {
        // A line's beginning held back: enough of it, or all of it, first.
        const std::size_t lf = bytes.find('\n');
        const std::size_t take = lf == std::string_view::npos ? bytes.size() : lf + 1;
        if (lf == std::string_view::npos && m_head.size() + take < RecordScanner::kMinLinePart && !m_ended) {
            m_head.append(bytes);
            return;
        }
        m_head.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        std::string head;
        head.swap(m_head);
        TakeLines(head, lf == std::string_view::npos && !m_ended);
    }
    TakeLines(bytes, !m_ended);
}

void RecordParser::TakeLines(std::string_view bytes, bool moreComes) {
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) break;
        std::string_view line = bytes.substr(0, lf);
        bytes.remove_prefix(lf + 1);
        if (m_heldCr && line.empty()) {
            // CR LF across two pieces: the line ends.
            m_heldCr = false;
            m_scanner->AddLinePart({}, true);
            continue;
        }
        if (m_heldCr) {
            m_heldCr = false;
            m_scanner->AddLinePart("\r", false);
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        m_scanner->AddLinePart(line, true);
    }
    if (bytes.empty()) return;
    if (!moreComes) {
        // The last line, without a line end.
        if (m_heldCr) {
            m_heldCr = false;
            m_scanner->AddLinePart("\r", false);
        }
        m_scanner->AddLinePart(bytes, true);
        return;
    }
    // A line that goes on in the next piece: its first part must be long
    // enough to tell what the line is, and a CR at its end may be the line
    // end's.
    const bool endsInCr = bytes.back() == '\r';
    if (!m_scanner->InLine() && bytes.size() - (endsInCr ? 1 : 0) < RecordScanner::kMinLinePart) {
        m_head.assign(bytes);
        return;
    }
    if (m_heldCr) {
        m_heldCr = false;
        m_scanner->AddLinePart("\r", false);
    }
    if (endsInCr) {
        bytes.remove_suffix(1);
        m_heldCr = true;
    }
    if (!bytes.empty()) m_scanner->AddLinePart(bytes, false);
}

DocRecord RecordParser::Finish() {
    if (!m_head.empty()) {
        std::string head;
        head.swap(m_head);
        TakeLines(head, false);
    }
    if (m_heldCr) {
        m_heldCr = false;
        m_scanner->AddLinePart("\r", true);
    } else if (m_scanner->InLine()) {
        m_scanner->AddLinePart({}, true);
    }
    m_scanner->Record();
    DocRecord record = std::move(m_scanner->m_record);
    // A fresh scanner: the arenas of a huge record are not kept.
    m_scanner = NewScanner();
    m_ended = false;
    m_expected = m_fed = 0;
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
    // A huge line comes in parts and is never held whole.
    reader.SetPartLimit(std::max(reader.PartLimit(), RecordScanner::kMinLinePart));
    std::uint64_t count = 0;
    std::uint64_t recordBegin = 0;
    record.SetDetail(observer.NextDetail(detail));
    record.Reset();
    std::string_view line;
    bool goesOn = false;
    std::uint64_t lineBegin = 0;
    for (;;) {
        const bool newLine = !record.InLine();
        if (newLine) {
            const auto skip = record.CanSkip();
            if (skip != RecordScanner::Skip::None &&
                !reader.SkipToLineStartingWith('$', skip == RecordScanner::Skip::AddText ? record.TextSink() : nullptr))
                break;
            lineBegin = reader.Position();
        }
        if (!reader.NextPart(line, goesOn)) break;
        if (newLine && !goesOn && line.size() == 2 && Conv(line[0]) == '$' && Conv(line[1]) == '$') {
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
        record.AddLinePart(line, !goesOn);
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
