#include "RF_Negative.h"

#include "RF_BoxBlur.h"
#include "RFContext_SingleIO.h"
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

    template <class T> void invert(const T* in, T* out, ptrdiff_t count, ptrdiff_t step)
    {
        constexpr T kFull = fullScale<T>();
        for (ptrdiff_t i = 0; i < count; ++i)
            out[i * step] = T(kFull - in[i * step]);
    }

} // namespace

template <class T>
VLE_ERROR_CODE RF_Negative::TRFD_Negative<T>::operator()(RowFilterContext& context)
{
    const auto* table = dynamic_cast<const RFContext_SingleIO*>(&context);
    if (table == nullptr)
        return VLE_CONTEXT_REJECTED;
    const int row = context.getDcuRow();
    const T* in = reinterpret_cast<const T*>(context.getInRowData(0, row));
    T* out = reinterpret_cast<T*>(context.getOutRowData(0, row));
    if (in == nullptr || out == nullptr)
        return VLE_DATASPEC_MISMATCH;
    const ptrdiff_t width = context.getExtWidth();
    const int total = table->getChannelsNumTotal();
    if (total == 1 && table->getActiveChOffset(0) == 0) {
        invert(in, out, width, 1);
        return VLE_SUCCESS;
    }
    for (int i = 0; i < total && i < RFContext_SingleIO::kMaxActiveChannels; ++i) {
        const int position = table->getActiveChOffset(i);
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
