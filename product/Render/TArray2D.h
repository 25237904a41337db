#pragma once
// A 2-D array of rows over one block. The block is allocated without throwing: an array
// whose block could not be had is empty (isValid false), so callers that make large
// arrays (a rendering buffer of a big image) report the failure instead of unwinding.
// An uninitialised array of trivially copied elements that are not numbers (a render's point
// grid) is a render's own scratch: its block comes from `OXScratchBlocks`, with small pages
// unless its maker asks for huge ones. A big block of numbers (a rendering buffer) is mapped on
// its own, with huge pages (`OXLargeBlocks`).

#include "OXLargeBlocks.h"
#include "OXScratchBlocks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace VL {

/// Rows of `width` elements, `height` rows, contiguous. `row` maps a row index through the
/// origin and the boundary mode (1 clamp, 2 mirror, otherwise wrap); `at` and `rowPtr` take
/// indices inside the array and do not check them. Not locked; one owner at a time.
template <typename T> class TArray2D {
public:
    enum BoundaryMode : int32_t { BoundaryWrap = 0, BoundaryClamp = 1, BoundaryMirror = 2 };

    TArray2D() = default;
    /// Value-initialises every element (zero for arithmetic types).
    TArray2D(int32_t width, int32_t height) { allocate(width, height); }
    TArray2D(const TArray2D&) = delete;
    TArray2D& operator=(const TArray2D&) = delete;
    /// The moved-from array is left empty.
    TArray2D(TArray2D&& other) noexcept { *this = std::move(other); }
    TArray2D& operator=(TArray2D&& other) noexcept
    {
        if (this != &other) {
            m_data = std::move(other.m_data);
            m_width = std::exchange(other.m_width, 0);
            m_height = std::exchange(other.m_height, 0);
            m_originX = other.m_originX;
            m_originY = other.m_originY;
            m_boundaryMode = other.m_boundaryMode;
        }
        return *this;
    }
    virtual ~TArray2D() = default;

    bool isValid() const { return m_data != nullptr; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    size_t count() const { return size_t(m_width) * size_t(m_height); }

    int32_t originX() const { return m_originX; }
    int32_t originY() const { return m_originY; }
    void setOrigin(int32_t x, int32_t y)
    {
        m_originX = x;
        m_originY = y;
    }
    int32_t boundaryMode() const { return m_boundaryMode; }
    void setBoundaryMode(int32_t mode) { m_boundaryMode = mode; }

    T* rowPtr(int32_t y) { return m_data.get() + size_t(y) * size_t(m_width); }
    const T* rowPtr(int32_t y) const { return m_data.get() + size_t(y) * size_t(m_width); }
    T& at(int32_t y, int32_t x) { return rowPtr(y)[x]; }
    const T& at(int32_t y, int32_t x) const { return rowPtr(y)[x]; }
    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }

    /// The row at `y` counted from the origin, brought inside the array by the boundary mode.
    T* row(int32_t y) { return rowPtr(mapRow(y - m_originY)); }
    const T* row(int32_t y) const { return rowPtr(mapRow(y - m_originY)); }

    void fill(const T& value)
    {
        T* p = m_data.get();
        for (size_t i = 0, n = count(); i < n; ++i)
            p[i] = value;
    }

protected:
    /// Value-initialises every element, or with `initialise` false leaves them as the
    /// allocator gives them (elements of a type with a default constructor of its own get it,
    /// unless the type is trivially copied and destroyed), which spares touching every page of
    /// a large block. `pages` are those of a new scratch block (see below).
    void allocate(int32_t width, int32_t height, bool initialise = true,
        OXLargeBlocks::Pages pages = OXLargeBlocks::Pages::Small)
    {
        m_data.reset();
        m_width = 0;
        m_height = 0;
        if (width <= 0 || height <= 0)
            return;
        const size_t n = size_t(width) * size_t(height);
        // 0 for more bytes than any address space holds.
        const size_t bytes = n <= SIZE_MAX / sizeof(T) ? n * sizeof(T) : 0;
        if constexpr (std::is_arithmetic_v<T>) {
            // Zeroed as fresh pages, mapped or from calloc, which takes a large block as such:
            // the pages are only touched, and so paid for, by whoever first writes them (a
            // render's worker), not by the thread that makes the array.
            if (OXLargeBlocks::mapped(bytes)) {
                m_data = Block(static_cast<T*>(OXLargeBlocks::map(bytes)),
                    Release { Release::Mapped, nullptr, bytes });
            } else {
                void* block = nullptr;
                if (bytes != 0)
                    block = initialise ? std::calloc(n, sizeof(T)) : std::malloc(bytes);
                m_data = Block(static_cast<T*>(block), Release { Release::Freed });
            }
        } else if (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>
            && !initialise) {
            // Such elements begin their life in the raw block and need no destructor. A thread
            // that renders again and again keeps the block for its next render. Small pages
            // where several threads write the rows from the top at once (a point grid sampled
            // on several threads); huge ones for a single writer, which they spare faults.
            OXScratchBlocks* from = nullptr;
            void* block = bytes != 0 ? OXScratchBlocks::take(bytes, from, pages) : nullptr;
            m_data = Block(static_cast<T*>(block), Release { Release::Scratch, from, bytes });
        } else {
            m_data = Block(initialise ? new (std::nothrow) T[n]() : new (std::nothrow) T[n],
                Release { Release::Elements });
        }
        if (m_data) {
            m_width = width;
            m_height = height;
        }
    }

private:
    int32_t mapRow(int32_t i) const
    {
        const int32_t n = m_height;
        if (i >= 0 && i < n)
            return i;
        if (m_boundaryMode == BoundaryClamp)
            return i < 0 ? 0 : n - 1;
        if (m_boundaryMode == BoundaryMirror) {
            if (n == 1)
                return 0;
            const int32_t period = 2 * (n - 1);
            int32_t k = i % period;
            if (k < 0)
                k += period;
            return k < n ? k : period - k;
        }
        int32_t k = i % n;
        return k < 0 ? k + n : k;
    }

    /// Frees the block the way it was had: from malloc, mapped, as a scratch block, or as an
    /// array of elements.
    struct Release {
        enum Kind { Freed, Mapped, Scratch, Elements } kind = Elements;
        OXScratchBlocks* from = nullptr;
        /// The block's bytes, for a mapped or scratch block.
        size_t bytes = 0;
        void operator()(T* p) const
        {
            if (kind == Freed)
                std::free(p);
            else if (kind == Mapped)
                OXLargeBlocks::unmap(p, bytes);
            else if (kind == Scratch)
                OXScratchBlocks::giveBack(p, bytes, from);
            else
                delete[] p;
        }
    };
    using Block = std::unique_ptr<T[], Release>;

    Block m_data;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_boundaryMode = BoundaryWrap;
};

} // namespace VL
