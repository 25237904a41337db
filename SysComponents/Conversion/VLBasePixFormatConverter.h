#pragma once
// The framework's pixel-format converter and its conversion scripts.
//
// A pair of formats is classified into atomic steps (bits of VLE_CONVERSION_STEP); a fixed
// registry of step planners (the atomic assistants) hands out one pixel routine and one row
// routine per step, and the converter keeps them, in a fixed execution order, as its
// conversion script. Intermediate pixels live in two buffers owned by the script, so running
// a script allocates nothing.

#include "PixelFormatConverter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VL {

class PixelFormat;
class Pixel;

/// Atomic conversion steps, bits of an unsigned 32-bit mask.
enum VLE_CONVERSION_STEP : uint32_t {
    VLE_CS_ADD_ALPHA = 0x001,
    VLE_CS_PREMULTIPLY = 0x002,
    VLE_CS_UNPREMULTIPLY = 0x004,
    VLE_CS_DEPTH_UP = 0x008,
    VLE_CS_DEPTH_DOWN = 0x010,
    VLE_CS_COPY = 0x020,
    VLE_CS_CHANGE_MODE = 0x040,
    VLE_CS_MODE_TO_RGB = 0x080,
    VLE_CS_INDEXED_TO_INDEXED = 0x100,
    VLE_CS_INDEXED_TO_DIRECT = 0x200,
    VLE_CS_DIRECT_TO_INDEXED = 0x400,
    VLE_CS_ALL = 0x7FF,
};

/// The `PixelFormatConverter` component (kind 11), pooled by its factory. Serves one thread
/// at a time; see PixelFormatConverter.h for the calling order and codes.
class VLBasePixFormatConverter : public PixelFormatConverter {
public:
    /// Converts the pixel under `source` into the pixel under `target`; moves neither.
    using PixelStepFn = VLE_ERROR_CODE (*)(const Pixel& source, Pixel& target);
    /// Converts `count` pixels and leaves both cursors `count` pixels further on.
    using RowStepFn = VLE_ERROR_CODE (*)(const Pixel& source, Pixel& target, uint32_t count);

    /// One step of a script: its routines, the formats it reads and writes, and the cursors
    /// over the intermediate buffers (null where the step reads or writes the caller's
    /// cursor). The four components are owned and given back through the application;
    /// actions move, they are not copied.
    class __ScriptAction {
    public:
        __ScriptAction() = default;
        __ScriptAction(__ScriptAction&& other) noexcept;
        __ScriptAction& operator=(__ScriptAction&& other) noexcept;
        __ScriptAction(const __ScriptAction&) = delete;
        __ScriptAction& operator=(const __ScriptAction&) = delete;
        ~__ScriptAction();

        PixelStepFn pixelFn = nullptr;
        RowStepFn rowFn = nullptr;
        PixelFormat* formatIn = nullptr;
        PixelFormat* formatOut = nullptr;
        Pixel* pixelIn = nullptr;
        Pixel* pixelOut = nullptr;

    private:
        void release();
    };

    /// The planned conversion of one pair of formats.
    class __ConversionScript {
    public:
        static constexpr uint8_t _maxScriptSize = 16;
        static constexpr uint8_t _maxAtomicAssistants = 16;
        /// Widest intermediate pixel (CMYK with alpha at 64 bits needs 40 bytes).
        static constexpr uint32_t kMaxPixelBytes = 64;
        /// Pixels an intermediate buffer holds: scripts of several steps run a row in
        /// slices of this many pixels, step after step.
        static constexpr uint32_t kSlicePixels = 256;

        __ConversionScript();
        /// Copies rebuild the source's pair: intermediate cursors must point into the
        /// copy's own buffers.
        __ConversionScript(const __ConversionScript& other);
        __ConversionScript& operator=(const __ConversionScript& other);
        virtual ~__ConversionScript();

        VLE_ERROR_CODE buildScript(const PixelFormat& source, const PixelFormat& target);
        VLE_ERROR_CODE runScript(const Pixel& source, Pixel& target, uint32_t count);
        void clearScript();

        bool isReady() const { return m_ready; }
        uint32_t getSteps() const { return m_steps; }
        const std::vector<__ScriptAction>& getActions() const { return m_actions; }

    protected:
        const PixelFormat* getFormatIn() const { return m_formatIn; }
        const PixelFormat* getFormatOut() const { return m_formatOut; }

    private:
        VLE_ERROR_CODE planActions(const PixelFormat& source);
        VLE_ERROR_CODE nextIntermediateFormat(
            uint32_t step, const PixelFormat& current, PixelFormat& next) const;
        VLE_ERROR_CODE runChain(const Pixel& source, Pixel& target, uint32_t count);
        /// Points the intermediate cursors of action `index` at its two buffers; the first
        /// failing attach's code.
        VLE_ERROR_CODE attachBuffers(std::size_t index);

        PixelFormat* m_formatIn = nullptr;
        PixelFormat* m_formatOut = nullptr;
        bool m_ready = false;
        uint32_t m_steps = 0;
        std::vector<__ScriptAction> m_actions;
        alignas(64) unsigned char m_bufferA[kSlicePixels * kMaxPixelBytes] = {};
        alignas(64) unsigned char m_bufferB[kSlicePixels * kMaxPixelBytes] = {};
    };

    /// Planner of one family of steps. Stateless; the registered planners are static
    /// objects that live until the module unloads.
    class __AtomicAssistant {
    public:
        virtual uint32_t handledSteps() const = 0;
        /// Sets both routines for converting `from` into `to`, or leaves both null. False
        /// when the pair is not of this planner's kind; true with null routines when it is
        /// but no routine exists. Either null routine means no conversion path.
        virtual bool planStep(const PixelFormat& from, const PixelFormat& to, PixelStepFn& pixelFn,
            RowStepFn& rowFn) const = 0;
        virtual bool isAlphaAssistant() const = 0;

    protected:
        __AtomicAssistant() = default;
        __AtomicAssistant(const __AtomicAssistant&) = default;
        __AtomicAssistant& operator=(const __AtomicAssistant&) = default;
        ~__AtomicAssistant() = default;
    };

    VLBasePixFormatConverter() = default;
    VLBasePixFormatConverter(const VLBasePixFormatConverter&) = default;
    VLBasePixFormatConverter& operator=(const VLBasePixFormatConverter&) = default;
    virtual ~VLBasePixFormatConverter() = default;

    /// Reads a `CCParams_PixelFormatConverter`: builds when both formats are given, else
    /// answers 0 and stays not ready; VLE_BAD_ARGUMENT for a record of another kind.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;

    bool canConvert(const PixelFormat& source, const PixelFormat& target) const override;
    bool preservesDepth(const PixelFormat& source, const PixelFormat& target) const override;
    VLE_ERROR_CODE build(const PixelFormat& source, const PixelFormat& target) override;
    VLE_ERROR_CODE convertPixel(const Pixel& source, Pixel& target) override;
    VLE_ERROR_CODE convertRow(const Pixel& source, Pixel& target, uint32_t count) override;

    const __ConversionScript& getScript() const { return m_script; }

    /// The steps that convert `source` into `target`; 0 for equal formats.
    static uint32_t classifyConversion(const PixelFormat& source, const PixelFormat& target);
    /// The step planners in registry order (Alpha, Indexed, Modes, Copy); null past the end.
    static const __AtomicAssistant* getAtomicAssistant(std::size_t index);
    static std::size_t getAtomicAssistantsNum();

private:
    __ConversionScript m_script;
};

} // namespace VL
