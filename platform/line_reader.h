#pragma once
/// Text-mode line reader: a line ends at LF, a CR right before the LF belongs
/// to the line end, a lone CR stays in the line, Ctrl+Z (0x1A) ends the input,
/// lines have no length limit and the last line needs no line end.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io.h"

namespace tovlin {

/// Hears from a LineReader each time it goes to its source for more bytes.
class RefillListener {
public:
    virtual ~RefillListener() = default;
    /// `position`: the bytes taken so far. Returning false stops the reader
    /// for good: it reads nothing more and answers as at the end of the input.
    virtual bool OnRefill(std::uint64_t position) = 0;
};

class LineReader {
public:
    static constexpr std::size_t kDefaultBuffer = 256 * 1024;

    explicit LineReader(ByteSource& source, std::size_t bufferSize = kDefaultBuffer);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    /// Fetches the next line without its line end. The view stays valid until
    /// the next call. Returns false at the end of the input; throws IoError.
    bool Next(std::string_view& line);

    /// As Next, but a line longer than PartLimit() comes in parts, so that it
    /// is never held whole: every part but a line's last holds at least
    /// PartLimit() - 1 bytes, and `goesOn` tells whether more of the line
    /// follows. Joined, a line's parts are the line Next would give. A CR
    /// that ends a part may begin the line end; it waits for the next part.
    /// LineLimit() does not apply.
    bool NextPart(std::string_view& part, bool& goesOn);
    static constexpr std::size_t kDefaultPartLimit = 1 << 20;
    void SetPartLimit(std::size_t bytes) { m_partLimit = bytes == 0 ? 1 : bytes; }
    std::size_t PartLimit() const { return m_partLimit; }

    /// Passes over whole lines until one that begins with the byte `first`,
    /// and stops before it, so that Next() returns it. The lines passed over
    /// are appended to `skipped` (when given) exactly as they stand in the
    /// input, line ends included. Returns false when the input ends first.
    /// Call it only between lines, not after a Next() that returned false.
    bool SkipToLineStartingWith(char first, std::string* skipped = nullptr);

    /// Bytes of the input taken so far, line ends included.
    std::uint64_t Position() const { return m_position; }

    /// Calls `listener` (or no one, when null) before each read from the
    /// source; it must outlive its use.
    void SetRefillListener(RefillListener* listener) { m_listener = listener; }
    /// Whether the listener stopped the reader; a line cut short by the stop
    /// was not returned.
    bool Stopped() const { return m_stopped; }

    /// The longest line Next may return: one that runs on past `bytes` makes
    /// Next throw IoError (EFBIG) as soon as it does, before it takes more
    /// memory. Unlimited unless set.
    void SetLineLimit(std::size_t bytes) { m_lineLimit = bytes; }
    std::size_t LineLimit() const { return m_lineLimit; }

private:
    bool Refill();
    void Take(std::size_t n, std::string* skipped);
    [[noreturn]] void ThrowLineTooLong() const;

    ByteSource& m_source;
    std::unique_ptr<char[]> m_buf;
    std::size_t m_capacity;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_stopped = false;
    RefillListener* m_listener = nullptr;
    std::string m_carry;  // a line that runs across buffer refills
    std::size_t m_lineLimit = SIZE_MAX;
    std::size_t m_partLimit = kDefaultPartLimit;
    bool m_inPart = false;  // a line handed out in parts goes on
    bool m_heldCr = false;  // a CR at the end of the last part, not handed out yet
    std::uint64_t m_position = 0;
};

}  // namespace tovlin
