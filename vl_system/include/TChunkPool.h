#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace VL {

/// A free list of T that grows by chunks of `chunkSize` default-constructed objects. Objects
/// are never freed one by one: every chunk lives until `clear` or destruction, which destroy
/// all objects, idle or handed out. Not locked: one thread at a time.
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
        T* object = m_free.back();
        m_free.pop_back();
        return object;
    }

    /// Puts an object back. It must come from this pool and be out; not checked.
    void release(T* object) { m_free.push_back(object); }

    void clear()
    {
        m_free.clear();
        for (T* chunk : m_chunks)
            delete[] chunk;
        m_chunks.clear();
    }

    /// True when the object lies in one of the pool's chunks.
    bool contains(const T* object) const
    {
        for (const T* chunk : m_chunks)
            if (std::greater_equal<const T*>()(object, chunk)
                && std::less<const T*>()(object, chunk + m_chunkSize))
                return true;
        return false;
    }

    int32_t chunkSize() const { return m_chunkSize; }
    size_t chunkCount() const { return m_chunks.size(); }
    size_t idleCount() const { return m_free.size(); }

private:
    void grow()
    {
        // Reserve first so that nothing can throw once the chunk exists, and so that
        // `release` never reallocates: the free stack can hold every object of the pool.
        const size_t size = static_cast<size_t>(m_chunkSize);
        m_chunks.reserve(m_chunks.size() + 1);
        m_free.reserve((m_chunks.size() + 1) * size);
        T* chunk = new T[size];
        m_chunks.push_back(chunk);
        for (size_t i = 0; i < size; ++i)
            m_free.push_back(chunk + i);
    }

    std::vector<T*> m_free;
    std::vector<T*> m_chunks;
    int32_t m_chunkSize;
};

} // namespace VL
