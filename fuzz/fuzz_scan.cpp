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
#include "scan/scan_engine.h"
#include "tests/support/reference_scan.h"

namespace {

tovlin::CStringDict MakeDict() {
    tovlin::CStringDict d;
    for (const char* k : {"A", "B C", "\xCF\xD0\xC8\xCA\xC0\xC7", ""}) d.Add(k);
    return d;
}

struct Collect : tovlin::ScanObserver {
    std::vector<tovlin::DocRecord> faults;
    void OnFault(const tovlin::DocRecord& r) override { faults.push_back(r); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tovlin::CStringDict dict = MakeDict();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Reference: read every line, split at "$$", parse each record alone.
    std::vector<tovlin::DocRecord> expected;
    {
        tovlin::MemorySource src(input, 7);
        tovlin::LineReader reader(src, 16);
        tovlin::Lines lines, title;
        tovlin::DocRecord rec;
        std::string_view line;
        auto judge = [&] {
            tovlin::test::ParseRecord(lines, rec);
            tovlin::test::ExtractTitleBlock(rec.textLines, title);
            if (tovlin::test::IsTitleError(dict, rec.kinds, title)) expected.push_back(rec);
        };
        while (reader.Next(line)) {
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
    for (auto detail : {tovlin::RecordDetail::Full, tovlin::RecordDetail::Summary}) {
        for (std::size_t buffer : {std::size_t{5}, std::size_t{64}, std::size_t{4096}}) {
            tovlin::MemorySource src(input, 13);
            tovlin::LineReader reader(src, buffer);
            Collect got;
            tovlin::RunScan(reader, dict, got, detail);
            if (got.faults.size() != expected.size()) std::abort();
            for (std::size_t i = 0; i < expected.size(); ++i) {
                tovlin::DocRecord want = expected[i];
                if (detail == tovlin::RecordDetail::Summary) {
                    want.tagNineLines.clear();
                    want.textLines.clear();
                }
                if (!(got.faults[i] == want)) std::abort();
            }
        }
    }
    return 0;
}
