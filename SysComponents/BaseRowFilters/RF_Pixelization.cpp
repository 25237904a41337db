#include "RF_Pixelization.h"

#include "FilterCmdContext_p.h"
#include "Parameter.h"
#include "RowFilterSupport.h"
#include "Settings.h"
#include "VLHash.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace VL {

namespace {

    constexpr int kMaxCell = 100;

    /// v modulo m in 0 .. m - 1 for every v.
    int phaseOf(int v, int m)
    {
        const int r = v % m;
        return r < 0 ? r + m : r;
    }

    /// A setting times the scale factor, rounded half away from zero, within 1 .. 100.
    int scaledCell(int raw, double scale)
    {
        double v = raw * scale;
        v = v < 0 ? v - 0.5 : v + 0.5;
        if (!(v >= 1))
            return 1;
        return v >= kMaxCell ? kMaxCell : static_cast<int>(v);
    }

    bool copiesRows(const RF_Pixelization::RFC_Pixelization& context)
    {
        return context.width() <= 1 && context.height() <= 1;
    }

    /// Calls f(position, step) for the samples of each active channel, with that channel's
    /// block as the work buffer; stops at the first code other than 0 and returns it.
    template <class F>
    VLE_ERROR_CODE forEachChannel(RF_Pixelization::RFC_Pixelization& context, const F& f)
    {
        const int total = context.getChannelsNumTotal();
        if (total == 1 && context.getActiveChOffset(0) == 0)
            return f(0, 1);
        for (int i = 0; i < total && i < RFContext_SingleIO::kMaxActiveChannels; ++i) {
            const int position = context.getActiveChOffset(i);
            if (position < 0)
                continue;
            context.swapChannelBuffer(i);
            const VLE_ERROR_CODE code = f(position, total);
            context.swapChannelBuffer(i);
            if (code != VLE_SUCCESS)
                return code;
        }
        return VLE_SUCCESS;
    }

    /// The band of the current row for the samples at `position` of pixels of `step`
    /// samples: computed into the cache (the work buffer) on the band's first row and on the
    /// window's first row, copied from it otherwise.
    template <class T>
    VLE_ERROR_CODE pixelizeChannel(RF_Pixelization::RFC_Pixelization& context,
        const TRowSet<T>& rows, ptrdiff_t position, ptrdiff_t step)
    {
        const int cellW = context.width();
        const int cellH = context.height();
        const int n = rows.width();
        const int row = rows.row();
        const Point origin = context.getOrigin();
        const int phaseY = phaseOf(origin.y() + row, cellH);
        const int phaseX = phaseOf(origin.x(), cellW);
        T* cache = reinterpret_cast<T*>(context.getBuffer());
        if (cache == nullptr)
            return VLE_ALLOCATOR_FAILED;
        T* out = rows.out() + position;
        if (!context.isFirstRow() && phaseY != 0) {
            for (int j = 0; j < n; ++j)
                out[j * step] = cache[j];
            return VLE_SUCCESS;
        }

        // The input reaches half the aperture beyond the row on every side; a cell is
        // never larger than that, so the clamps below only guard the edges of that reach.
        const int reach = context.getAperture() / 2;
        const T* cells[kMaxCell];
        for (int k = 0; k < cellH; ++k) {
            const int offset = std::clamp(k - phaseY, -reach, reach);
            cells[k] = rows.in(0, offset) + position;
        }
        const int32_t area = cellW * cellH;
        for (int left = -phaseX; left < n; left += cellW) {
            int32_t sum = 0;
            if (left >= -reach && left + cellW - 1 <= n - 1 + reach) {
                for (int k = 0; k < cellH; ++k) {
                    const T* in = cells[k] + ptrdiff_t(left) * step;
                    for (int x = 0; x < cellW; ++x)
                        sum += in[x * step];
                }
            } else {
                for (int k = 0; k < cellH; ++k)
                    for (int x = left; x < left + cellW; ++x)
                        sum += cells[k][std::clamp(x, -reach, n - 1 + reach) * step];
            }
            const T mean = T((sum + (area >> 1)) / area);
            for (int j = std::max(left, 0); j < std::min(left + cellW, n); ++j) {
                cache[j] = mean;
                out[j * step] = mean;
            }
        }
        return VLE_SUCCESS;
    }

} // namespace

