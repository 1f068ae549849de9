/*
 * New bytes gather in m_memory and move to the scratch file in batches, so the file holds the
 * earlier bytes and memory the tail.
 */
#include "platform/spill_text.h"

namespace tovlin {

SpillText::SpillText(std::size_t memoryBytes, ScratchFactory makeScratch)
    : m_memoryBytes(memoryBytes), m_makeScratch(std::move(makeScratch)) {}

SpillText::~SpillText() = default;

char* SpillText::Extend(std::size_t n) {
    // With a bound of 10, 8 bytes held and 5 asked for, the 8 go to disk first; an empty buffer
    // takes even a larger piece whole.
    if (!m_memory.empty() && m_memory.size() + n > m_memoryBytes) Flush();
    const std::size_t at = m_memory.size();
    m_memory.resize(at + n);
    return m_memory.data() + at;
}

void SpillText::Flush() {
    if (m_memory.empty()) return;
    if (!m_disk) m_disk = m_makeScratch();
    m_disk->Append(m_memory.data(), m_memory.size());
    m_memory.clear();
}

void SpillText::Clear() {
    m_memory.clear();
    m_disk.reset();
    // What a huge run left behind is not kept for the next one.
    if (m_piece.capacity() > 0) std::string().swap(m_piece);
}

std::uint64_t SpillText::Size() const { return (m_disk ? m_disk->Size() : 0) + m_memory.size(); }

}  // namespace tovlin
