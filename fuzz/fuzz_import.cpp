// Any bytes as a file of kinds to import, read as 866 and as 1251: each line
// comes out normalized, once, in the order of its first occurrence, as worked
// out here apart from the reader; the 866 reading is the 1251 reading of the
// converted bytes; and the dictionary that takes the lines stores and loads
// back unchanged.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "dict/dict_file.h"
#include "dict/dict_import.h"
#include "dict/string_dict.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/io.h"
#include "tests/support/reference_scan.h"

namespace {

// The distinct normalized lines, split apart from the line reader.
std::vector<std::string> ExpectedLines(std::string_view input, bool dos) {
    std::vector<std::string> lines;
    std::set<std::string> seen;
    for (std::string_view line : tovlin::test::SplitLines(input)) {
        std::string normalized = tovlin::NormalizeImportLine(dos ? tovlin::OemToAnsi(line) : std::string(line));
        if (seen.insert(normalized).second) lines.push_back(std::move(normalized));
    }
    return lines;
}

std::vector<std::string> Import(std::string_view bytes, tovlin::ImportEncoding encoding, std::size_t chunk) {
    // A small buffer puts line ends across refills, and keeps each run cheap.
    tovlin::MemorySource source(bytes, chunk);
    return tovlin::ReadImportLines(source, encoding, 64).Lines();
}

void CheckNormalized(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (!line.empty() && (line.front() == ' ' || line.back() == ' ')) std::abort();
        if (line.find("  ") != std::string::npos || line.find('\n') != std::string::npos) std::abort();
        if (tovlin::Upper1251(line) != line) std::abort();
        if (tovlin::NormalizeImportLine(line) != line) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto dos = Import(input, tovlin::ImportEncoding::Dos, 7);
    const auto windows = Import(input, tovlin::ImportEncoding::Windows, SIZE_MAX);
    if (dos != ExpectedLines(input, true) || windows != ExpectedLines(input, false)) std::abort();
    CheckNormalized(dos);
    CheckNormalized(windows);
    // Line ends, Ctrl+Z and spaces are the same bytes in both code pages.
    if (Import(tovlin::OemToAnsi(input), tovlin::ImportEncoding::Windows, 13) != dos) std::abort();

    tovlin::CStringDict dict;
    tovlin::AddImportedLines(dict, windows);
    const bool added = tovlin::AddImportedLines(dict, dos);
    for (const auto& line : dos)
        if (!line.empty() && dict.IsNew(line)) std::abort();
    // A second import of the same lines adds nothing.
    if (tovlin::AddImportedLines(dict, dos) || (added && dos.empty())) std::abort();

    const std::string bytes = tovlin::DictFileBytes(dict);
    tovlin::MemorySource again(bytes);
    tovlin::Archive ar(again, bytes.size());
    tovlin::CStringDict copy;
    copy.Serialize(ar);
    if (copy.Entries() != dict.Entries()) std::abort();
    return 0;
}
