#pragma once
/// The scan loop without any window: reads an export (code page 866) line by
/// line, splits it into records at "$$" lines, judges every record with the
/// type-1.5 rule and tells an observer what it finds. Only the record being
/// read is held in memory, and its buffers are reused from record to record.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spill_text.h"
#include "scan/doc_record.h"
#include "scan/export_format.h"
#include "scan/pattern_set.h"

namespace tovlin {

class CStringDict;
class LineReader;
class RecordScanner;

/// How much of a faulty record reaches the observer.
enum class RecordDetail {
    Full,     ///< number, kinds, field 9 and the text
    Summary,  ///< number and kinds only (what a report needs)
};

/// Receives what a scan finds, in file order.
class ScanObserver {
public:
    virtual ~ScanObserver() = default;
    /// A faulty record as the scanner holds it, valid only during the call:
    /// its number and kinds, its field 9 and text as read
    /// (RecordScanner::NineBlock, TextBlock), or the whole record in 1251
    /// (RecordScanner::Record).
    virtual void OnFault(RecordScanner& record) = 0;
    /// After each record closed by "$$" has been judged (and reported when
    /// faulty). `count` is the number of closed records, this one included;
    /// `position` the byte position in the input. Returning false stops the scan.
    virtual bool OnRecordClosed(std::uint64_t count, std::uint64_t position) {
        (void)count;
        (void)position;
        return true;
    }
    /// While a long stretch of input passes without a record closing (a huge
    /// record, or input without line ends): called after about every
    /// kLongStretchBytes of it, with the byte position reached. Returning
    /// false stops the scan.
    virtual bool OnLongStretch(std::uint64_t position) {
        (void)position;
        return true;
    }
    /// The input has ended. The record after the last "$$", if there is one,
    /// is judged after this returns.
    virtual void OnEndOfInput() {}
    /// Asked as each record begins: how much of it to keep should it turn out
    /// faulty. `current` is what the previous record had.
    virtual RecordDetail NextDetail(RecordDetail current) { return current; }
};

/// Input read inside one record between two calls of
/// ScanObserver::OnLongStretch; it is checked each time the reader refills
/// its buffer, so the calls come at most a buffer's length later.
constexpr std::uint64_t kLongStretchBytes = 4u << 20;

enum class ScanResult { Completed, Cancelled };

/// One record as it streams in, parsed and cut into its title block on the fly.
class RecordScanner {
public:
    /// `dict` must outlive the scanner and stay unchanged while it is used.
    explicit RecordScanner(const CStringDict& dict, RecordDetail detail = RecordDetail::Full);

    /// Forgets the current record.
    void Reset();
    /// How much of the records from the next Reset on is kept.
    void SetDetail(RecordDetail detail) { m_nextDetail = detail; }
    RecordDetail Detail() const { return m_detail; }
    /// Takes one line of the record (866, separators excluded).
    void AddLine(std::string_view oemLine);
    /// Takes a line in parts, as LineReader::NextPart gives it: `lineEnds`
    /// on its last part. The first part of a line that has more must hold at
    /// least kMinLinePart bytes. Memory then holds no line whole but one
    /// that the record must show: a line of field 9 or of the text of a
    /// record kept with all its detail, or a kind not longer than the
    /// longest entry of the dictionary.
    void AddLinePart(std::string_view oemPart, bool lineEnds);
    /// Whether the last line taken has more parts to come.
    bool InLine() const { return m_inLine; }
    static constexpr std::size_t kMinLinePart = 128;
    /// Whether any line was taken since the last Reset.
    bool HasLines() const { return m_hasLines; }
    /// The verdict of the type-1.5 rule on the record so far.
    bool IsFault();
    /// The record in 1251 (field 9 and text only with RecordDetail::Full).
    const DocRecord& Record();

    /// The record's number and kinds (1251), as Record() gives them.
    std::int32_t Number() const { return m_number; }
    /// Where the record stands in the input: from its first byte after the
    /// separator before it up to the line that closes it (or the end of the
    /// input). Parse() of those bytes gives Record() with RecordDetail::Full.
    std::uint64_t Begin() const { return m_begin; }
    std::uint64_t End() const { return m_end; }
    void SetPlace(std::uint64_t begin, std::uint64_t end) {
        m_begin = begin;
        m_end = end;
    }
    std::span<const std::string> Kinds() const { return {m_kinds.data(), m_kindCount}; }
    /// Field 9 and the text in one block each, as read (866), every line with
    /// its line end ("\n" or "\r\n"; the last one may have none at the end of
    /// the input). Split at LF, dropping the CR before each LF, they are
    /// Record()'s lines. Valid until Record() or Reset() is called; empty
    /// unless the detail is RecordDetail::Full.
    std::string_view NineBlock() const { return m_nineArena; }
    std::string_view TextBlock() const { return m_textArena; }

    /// What the reader may do with the lines that follow until the next line
    /// beginning with "$": nothing but that line can change the verdict or
    /// the record, so they need not be looked at one by one.
    enum class Skip {
        None,     ///< every line counts
        Drop,     ///< the lines are dropped
        AddText,  ///< the lines are document text past the title block
    };
    Skip CanSkip() const;
    /// Where passed-over text lines go, as they stand in the input.
    std::string* TextSink() { return &m_textArena; }

    /// Up to this many bytes of padded kinds, a record's title is searched
    /// for each kind in turn; past it, for all kinds in one pass.
    static constexpr std::size_t kDirectSearchBytes = 64;

