#include "dict/dict_import.h"

#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "platform/io.h"
#include "platform/line_reader.h"

namespace tovlin {

std::string NormalizeImportLine(std::string line) {
    TrimSpaces(line);
    MakeUpper1251(line);
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

std::vector<std::string> ReadImportFile(const std::string& path, ImportEncoding encoding) {
    FileSource file(path);
    LineReader reader(file);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) {
        std::string s(line);
        if (encoding == ImportEncoding::Dos) OemToAnsiInPlace(s);
        lines.push_back(NormalizeImportLine(std::move(s)));
    }
    return lines;
}

bool AddImportedLines(CStringDict& dict, const std::vector<std::string>& lines) {
    bool added = false;
    for (const auto& line : lines) {
        if (dict.IsNew(line) && dict.Add(line)) added = true;
    }
    return added;
}

}  // namespace tovlin
