#include "platform/line_reader.h"

#include <cstring>

namespace tovlin {

LineReader::LineReader(ByteSource& source, std::size_t bufferSize)
    : m_source(source),
      m_buf(new char[bufferSize == 0 ? 1 : bufferSize]),
      m_capacity(bufferSize == 0 ? 1 : bufferSize) {}

bool LineReader::Refill() {
    if (m_eof) return false;
    std::size_t n = m_source.Read(m_buf.get(), m_capacity);
    m_begin = 0;
    m_end = n;
    if (n == 0) {
        m_eof = true;
        return false;
    }
    // Ctrl+Z ends the input, wherever it stands.
    if (const void* z = std::memchr(m_buf.get(), 0x1A, n)) {
        m_end = static_cast<std::size_t>(static_cast<const char*>(z) - m_buf.get());
        m_eof = true;
    }
    return true;
}

bool LineReader::Next(std::string_view& line) {
    m_carry.clear();
    bool carrying = false;
    for (;;) {
        const char* base = m_buf.get();
        if (m_begin < m_end) {
            const char* start = base + m_begin;
            const std::size_t avail = m_end - m_begin;
            const auto* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
            if (lf) {
                const std::size_t len = static_cast<std::size_t>(lf - start);
                m_position += len + 1;
                m_begin += len + 1;
                if (carrying) {
                    m_carry.append(start, len);
                    if (!m_carry.empty() && m_carry.back() == '\r') m_carry.pop_back();
                    line = m_carry;
                } else {
                    line = std::string_view(start, (len > 0 && start[len - 1] == '\r') ? len - 1 : len);
                }
                return true;
            }
            m_carry.append(start, avail);
            m_position += avail;
            m_begin = m_end;
            carrying = true;
        }
        if (!Refill()) {
            if (!carrying) return false;
            line = m_carry;  // last line without a line end
            return true;
        }
    }
}

}  // namespace tovlin
