#pragma once
// The per-use state of a row filter: settings, data spec, scaled aperture, the
// geometry of the area being processed and the current row, a work buffer, and the unit of
// the configuration graph whose DCUs hold its rows. Kernels read and write rows only through
// the row accessors here, in area coordinates: row 0 and column 0 are the area's first row
// and column, negative coordinates reach into the margin. A context is used by one thread at
// a time and holds no lock.

#include "RowFilterConfig.h"
#include "SysCompAutoPtr.h"
#include "VLErrors.h"
#include "VLGeometry.h"
#include "VLPixelEnums.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace VL {

class DIBCmdContext;
class IODataSpec;
class Pixel;
class Settings;

/// How an executor fills the margins beyond the image. Only replication of the edge pixels
/// is defined.
enum VLE_DIB_EXT_MODE : int32_t {
    VLE_DIB_EXT_REPLICATE = 1,
};

/// Base of every filter context (`RFC_...`); made through the memory manager and freed with
/// `VL_MemFree`, by the configuration when it is released with its unit. Not copyable: nothing
/// needs copies, and a copy would share the work buffer and the unit.
class RowFilterContext {
public:
    static constexpr int kMinAperture = 1;
    static constexpr int kMaxAperture = 601;

    RowFilterContext();
    RowFilterContext(const RowFilterContext&) = delete;
    RowFilterContext& operator=(const RowFilterContext&) = delete;
    /// Frees the work buffer and gives the data spec back.
    virtual ~RowFilterContext();

