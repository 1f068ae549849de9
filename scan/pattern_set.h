#pragma once
/// Searches a text for many byte strings at once (Aho–Corasick): the cost is
/// the total length of the patterns to build plus the length of the text to
/// search, however many patterns there are and however they overlap.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovlin {

/// A set of byte strings and the automaton that finds any of them in a text.
/// Buffers are kept across Clear(), so a set rebuilt for every record
/// allocates only while it grows.
class PatternSet {
public:
    PatternSet();

    /// Forgets every pattern.
    void Clear();
    /// Adds a pattern; adding one that is already there changes nothing.
    /// Call Prepare() after the last one, before searching.
    void Add(std::string_view pattern);
    /// Links the automaton after patterns were added.
    void Prepare();

    /// Whether any pattern occurs in `text` as a contiguous run of bytes (an
    /// empty pattern occurs in every text). The set must be prepared.
    bool FoundIn(std::string_view text) const;

private:
    using Index = std::uint32_t;
    // Nodes of the trie; node 0 is the root and doubles as "none" in links.
    struct Node {
        Index firstChild = 0;
        Index nextSibling = 0;
        Index fail = 0;
        Index table = 0;  // 1 + index of a dense row in m_tables, or 0
        unsigned char byte = 0;
        bool terminal = false;  // a pattern ends here or at a node of its fail chain
    };
    // Past this many children a node gets a dense row of 256 entries, so a
    // step never scans a long list of siblings.
    static constexpr int kDenseAfter = 8;

    Index Child(Index node, unsigned char c) const;
    Index Step(Index state, unsigned char c) const;

    std::vector<Node> m_nodes;
    std::vector<Index> m_degree;  // children of each node, while building
    std::vector<Index> m_tables;  // dense rows, 256 entries each
    std::vector<Index> m_queue;
    Index m_root[256];     // the root's row is always dense
    int m_onlyFirst = -1;  // the first byte of every pattern, when they share one
};

}  // namespace tovlin