    /// The record held by `oemRecord`, the bytes of one record as they stand
    /// in an export (see Begin()), in 1251 with all its detail.
    static DocRecord Parse(std::string_view oemRecord);

private:
    friend class RecordParser;

    void AddTextLine(std::string_view oemLine);
    void OnTitleClosed();
    // A line that comes in parts: its first part, the ones after, its end.
    void BeginLongLine(std::string_view part);
    void ContinueLongLine(std::string_view part);
    void EndLongLine();
    // A text line's first part: decides what the title block makes of it;
    // and its end.
    void BeginTextLine(std::string_view part);
    void EndTextLine();
    // Appends " LINE" of a title line, upper-cased 1251, and then the rest
    // of it as it comes.
    void AppendTitle(std::string_view part);
    // A kind outside the dictionary: the record cannot be faulty.
    void MarkClean();
    // Field 9 and the text of a record kept with all its detail: raw into
    // their arenas while scanning, converted straight into the record's
    // lines while reading a record back.
    void DetailBegins(Lines& lines, std::string& arena, std::string_view part);
    void DetailGoesOn(Lines& lines, std::string& arena, std::string_view part);
    void DetailEnds(Lines& lines, std::string& arena);
    // A line of field 9 that turned out blank ends the field: it is taken
    // back (it began at `lineStart` in the arena).
    void DetailDropped(Lines& lines, std::string& arena, std::size_t lineStart);
    std::size_t LongestKind();

    RecordDetail m_detail;
    RecordDetail m_nextDetail;
    // Null while parsing a record that is known to be faulty: nothing is judged.
    const CStringDict* m_dict;
    std::uint64_t m_begin = 0, m_end = 0;

    bool m_hasLines = false;
    // The record is known not to be faulty before it ends; nothing more of it
    // is kept or looked at.
    bool m_bClean = false;
    Field m_field = Field::None;
    enum class Title { Before, Inside, After } m_title = Title::Before;
    std::int32_t m_number = 0;
    std::vector<std::string> m_kinds;  // 1251, reused; the first m_kindCount are live
    std::size_t m_kindCount = 0;
    // " LINE \n" of each title line, upper-cased 1251, one after another. A
    // kind, which has no LF, can only be found within one of them.
    SpillText m_titleText;
    std::uint64_t m_titleLines = 0;
    // The line that comes in parts.
    bool m_inLine = false;
    enum class LineUse { Drop, Number, Kind, Nine, Text } m_lineUse = LineUse::Drop;
    bool m_lineBlank = false;     // all spaces so far: it may end the field
    bool m_lineInTitle = false;   // a line of the title block
    bool m_kindTooLong = false;   // longer than any entry of the dictionary
    std::size_t m_lineStart = 0;  // where it begins in field 9's arena
    NumberParser m_numberParser;
    std::size_t m_longestKind = SIZE_MAX;  // unknown until needed
    bool m_longestKnown = false;
    // Reading a record back (RecordParser): the lines are built as they come.
    bool m_buildLines = false;
    // How many bytes of the record may still come after those at hand, when
    // known (0 when not); a line that grows past kReserveFrom gets room for
    // them at once.
    std::uint64_t m_restOfRecord = 0;
    static constexpr std::size_t kReserveFrom = 1 << 20;
    // Field 9 and the text as raw 866 bytes with their line ends ("\n" or
    // "\r\n"), split only when a faulty record is built (Full detail only).
    // Once the record is known to be clean they are dropped and no longer
    // filled, so the text of most records is never copied.
    std::string m_nineArena, m_textArena;
    bool m_bDetailConverted = false;  // the two above are 1251 now

    std::string m_scratch;
    std::string m_padded;  // " KIND " of every kind, upper-cased, one after another
    std::vector<std::size_t> m_paddedEnds;
    PatternSet m_kindPatterns;  // the same, for records with many or long kinds
    DocRecord m_record;
    Lines m_spareLines;  // line buffers kept for reuse
};

/// RecordScanner::Parse() of a record's bytes handed in pieces, as they are
/// read back from where they are kept, so that the whole bytes are never
/// held at once.
class RecordParser {
public:
    RecordParser();
    RecordParser(const RecordParser&) = delete;
    RecordParser& operator=(const RecordParser&) = delete;
    ~RecordParser();

    /// The length of the record's bytes, when known before they come: a
    /// long line then gets its buffer once instead of growing it.
    void Expect(std::uint64_t bytes) { m_expected = bytes; }
    /// The next bytes of the record, right after those fed before.
    void Feed(std::string_view oemBytes);
    /// The record, as Parse() of all the bytes fed gives it. The parser is
    /// empty again afterwards.
    DocRecord Finish();

private:
    static const CStringDict& NoKinds();
    // A scanner that judges nothing and builds the record's lines.
    static std::unique_ptr<RecordScanner> NewScanner();
    void TakeLines(std::string_view bytes, bool moreComes);

    std::unique_ptr<RecordScanner> m_scanner;
    std::string m_head;     // the beginning of a line, too short to tell what it is
    bool m_heldCr = false;  // a CR that ended the last part handed on
    bool m_ended = false;   // Ctrl+Z came
    std::uint64_t m_expected = 0, m_fed = 0;
};

/// Reads `reader` to its end, judging every record against `dict`; takes the
/// reader's refill listener for the time of the scan. Throws IoError when
/// reading fails.
ScanResult RunScan(LineReader& reader, const CStringDict& dict, ScanObserver& observer,
                   RecordDetail detail = RecordDetail::Full);

}  // namespace tovlin
