/*
 * Builds each kind from a small shift-and-xor generator seeded by `n`, then appends `n` itself as
 * letters.
 */
#include "harness/synthetic_kinds.h"

namespace tovlin::harness {

std::string SyntheticKind866(std::uint32_t n) {
    // Capital letters А..Я are 0x80..0x9F in code page 866.
    std::uint32_t state = n * 2654435761u + 12345u;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::string kind;
    const int length = 8 + static_cast<int>(next() % 9);
    for (int i = 0; i < length; ++i) kind += static_cast<char>(0x80 + next() % 32);
    kind += ' ';
    // Base 32, lowest digit first, for the low 20 bits: 33 becomes "ББАА".
    for (int i = 0; i < 4; ++i, n >>= 5) kind += static_cast<char>(0x80 + (n & 31));
    return kind;
}

}  // namespace tovlin::harness