    /// Copies `spec` into the context's own data spec; the caller keeps `spec`. VLE_BAD_ARGUMENT
    /// for null. Throws VLSysException "The data specification component is not created." (code
    /// VLE_NOT_READY) when the context has no data spec of its own.
    virtual VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec);
    /// Refers to `settings` (not copied: it must outlive the context) and sets the aperture
    /// from its int parameter "Aperture", odd and scaled; 0.
    virtual VLE_ERROR_CODE setSettings(const Settings* settings);
    /// Scales `value` by the scale factor (unless `noScale`, or the factor is below 1e-6),
    /// rounding half away from zero, makes it odd when asked and limits it to 1..601; 0.
    virtual VLE_ERROR_CODE setAperture(int value, bool forceOdd, bool noScale);
    /// Rows above the aperture window that the kernel also reads; 0.
    virtual VLE_ERROR_CODE setRecursionDepth(int depth);
    /// 16, keeping the factor, unless `factor` is above 0. Does not rescale the aperture.
    virtual VLE_ERROR_CODE setScaleFactor(double factor);
    /// -1 for all channels; 0.
    virtual VLE_ERROR_CODE setColorChannel(VLE_DIB_COLOR_CHANNEL channel);
    virtual VLE_ERROR_CODE setDibExtensionMode(VLE_DIB_EXT_MODE mode);
    virtual void setIgnoreAlpha(bool ignore);
    virtual void setPreviewMode(bool preview);
    /// First pixel (column -margin) of row `y` - margin of input `input`; null without unit,
    /// DCU or bitmap. Kernels pass `getDcuRow()` plus a row offset.
    virtual const uint8_t* getInRowData(int input, int y) const;
    virtual uint8_t* getOutRowData(int output, int y) const;
    /// The same position as a cursor from the DCU's pool.
    virtual Pixel* getInRowPixel(int input, int y) const;
    virtual Pixel* getOutRowPixel(int output, int y) const;
    /// VLE_DATASPEC_MISMATCH without a data spec or input, for channel 18 (or any id outside
    /// -1..17), and for the alpha channel while alpha is ignored; otherwise 0.
    virtual VLE_ERROR_CODE validateIODataSpec() const;
    /// Takes scale factor, preview flag, data spec and settings from `cmd`: VLE_BAD_ARGUMENT for
    /// null; otherwise the first non-zero result of `setIODataSpec` and `setSettings`.
    virtual VLE_ERROR_CODE fromCmdContext(const DIBCmdContext* cmd);
    virtual VLE_ERROR_CODE setRow(int row);

    int getAperture() const { return m_aperture; }
    int getRecursionDepth() const { return m_recursionDepth; }
    double getScaleFactor() const { return m_scaleFactor; }
    VLE_DIB_COLOR_CHANNEL getColorChannel() const { return m_colorChannel; }
    VLE_DIB_EXT_MODE getDibExtensionMode() const { return m_dibExtensionMode; }
    bool getPreviewMode() const { return m_previewMode; }
    bool getIgnoreAlpha() const { return m_ignoreAlpha; }
    const Settings* getSettings() const { return m_settings; }
    /// The context's own data spec; null only when it could not be made.
    const IODataSpec* getIODataSpec() const { return m_ioDataSpec; }

    int getMargin() const { return m_margin; }
    int getRow() const { return m_row; }
    const Size& getSize() const { return m_size; }
    /// Width + 2 x margin.
    int getExtWidth() const { return m_size.cx() + 2 * m_margin; }
    int getExtHeight() const { return m_size.cy() + 2 * m_margin; }
    /// Row + margin: 0 for the first processed row.
    int getDcuRow() const { return m_row + m_margin; }
    bool isFirstRow() const { return m_row == -m_margin; }
    /// Frame position of the first extended pixel: origin - (margin, margin).
    Point getOrigin() const { return Point(m_origin.x() - m_margin, m_origin.y() - m_margin); }
    const Size& getFrameSize() const { return m_frameSize; }
    /// Bytes of one extended row of output n; 0 when the output has no format.
    size_t getOutRowSize(int output) const;
    /// Inputs and outputs of the data spec last taken.
    int getInputCount() const { return m_inputCount; }
    int getOutputCount() const { return m_outputCount; }

    /// Zero-filled work buffer of at least `bytes`, kept and grown across rows; false for 0
    /// bytes or when no memory can be had.
    [[nodiscard]] bool reserveBuffer(size_t bytes);
    uint8_t* getBuffer() const { return m_buffer; }
    /// Exchanges the work buffer and its size with a block the caller keeps (per-channel
    /// buffers of derived contexts); the context frees whatever it holds at the end.
    void swapBuffer(uint8_t*& buffer, size_t& size)
    {
        std::swap(m_buffer, buffer);
        std::swap(m_bufferSize, size);
    }

    /// Whether the configuration frees this context together with its unit (true when made).
    bool getReleaseWithUnit() const { return m_releaseWithUnit; }
    void setReleaseWithUnit(bool release) { m_releaseWithUnit = release; }
    /// The unit this context belongs to, or null.
    RowFilterConfig::__PCU* getUnit() const { return m_unit; }

    /// Executor interface: the area (`size`, its first pixel at `origin` in a frame of
    /// `frameSize`) and the margin processed around it.
    void setGeometry(int margin, const Size& size, const Size& frameSize, const Point& origin);

private:
    friend class RowFilterConfig::__PCU;

    RowFilterConfig::__DCU* getInDCU(int n) const;
    RowFilterConfig::__DCU* getOutDCU(int n) const;

    int m_margin = 0;
    int m_row = -1;
    Size m_size;
    Size m_frameSize;
    Point m_origin;
    RowFilterConfig::__PCU* m_unit = nullptr;
    SysCompAutoPtr<IODataSpec> m_ioDataSpec;
    const Settings* m_settings = nullptr;
    int m_aperture = 1;
    int m_recursionDepth = 0;
    double m_scaleFactor = 1.0;
    bool m_previewMode = false;
    VLE_DIB_COLOR_CHANNEL m_colorChannel = VLE_CH_ALL;
    VLE_DIB_EXT_MODE m_dibExtensionMode = VLE_DIB_EXT_REPLICATE;
    bool m_ignoreAlpha = true;
    uint8_t* m_buffer = nullptr;
    size_t m_bufferSize = 0;
    bool m_releaseWithUnit = true;
    /// Bits per pixel of each output of the data spec, 0 where it has none; kept so
    /// that kernels can ask for row lengths on every row without making formats.
    uint32_t m_outBitsPP[RowFilterConfig::kSlots] = {};
    int m_inputCount = 0;
    int m_outputCount = 0;
};

} // namespace VL
