#include "dict/dict_import.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "platform/io.h"
#include "platform/line_reader.h"

namespace tovlin {

namespace {

// Normalizes s[from, end) in place; what follows `from` is one line.
void NormalizeTail(std::string& s, std::size_t from) {
    // dict.dat keeps an entry only up to its first NUL; cut here, or the entry
    // would change (and might double another) the next time it is loaded.
    std::size_t end = s.find('\0', from);
    if (end == std::string::npos) end = s.size();
    while (end > from && s[end - 1] == ' ') --end;
    std::size_t begin = from;
    while (begin < end && s[begin] == ' ') ++begin;
    std::size_t out = from;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = s[i];
        if (c == ' ' && out > from && s[out - 1] == ' ') continue;
        s[out++] = static_cast<char>(UpperAnsi(static_cast<unsigned char>(c)));
    }
    s.resize(out);
}

/// An array of `size` zeros. Taken from calloc, which gets a large block as
/// fresh pages that are zero already: the cost of clearing it is paid page by
/// page as it is filled, not all at once.
template <class T>
class ZeroedArray {
public:
    explicit ZeroedArray(std::size_t size) : m_data(static_cast<T*>(std::calloc(size, sizeof(T)))), m_size(size) {
        if (!m_data) throw std::bad_alloc();
    }
    T& operator[](std::size_t i) { return m_data.get()[i]; }
    const T& operator[](std::size_t i) const { return m_data.get()[i]; }
    std::size_t size() const { return m_size; }
    void swap(ZeroedArray& other) noexcept {
        m_data.swap(other.m_data);
        std::swap(m_size, other.m_size);
    }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> m_data;
    std::size_t m_size;
};

/// The distinct lines of a buffer of LF-ended lines, found by where they
/// start: open addressing with linear probing, 8 bits of each line's hash
/// (0 when free) beside its start, at most half full.
class LineSet {
public:
    /// `tick`, when given, is called now and then while the set grows, which
    /// takes long once it is large; it may throw to stop the growth.
    explicit LineSet(const std::string& text, std::function<void()> tick = {})
        : m_text(text), m_tags(16), m_starts(16), m_tick(std::move(tick)) {}

    /// Remembers the line that starts at `at` and runs to the end of the
    /// text, unless an equal line is known; returns whether it was new.
    bool Insert(std::size_t at) {
        if (at > UINT32_MAX) throw IoError("an import file too large");
        if ((m_count + 1) * 2 > m_tags.size()) Grow();
        const std::string_view line = std::string_view(m_text).substr(at);
        const std::size_t hash = std::hash<std::string_view>{}(line);
        const std::size_t slot = Find(line, hash);
        if (m_tags[slot] != 0) return false;
        m_tags[slot] = Tag(hash);
        m_starts[slot] = static_cast<std::uint32_t>(at);
        ++m_count;
        return true;
    }

    std::size_t MemoryBytes() const { return m_tags.size() * (sizeof(std::uint8_t) + sizeof(std::uint32_t)); }

    /// Forgets every line, giving the memory back while ticking.
    void Clear() {
        ZeroedArray<std::uint8_t> tags(16);
        ZeroedArray<std::uint32_t> starts(16);
        tags.swap(m_tags);
        starts.swap(m_starts);
        m_count = 0;
        Release(tags, starts);
    }

private:
    static std::uint8_t Tag(std::size_t hash) {
        const std::uint64_t mixed = static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::uint8_t>(1 + (mixed >> 56) % 255);
    }

    // A known line, which ends at its LF.
    std::string_view Known(std::uint32_t start) const {
        const std::string_view rest = std::string_view(m_text).substr(start);
        return rest.substr(0, rest.find('\n'));
    }

    std::size_t Find(std::string_view line, std::size_t hash) const {
        const std::size_t mask = m_tags.size() - 1;
        const std::uint8_t tag = Tag(hash);
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            if (m_tags[slot] == 0 || (m_tags[slot] == tag && Known(m_starts[slot]) == line)) return slot;
        }
    }

    void Grow() {
        ZeroedArray<std::uint8_t> tags(m_tags.size() * 2);
        ZeroedArray<std::uint32_t> starts(m_tags.size() * 2);
        if (m_tick) {
            ClearInPieces(&tags[0], tags.size() * sizeof tags[0], m_tick);
            ClearInPieces(&starts[0], starts.size() * sizeof starts[0], m_tick);
        }
        tags.swap(m_tags);
        starts.swap(m_starts);
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (m_tick && i % kTickEverySlots == kTickEverySlots - 1) m_tick();
            if (tags[i] == 0) continue;
            const std::string_view line = Known(starts[i]);
            const std::size_t slot = Find(line, std::hash<std::string_view>{}(line));
            m_tags[slot] = tags[i];
            m_starts[slot] = starts[i];
        }
        Release(tags, starts);
    }

    // Gives a table's memory back while ticking, before it is freed.
    void Release(ZeroedArray<std::uint8_t>& tags, ZeroedArray<std::uint32_t>& starts) const {
        if (!m_tick) return;
        ReleaseInPieces(&tags[0], tags.size() * sizeof tags[0], m_tick);
        ReleaseInPieces(&starts[0], starts.size() * sizeof starts[0], m_tick);
    }

    static constexpr std::size_t kTickEverySlots = 256 * 1024;

    const std::string& m_text;
    ZeroedArray<std::uint8_t> m_tags;
    ZeroedArray<std::uint32_t> m_starts;
    std::size_t m_count = 0;
    std::function<void()> m_tick;
};

}  // namespace

ImportedLines::ImportedLines(const std::vector<std::string>& lines) {
    for (const auto& line : lines) Append(line);
}

