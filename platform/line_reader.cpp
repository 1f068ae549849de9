/*
 * Splits a byte source into lines through one fixed buffer. Next, NextPart and
 * SkipToLineStartingWith consume the unread range from m_begin to m_end and call Refill once it is
 * empty. Refill overwrites the buffer, so a line that runs on is first saved in m_carry. A line
 * that lies whole in the buffer comes back as a view straight into it, others as a view of
 * m_carry, which is why a view lasts only until the next call. m_position moves along with
 * m_begin, so bytes still buffered are not counted.
 */
#include "platform/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tovlin {

LineReader::LineReader(ByteSource& source, std::size_t bufferSize)
    : m_source(source),
      m_buf(new char[bufferSize == 0 ? 1 : bufferSize]),
      m_capacity(bufferSize == 0 ? 1 : bufferSize) {}

// Must be called only with the buffer used up, since the read overwrites it. m_eof is final: after
// the end, a stop or a Ctrl+Z, the source is not read again.
bool LineReader::Refill() {
    if (m_eof) return false;
    if (m_listener && !m_listener->OnRefill(m_position)) {
        m_stopped = true;
        m_eof = true;
        return false;
    }
    std::size_t n = m_source.Read(m_buf.get(), m_capacity);
    m_begin = 0;
    m_end = n;
    if (n == 0) {
        m_eof = true;
        return false;
    }
    // Ctrl+Z ends the input, wherever it stands.
    if (const void* z = std::memchr(m_buf.get(), 0x1A, n)) {
        // A Ctrl+Z as the first byte leaves an empty range while the result is still true, so
        // callers check the range again before they use it.
        m_end = static_cast<std::size_t>(static_cast<const char*>(z) - m_buf.get());
        m_eof = true;
    }
    return true;
}

void LineReader::ThrowLineTooLong() const {
    throw IoError("a line longer than " + std::to_string(m_lineLimit) + " bytes", EFBIG);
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
            // The line so far with this part of it; a CR at its end may be
            // the line end's.
            const std::size_t part = lf ? static_cast<std::size_t>(lf - start) : avail;
            const std::size_t length = m_carry.size() + part;
            if (length > m_lineLimit) {
                // With a limit of 5, "abcde\r" is one byte over but passes, as the CR may belong
                // to the line end; "abcdef" throws. When part is 0, m_carry cannot be empty,
                // because length is above the limit.
                const bool endsInCr = part > 0 ? start[part - 1] == '\r' : m_carry.back() == '\r';
                if (length - m_lineLimit > (endsInCr ? 1u : 0u)) ThrowLineTooLong();
            }
            if (lf) {
                const std::size_t len = static_cast<std::size_t>(lf - start);
                m_position += len + 1;
                m_begin += len + 1;
                if (carrying) {
                    m_carry.append(start, len);
                    // The CR may have come with the previous buffer: "abc\r" and then "\n" gives
                    // len 0, and the CR to drop is already in m_carry.
                    if (!m_carry.empty() && m_carry.back() == '\r') m_carry.pop_back();
                    line = m_carry;
                } else {
                    line = std::string_view(start, (len > 0 && start[len - 1] == '\r') ? len - 1 : len);
                }
                return true;
            }
            // Grown by doubling as append would, but never past the limit.
            if (m_carry.capacity() < length)
                m_carry.reserve(std::max(length, std::min(2 * m_carry.capacity(), m_lineLimit)));
            m_carry.append(start, avail);
            m_position += avail;
            m_begin = m_end;
            carrying = true;
        }
        if (!Refill()) {
            if (!carrying || m_stopped) return false;
            line = m_carry;  // last line without a line end
            return true;
        }
    }
}

bool LineReader::NextPart(std::string_view& part, bool& goesOn) {
    m_carry.clear();
    // The CR held back from the last part opens this one, so that it is dropped if an LF follows
    // and kept otherwise.
    if (m_heldCr) {
        m_carry.push_back('\r');
        m_heldCr = false;
    }
    for (;;) {
        if (m_begin < m_end) {
            const char* start = m_buf.get() + m_begin;
            const std::size_t avail = m_end - m_begin;
            if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', avail))) {
                const auto len = static_cast<std::size_t>(lf - start);
                m_position += len + 1;
                m_begin += len + 1;
                if (m_carry.empty()) {
                    part = std::string_view(start, (len > 0 && start[len - 1] == '\r') ? len - 1 : len);
                } else {
                    m_carry.append(start, len);
                    if (m_carry.back() == '\r') m_carry.pop_back();
                    part = m_carry;
                }
                goesOn = false;
                m_inPart = false;
                return true;
            }
            m_carry.append(start, avail);
            m_position += avail;
            m_begin = m_end;
            // Tested only after the whole rest of the buffer is added, so a part may pass the
            // limit by almost one buffer.
            if (m_carry.size() >= m_partLimit) {
                if (m_carry.back() == '\r') {
                    m_carry.pop_back();
                    // With a limit of 4, "abc\r" gives "abc" now; if "\n" comes next, the
                    // following call returns an empty last part with goesOn false.
                    m_heldCr = true;
                }
                part = m_carry;
                goesOn = true;
                m_inPart = true;
                return true;
            }
        }
        if (!Refill()) {
            // When the input ends right after a part, m_inPart brings one more, empty part, so
            // that the caller sees goesOn turn false.
            if (m_stopped || (m_carry.empty() && !m_inPart)) return false;
            // The last line, without a line end.
            part = m_carry;
            goesOn = false;
            m_inPart = false;
            return true;
        }
    }
}

void LineReader::Take(std::size_t n, std::string* skipped) {
    if (skipped) skipped->append(m_buf.get() + m_begin, n);
    m_begin += n;
    m_position += n;
}

bool LineReader::SkipToLineStartingWith(char first, std::string* skipped) {
    bool inLine = false;  // within a line that is being passed over
    for (;;) {
        if (m_begin == m_end && !Refill()) return false;
        if (m_begin == m_end) continue;
        const char* base = m_buf.get();
        if (inLine) {
            const auto* lf = static_cast<const char*>(std::memchr(base + m_begin, '\n', m_end - m_begin));
            if (!lf) {
                Take(m_end - m_begin, skipped);
                continue;
            }
            Take(static_cast<std::size_t>(lf - (base + m_begin)) + 1, skipped);
            inLine = false;
            continue;
        }
        // At the start of a line.
        if (base[m_begin] == first) return true;
        // Starting one past m_begin keeps p[-1] inside the unread range.
        std::size_t from = m_begin + 1;
        while (from < m_end) {
            const auto* p = static_cast<const char*>(std::memchr(base + from, first, m_end - from));
            if (!p) break;
            if (p[-1] == '\n') {
                Take(static_cast<std::size_t>(p - (base + m_begin)), skipped);
                return true;
            }
            from = static_cast<std::size_t>(p - base) + 1;
        }
        // Nothing here: pass over the rest of the buffer; the line it ends in
        // does not begin with `first` (or it would have been found).
        Take(m_end - m_begin, skipped);
        // Take moved m_begin but not m_end, so this is still the last byte passed over.
        inLine = base[m_end - 1] != '\n';
    }
}

}  // namespace tovlin
