#include "dict/string_dict.h"

#include <algorithm>
#include <cstring>  // memset
#include <functional>
#include <new>
#include <stdexcept>

#ifdef __linux__
#include <sys/mman.h>  // madvise
#include <unistd.h>    // sysconf
#endif

#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/message_box.h"

namespace tovlin {

namespace {

constexpr std::size_t kMinIndexSize = 16;
// How many entries are indexed anew between two calls of a caller's tick.
constexpr std::size_t kTickEveryEntries = 64 * 1024;

std::size_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

// Eight bits of a hash for its slot's tag, never 0, which marks a free slot.
std::uint8_t TagOf(std::size_t hash) {
    const std::uint64_t mixed = static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::uint8_t>(1 + (mixed >> 56) % 255);
}

std::size_t LengthPrefixSize(std::size_t length) {
    std::size_t n = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++n;
    }
    return n;
}

}  // namespace

void ClearInPieces(void* data, std::size_t bytes, const std::function<void()>& tick) {
    constexpr std::size_t kPiece = 4u << 20;
    auto* p = static_cast<char*>(data);
    for (std::size_t at = 0; at < bytes; at += kPiece) {
        std::memset(p + at, 0, std::min(kPiece, bytes - at));
        if (tick) tick();
    }
}

void ReleaseInPieces([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes,
                     [[maybe_unused]] const std::function<void()>& tick) {
#ifdef __linux__
    // Freeing a large block gives all its pages back at once, which takes a
    // while on a virtual machine; whole pages inside it go back here first.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    constexpr std::size_t kPiece = 4u << 20;
    for (std::uintptr_t at = first; at < end; at += kPiece) {
        ::madvise(reinterpret_cast<void*>(at), std::min<std::uintptr_t>(kPiece, end - at), MADV_DONTNEED);
        if (tick) tick();
    }
#endif
}

void CAbstractDict::Serialize(Archive&) {}

CStringDict& CStringDict::operator=(const CStringDict& other) {
    if (this != &other) {
        m_text = other.m_text;
        m_offsets = other.m_offsets;
        m_unusedBytes = other.m_unusedBytes;
        m_tags = other.m_tags;
        m_slots = other.m_slots;
        m_indexed = other.m_indexed;
    }
    return *this;
}

std::string_view CStringDict::EntryAt(std::uint32_t offset) const {
    std::size_t at = offset;
    std::size_t length = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(m_text[at++]);
        length |= static_cast<std::size_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) break;
        shift += 7;
    }
    return std::string_view(m_text).substr(at, length);
}

void CStringDict::Append(std::string_view text) {
    const std::size_t offset = m_text.size();
    if (offset + LengthPrefixSize(text.size()) + text.size() > UINT32_MAX) throw std::length_error("dictionary full");
    // The index is grown before anything changes, so a failed allocation
    // leaves the dictionary as it was.
    if (m_indexed && (m_offsets.size() + 1) * 4 > m_tags.size() * 3) RebuildIndex(m_offsets.size() + 1);
    m_offsets.push_back(static_cast<std::uint32_t>(offset));
    try {
        for (std::size_t length = text.size();; length >>= 7) {
            const auto low = static_cast<unsigned char>(length & 0x7F);
            if (length < 0x80) {
                m_text += static_cast<char>(low);
                break;
            }
            m_text += static_cast<char>(low | 0x80);
        }
        m_text.append(text);
    } catch (...) {
        m_text.resize(offset);
        m_offsets.pop_back();
        throw;
    }
    // A loaded file may repeat an entry; the index keeps the first.
    if (m_indexed) Insert(text, static_cast<std::uint32_t>(m_offsets.size() - 1));
}

std::size_t CStringDict::Probe(std::string_view text, std::size_t hash) const {
    const std::size_t mask = m_tags.size() - 1;
    const std::uint8_t tag = TagOf(hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint8_t t = m_tags[slot];
        if (t == 0) return slot;
        if (t == tag && EntryAt(m_offsets[m_slots[slot]]) == text) return slot;
    }
}

void CStringDict::Insert(std::string_view text, std::uint32_t entry) const {
    const std::size_t hash = HashOf(text);
    const std::size_t slot = Probe(text, hash);
    if (m_tags[slot] != 0) return;
    m_tags[slot] = TagOf(hash);
    m_slots[slot] = entry;
}

void CStringDict::RebuildIndex(std::size_t minEntries, const std::function<void()>& tick) const {
    std::size_t size = kMinIndexSize;
    while (size < minEntries * 2) size *= 2;
    // Zero from the start without being cleared here (ZeroedAllocator);
    // with someone to answer, the pages are taken now, in pieces, rather
    // than all at once by the first entries that land on them.
    decltype(m_tags) tags(size);
    decltype(m_slots) slots(size);
    if (tick) {
        ClearInPieces(tags.data(), tags.size() * sizeof tags[0], tick);
        ClearInPieces(slots.data(), slots.size() * sizeof slots[0], tick);
    }
    m_tags.swap(tags);
    m_slots.swap(slots);
    m_indexed = true;
    try {
        for (std::size_t i = 0; i < m_offsets.size(); ++i) {
            if (tick && i % kTickEveryEntries == kTickEveryEntries - 1) tick();
            Insert(EntryAt(m_offsets[i]), static_cast<std::uint32_t>(i));
        }
    } catch (...) {
        m_indexed = false;  // built again on the next lookup
        throw;
    }
}