void ImportedLines::Release(const std::function<void()>& tick) {
    std::string text;
    text.swap(m_text);
    m_count = 0;
    ReleaseInPieces(text.data(), text.capacity(), tick);
}

void ImportedLines::Append(std::string_view line) {
    if (line.find('\n') != std::string_view::npos) throw std::invalid_argument("an imported line holds LF");
    m_text.append(line);
    m_text += '\n';
    ++m_count;
}

std::vector<std::string> ImportedLines::Lines() const {
    std::vector<std::string> out;
    out.reserve(m_count);
    ForEach([&](std::string_view line) { out.emplace_back(line); });
    return out;
}

std::string NormalizeImportLine(std::string line) {
    NormalizeTail(line, 0);
    return line;
}

namespace {

/// Gives `text` room for `need` bytes as its own growth would (twice the
/// room), copying what it holds in pieces with a call of `tick`, when given,
/// after each: a gigabyte takes a second or more to copy into fresh pages. `tick` may throw;
/// `text` is then as it was.
void GrowAnswering(std::string& text, std::size_t need, const std::function<void()>& tick) {
    constexpr std::size_t kPiece = 4u << 20;
    std::string bigger;
    bigger.reserve(std::max(need, text.capacity() * 2));
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        bigger.append(text, at, kPiece);
        if (tick) tick();
    }
    text.swap(bigger);
    if (tick) ReleaseInPieces(bigger.data(), bigger.capacity(), tick);
}

/// Hands each read of the line reader on to an ImportProgress.
class ReadingProgress : public RefillListener {
public:
    ReadingProgress(ImportProgress& progress, std::uint64_t length) : m_progress(progress), m_length(length) {}
    bool OnRefill(std::uint64_t position) override {
        return m_progress.OnProgress(ImportStep::Reading, position, m_length);
    }

private:
    ImportProgress& m_progress;
    std::uint64_t m_length;
};

constexpr std::size_t kAddingReportEvery = 16 * 1024;

}  // namespace

ImportedLines ReadImportLines(ByteSource& source, ImportEncoding encoding, std::size_t bufferSize,
                              std::uint64_t memoryAnyFile, ImportProgress* progress) {
    ImportedLines lines;
    std::string& text = lines.m_text;
    LineReader reader(source, bufferSize);
    // Growing the set of lines seen takes a while once it is large: the one
    // listening hears of it there too.
    std::function<void()> tick;
    if (progress) {
        tick = [&] {
            if (!progress->OnProgress(ImportStep::Reading, reader.Position(), source.Length())) throw ImportCancelled();
        };
    }
    LineSet seen(text, tick);
    // One line may take half of what the whole file may, the other half being
    // room for the copy its growth makes: a source that tells no size (a
    // pipe, a device) has the constant alone, so that an endless line is
    // refused while it grows, before anything else can check it.
    const std::uint64_t length = source.Length();
    const std::uint64_t budget = length > (UINT64_MAX - memoryAnyFile) / kImportMemoryPerFileByte
                                     ? UINT64_MAX
                                     : length * kImportMemoryPerFileByte + memoryAnyFile;
    reader.SetLineLimit(static_cast<std::size_t>(std::min<std::uint64_t>(budget / 2, SIZE_MAX)));
    std::optional<ReadingProgress> reading;
    if (progress) reader.SetRefillListener(&reading.emplace(*progress, length));
    std::string_view line;
    while (reader.Next(line)) {
        const std::size_t at = text.size();
        if (at + line.size() + 1 > text.capacity()) GrowAnswering(text, at + line.size() + 1, tick);
        text.append(line);
        if (encoding == ImportEncoding::Dos) OemToAnsiInPlace(text.data() + at, line.size());
        NormalizeTail(text, at);
        if (!seen.Insert(at)) {
            text.resize(at);
            continue;
        }
        text += '\n';
        ++lines.m_count;
        // Only distinct lines are kept, and only as many as the file's size
        // allows: a small file must not take unbounded memory.
        const std::uint64_t used = text.capacity() + seen.MemoryBytes();
        if (used > memoryAnyFile && (used - memoryAnyFile) / kImportMemoryPerFileByte > reader.Position())
            throw IoError("more distinct lines than memory allows for a file of this size");
    }
    if (reader.Stopped()) throw ImportCancelled();
    seen.Clear();
    return lines;
}

ImportedLines ReadImportFile(const std::string& path, ImportEncoding encoding) {
    FileSource file(path);
    return ReadImportLines(file, encoding);
}

bool AddImportedLines(CStringDict& dict, const ImportedLines& lines, ImportProgress* progress) {
    const int before = dict.GetCount();
    try {
        if (progress && !progress->OnProgress(ImportStep::Adding, 0, lines.Count())) throw ImportCancelled();
        dict.Reserve(lines.Count(), lines.Bytes(), [&] {
            if (progress && !progress->OnProgress(ImportStep::Adding, 0, lines.Count())) throw ImportCancelled();
        });
        if (progress && !progress->OnProgress(ImportStep::Adding, 0, lines.Count())) throw ImportCancelled();
        std::size_t done = 0;
        lines.ForEach([&](std::string_view line) {
            if (dict.IsNew(line)) dict.Add(std::string(line));
            if (++done % kAddingReportEvery == 0 && progress &&
                !progress->OnProgress(ImportStep::Adding, done, lines.Count()))
                throw ImportCancelled();
        });
    } catch (...) {
        // All or nothing: memory running out half way adds no line.
        while (dict.GetCount() > before) dict.RemoveAt(dict.GetCount() - 1);
        throw;
    }
    return dict.GetCount() > before;
}

}  // namespace tovlin
