#pragma once
/// Import of document kinds from a text file, one kind per line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovlin {

class ByteSource;
class CStringDict;

enum class ImportEncoding { Dos, Windows };

/// The two steps of an import.
enum class ImportStep {
    Reading,  ///< the file's lines are read and normalized
    Adding,   ///< the new ones are added to the dictionary
};

/// Hears how far an import has come, and may stop it.
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    /// `done` of `total`: the bytes read of the file's length (0 when it is
    /// not known) while reading, the lines gone through of all while adding.
    /// Called at least every 256 KiB read and every 16 Ki lines added.
    /// Returning false stops the import: it throws ImportCancelled and adds
    /// nothing.
    virtual bool OnProgress(ImportStep step, std::uint64_t done, std::uint64_t total) = 0;
};

/// An import stopped by its ImportProgress.
class ImportCancelled : public std::runtime_error {
public:
    ImportCancelled() : std::runtime_error("import cancelled") {}
};

/// The memory that reading an import file may take: this many times the
/// bytes read so far, and this much besides.
inline constexpr std::uint64_t kImportMemoryPerFileByte = 4;
inline constexpr std::uint64_t kImportMemoryAnyFile = 16u << 20;

/// Lines of an import file, in order, kept together in one buffer: a line
/// costs its bytes and one more.
class ImportedLines {
public:
    ImportedLines() = default;
    /// The given lines, in order (each as Append takes it).
    ImportedLines(const std::vector<std::string>& lines);  // NOLINT: tables of cases read better without the type

    /// Adds a line at the end. A line never holds LF, which ends it in the
    /// file; one that does is refused with std::invalid_argument.
    void Append(std::string_view line);

    std::size_t Count() const { return m_count; }
    /// Bytes of all lines, without their ends.
    std::size_t Bytes() const { return m_text.size() - m_count; }

    /// Calls `f(std::string_view)` for each line, in order.
    template <class F>
    void ForEach(F&& f) const {
        std::string_view rest = m_text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            f(rest.substr(0, end));
            rest.remove_prefix(end + 1);
        }
    }

    /// The lines as strings, for comparisons.
    std::vector<std::string> Lines() const;

    /// Forgets every line and gives their memory back, calling `tick` now
    /// and then, as a large import's buffer takes a while to free. `tick`
    /// may throw; the lines are gone all the same.
    void Release(const std::function<void()>& tick);

private:
    friend ImportedLines ReadImportLines(ByteSource&, ImportEncoding, std::size_t, std::uint64_t, ImportProgress*);

    std::string m_text;  // each line followed by LF
    std::size_t m_count = 0;
};

/// Cuts the line at its first NUL, trims spaces at both ends, upper-cases
/// (1251) and collapses every run of inner spaces into one. Tabs and other
/// control bytes stay.
std::string NormalizeImportLine(std::string line);

/// Reads every text line of `source`, `bufferSize` bytes at a time,
/// converted from 866 when `encoding` is Dos, each normalized; keeps each
/// distinct line once, in the order of its first occurrence (a repeat could
/// never be added). Throws IoError, also when the lines kept would take more
/// memory than kImportMemoryPerFileByte times the bytes read plus
/// `memoryAnyFile`, or one line more than half of kImportMemoryPerFileByte
/// times the source's Length plus `memoryAnyFile` (of `memoryAnyFile` alone
/// for a source that tells no length, which may never end); nothing is
/// returned then.
/// `progress`, when given, hears of each read (ImportStep::Reading).
ImportedLines ReadImportLines(ByteSource& source, ImportEncoding encoding, std::size_t bufferSize = 256 * 1024,
                              std::uint64_t memoryAnyFile = kImportMemoryAnyFile, ImportProgress* progress = nullptr);

/// Reads the file at `path` (a pipe too, which may wait for its writer) as
/// ReadImportLines does. Throws IoError.
ImportedLines ReadImportFile(const std::string& path, ImportEncoding encoding);

/// Adds each line that the dictionary does not hold yet, in order. Returns
/// whether anything was added. Adds nothing when it throws, ImportCancelled
/// included. `progress`, when given, hears how far it has come
/// (ImportStep::Adding).
bool AddImportedLines(CStringDict& dict, const ImportedLines& lines, ImportProgress* progress = nullptr);

}  // namespace tovlin
