#pragma once
/// A list of plain entries that grows a chunk at a time. What is in it never
/// moves: adding to a long list neither copies it nor takes its memory twice
/// over while it is copied, as a doubling array does.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tovlin {

template <typename T, std::size_t kChunkSize = 2048>
class ChunkedList {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    /// Entries that fit without taking memory.
    std::size_t capacity() const { return m_chunks.size() * kChunkSize; }

    /// Makes room for one more entry, so that the push_back after it cannot
    /// fail.
    void ReserveOne() {
        if (m_size < capacity()) return;
        // The new chunk's entries are written before they are read.
        std::unique_ptr<T[]> chunk(new T[kChunkSize]);
        m_chunks.push_back(std::move(chunk));
    }
    void push_back(const T& value) {
        ReserveOne();
        (*this)[m_size] = value;
        ++m_size;
    }

    T& operator[](std::size_t i) { return m_chunks[i / kChunkSize][i % kChunkSize]; }
    const T& operator[](std::size_t i) const { return m_chunks[i / kChunkSize][i % kChunkSize]; }
    const T& at(std::size_t i) const {
        if (i >= m_size) throw std::out_of_range("ChunkedList::at");
        return (*this)[i];
    }

    /// Keeps the first `count` entries and lets the chunks past them go.
    void Truncate(std::size_t count) {
        if (count >= m_size) return;
        m_size = count;
        m_chunks.resize((count + kChunkSize - 1) / kChunkSize);
    }
    /// Empties the list and gives its memory back.
    void Clear() {
        std::vector<std::unique_ptr<T[]>>().swap(m_chunks);
        m_size = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};

}  // namespace tovlin
