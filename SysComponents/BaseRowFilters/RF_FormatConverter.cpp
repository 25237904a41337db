/*
 * Converts each row of a single input into the pixel format of a single output, using a converter
 * owned by the context. The context creates the converter in its constructor and builds it for the
 * format pair when the data spec is set, which has to happen before rows can be converted. The row
 * functor holds no state of its own.
 */
#include "RF_FormatConverter.h"

#include "IODataSpec.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "PixelFormatConverter.h"
#include "VLCreate.h"
#include "VLHash.h"

namespace VL {

const char* RF_FormatConverter::name() const { return "Format Converter"; }

void RF_FormatConverter::registerDescriptors()
{
    registerDescriptor<RFD_FormatConverter>(int(djb2("RFD_FormatConverter")));
}

void RF_FormatConverter::registerContextFactory() { makeContextFactory<RFC_FormatConverter>(); }

bool RF_FormatConverter::RFD_FormatConverter::supportedIODataSpec(const IODataSpec& spec) const
{
    return spec.getCount(true) == 1 && spec.getCount(false) == 1;
}

// `processRow` dereferences the converter without testing it and so depends on this check.
VLE_ERROR_CODE RF_FormatConverter::RFD_FormatConverter::checkRow(RFC_FormatConverter& context)
{
    return context.getPixelFormatConverter() != nullptr ? VLE_SUCCESS : VLE_DATASPEC_MISMATCH;
}

VLE_ERROR_CODE RF_FormatConverter::RFD_FormatConverter::processRow(
    RFC_FormatConverter& context, const TRowSet<Pixel>& rows)
{
    return context.getPixelFormatConverter()->convertRow(
        *rows.in(), *rows.out(), static_cast<uint32_t>(rows.width()));
}

RF_FormatConverter::RFC_FormatConverter::RFC_FormatConverter()
{
    // A context without a converter is still made; `setIODataSpec` reports it.
    m_converter = VL_TryCreate(VL_CreatePixFormatConverter, nullptr, nullptr).component;
}

VLE_ERROR_CODE RF_FormatConverter::RFC_FormatConverter::setIODataSpec(const IODataSpec* spec)
{
    if (spec == nullptr || spec->getCount(true) != 1 || spec->getCount(false) != 1)
        return VLE_BAD_ARGUMENT;
    if (m_converter.isNull())
        return VLE_NOT_READY;
    const SysCompAutoPtr<PixelFormat> input(spec->getFormat(true, 0));
    const SysCompAutoPtr<PixelFormat> output(spec->getFormat(false, 0));
    if (input.isNull() || output.isNull())
        return VLE_DATASPEC_MISMATCH;
    // Building comes before the base takes the spec, so a format pair the converter refuses never
    // becomes the context's data spec.
    const VLE_ERROR_CODE built = m_converter->build(*input, *output);
    if (built != VLE_SUCCESS)
        return built;
    return RowFilterContext::setIODataSpec(spec);
}

} // namespace VL
