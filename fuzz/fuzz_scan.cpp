// Any bytes as an export: the streaming scan must not crash and must agree,
// record for record, with parsing each record's lines separately.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "platform/io.h"
#include "platform/line_reader.h"
#include "review/error_list.h"
#include "scan/scan_engine.h"
#include "tests/support/memory_scratch.h"
#include "tests/support/reference_scan.h"

namespace {

tovlin::CStringDict MakeDict() {
    tovlin::CStringDict d;
    // Many short kinds in one record, or one long one, make the rule search
    // all kinds of the record in one pass.
    for (const char* k : {"A", "B C", "\xCF\xD0\xC8\xCA\xC0\xC7", "", "A A",
                          "LONG KIND THAT TAKES THE RULE PAST ITS DIRECT SEARCH OF EACH KIND IN TURN"})
        d.Add(k);
    return d;
}

// Keeps each fault twice: as the scanner builds it line by line, and as the
// window's error list keeps it (the blocks as read, written out in pieces,
// read back, converted and split when opened). The list's scratch space is
// memory here, with its bound between the write buffer and direct writes.
// A fault's place in the export, read back whole and in pieces, must give
// the record the scanner built too.
struct Collect : tovlin::ScanObserver {
    explicit Collect(std::string_view input) : input(input) {}
    std::string_view input;
    std::vector<tovlin::DocRecord> faults;
    tovlin::ErrorList stored{tovlin::test::MemoryScratchFactory()};
    void OnFault(tovlin::RecordScanner& r) override {
        stored.Add(r.Number(), r.Kinds(), r.NineBlock(), r.TextBlock());
        faults.push_back(r.Record());
        if (r.Detail() != tovlin::RecordDetail::Full) return;
        const std::string_view bytes = input.substr(r.Begin(), r.End() - r.Begin());
        if (!(tovlin::RecordScanner::Parse(bytes) == faults.back())) std::abort();
        tovlin::RecordParser parser;
        for (std::size_t at = 0; at < bytes.size(); at += 7) parser.Feed(bytes.substr(at, 7));
        if (!(parser.Finish() == faults.back())) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tovlin::CStringDict dict = MakeDict();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Reference: split the lines apart from the line reader and the engine,
    // split at "$$", parse each record alone.
    std::vector<tovlin::DocRecord> expected;
    {
        tovlin::Lines lines, title;
        tovlin::DocRecord rec;
        auto judge = [&] {
            tovlin::test::ParseRecord(lines, rec);
            tovlin::test::ExtractTitleBlock(rec.textLines, title);
            if (tovlin::test::IsTitleError(dict, rec.kinds, title)) expected.push_back(rec);
        };
        for (std::string_view line : tovlin::test::SplitLines(input)) {
            std::string s = tovlin::OemToAnsi(line);
            if (s == "$$") {
                judge();
                lines.clear();
            } else {
                lines.push_back(std::move(s));
            }
        }
        if (!lines.empty()) judge();
    }
    // Tiny buffers put lines and markers across refills, and the shortest
    // parts of a line cut lines of more than 128 bytes; which ones an input
    // gets follows from its length, so mutations try them all.
    const std::size_t buffers[] = {5, 64, 4096};
    const std::size_t parts[] = {128, 131, tovlin::LineReader::kDefaultPartLimit};
    for (auto detail : {tovlin::RecordDetail::Full, tovlin::RecordDetail::Summary}) {
        for (std::size_t buffer : {buffers[size % 3]}) {
            tovlin::MemorySource src(input, 13);
            tovlin::LineReader reader(src, buffer);
            reader.SetPartLimit(parts[size / 3 % 3]);
            Collect got(input);
            // Read back in pieces of a few bytes, which cut lines and their
            // CR LF anywhere.
            got.stored.SetReadPieceSize(1 + size % 7);
            tovlin::RunScan(reader, dict, got, detail);
            if (got.faults.size() != expected.size() || got.stored.Stored() != expected.size()) std::abort();
            for (std::size_t i = 0; i < expected.size(); ++i) {
                tovlin::DocRecord want = expected[i];
                if (detail == tovlin::RecordDetail::Summary) {
                    want.tagNineLines.clear();
                    want.textLines.clear();
                }
                if (!(got.faults[i] == want) || !(got.stored.Record(i) == want) || got.stored.Number(i) != want.number)
                    std::abort();
            }
        }
    }
    return 0;
}
