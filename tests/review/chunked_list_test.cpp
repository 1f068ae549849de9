#include "review/chunked_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace tovlin {
namespace {

// Small chunks, so that a few entries already cross their bounds.
using List = ChunkedList<int, 4>;

void Fill(List& list, int from, int to) {
    for (int i = from; i < to; ++i) list.push_back(i * 10);
}

void ExpectHolds(const List& list, int count) {
    ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(list.at(static_cast<std::size_t>(i)), i * 10) << i;
    EXPECT_THROW(list.at(static_cast<std::size_t>(count)), std::out_of_range);
}

TEST(ChunkedList, KeepsEntriesAcrossChunksWhereTheyWereAdded) {
    List list;
    EXPECT_TRUE(list.empty());
    EXPECT_THROW(list.at(0), std::out_of_range);
    Fill(list, 0, 10);
    ExpectHolds(list, 10);
    EXPECT_EQ(list.capacity(), 12u);
    // An entry stays where it is while the list grows.
    const int* third = &list[2];
    Fill(list, 10, 40);
    EXPECT_EQ(third, &list[2]);
    ExpectHolds(list, 40);
    list[5] = 7;
    EXPECT_EQ(list.at(5), 7);
}

TEST(ChunkedList, TruncatedOrClearedGrowsAgainFromWhereItWasCut) {
    const struct {
        int before, keep;
        std::size_t capacityAfter;
    } cases[] = {
        {10, 10, 12},  // nothing to cut
        {10, 12, 12},  // more than it holds: nothing to cut
        {10, 8, 8},    // on a chunk's bound: the chunk after it goes
        {10, 5, 8},    // inside a chunk: the chunk stays
        {10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " cut to " << c.keep);
        List list;
        Fill(list, 0, c.before);
        list.Truncate(static_cast<std::size_t>(c.keep));
        const int kept = std::min(c.before, c.keep);
        ExpectHolds(list, kept);
        EXPECT_EQ(list.capacity(), c.capacityAfter);
        Fill(list, kept, 13);
        ExpectHolds(list, 13);
    }
    List list;
    Fill(list, 0, 9);
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), 0u);
    Fill(list, 0, 5);
    ExpectHolds(list, 5);
}

}  // namespace
}  // namespace tovlin
