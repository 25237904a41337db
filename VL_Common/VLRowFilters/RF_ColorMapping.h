#pragma once

#include "RFContext_SingleIO.h"
#include "RF_BrightnessContrast.h"
#include "RowFilter.h"
#include "TRowFunctor.h"
#include "VLBaseCmdContext.h"
#include "VLColorTypes.h"

#include <cstdint>
#include <vector>

namespace VL {

/// "Color mapping": maps grey or RGB to RGB through three logistic tone curves, one per
/// output channel, of common steepness ("Color contrast" × 35) and midpoints "Red shift",
/// "Green shift" and "Blue shift"; "Invert" turns the input scale around. The curves are
/// tabulated by input value when the settings are applied. Input and output of 8 or 16 bits
/// each; one variant, "RFD_ColorMapping".
class RF_ColorMapping : public RowFilter {
public:
    /// Command context: 0 the group "Brightness&Contrast" (the Brightness/Contrast settings,
    /// not read by the filter), 4 "Color contrast" 0.3, 5 "Red shift" 0.2, 6 "Green shift"
    /// 0.4, 7 "Blue shift" 0.7 (doubles) and 8 "Invert" false. The flag loads the stored
    /// settings over the defaults.
    class ColorMappingCmdContext : public VLBaseCmdContext {
    public:
        ColorMappingCmdContext()
            : ColorMappingCmdContext(true)
        {
        }
        explicit ColorMappingCmdContext(bool loadSettings);
        uint32_t getCmdID() const override;
        void declareParameters() override;

    private:
        RF_BrightnessContrast::CmdContext_BrightnessContrast m_brightnessContrast { false };
    };

    /// Keeps the input and output full scales and the table built for them.
    class RFC_ColorMapping : public RFContext_SingleIO {
    public:
        /// Rows of the table: the outputs (c0, c1, c2) for one input value.
        using Row = TRgbQuad<unsigned int>;

        /// Takes the full scales of input 0 and output 0; throws VLSysException "Lumavex
        /// painter context error: invalid dataspec parameter." (code VLE_BAD_ARGUMENT) for an input
        /// (line 113) or output (line 124) depth other than 8 or 16. VLE_BAD_ARGUMENT for a missing
        /// format or an input that is neither grey nor RGB. Then the base context's, without the
        /// channel table. The table is not rebuilt: `setSettings` does that.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;
        /// Reads the settings (missing: contrast and shifts 0, invert true); VLE_NOT_READY without
        /// an input, leaving the table; otherwise builds the table for the current scales and
        /// returns the base's.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        /// The first three fields of `out` from the row of `value`; values beyond the table
        /// read its last row. The table must exist.
        void toRGB(unsigned int value, Row& out) const;
        /// Field k of `out` from field k of `in`'s row.
        void toRGB(const Row& in, Row& out) const;

        int inScale() const { return m_inScale; }
        int outScale() const { return m_outScale; }
        /// Rows of the table, 0 before the first `setSettings`.
        size_t tableSize() const { return m_table.size(); }
        /// Whether the table was built for the current scales.
        bool tableMatches() const;
        bool greyInput() const { return m_greyInput; }

        /// Maps `width` pixels of an input row into an output row. The table must match
        /// (`tableMatches`).
        void mapRow(const uint8_t* in, uint8_t* out, int width) const;

    private:
        /// Where the samples sit in one pixel, counted in samples: red, green, blue (grey
        /// input: its grey first) of the input, and red, green, blue of the output.
        struct Layout {
            int inStep = 0;
            int in[3] = {};
            int outStep = 0;
            int out[3] = {};
        };

        std::vector<Row> m_table;
        /// The table's columns as samples, for the row kernel.
        std::vector<uint16_t> m_channels[3];
        Layout m_layout;
        int m_inDepth = 0;
        int m_outDepth = 0;
        int m_inScale = 0;
        int m_outScale = 0;
        int m_tableInScale = 0;
        int m_tableOutScale = 0;
        bool m_greyInput = false;
    };

    class RFD_ColorMapping : public TRowFunctor<RFC_ColorMapping, uint8_t> {
    public:
        /// One input, grey or RGB, and one RGB output, each 8 or 16 bits, neither with
        /// premultiplied alpha.
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// VLE_DATASPEC_MISMATCH when the table is missing or was built for other scales.
        VLE_ERROR_CODE checkRow(RFC_ColorMapping& context) override;
        /// Maps the extended row: 0. Output alpha is not written.
        VLE_ERROR_CODE processRow(RFC_ColorMapping& context, const TRowSet<uint8_t>& rows) override;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

} // namespace VL
