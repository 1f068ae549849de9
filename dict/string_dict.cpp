#include "dict/string_dict.h"

#include <algorithm>

#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/message_box.h"

namespace tovlin {

void CAbstractDict::Serialize(Archive&) {}

CStringDict& CStringDict::operator=(const CStringDict& other) {
    if (this != &other) {
        m_entries.clear();
        m_entries.insert(m_entries.end(), other.m_entries.begin(), other.m_entries.end());
    }
    return *this;
}

bool CStringDict::IsNew(const std::string& text) const {
    return std::find(m_entries.begin(), m_entries.end(), text) == m_entries.end();
}

bool CStringDict::Add(std::string text) {
    TrimSpaces(text);
    MakeUpper1251(text);
    if (IsNew(text)) {
        m_entries.push_back(std::move(text));
        return true;
    }
    AppMessageBox("Запись \"" + AnsiToUtf8(text) + "\" уже находится в словаре!", MsgIcon::Error);
    return false;
}

void CStringDict::Sort() {
    // std::string compares through char_traits<char>, which orders as unsigned char.
    std::sort(m_entries.begin(), m_entries.end());
}

void CStringDict::RemoveAt(int index) { m_entries.erase(m_entries.begin() + index); }

void CStringDict::Serialize(Archive& ar) {
    CAbstractDict::Serialize(ar);
    if (ar.IsLoading()) {
        const std::uint32_t count = ar.ReadU32();
        m_entries.clear();
        // A count beyond what the archive can still give is damage: reserve
        // no more than could really follow.
        m_entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, ar.StringsThatFit())));
        for (std::uint32_t i = 0; i < count; ++i) m_entries.push_back(ar.ReadString());
    } else {
        ar.WriteU32(static_cast<std::uint32_t>(m_entries.size()));
        for (const auto& e : m_entries) ar.WriteString(e);
    }
}

}  // namespace tovlin
