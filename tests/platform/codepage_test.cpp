#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace tovlin {
namespace {

TEST(CodePage, UpperAndLowerAreInverse) {
    for (int c = 0; c < 256; ++c) {
        const unsigned char up = kUpper1251[c];
        if (up != c) {
            EXPECT_EQ(kLower1251[up], c) << c;
        }
    }
}

}  // namespace
}  // namespace tovlin
