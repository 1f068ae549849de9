/*
 * Checks how LineReader turns raw bytes into lines, mostly by running the same input through many
 * buffer and chunk sizes and expecting identical results. A MemorySource hands over the input in
 * pieces of at most the chunk size, the reader gathers them in a buffer of the size under test,
 * and the test compares the lines, positions or skipped text that come out. The expected rules sit
 * in tables: LF and CR LF end a line, a lone CR is content, and Ctrl+Z ends the input. Limits,
 * listeners and the like are set on a reader before its first read. The later tests use two small
 * fakes, one that fails on its second read and one that can stop the reader at a chosen refill.
 */
#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_text.h"

namespace tovlin {
namespace {

// Copies each line into its own string, so the result does not depend on how long the reader keeps
// the bytes behind the view.
std::vector<std::string> ReadAll(std::string_view input, std::size_t bufferSize = LineReader::kDefaultBuffer,
                                 std::size_t chunk = SIZE_MAX) {
    MemorySource source(input, chunk);
    LineReader reader(source, bufferSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    // One more call after the first false shows that the end is a lasting state, also after a
    // Ctrl+Z with further bytes behind it.
    EXPECT_FALSE(reader.Next(line)) << "the end of the input must stay the end";
    return lines;
}

// Where a reader that read all of `input` stands.
std::uint64_t ReadPosition(std::string_view input) {
    MemorySource source(input);
    LineReader reader(source);
    std::string_view line;
    while (reader.Next(line)) {}
    return reader.Position();
}

// Hex makes CR, NUL and high bytes readable in a failure message, and the brackets tell one empty
// line from no lines.
std::string Show(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "[" + test::Hex(l) + "]";
    return s;
}

struct LineCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

const std::vector<LineCase>& LineCases() {
    // A hex escape takes in every hex digit that follows, so literals where a to f come right
    // after \x1A are split there. The NUL case passes its length of 6 because a string built from
    // a plain pointer would end at the first NUL.
    static const std::vector<LineCase> cases = {
        {"LF", "a\nbc\n", {"a", "bc"}},
        {"CR LF", "a\r\nbc\r\n", {"a", "bc"}},
        {"lone CR inside a line", "a\rb\n", {"a\rb"}},
        {"CR CR LF keeps one CR", "a\r\r\nb", {"a\r", "b"}},
        {"CR at the very end", "a\r", {"a\r"}},
        {"last line without line end", "a\nb", {"a", "b"}},
        {"no extra line after the last line end", "a\n", {"a"}},
        {"empty input", "", {}},
        {"one empty line", "\n", {""}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"empty line between", "a\n\nb\n", {"a", "", "b"}},
        {"Ctrl+Z inside a line",
         "ab\x1A"
         "cd\nef\n",
         {"ab"}},
        {"Ctrl+Z after a line end",
         "ab\n\x1A"
         "cd\n",
         {"ab"}},
        {"Ctrl+Z first",
         "\x1A"
         "ab\n",
         {}},
        {"Ctrl+Z last", "ab\n\x1A", {"ab"}},
        {"CR before Ctrl+Z stays", "ab\r\x1A\n", {"ab\r"}},
        {"NUL bytes kept", std::string("a\0b\n\0\n", 6), {std::string("a\0b", 3), std::string("\0", 1)}},
        {"high bytes kept", "\x80\xFF\xC4\n", {"\x80\xFF\xC4"}},
    };
    return cases;
}

TEST(LineReader, LineEnds) {
    for (const auto& c : LineCases()) EXPECT_EQ(ReadAll(c.input), c.lines) << c.name << ": " << Show(ReadAll(c.input));
}

// Every split of the input between reads and every buffer size, so that a CR
// LF pair, a Ctrl+Z or a line end falls on each possible edge.
TEST(LineReader, SameLinesAtEveryBufferEdge) {
    for (const auto& c : LineCases())
        for (std::size_t buffer = 1; buffer <= 8; ++buffer)
            for (std::size_t chunk = 1; chunk <= 8; ++chunk) {
                // With chunk 2 and a buffer of at least 2, "a\r\nbc\r\n" arrives as "a\r", "\nb",
                // "c\r", "\n". A reader that decided about the CR before seeing the next byte
                // would give "a\r" here.
                const auto lines = ReadAll(c.input, buffer, chunk);
                EXPECT_EQ(lines, c.lines)
                    << c.name << ", buffer " << buffer << ", chunk " << chunk << ": " << Show(lines);
            }
}

// Lines in parts, joined, are the lines; no part but a line's last is
// shorter than the limit less a CR that waits for the next part.
TEST(LineReader, PartsOfLinesJoinToTheLines) {
    std::vector<LineCase> cases = LineCases();
    // These two have no expected lines written down. They are filled in below from Next(), so for
    // them the test demands that joined parts equal what Next() gives.
    cases.push_back({"long lines", "abcdefghij\r\nklmnopqrstuvw\rxyz\r\r\n\n12345678", {}});
    cases.push_back({"a long last line ending in CR", "abcdefghij\r", {}});
    cases.back().lines = ReadAll(cases.back().input);
    cases[cases.size() - 2].lines = ReadAll(cases[cases.size() - 2].input);
    for (const auto& c : cases)
        for (std::size_t buffer = 1; buffer <= 6; ++buffer)
            for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{5}, SIZE_MAX})
                for (std::size_t limit = 1; limit <= 6; ++limit) {
                    SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(buffer) + ", chunk " +
                                 std::to_string(chunk) + ", limit " + std::to_string(limit));
                    MemorySource source(c.input, chunk);
                    LineReader reader(source, buffer);
                    reader.SetPartLimit(limit);
                    std::vector<std::string> lines;
                    std::string line;
                    std::string_view part;
                    // Tells whether the part just given is followed by more of the same line. Only
                    // a part with this false completes a line, even if that part is empty.
                    bool goesOn = false;
                    while (reader.NextPart(part, goesOn)) {
                        line += part;
                        if (goesOn) {
                            // A part may fall one byte short when a CR is held back until the next
                            // byte shows whether it belongs to a line end. With limit 3, "ab" is
                            // long enough (2 + 1 >= 3) but "a" is not.
                            EXPECT_GE(part.size() + 1, limit);
                            continue;
                        }
                        lines.push_back(line);
                        line.clear();
                    }
                    // The call that reports the end must also leave this false, or a caller would
                    // wait for the rest of a line that never comes.
                    EXPECT_FALSE(goesOn);
                    EXPECT_FALSE(reader.NextPart(part, goesOn)) << "the end of the input must stay the end";
                    EXPECT_EQ(lines, c.lines) << Show(lines);
                    // Handing out lines in parts must not change the count: the reader ends where
                    // one driven by Next() ends, line ends included.
                    EXPECT_EQ(reader.Position(), ReadPosition(c.input));
                }
}

