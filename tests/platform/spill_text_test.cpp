#include "platform/spill_text.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/io.h"
#include "tests/support/memory_scratch.h"

namespace tovlin {
namespace {

std::string RandomText(std::size_t size, std::uint32_t start) {
    std::mt19937 rng(start);
    std::string text(size, '\0');
    for (auto& c : text) c = static_cast<char>('a' + rng() % 3);
    return text;
}

// Filled in pieces of odd sizes: held in memory up to the bound, and beyond
// it read back in pieces that overlap so that no run of overlap + 1 bytes is
// cut, wherever it stands.
TEST(SpillText, PiecesCoverEveryRunOfUpToOverlapPlusOneBytes) {
    const std::string text = RandomText(3 * SpillText::kPieceBytes + 12345, 5u);
    SpillText spill(1000, test::MemoryScratchFactory());
    std::mt19937 rng(9u);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = std::min<std::size_t>(rng() % 3000, text.size() - at);
        spill.Append(std::string_view(text).substr(at, n));
        at += n;
        EXPECT_EQ(spill.Size(), at);
    }
    ASSERT_TRUE(spill.Spilled());
    for (const std::size_t overlap : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{3} << 20}) {
        SCOPED_TRACE("overlap " + std::to_string(overlap));
        std::string joined;
        std::size_t pieces = 0;
        EXPECT_FALSE(spill.AnyPiece(
            [&](std::string_view piece) {
                // Each piece after the first begins with the end of the one before.
                if (pieces++ > 0) {
                    EXPECT_EQ(piece.substr(0, overlap), std::string_view(joined).substr(joined.size() - overlap));
                    piece.remove_prefix(overlap);
                }
                joined += piece;
                return false;
            },
            overlap));
        EXPECT_EQ(joined, text);
        EXPECT_GT(pieces, 1u);
    }
    // A run found where it stands, across the pieces' edges too.
    for (const std::size_t at : {SpillText::kPieceBytes - 3, 2 * SpillText::kPieceBytes - 8, text.size() - 9}) {
        const std::string run = text.substr(at, 9);
        bool found = false;
        spill.AnyPiece([&](std::string_view piece) { return found = piece.find(run) != std::string_view::npos; }, 8);
        EXPECT_TRUE(found) << "at " << at;
    }
    spill.Clear();
    EXPECT_EQ(spill.Size(), 0u);
    EXPECT_FALSE(spill.Spilled());
}

TEST(SpillText, AFullScratchFileFailsTheAppend) {
    SpillText spill(100, test::MemoryScratchFactory(105));
    spill.Append(std::string(100, 'a'));
    spill.Append(std::string(10, 'b'));  // the first 100 go to the file
    EXPECT_THROW(spill.Append(std::string(100, 'c')), IoError);
}

}  // namespace
}  // namespace tovlin
