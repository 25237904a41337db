#pragma once

#include "PixelFormatConverter.h"
#include "RowFilter.h"
#include "RowFilterContext.h"
#include "SysCompAutoPtr.h"
#include "TRowFunctor.h"

namespace VL {

/// "Format Converter": converts the rows of its one input into rows of its output's pixel
/// format through the framework's converter, margins included. One variant
/// ("RFD_FormatConverter"), no settings, no sub-filters.
class RF_FormatConverter : public RowFilter {
public:
    class RFC_FormatConverter;

    /// Accepts any one-input, one-output data spec; whether the pair converts is found
    /// out by the context's `setIODataSpec`.
    class RFD_FormatConverter : public TRowFunctor<RFC_FormatConverter, Pixel> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// VLE_DATASPEC_MISMATCH without a converter.
        VLE_ERROR_CODE checkRow(RFC_FormatConverter& context) override;
        /// Converts the extended row: VLE_NOT_READY when the converter was never built, else 0.
        VLE_ERROR_CODE processRow(
            RFC_FormatConverter& context, const TRowSet<Pixel>& rows) override;
    };

    /// Owns the converter, made empty with the context and built by `setIODataSpec`.
    class RFC_FormatConverter : public RowFilterContext {
    public:
        RFC_FormatConverter();

        /// VLE_BAD_ARGUMENT for null or counts other than one and one; VLE_NOT_READY without a
        /// converter; VLE_DATASPEC_MISMATCH when a format cannot be read; the converter's build
        /// code (VLE_NO_CONVERSION_PATH, VLE_INSTANTIATION_ERROR) with the data spec unchanged; else the base's.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;

    protected:
        PixelFormatConverter* getPixelFormatConverter() const { return m_converter.operator->(); }

    private:
        friend class RFD_FormatConverter;

        SysCompAutoPtr<PixelFormatConverter> m_converter;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

} // namespace VL