TEST(LineReader, CrLfSplitAcrossRefills) {
    // "abc\r" fills the first read exactly; the LF comes with the next one.
    EXPECT_EQ(ReadAll("abc\r\ndef\r\n", 4, 4), (std::vector<std::string>{"abc", "def"}));
    // Eight letters do not fit a buffer of 3, so the line has to be gathered over several reads
    // before its CR LF turns up.
    EXPECT_EQ(ReadAll("abcdefgh\r\nx", 3, 2), (std::vector<std::string>{"abcdefgh", "x"}));
}

TEST(LineReader, LineMuchLongerThanTheBuffer) {
    std::string longLine;
    // The running alphabet makes a lost, doubled or swapped 7-byte piece show up as a break in the
    // pattern, which a line of equal letters would hide.
    for (int i = 0; i < 100000; ++i) longLine += static_cast<char>('a' + i % 26);
    const auto lines = ReadAll("x\r\n" + longLine + "\r\ny", 16, 7);
    // Has to be an ASSERT, since the indexing below would run past the vector if lines were
    // missing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "x");
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "y");
}

// A line longer than the limit fails as soon as it runs past it, at every
// buffer size; lines up to the limit, their CR LF aside, come back whole.
TEST(LineReader, LineLimit) {
    struct Case {
        const char* name;
        std::string input;
        std::size_t linesBeforeFailure;  // SIZE_MAX: no failure
    };
    const std::string eight(8, 'x');
    // The limit is 8. Eight letters and CR LF pass because the CR belongs to the line end, while
    // eight letters, a CR and an "x" make a line of at least 9 bytes and fail. A reader holding
    // eight letters and a CR therefore cannot judge before it sees the next byte.
    const Case cases[] = {
        {"lines at the limit", eight + "\n" + eight + "\r\n" + eight, SIZE_MAX},
        {"one byte over", "ab\n" + eight + "x\nc\n", 1},
        {"over without a line end", eight + "\n" + eight + "xx", 1},
        {"a lone CR counts", eight + "\r" + "x\n", 0},
        {"endless", std::string(100000, 'x'), 0},
    };
    for (const Case& c : cases) {
        for (const std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{9}, LineReader::kDefaultBuffer}) {
            SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(buffer));
            MemorySource source(c.input);
            LineReader reader(source, buffer);
            reader.SetLineLimit(8);
            std::size_t lines = 0;
            std::string_view line;
            try {
                while (reader.Next(line)) {
                    EXPECT_LE(line.size(), 8u);
                    ++lines;
                }
                // Reached only when the input ended without an exception, which is right just for
                // the cases marked SIZE_MAX.
                EXPECT_EQ(c.linesBeforeFailure, SIZE_MAX) << "no failure after " << lines << " lines";
            } catch (const IoError& e) {
                // Lines before the long one must still have been delivered. A case marked SIZE_MAX
                // fails here if it throws, as the count cannot match.
                EXPECT_EQ(lines, c.linesBeforeFailure) << e.what();
                EXPECT_LE(reader.Position(), c.input.size());
            }
        }
    }
}

