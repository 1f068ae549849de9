#include "dict/dict_import.h"

#include <functional>
#include <unordered_set>

#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "platform/io.h"
#include "platform/line_reader.h"

namespace tovlin {

namespace {

// What a kept line is taken to cost besides its bytes: its string object and
// its place in the set of lines seen.
constexpr std::uint64_t kBytesPerLine = 96;
constexpr std::uint64_t kMemoryPerFileByte = 4;
constexpr std::uint64_t kMemoryAnyFile = 16u << 20;

// The lines kept so far, told apart through their position in `lines`, whose
// strings may move as it grows.
struct LineHash {
    const std::vector<std::string>* lines;
    std::size_t operator()(std::size_t i) const { return std::hash<std::string>{}((*lines)[i]); }
};
struct LineEqual {
    const std::vector<std::string>* lines;
    bool operator()(std::size_t a, std::size_t b) const { return (*lines)[a] == (*lines)[b]; }
};

}  // namespace

std::string NormalizeImportLine(std::string line) {
    // dict.dat keeps an entry only up to its first NUL; cut here, or the entry
    // would change (and might double another) the next time it is loaded.
    if (const auto nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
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
    return ReadImportLines(file, encoding);
}

std::vector<std::string> ReadImportLines(ByteSource& source, ImportEncoding encoding, std::size_t bufferSize) {
    LineReader reader(source, bufferSize);
    std::vector<std::string> lines;
    std::unordered_set<std::size_t, LineHash, LineEqual> seen(16, LineHash{&lines}, LineEqual{&lines});
    std::uint64_t charged = 0;
    std::string_view line;
    while (reader.Next(line)) {
        std::string s(line);
        if (encoding == ImportEncoding::Dos) OemToAnsiInPlace(s);
        lines.push_back(NormalizeImportLine(std::move(s)));
        if (!seen.insert(lines.size() - 1).second) {
            lines.pop_back();
            continue;
        }
        // Only distinct lines are kept, and only as many as the file's size
        // allows: a small file must not take unbounded memory.
        charged += kBytesPerLine + lines.back().size();
        if (charged > kMemoryAnyFile && (charged - kMemoryAnyFile) / kMemoryPerFileByte > reader.Position())
            throw IoError("more distinct lines than memory allows for a file of this size");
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
