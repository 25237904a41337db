/*
 * Inverts samples by subtracting each from the full scale of its type. processRow walks the
 * context's table of active channel offsets and has invert handle one channel per call, stepping a
 * whole pixel between samples; a lone channel at offset 0 is done in a single pass with step 1.
 * Nothing is kept between rows.
 */
#include "RF_Negative.h"

#include "RowFilterSupport.h"
#include "VLHash.h"

#include <cstddef>

namespace VL {

namespace {

    /// The full scale of a sample type.
    template <class T> constexpr T fullScale();
    template <> constexpr uint8_t fullScale<uint8_t>() { return 255; }
    template <> constexpr uint16_t fullScale<uint16_t>() { return 0x8000; }
    template <> constexpr uint32_t fullScale<uint32_t>() { return uint32_t(1) << 30; }
    template <> constexpr double fullScale<double>() { return 1.0; }

    // Reads and writes the same index, so both pointers may name the same row. An 8-bit 200
    // becomes 55, and for the integer types a second pass restores the input.
    template <class T> void invert(const T* in, T* out, ptrdiff_t count, ptrdiff_t step)
    {
        constexpr T kFull = fullScale<T>();
        for (ptrdiff_t i = 0; i < count; ++i)
            out[i * step] = T(kFull - in[i * step]);
    }

} // namespace

template <class T>
VLE_ERROR_CODE RF_Negative::TRFD_Negative<T>::processRow(
    RFContext_SingleIO& table, const TRowSet<T>& rows)
{
    const T* in = rows.in();
    T* out = rows.out();
    const ptrdiff_t width = rows.width();
    const int total = table.getChannelsNumTotal();
    if (total == 1 && table.getActiveChOffset(0) == 0) {
        invert(in, out, width, 1);
        return VLE_SUCCESS;
    }
    // A negative offset marks an unused entry and is skipped rather than ending the loop. With
    // offsets 0, 1, 2 and -1 in a four-sample pixel, three passes run and sample 3 is not written.
    for (int i = 0; i < total && i < RFContext_SingleIO::kMaxActiveChannels; ++i) {
        const int position = table.getActiveChOffset(i);
        if (position >= 0)
            invert(in + position, out + position, width, total);
    }
    return VLE_SUCCESS;
}

template <class T>
bool RF_Negative::TRFD_Negative<T>::supportedIODataSpec(const IODataSpec& spec) const
{
    return VL_IsSingleIODataSpec(spec, int(sizeof(T) * 8));
}

template class RF_Negative::TRFD_Negative<uint8_t>;
template class RF_Negative::TRFD_Negative<uint16_t>;
template class RF_Negative::TRFD_Negative<uint32_t>;
template class RF_Negative::TRFD_Negative<double>;

const char* RF_Negative::name() const { return "Negative"; }

void RF_Negative::registerDescriptors()
{
    registerDescriptor<RFD_Negative_08>(int(djb2("RFD_Negative_08")));
    registerDescriptor<RFD_Negative_16>(int(djb2("RFD_Negative_16")));
    registerDescriptor<RFD_Negative_32>(int(djb2("RFD_Negative_32")));
    registerDescriptor<RFD_Negative_64>(int(djb2("RFD_Negative_64")));
}

void RF_Negative::registerContextFactory() { makeContextFactory<RFContext_SingleIO>(); }

} // namespace VL
