#pragma once

#include "PixelFormatConverter.h"
#include "RowFilter.h"
#include "RowFilterContext.h"
#include "RowFilterDescriptor.h"
#include "SysCompAutoPtr.h"

namespace VL {

/// "Format Converter": converts the rows of its one input into rows of its output's pixel
/// format through the framework's converter, margins included. One variant
/// ("RFD_FormatConverter"), no settings, no sub-filters.
class RF_FormatConverter : public RowFilter {
public:
    class RFC_FormatConverter;

    /// Accepts any one-input, one-output data spec; whether the pair converts is found
    /// out by the context's `setIODataSpec`.
    class RFD_FormatConverter : public RowFilterFunctor {
    public:
        /// Converts the extended row: VLE_CONTEXT_REJECTED for a context of another filter,
        /// VLE_DATASPEC_MISMATCH without a converter or a row, VLE_NOT_READY when the converter was
        /// never built, else 0.
        VLE_ERROR_CODE operator()(RowFilterContext& context) override;
        bool supportedIODataSpec(const IODataSpec& spec) const override;
    };

    /// Owns the converter, made empty with the context and built by `setIODataSpec`.
    class RFC_FormatConverter : public RowFilterContext {
    public:
        RFC_FormatConverter();

        /// VLE_BAD_ARGUMENT for null or counts other than one and one; VLE_NOT_READY without a
        /// converter; VLE_DATASPEC_MISMATCH when a format cannot be read; the converter's build
        /// code (35 no path, 12) with the data spec unchanged; else the base's.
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
