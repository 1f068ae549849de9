/*
 * Add() grows a trie in which patterns share their common beginnings, Prepare() links each node to
 * the longest suffix of its path that is also in the trie, and FoundIn() then reads the text once
 * without backing up. Nodes refer to each other by index, so the links survive growth of the
 * vector.
 */
#include "scan/pattern_set.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tovlin {

PatternSet::PatternSet() : m_nodes(1), m_degree(1, 0) { std::fill(std::begin(m_root), std::end(m_root), 0); }

void PatternSet::Clear() {
    // Resets just the root entries in use; this needs the child list, so it comes before the nodes
    // are dropped.
    for (Index c = m_nodes[0].firstChild; c != 0; c = m_nodes[c].nextSibling) m_root[m_nodes[c].byte] = 0;
    m_nodes.resize(1);
    m_nodes[0] = Node{};
    m_degree.assign(1, 0);
    m_tables.clear();
}

PatternSet::Index PatternSet::Child(Index node, unsigned char c) const {
    if (node == 0) return m_root[c];
    const Node& n = m_nodes[node];
    if (n.table != 0) return m_tables[(std::size_t{n.table} - 1) * 256 + c];
    for (Index child = n.firstChild; child != 0; child = m_nodes[child].nextSibling)
        if (m_nodes[child].byte == c) return child;
    return 0;
}

void PatternSet::Add(std::string_view pattern) {
    Index node = 0;
    for (char ch : pattern) {
        const auto c = static_cast<unsigned char>(ch);
        if (Index next = Child(node, c); next != 0) {
            node = next;
            continue;
        }
        if (m_nodes.size() >= std::numeric_limits<Index>::max()) throw std::length_error("too many patterns");
        const auto added = static_cast<Index>(m_nodes.size());
        Node child;
        child.byte = c;
        child.nextSibling = m_nodes[node].firstChild;
        m_nodes.push_back(child);
        m_degree.push_back(0);
        // Indexed afresh, because push_back may have moved the nodes.
        m_nodes[node].firstChild = added;
        if (node == 0) {
            m_root[c] = added;
        } else if (m_nodes[node].table != 0) {
            // The ninth child creates the row; it is already linked, so the loop below copies it
            // too.
            m_tables[(std::size_t{m_nodes[node].table} - 1) * 256 + c] = added;
        } else if (++m_degree[node] > kDenseAfter) {
            // Too many siblings to scan at every step: give the node a row.
            const std::size_t row = m_tables.size() / 256;
            m_tables.resize(m_tables.size() + 256, 0);
            for (Index k = m_nodes[node].firstChild; k != 0; k = m_nodes[k].nextSibling)
                m_tables[row * 256 + m_nodes[k].byte] = k;
            m_nodes[node].table = static_cast<Index>(row + 1);
        }
        node = added;
    }
    m_nodes[node].terminal = true;
}

// Falls back to ever shorter suffixes until one continues with c. With "abd" and "bc", reading
// "abc" fails at "ab", moves to "b" and reaches "bc".
PatternSet::Index PatternSet::Step(Index state, unsigned char c) const {
    for (;;) {
        if (state == 0) return m_root[c];
        if (Index next = Child(state, c); next != 0) return next;
        state = m_nodes[state].fail;
    }
}

void PatternSet::Prepare() {
    // Breadth first, so that each node's fail link is known before its
    // children need it.
    m_queue.clear();
    const Index first = m_nodes[0].firstChild;
    m_onlyFirst = first != 0 && m_nodes[first].nextSibling == 0 ? m_nodes[first].byte : -1;
    for (Index c = m_nodes[0].firstChild; c != 0; c = m_nodes[c].nextSibling) {
        // Set directly: a Step from the root would link the node to itself.
        m_nodes[c].fail = 0;
        m_queue.push_back(c);
    }
    for (std::size_t i = 0; i < m_queue.size(); ++i) {
        const Index node = m_queue[i];
        for (Index c = m_nodes[node].firstChild; c != 0; c = m_nodes[c].nextSibling) {
            const Index fail = Step(m_nodes[node].fail, m_nodes[c].byte);
            m_nodes[c].fail = fail;
            // With "abcd" and "bc", node "abc" becomes terminal through its link to "bc", so
            // FoundIn tests one flag per byte.
            if (m_nodes[fail].terminal) m_nodes[c].terminal = true;
            m_queue.push_back(c);
        }
    }
}

bool PatternSet::FoundIn(std::string_view text) const {
    // The root is terminal only after an empty pattern was added; this also covers an empty text.
    if (m_nodes[0].terminal) return true;
    const char* p = text.data();
    const char* const end = p + text.size();
    Index state = 0;
    while (p != end) {
        // In state 0 no match is under way, so the skipped bytes cannot belong to one.
        if (state == 0 && m_onlyFirst >= 0) {
            // Every pattern begins with the same byte: jump to its next one.
            p = static_cast<const char*>(std::memchr(p, m_onlyFirst, static_cast<std::size_t>(end - p)));
            if (!p) return false;
        }
        state = Step(state, static_cast<unsigned char>(*p++));
        if (m_nodes[state].terminal) return true;
    }
    return false;
}

}  // namespace tovlin
