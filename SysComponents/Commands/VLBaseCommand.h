#pragma once

#include "DIBCommand.h"
#include "W_Mutex.h"

#include <cstddef>
#include <cstdint>

namespace VL {

class Pixel;
class PixelFormat;
class PixelFormatConverter;

/// Base of every command: checks and binds a context, finds the per-pixel operation for
/// the bitmaps' pixel format (directly, or through a working format with converters) and
/// runs input 0 into output 0 row by row with progress, areas and a selection mask.
/// A derived command overrides `getCmdID` and the `runPixel_...` operations it supports;
/// the others answer VLE_NOT_IMPLEMENTED. The command's mutex is held for the whole `run`:
/// `setContext` from another thread answers VLE_NOT_READY meanwhile and `cleanup` waits.
class VLBaseCommand : public DIBCommand {
public:
    /// A bound per-pixel function; called with the command it was bound for.
    using PixelFunction = VLE_ERROR_CODE (*)(const Pixel& in, Pixel& out, VLBaseCommand* command);
    /// One of the `runPixel_...` operations.
    using PixelOperation = VLE_ERROR_CODE (VLBaseCommand::*)(const Pixel& in, Pixel& out);

    /// Bytes of the work and probe buffers: one pixel of any working format (four 64-bit
    /// channels and alpha take 40).
    static constexpr std::size_t kWorkBufferSize = 64;

    /// Converters and work cursors of a converting binding: the input pixel is converted into
    /// the working format, processed in place in the work buffer and converted to the output.
    /// Copying moves the owned components to the copy (the source loses them).
    class __PixelExecutionAssistant {
    public:
        __PixelExecutionAssistant();
        __PixelExecutionAssistant(__PixelExecutionAssistant& other);
        __PixelExecutionAssistant& operator=(__PixelExecutionAssistant& other);
        virtual ~__PixelExecutionAssistant();

        /// Makes the converters input -> work and work -> output and two work cursors on the
        /// work buffer. VLE_BAD_ARGUMENT when both formats already are the working format,
        /// VLE_INSTANTIATION_ERROR when a component cannot be made, the converter's code when it
        /// cannot build.
        VLE_ERROR_CODE setup(
            const PixelFormat& input, const PixelFormat& output, const PixelFormat& work);
        /// Disposes the components and zeroes the work buffer.
        void reset();
        bool isReady() const { return m_ready; }
        /// Converts one pixel, runs the operation in place on the work pixel and converts
        /// it out; the first non-zero result.
        VLE_ERROR_CODE execute(
            const Pixel& in, Pixel& out, VLBaseCommand& command, PixelOperation operation);

    private:
        void takeFrom(__PixelExecutionAssistant& other);
        void attachWorkCursors();

        bool m_ready = false;
        PixelFormatConverter* m_inputConverter = nullptr;
        PixelFormatConverter* m_outputConverter = nullptr;
        Pixel* m_workInput = nullptr;
        Pixel* m_workOutput = nullptr;
        alignas(8) unsigned char m_workBuffer[kWorkBufferSize] = {};
    };

    VLBaseCommand();
    VLBaseCommand(const VLBaseCommand&) = delete;
    VLBaseCommand& operator=(const VLBaseCommand&) = delete;
    /// Disposes the assistant's components.
    virtual ~VLBaseCommand();

    /// `setContext` of the `CCParams_DIBCommand`'s context; VLE_BAD_ARGUMENT for a record of
    /// another kind.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    /// Waits for a run, then unbinds the context and the pixel function; 0.
    VLE_ERROR_CODE cleanup() override;

    /// Runs input 0 into output 0. 4 not bound, 12 no cursors, 21 a mask smaller than the
    /// input, 1 cancelled through the watch, a cursor's attach error; 0 when every row was done.
    VLE_ERROR_CODE run(ProgressWatch* watch) override;
    VLE_ERROR_CODE verifyContext(const DIBCmdContext& context) override;
    /// VLE_NOT_READY while running, VLE_CONTEXT_REJECTED refused (the context pointer stays set,
    /// unbound), the context's `prepare` error; 0 bound. A VLSysException is passed on with the
    /// mutex released.
    VLE_ERROR_CODE setContext(DIBCmdContext& context) override;
    DIBCmdContext* getContext() const override;
    bool supportedIODataSpec(const IODataSpec& spec) const override;
    bool reservedQuery() const override;

    /// Calls the bound pixel function; valid only while one is bound.
    virtual VLE_ERROR_CODE executePixel(const Pixel& in, Pixel& out);
    /// Called after every successful `setContext`.
    virtual void contextChanged();

    virtual VLE_ERROR_CODE runPixel_Grey08(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_Grey16(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_Grey64(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_RGB08(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_RGB16(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_RGB64(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_Lab08(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_Lab16(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_Lab64(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_CMYK08(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_CMYK16(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_CMYK64(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_YCbCr08(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_YCbCr16(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_YCbCr64(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_HSV08(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_HSV16(const Pixel& in, Pixel& out);
    virtual VLE_ERROR_CODE runPixel_HSV64(const Pixel& in, Pixel& out);

private:
    struct Binder;
    friend struct Binder;

    /// Finds and binds the pixel function for the two formats; false when none fits.
    bool bindPixelFunction(const PixelFormat& input, const PixelFormat& output);

    W_Mutex m_mutex;
    DIBCmdContext* m_context = nullptr;
    __PixelExecutionAssistant m_assistant;
    PixelFunction m_pixelFunction = nullptr;
};

} // namespace VL
