#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace VL {

/// A free list of T that grows by chunks of `chunkSize` default-constructed objects. Objects
/// are never freed one by one: every chunk lives until `clear` or destruction, which destroy
/// all objects, idle or handed out. Not locked: one thread at a time.
///
/// Every object has a slot number, its chunk's place in the chunk list times the chunk size
/// plus its place in the chunk. The chunks are also kept sorted by address, so that finding
/// an object's slot is a binary search rather than a walk over every chunk, and each slot
/// knows whether its object is idle. Acquiring is O(1) and releasing O(log chunks); growing
/// inserts the new chunk in address order, which is at the end when the allocator hands out
/// rising addresses, as it mostly does.
template <class T> class TChunkPool {
public:
    /// Throws std::invalid_argument for a chunk size below 1.
    explicit TChunkPool(int32_t chunkSize)
        : m_chunkSize(chunkSize)
    {
        if (chunkSize < 1)
            throw std::invalid_argument("chunk size must be positive");
    }
    ~TChunkPool() { clear(); }
    TChunkPool(const TChunkPool&) = delete;
    TChunkPool& operator=(const TChunkPool&) = delete;

    /// The most recently released object, or the last idle object of a new chunk when none
    /// is idle. Never null; throws std::bad_alloc or whatever T's constructor throws.
    T* acquire()
    {
        if (m_free.empty())
            grow();
        const size_t slot = m_free.back();
        m_free.pop_back();
        m_idle[slot] = false;
        return objectAt(slot);
    }

    /// Puts a handed-out object back. An object that is not one of this pool's, or one that
    /// is idle already, is left alone, so that no object is ever on the free stack twice.
    /// True when the object went back. Never throws.
    bool release(T* object)
    {
        const size_t slot = slotOf(object);
        if (slot == kNoSlot || m_idle[slot])
            return false;
        m_idle[slot] = true;
        // The free stack has room for every object of the pool (see grow).
        m_free.push_back(slot);
        return true;
    }

    void clear()
    {
        m_free.clear();
        m_idle.clear();
        m_byAddress.clear();
        for (T* chunk : m_chunks)
            delete[] chunk;
        m_chunks.clear();
    }

    /// True when the object lies in one of the pool's chunks.
    bool contains(const T* object) const { return slotOf(object) != kNoSlot; }

    int32_t chunkSize() const { return m_chunkSize; }
    size_t chunkCount() const { return m_chunks.size(); }
    size_t idleCount() const { return m_free.size(); }

private:
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);

    struct ChunkStart {
        const T* start;
        size_t index; ///< in the chunk list
    };

    static bool startsAfter(const T* object, const ChunkStart& chunk)
    {
        return std::less<const T*>()(object, chunk.start);
    }

    T* objectAt(size_t slot) const
    {
        const size_t size = static_cast<size_t>(m_chunkSize);
        return m_chunks[slot / size] + slot % size;
    }

    /// The object's slot, or kNoSlot when it lies in none of the chunks.
    size_t slotOf(const T* object) const
    {
        // The last chunk that starts at or below the object is the only one it can lie in.
        auto next = std::upper_bound(m_byAddress.begin(), m_byAddress.end(), object, startsAfter);
        if (next == m_byAddress.begin())
            return kNoSlot;
        const auto& [start, chunkIndex] = *std::prev(next);
        if (!std::less<const T*>()(object, start + m_chunkSize))
            return kNoSlot;
        return chunkIndex * static_cast<size_t>(m_chunkSize) + static_cast<size_t>(object - start);
    }

    /// Makes room for `count` elements, at least doubling what the vector holds when it must
    /// grow, so that growing the pool chunk by chunk stays linear overall.
    template <class Vector> static void reserveFor(Vector& vector, size_t count)
    {
        if (count > vector.capacity())
            vector.reserve(std::max(count, 2 * vector.capacity()));
    }

    void grow()
    {
        // Reserve first, so that a failure leaves the pool as it was, nothing can throw once
        // the chunk exists, and `release` never reallocates: the free stack can hold
        // every object of the pool.
        const size_t size = static_cast<size_t>(m_chunkSize);
        const size_t objects = (m_chunks.size() + 1) * size;
        reserveFor(m_chunks, m_chunks.size() + 1);
        reserveFor(m_free, objects);
        reserveFor(m_idle, objects);
        reserveFor(m_byAddress, m_chunks.size() + 1);
        T* chunk = new T[size];
        // Cannot throw: the room is reserved and the elements are plain values.
        m_byAddress.insert(
            std::upper_bound(m_byAddress.begin(), m_byAddress.end(), chunk, startsAfter),
            ChunkStart { chunk, m_chunks.size() });
        const size_t first = m_chunks.size() * size;
        m_chunks.push_back(chunk);
        m_idle.resize(objects, true);
        for (size_t i = 0; i < size; ++i)
            m_free.push_back(first + i);
    }

    std::vector<size_t> m_free; ///< slots of the idle objects; the top is handed out next
    std::vector<T*> m_chunks; ///< in the order they were made
    std::vector<ChunkStart> m_byAddress; ///< every chunk, sorted by start address
    std::vector<bool> m_idle; ///< per slot: the object is on the free stack
    int32_t m_chunkSize;
};

} // namespace VL
