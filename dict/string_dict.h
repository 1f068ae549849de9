#pragma once
/// The dictionary of document kinds: an ordered list of 1251 entries with
/// linear lookup, and its dict.dat form.

#include <cstddef>
#include <string>
#include <vector>

namespace tovlin {

class Archive;

/// Base class of dictionaries; holds no data.
class CAbstractDict {
public:
    virtual ~CAbstractDict() = default;
    /// Does nothing; derived dictionaries read or write their entries.
    virtual void Serialize(Archive& ar);
};

/// The dictionary of document kinds ("Словарь видов документов").
class CStringDict : public CAbstractDict {
public:
    CStringDict() = default;
    CStringDict(const CStringDict& other) = default;
    CStringDict& operator=(const CStringDict& other);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    /// Entry at `index`, which must be below GetCount().
    const std::string& GetAt(int index) const { return m_entries[static_cast<std::size_t>(index)]; }
    /// True when no entry equals `text` byte for byte (no trimming, no casing).
    bool IsNew(const std::string& text) const;
    /// Trims spaces at both ends, upper-cases and appends the text unless it is
    /// already present; a duplicate is reported through AppMessageBox.
    bool Add(std::string text);
    /// Ascending byte-wise order over unsigned bytes, a prefix first.
    void Sort();
    void RemoveAt(int index);
    void RemoveAll() { m_entries.clear(); }
    /// Loads (entries as stored, no checks) or stores the entries. On a damaged
    /// archive throws ArchiveError; the entries read before the damage stay.
    void Serialize(Archive& ar) override;

    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};

}  // namespace tovlin