TEST(LineReader, HundredMegabyteLineComesBackWhole) {
    // 104,857,600 bytes, read with no line limit set, so the reader's default must let a line of
    // this size through.
    const std::size_t size = 100u << 20;
    std::string input(size, 'x');
    input.front() = '<';
    input.back() = '>';
    input += "\r\nlast";
    MemorySource source(input);
    LineReader reader(source);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    ASSERT_EQ(line.size(), size);
    EXPECT_EQ(line.front(), '<');
    EXPECT_EQ(line.back(), '>');
    // Searching from index 1, the first byte other than 'x' must be the closing '>', which proves
    // that nothing between the two markers was changed.
    EXPECT_EQ(line.find_first_not_of('x', 1), size - 1);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(reader.Next(line));
}

TEST(LineReader, PositionCountsLineEnds) {
    struct Case {
        std::string input;
        std::vector<std::uint64_t> after;  // Position() after each line
    };
    // In the first case "ab\r\n" ends at 4, "cd\n" at 7 and "ef" at 9. In the last, the Ctrl+Z is
    // not counted, so the position stays at 5, just before it.
    const Case cases[] = {
        {"ab\r\ncd\nef", {4, 7, 9}},
        {"\n\n", {1, 2}},
        {"ab\ncd\x1Axyz\n", {3, 5}},
    };
    for (const auto& c : cases)
        for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, LineReader::kDefaultBuffer}) {
            // Chunks of 2 make the reader fetch ahead: with the default buffer, finding the LF
            // after "cd" takes 8 bytes, yet the position must be 7. It counts what was handed out,
            // not what was read.
            MemorySource source(c.input, 2);
            LineReader reader(source, buffer);
            std::string_view line;
            std::vector<std::uint64_t> positions;
            while (reader.Next(line)) positions.push_back(reader.Position());
            EXPECT_EQ(positions, c.after) << test::Hex(c.input) << ", buffer " << buffer;
        }
}

TEST(LineReader, SkipToLineStartingWith) {
    struct Case {
        const char* name;
        std::string input;
        bool found;
        // The raw bytes passed over, with their CR and LF unchanged, unlike the lines from Next().
        std::string skipped;
        std::string next;  // the line Next() gives after the skip
    };
    const Case cases[] = {
        {"found at once", "$x\nabc\n", true, "", "$x"},
        {"after some lines", "abc\r\n\n$x\r\nz", true, "abc\r\n\n", "$x"},
        {"not inside a line", "a$b\n$c", true, "a$b\n", "$c"},
        {"a line of just the byte", "a\n$", true, "a\n", "$"},
        {"lone CR is no line end", "a\r$b\n$c\n", true, "a\r$b\n", "$c"},
        {"none: to the end", "a\nb\r\n", false, "a\nb\r\n", ""},
        {"none, last line without end", "a\nbc", false, "a\nbc", ""},
        {"empty input", "", false, "", ""},
        {"Ctrl+Z ends the search", "a\n\x1A$b\n", false, "a\n", ""},
        {"Ctrl+Z inside a skipped line", "ab\x1A\n$b\n", false, "ab", ""},
    };
    for (const auto& c : cases)
        for (std::size_t buffer :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, LineReader::kDefaultBuffer})
            for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{4}, SIZE_MAX}) {
                MemorySource source(c.input, chunk);
                LineReader reader(source, buffer);
                std::string skipped;
                const std::string where =
                    std::string(c.name) + ", buffer " + std::to_string(buffer) + ", chunk " + std::to_string(chunk);
                EXPECT_EQ(reader.SkipToLineStartingWith('$', &skipped), c.found) << where;
                EXPECT_EQ(skipped, c.skipped) << where;
                // The reader started at 0, so equal numbers mean that the skip consumed just the
                // skipped text and left the '$' for Next().
                EXPECT_EQ(reader.Position(), c.skipped.size()) << where;
                std::string_view line;
                if (c.found) {
                    ASSERT_TRUE(reader.Next(line)) << where;
                    EXPECT_EQ(line, c.next) << where;
                } else {
                    // A failed search uses up the input, so no line may be left over, not even one
                    // behind a Ctrl+Z.
                    EXPECT_FALSE(reader.Next(line)) << where;
                }
            }
}

