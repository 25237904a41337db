#pragma once
// What the Channel Splitter and the Channel Combiner share: one colour side (the splitter's
// input 0, the combiner's output 0) and grey elements on the other side, one per channel.
// Each function takes `colourIsInput`: true for the splitter, false for the combiner.

#include "Pixel.h"
#include "VLErrors.h"
#include "VLPixelEnums.h"

namespace VL {

class IODataSpec;

namespace channelsides {

    constexpr int kChannels = 8;

    /// The channels carried by the grey side, from entry 0 on: the colour format's colour
    /// channels in storage order, then alpha in the last entry when the grey count equals the
    /// colour format's element count; entries beyond are left as they were. `depth` becomes
    /// the colour format's bit depth. Nothing changes when the colour format cannot be read.
    void readChannels(const IODataSpec& spec, bool colourIsInput,
        VLE_DIB_COLOR_CHANNEL (&channels)[kChannels], int& depth);

    /// Whether the input/output formats fit, for the selected channel (-1 all): 0, or
    /// `missingColour` when the colour format cannot be read, else 29. Grey elements must be
    /// grey without alpha and as deep as the colour side.
    VLE_ERROR_CODE validate(const IODataSpec& spec, bool colourIsInput,
        VLE_DIB_COLOR_CHANNEL selected, VLE_ERROR_CODE missingColour);

    /// The fixed-layout variants: one colour element and one or three grey elements, the
    /// colour format of three `depth`-bit elements per pixel, every grey element as deep.
    bool fixedLayoutAccepts(const IODataSpec& spec, bool colourIsInput, int depth);

    /// The generic variants: one colour element of at least two elements per pixel, and a grey
    /// count of one, of its element count, of any count without alpha, or of its element
    /// count minus one.
    bool genericAccepts(const IODataSpec& spec, bool colourIsInput);

    /// The generic variants move at most this many channels per pixel.
    constexpr int kGenericChannels = 5;

    /// Reads `count` (1..5) channels of the pixel under the cursor: two or three in one call
    /// where the count allows. V is unsigned int (raw elements) or double (real pixels).
    template <class V>
    void getValues(const Pixel& pixel, const VLE_DIB_COLOR_CHANNEL* channels, int count, V* values)
    {
        if (count == 2) {
            pixel.get2Values(values[0], values[1], channels[0], channels[1]);
        } else if (count == 3) {
            pixel.get3Values(values[0], values[1], values[2], channels[0], channels[1], channels[2]);
        } else {
            for (int k = 0; k < count; ++k)
                pixel.getValue(values[k], channels[k]);
        }
    }

    /// Writes `count` (1..5) channels of the pixel under the cursor, as `getValues` reads.
    template <class V>
    void setValues(Pixel& pixel, const VLE_DIB_COLOR_CHANNEL* channels, int count, const V* values)
    {
        if (count == 2) {
            pixel.set2Values(values[0], values[1], channels[0], channels[1]);
        } else if (count == 3) {
            pixel.set3Values(values[0], values[1], values[2], channels[0], channels[1], channels[2]);
        } else {
            for (int k = 0; k < count; ++k)
                pixel.setValue(values[k], channels[k]);
        }
    }

} // namespace channelsides

} // namespace VL