bool CStringDict::IsNew(std::string_view text) const {
    if (m_offsets.empty()) return true;
    if (!m_indexed) RebuildIndex(m_offsets.size());
    return m_tags[Probe(text, HashOf(text))] == 0;
}

bool CStringDict::Add(std::string text) {
    TrimSpaces(text);
    MakeUpper1251(text);
    if (IsNew(text)) {
        Append(text);
        return true;
    }
    AppMessageBox("Запись \"" + AnsiToUtf8(text) + "\" уже находится в словаре!", MsgIcon::Error);
    return false;
}

void CStringDict::Sort() {
    // string_view compares through char_traits<char>, which orders as unsigned char.
    std::sort(m_offsets.begin(), m_offsets.end(),
              [this](std::uint32_t a, std::uint32_t b) { return EntryAt(a) < EntryAt(b); });
    m_indexed = false;
}

void CStringDict::RemoveAt(int index) {
    const auto at = m_offsets.begin() + index;
    const std::size_t length = EntryAt(*at).size();
    m_unusedBytes += LengthPrefixSize(length) + length;
    m_offsets.erase(at);
    m_indexed = false;
    if (m_unusedBytes > m_text.size() / 2) Compact();
}

void CStringDict::RemoveAt(const std::vector<unsigned>& ascending) {
    if (ascending.empty()) return;
    std::size_t kept = ascending.front();
    auto next = ascending.begin();
    for (std::size_t i = ascending.front(); i < m_offsets.size(); ++i) {
        if (next != ascending.end() && *next == i) {
            const std::size_t length = EntryAt(m_offsets[i]).size();
            m_unusedBytes += LengthPrefixSize(length) + length;
            ++next;
            continue;
        }
        m_offsets[kept++] = m_offsets[i];
    }
    m_offsets.resize(kept);
    m_indexed = false;
    if (m_unusedBytes > m_text.size() / 2) Compact();
}

void CStringDict::RemoveAll() {
    m_text.clear();
    m_offsets.clear();
    m_unusedBytes = 0;
    m_tags.assign(kMinIndexSize, 0);
    m_slots.assign(kMinIndexSize, 0);
    m_indexed = true;
}

void CStringDict::Compact() {
    CStringDict packed;
    packed.m_indexed = false;  // rebuilt once, on the next lookup
    try {
        packed.Reserve(m_offsets.size(), m_text.size() - m_unusedBytes);
        for (std::uint32_t offset : m_offsets) packed.Append(EntryAt(offset));
    } catch (const std::bad_alloc&) {
        // Packing only saves memory; without the memory to do it, the
        // entries stay where they are. So a removal never fails.
        return;
    }
    m_text.swap(packed.m_text);
    m_offsets.swap(packed.m_offsets);
    m_unusedBytes = 0;
    m_indexed = false;
}

void CStringDict::Reserve(std::size_t count, std::size_t bytes, const std::function<void()>& tick) {
    // Length prefixes take a byte each for entries below 128 bytes and a few
    // more beyond; room reserved and never written costs no memory.
    m_text.reserve(m_text.size() + bytes + count * 2);
    m_offsets.reserve(m_offsets.size() + count);
    // The index is sized for them too, unless they are so short that many
    // must be repeats: its memory stays below that of their bytes.
    const std::size_t expected = m_offsets.size() + std::min(count, bytes / 16 + 1);
    if (m_indexed && expected * 4 > m_tags.size() * 3) RebuildIndex(expected, tick);
}

bool CStringDict::operator==(const CStringDict& other) const {
    if (GetCount() != other.GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i) != other.GetAt(i)) return false;
    return true;
}

std::vector<std::string> CStringDict::Entries() const {
    std::vector<std::string> out;
    out.reserve(m_offsets.size());
    for (std::uint32_t offset : m_offsets) out.emplace_back(EntryAt(offset));
    return out;
}

void CStringDict::Serialize(Archive& ar) {
    CAbstractDict::Serialize(ar);
    if (ar.IsLoading()) {
        const std::uint32_t count = ar.ReadU32();
        RemoveAll();
        // A count beyond what the archive can still give is damage: reserve
        // no more than could really follow.
        m_offsets.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, ar.StringsThatFit())));
        for (std::uint32_t i = 0; i < count; ++i) Append(ar.ReadString());
    } else {
        ar.WriteU32(static_cast<std::uint32_t>(m_offsets.size()));
        std::string entry;
        for (std::uint32_t offset : m_offsets) {
            entry.assign(EntryAt(offset));
            ar.WriteString(entry);
        }
    }
}

}  // namespace tovlin