RF_Pixelization::CmdContext_Pixelization::CmdContext_Pixelization()
    : CmdContext_Pixelization(true)
{
}

RF_Pixelization::CmdContext_Pixelization::CmdContext_Pixelization(bool loadSettings)
{
    CmdContext_Pixelization::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

uint32_t RF_Pixelization::CmdContext_Pixelization::getCmdID() const { return djb2("Pixelization"); }

void RF_Pixelization::CmdContext_Pixelization::declareParameters()
{
    Settings* settings = getSettings();
    VL_DeclareFilterParameter(settings, 0, "Width", 10);
    VL_DeclareFilterParameter(settings, 1, "Height", 10);
    VL_DeclareFilterParameter(settings, 2, "Square pixels", false);
}

VLE_ERROR_CODE RF_Pixelization::RFC_Pixelization::setSettings(const Settings* settings)
{
    int rawW = 10;
    int rawH = 10;
    bool square = false;
    if (settings != nullptr) {
        if (const Parameter* p = settings->getParameter("Width"))
            p->getValue(rawW);
        if (const Parameter* p = settings->getParameter("Height"))
            p->getValue(rawH);
        if (const Parameter* p = settings->getParameter("Square pixels"))
            p->getValue(square);
    }
    const double scale = getScaleFactor();
    m_width = scaledCell(rawW, scale);
    m_height = scaledCell(rawH, scale);
    m_squarePixels = square;
    if (square)
        m_height = m_width;
    // From the cells as used, so that the margin asked for holds every cell whole.
    const VLE_ERROR_CODE code = RF_BoxBlur::RFC_BoxBlur::setSettings(settings);
    VL_CannotFail(setAperture(2 * std::max(m_width, m_height) - 1, true, true),
        "the aperture is clamped to its limits");
    return code;
}

template <class T>
VLE_ERROR_CODE RF_Pixelization::TRFD_Pixelization<T>::checkRow(RFC_Pixelization& context)
{
    if (copiesRows(context) || !context.isFirstRow())
        return VLE_SUCCESS;
    const size_t bytes = size_t(context.getExtWidth()) * sizeof(T);
    return forEachChannel(context, [&](ptrdiff_t, ptrdiff_t) {
        return context.reserveBuffer(bytes) ? VLE_SUCCESS : VLE_ALLOCATOR_FAILED;
    });
}

template <class T>
VLE_ERROR_CODE RF_Pixelization::TRFD_Pixelization<T>::processRow(
    RFC_Pixelization& context, const TRowSet<T>& rows)
{
    if (copiesRows(context))
        return VL_CopyRow(context, rows);
    return forEachChannel(context, [&](ptrdiff_t position, ptrdiff_t step) {
        return pixelizeChannel<T>(context, rows, position, step);
    });
}

template <class T>
bool RF_Pixelization::TRFD_Pixelization<T>::supportedIODataSpec(const IODataSpec& spec) const
{
    return VL_IsSingleIODataSpec(spec, int(sizeof(T) * 8));
}

template class RF_Pixelization::TRFD_Pixelization<uint8_t>;
template class RF_Pixelization::TRFD_Pixelization<uint16_t>;

const char* RF_Pixelization::name() const { return "Pixelization"; }

void RF_Pixelization::registerDescriptors()
{
    registerDescriptor<RFD_Pixelization_08>(int(djb2("RFD_Pixelization_08")));
    registerDescriptor<RFD_Pixelization_16>(int(djb2("RFD_Pixelization_16")));
}

void RF_Pixelization::registerContextFactory() { makeContextFactory<RFC_Pixelization>(); }

} // namespace VL
