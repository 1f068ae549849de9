#pragma once
/// The dictionary of document kinds: an ordered list of 1251 entries with a
/// hash index for lookups, and its dict.dat form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>  // calloc, free
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovlin {

class Archive;

/// Memory from calloc for a vector made at its size: a large block comes as
/// fresh pages that are zero already, so the zeros a vector of a size starts
/// with cost nothing up front, each page being cleared by the system when
/// first written. Elements made without a value are left as they come, zero.
/// Only for vectors that never grow within their capacity (clear, then
/// resize), which would leave old values.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U>
    void construct(U*) noexcept {}  // zero already
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

/// Writes zeros over `bytes` bytes at `data`, a piece at a time, calling
/// `tick`, when given, after each: fresh pages cost the system a fault each
/// when first written, which on a large block adds up to seconds.
void ClearInPieces(void* data, std::size_t bytes, const std::function<void()>& tick);

/// Gives the pages of `bytes` bytes at `data` back to the system, a piece at
/// a time, calling `tick`, when given, after each; the bytes are lost and
/// the block is then freed at little cost. Where the system has no way to
/// do so (not Linux), does nothing.
void ReleaseInPieces(void* data, std::size_t bytes, const std::function<void()>& tick);

/// Base class of dictionaries; holds no data.
class CAbstractDict {
public:
    virtual ~CAbstractDict() = default;
    /// Does nothing; derived dictionaries read or write their entries.
    virtual void Serialize(Archive& ar);
};

/// The dictionary of document kinds ("Словарь видов документов").
///
/// The entries keep an order of their own (appended, sorted on request) and
/// live in one buffer of up to 4 GB, each behind its length, so that a
/// million short kinds cost little more than their bytes. A hash index over
/// them answers IsNew without walking the list; it is rebuilt lazily after a
/// sort or a removal.
class CStringDict : public CAbstractDict {
public:
    CStringDict() = default;
    CStringDict(const CStringDict& other) = default;
    CStringDict& operator=(const CStringDict& other);

    int GetCount() const { return static_cast<int>(m_offsets.size()); }
    /// Entry at `index`, which must be below GetCount(). The view stays valid
    /// until the dictionary is next changed.
    std::string_view GetAt(int index) const { return EntryAt(m_offsets[static_cast<std::size_t>(index)]); }
    /// True when no entry equals `text` byte for byte (no trimming, no casing).
    bool IsNew(std::string_view text) const;
    /// Trims spaces at both ends, upper-cases and appends the text unless it is
    /// already present; a duplicate is reported through AppMessageBox.
    bool Add(std::string text);
    /// Ascending byte-wise order over unsigned bytes, a prefix first.
    void Sort();
    void RemoveAt(int index);
    /// Removes the entries at `ascending` (increasing indices, each below
    /// GetCount()) in one pass: what RemoveAt of each, from the last to the
    /// first, does.
    void RemoveAt(const std::vector<unsigned>& ascending);
    void RemoveAll();
    /// Loads (entries as stored, no checks) or stores the entries. On a damaged
    /// archive throws ArchiveError; the entries read before the damage stay.
    void Serialize(Archive& ar) override;

    /// Makes room for `count` more entries of `bytes` bytes in all, so that a
    /// large import grows the storage once. The room costs nothing until it
    /// is filled; `tick`, when given, is called now and then while the
    /// entries already held are indexed anew, and may throw to stop (the
    /// dictionary stays as it was).
    void Reserve(std::size_t count, std::size_t bytes, const std::function<void()>& tick = {});

    /// A copy of the entries, in order.
    std::vector<std::string> Entries() const;
    /// Appends `text` as it is, as loading does: no trimming, no casing, no
    /// duplicate check.
    void AppendAsStored(std::string_view text) { Append(text); }
    /// The same entries in the same order.
    bool operator==(const CStringDict& other) const;

    /// Lets the user edit a copy in the dictionary editor dialog, with the
    /// window caption and the entry column's title given in UTF-8, and takes
    /// the copy over when the dialog ends with OK after a change. Returns
    /// whether it did. Part of the window program: it is defined beside the
    /// dialog (dict/string_dict_ui.cpp).
    bool EditInDialog(const std::string& caption, const std::string& columnTitle);

private:
    std::string_view EntryAt(std::uint32_t offset) const;
    /// Appends without any check.
    void Append(std::string_view text);
    /// Slot of `text` in the index, or of the empty slot where it would go.
    std::size_t Probe(std::string_view text, std::size_t hash) const;
    /// Indexes entry number `entry`, holding `text`, unless `text` is indexed.
    void Insert(std::string_view text, std::uint32_t entry) const;
    void RebuildIndex(std::size_t minEntries, const std::function<void()>& tick = {}) const;
    void Compact();

    // Each entry as its length (7 bits a byte, low bits first) and its bytes;
    // entries removed leave their bytes behind until Compact().
    std::string m_text;
    // Where each entry starts in m_text, in list order.
    std::vector<std::uint32_t> m_offsets;
    std::size_t m_unusedBytes = 0;
    // Open addressing with linear probing, a power of two in size, half full
    // when built and at most three quarters full: for each slot eight bits of
    // the hash of its entry (0 when free), so that a miss rarely looks at an
    // entry's bytes, and the entry's number. Valid only while m_indexed.
    mutable std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> m_tags;
    mutable std::vector<std::uint32_t, ZeroedAllocator<std::uint32_t>> m_slots;
    mutable bool m_indexed = true;
};

}  // namespace tovlin
