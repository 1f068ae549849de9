#include "platform/io.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tovlin {
namespace {

using test::ReadFileBytes;
using test::TempDir;

std::string ReadAll(ByteSource& source, std::size_t step) {
    std::string data;
    std::string buf(step, '\0');
    while (std::size_t n = source.Read(buf.data(), step)) data.append(buf.data(), n);
    return data;
}

TEST(Io, FileSourceReadsTheWholeFile) {
    TempDir dir;
    const std::string bytes = std::string("a\0b\r\n\x1A\xFF", 7);
    FileSource file(dir.Write("f", bytes));
    EXPECT_EQ(file.Length(), bytes.size());
    EXPECT_EQ(ReadAll(file, 3), bytes);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
}

TEST(Io, FileSourceRefusesWhatItCannotRead) {
    TempDir dir;
    EXPECT_THROW(FileSource(dir.File("missing")), IoError);
    EXPECT_THROW(FileSource(dir.Path().string()), IoError);
}

TEST(Io, MemorySourceHonoursTheChunk) {
    const std::string bytes = "0123456789";
    for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
        MemorySource source(bytes, chunk);
        char buf[16];
        const std::size_t first = source.Read(buf, sizeof buf);
        EXPECT_EQ(first, std::min<std::size_t>(std::max<std::size_t>(chunk, 1), bytes.size())) << chunk;
        MemorySource again(bytes, chunk);
        EXPECT_EQ(ReadAll(again, 4), bytes) << chunk;
    }
}

TEST(Io, FileSinkCreatesAndTruncates) {
    TempDir dir;
    const std::string path = dir.Write("out", "old old old");
    FileSink sink(path);
    sink.Write("new");
    sink.Write(std::string("\r\n\0", 3));
    sink.Close();
    EXPECT_EQ(ReadFileBytes(path), std::string("new\r\n\0", 6));
    EXPECT_THROW(FileSink(dir.File("missing/out")), IoError);
}

TEST(Io, ReadWholeFile) {
    TempDir dir;
    std::string big(200000, 'x');
    big[123456] = 'y';
    EXPECT_EQ(ReadWholeFile(dir.Write("big", big)), big);
    EXPECT_THROW(ReadWholeFile(dir.File("missing")), IoError);
}

}  // namespace
}  // namespace tovlin
