// Any bytes as a file of kinds to import, read as 866 and as 1251: every line
// comes out normalized, one line per line of the input, the 866 reading is the
// 1251 reading of the converted bytes, and the dictionary that takes the lines
// stores and loads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dict/dict_file.h"
#include "dict/dict_import.h"
#include "dict/string_dict.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/io.h"

namespace {

// Lines of the input as the text reader counts them, worked out apart from it.
std::size_t CountLines(std::string_view input) {
    input = input.substr(0, input.find('\x1A'));
    std::size_t lines = 0;
    for (char c : input) lines += c == '\n';
    if (!input.empty() && input.back() != '\n') ++lines;
    return lines;
}

std::vector<std::string> Import(std::string_view bytes, tovlin::ImportEncoding encoding, std::size_t chunk) {
    // A small buffer puts line ends across refills, and keeps each run cheap.
    tovlin::MemorySource source(bytes, chunk);
    return tovlin::ReadImportLines(source, encoding, 64);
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
    if (dos.size() != CountLines(input) || windows.size() != dos.size()) std::abort();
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