TEST(LineReader, SkipBetweenLines) {
    const std::string input = "$5\nkind\n$18\ntext\r\nmore $\n$$\nlast";
    for (std::size_t buffer : {std::size_t{1}, std::size_t{4}, LineReader::kDefaultBuffer}) {
        MemorySource source(input, 3);
        LineReader reader(source, buffer);
        std::string_view line;
        std::string skipped;
        ASSERT_TRUE(reader.Next(line));
        EXPECT_EQ(line, "$5");
        ASSERT_TRUE(reader.SkipToLineStartingWith('$'));  // nothing kept
        // The skip stops in front of the found line. Without this Next(), the following skip would
        // find "$18" again at once and move nowhere.
        ASSERT_TRUE(reader.Next(line));
        EXPECT_EQ(line, "$18");
        ASSERT_TRUE(reader.SkipToLineStartingWith('$', &skipped));
        EXPECT_EQ(skipped, "text\r\nmore $\n");
        ASSERT_TRUE(reader.Next(line));
        EXPECT_EQ(line, "$$");
        // Of the 32 bytes, only "last" is still ahead, so the position is 28.
        EXPECT_EQ(reader.Position(), input.size() - 4);
        // Emptied so that the check below sees the text of this skip alone, whether the call
        // appends or replaces.
        skipped.clear();
        EXPECT_FALSE(reader.SkipToLineStartingWith('$', &skipped));
        EXPECT_EQ(skipped, "last");
        EXPECT_FALSE(reader.Next(line));
        EXPECT_EQ(reader.Position(), input.size());
    }
}

// Gives its data, then fails as a disk might.
class FailingSource : public ByteSource {
public:
    explicit FailingSource(std::string data) : m_data(std::move(data)) {}
    // The first call gives as much of the data as fits in `size`, and each later call throws. Data
    // beyond `size` is never given, so the text should fit the reader's buffer.
    std::size_t Read(char* buf, std::size_t size) override {
        if (m_given) throw IoError("read failed: Input/output error");
        m_given = true;
        const std::size_t n = std::min(size, m_data.size());
        m_data.copy(buf, n);
        return n;
    }

private:
    std::string m_data;
    bool m_given = false;
};

TEST(LineReader, ReadFailureReachesTheCaller) {
    FailingSource source("first\nsecond without end");
    LineReader reader(source);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "first");
    // The second line's text has arrived but its end has not, so the reader must read on. The
    // error has to come through instead of the text being passed off as a last line.
    EXPECT_THROW(reader.Next(line), IoError);
}

/// Writes down each refill and stops the reader at the `stopAt`-th.
class RefillLog : public RefillListener {
public:
    bool OnRefill(std::uint64_t position) override {
        positions.push_back(position);
        // The position is logged first, so the size is the number of this call, counted from 1.
        // Returning false stops the reader.
        return positions.size() != stopAt;
    }
    std::vector<std::uint64_t> positions;
    // Zero means never stop, because the count is at least 1 when it is compared.
    std::size_t stopAt = 0;
};

TEST(LineReader, RefillListenerHearsEachReadAndCanStop) {
    const std::string input = "ab\ncdefghij\nk";
    {
        MemorySource source(input);
        LineReader reader(source, 4);
        RefillLog log;
        reader.SetRefillListener(&log);
        std::string_view line;
        std::vector<std::string> lines;
        while (reader.Next(line)) lines.emplace_back(line);
        EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cdefghij", "k"}));
        // One read per four bytes, and the one that found the end.
        EXPECT_EQ(log.positions, (std::vector<std::uint64_t>{0, 4, 8, 12, 13}));
        // Next() returns false both at the end and after a stop, and this is how a caller tells
        // them apart.
        EXPECT_FALSE(reader.Stopped());
    }
    // Stopped inside a line, the reader does not hand out the part it has;
    // nor the last line, which has no line end.
    const std::pair<std::size_t, std::vector<std::string>> stops[] = {
        {2, {"ab"}}, {3, {"ab"}}, {5, {"ab", "cdefghij"}}};
    // Stopping at refill 2 leaves "c" in hand, at refill 3 "cdefg", and at refill 5 "k". None of
    // them may come out, since the reader cannot know that the line is complete.
    for (const auto& [stopAt, expected] : stops) {
        MemorySource source(input);
        LineReader reader(source, 4);
        RefillLog log;
        log.stopAt = stopAt;
        reader.SetRefillListener(&log);
        std::string_view line;
        std::vector<std::string> lines;
        while (reader.Next(line)) lines.emplace_back(line);
        EXPECT_EQ(lines, expected) << stopAt;
        EXPECT_TRUE(reader.Stopped()) << stopAt;
        EXPECT_FALSE(reader.Next(line)) << "a stopped reader stays stopped";
        // When stopped at refill 5, the reader still holds a "k" at the start of a line, and even
        // so the search must not find it.
        EXPECT_FALSE(reader.SkipToLineStartingWith('k'));
        EXPECT_EQ(log.positions.size(), stopAt) << "no read after the stop";
    }
}

}  // namespace
}  // namespace tovlin
