/*
 * Replaces samples of a grey image with random draws from the grain distribution of their density
 * level. setSettings condenses granularity, scale and scale factor into one grain factor and,
 * outside preview, blends a table per level for it; preview passes draw from the process-wide
 * tables instead. For a row, checkRow compares its size with the depth found by the last settings,
 * processRow picks sample type and noise source, and grainRow and grainSamples do the drawing. The
 * context carries depth, octaves and tables between these steps, so the data spec must come before
 * the settings and the settings before the rows.
 */
#include "RF_FilmGrainGenerator.h"

#include "EffectFilterSupport_p.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLHash.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <type_traits>

namespace VL {

namespace {

    constexpr const char* kSource = "VL_Common/VLRowFilters/RF_FilmGrain";
    constexpr int kTableBytes = 3072;
    constexpr int kFull16 = 0x8000;

    // The cast truncates towards zero, so the half is added with the sign of x: 2.5 gives 3 and
    // -2.5 gives -3.
    int roundHalfAway(double x) { return int(x >= 0.0 ? x + 0.5 : x - 0.5); }

    // `value` comes in as the default and is returned unchanged when the parameter is missing.
    int readInt(const Settings& settings, const char* name, int value)
    {
        if (const Parameter* parameter = settings.getParameter(name))
            parameter->getValue(value);
        return value;
    }

    /// Position noise along one frame row.
    class RowNoise {
    public:
        RowNoise(
            const RF_FilmGrainGenerator::RFC_FilmGrainGenerator& context, int frameX, int frameY)
            : m_frameX(frameX)
        {
            // Seed and row are fixed once here, so the per-pixel call needs just the frame column.
            m_generator.setSeed(context.seed());
            m_generator.setRow(frameY);
        }
        // `i` counts pixels, not samples, so the active channels of one pixel share the same
        // random value.
        int operator()(ptrdiff_t i) const { return m_generator.noise(m_frameX + int(i)); }

    private:
        PixelNoiseGenerator m_generator;
        int m_frameX;
    };

    /// Noise of a grid centred on the frame, so that every strip and tile of the frame reads
    /// the same grid.
    class ScaledNoise {
    public:
        // The step is 1 up to scale 5 and shrinks above it: scale 20 gives 0.25, which makes grid
        // cells 4 pixels wide. Centring on the frame size rather than on the strip keeps the grid
        // in place from strip to strip.
        ScaledNoise(
            const RF_FilmGrainGenerator::RFC_FilmGrainGenerator& context, int frameX, int frameY)
            : m_grid(roundHalfAway(context.getFrameSize().cx() * 0.5),
                roundHalfAway(context.getFrameSize().cy() * 0.5),
                float(5.0 / std::max(context.scale(), 5)), context.seed())
            , m_frameX(frameX)
            , m_frameY(frameY)
        {
        }
        int operator()(ptrdiff_t i) const { return m_grid.noise(m_frameX + int(i), m_frameY); }

    private:
        ScaledNoiseGrid m_grid;
        int m_frameX;
        int m_frameY;
    };

    /// The grain output of density `level` (0..127) for random value `r`: a class (8 bits)
    /// or a class index (16 bits), from the context's blended table or, in preview, from the
    /// process tables.
    template <class T>
    int grainOf(const RF_FilmGrainGenerator::RFC_FilmGrainGenerator& context,
        const FilmGrainGenerator* shared, int level, int r)
    {
        if (shared != nullptr) {
            const RandomMixGenerator& mixer = shared->mixer(level);
            if constexpr (std::is_same_v<T, uint8_t>)
                return mixer.sampleClass(context.octaves(), r);
            else
                return mixer.sampleIndex(context.octaves(), r);
        }
        if constexpr (std::is_same_v<T, uint8_t>)
            return context.grainTable(level).classOf(r);
        else
            return context.grainTable(level).indexOf(r);
    }

    /// Dark samples draw from their own level, light ones mirrored from the level of their
    /// complement, so that one table set serves the whole range.
    template <class T, class Noise>
    void grainSamples(const RF_FilmGrainGenerator::RFC_FilmGrainGenerator& context, const T* in,
        T* out, ptrdiff_t count, ptrdiff_t step, const Noise& noise)
    {
        // The own tables are read only when built: a preview pass leaves them unbuilt, and
        // its preview flag may be cleared afterwards.
        const FilmGrainGenerator* shared = context.getPreviewMode() || !context.tablesBuilt()
            ? &FilmGrainGenerator::instance()
            : nullptr;
        // Works at full scale 255 or 0x8000 by folding the upper half onto the lower. An 8-bit
        // sample of 200 draws from level 255 - 200 = 55 and stores 255 minus the draw.
        for (ptrdiff_t i = 0; i < count; ++i) {
            const int r = noise(i);
            if constexpr (std::is_same_v<T, uint8_t>) {
                const int v = in[i * step];
                out[i * step] = T(v < 128 ? grainOf<T>(context, shared, v, r)
                                          : 255 - grainOf<T>(context, shared, 255 - v, r));
            } else {
                // Samples above full scale would pick a level past the tables.
                const int v = std::min<int>(in[i * step], kFull16);
                // Maps 0..0x8000 onto 0..255; the second shift takes off the one step too many at
                // full scale. 0x4000 gives 128, mirrored from level 127, and 0x8000 gives 256 - 1
                // = 255, mirrored from level 0.
                const int level = (v >> 7) - (v >> 15);
                out[i * step]
                    = T(level < 128 ? grainOf<T>(context, shared, level, r)
                                    : kFull16 - grainOf<T>(context, shared, 255 - level, r));
            }
        }
    }

    /// The rows hold samples of type T.
    template <class T, class Noise>
    VLE_ERROR_CODE grainRow(
        const RF_FilmGrainGenerator::RFC_FilmGrainGenerator& context, const TRowSet<uint8_t>& rows)
    {
        const T* in = reinterpret_cast<const T*>(rows.in());
        T* out = reinterpret_cast<T*>(rows.out());
        const ptrdiff_t width = rows.width();
        const Point origin = context.getOrigin();
        // Noise is looked up in frame coordinates, so the strip's origin is added to the row
        // number; otherwise the pattern would restart with each strip.
        const int frameY = origin.y() + rows.row();
        const Noise noise(context, origin.x(), frameY);
        const int total = context.getChannelsNumTotal();
        // A lone channel at offset 0 is contiguous and needs no stride.
        if (total == 1 && context.getActiveChOffset(0) == 0) {
            grainSamples(context, in, out, width, 1, noise);
            return VLE_SUCCESS;
        }
        for (int i = 0; i < total && i < RFContext_SingleIO::kMaxActiveChannels; ++i) {
            const int position = context.getActiveChOffset(i);
            // A negative offset marks a slot without a channel. Channels that are not active are
            // not written here.
            if (position >= 0)
                grainSamples(context, in + position, out + position, width, total, noise);
        }
        return VLE_SUCCESS;
    }

} // namespace

ScaledNoiseGrid::ScaledNoiseGrid(int centreX, int centreY, float step, int seed)
    : m_cx(centreX)
    , m_cy(centreY)
    , m_step(step)
{
    m_generator.setSeed(seed);
}

uint16_t ScaledNoiseGrid::noise(int x, int y) const
{
    const int dx = x - m_cx;
    const int dy = y - m_cy;
    // floor, not truncation, keeps cells equally wide on both sides of the centre. At step 0.25,
    // dx = -1 falls in cell -1, where truncation would put it in cell 0 and make that cell almost
    // twice as wide.
    const int ix = int(std::floor(m_step * float(dx)));
    const int iy = int(std::floor(m_step * float(dy)));
    // Offset of the pixel within its cell. At step 0.25, dx = 10 lies in cell 2, which starts at
    // 8, so ox is 2; at step 1 it is 0.
    const int ox = int(std::floor(float(dx) - float(ix) / m_step));
    const int oy = int(std::floor(float(dy) - float(iy) / m_step));
    // Wrapping sums: the hash wraps as well.
    const auto X = int(uint32_t(ox) * 256u + uint32_t(m_cx) + uint32_t(ix));
    // The offset moves the lookup by 256 per pixel, which gives pixels inside a cell values of
    // their own. dx = 8 at step 0.25 has offset 0 and reads column centre + 2, as dx = 2 does at
    // step 1.
    const auto Y = int(uint32_t(oy) * 256u + uint32_t(m_cy) + uint32_t(iy));
    return m_generator.noise(X, Y);
}

RF_FilmGrainGenerator::RFC_FilmGrainGenerator::RFC_FilmGrainGenerator()
{
    try {
        // One block serves all levels, and each table is attached to its own slice below. The
        // bytes start uninitialised; m_tablesBuilt stays false until setSettings has filled them,
        // which keeps grainSamples away.
        m_tableBlock.reset(new uint8_t[size_t(FilmGrainGenerator::kLevels) * kTableBytes]);
    } catch (const VLSysException& e) {
        VL_Throw(e.code, "Film grain row filter error.", kSource, 678);
    } catch (...) {
        // A failed allocation throws std::bad_alloc, which lands here rather than in the handler
        // above.
        VL_Throw(VLE_UNKNOWN_EXCEPTION, "Film grain row filter error.", kSource, 680);
    }
    for (int level = 0; level < FilmGrainGenerator::kLevels; ++level)
        m_grainTables[level].attachTable(m_tableBlock.get() + size_t(level) * kTableBytes);
}

RF_FilmGrainGenerator::RFC_FilmGrainGenerator::~RFC_FilmGrainGenerator() = default;

VLE_ERROR_CODE RF_FilmGrainGenerator::RFC_FilmGrainGenerator::setSettings(const Settings* settings)
{
    if (settings == nullptr)
        VL_Throw(VLE_BAD_ARGUMENT, "Invalid settings for the spectrum row filter.", kSource, 698);
    // The bit depth is read from input 0, so the data spec has to be set before the settings.
    const IODataSpec* spec = getIODataSpec();
    const SysCompAutoPtr<PixelFormat> format(spec != nullptr ? spec->getFormat(true, 0) : nullptr);
    if (format.isNull())
        VL_Throw(VLE_BAD_ARGUMENT, "Invalid settings for the spectrum row filter.", kSource, 702);

    // Preview passes read the process tables as well: missing grain data is reported here
    // rather than by a kernel.
    const FilmGrainGenerator& shared = FilmGrainGenerator::instance();
    const int granularity = readInt(*settings, "Granularity", 5);
    m_scale = readInt(*settings, "Scale", 5);
    m_seed = readInt(*settings, "Seed", m_seed);
    const double f = getScaleFactor();
    // Coarser settings lower the factor towards 1. Granularity 5, scale 5 and scale factor 1 give
    // a = 13, b = 10 and c = 16901; granularity 50 and scale 65 give c = 2.
    const double a = 65.0 / m_scale / f;
    const double b = 50.0 / granularity;
    const double c = a * a * (b * b) + 1.0;
    const bool is8 = format->bitDepth() == 8;
    // Set in preview too, because the kernels hand these octaves to the process tables; it must
    // also precede blendLevel, which reads them.
    m_octaves.set(c);

    // m_lastGrainFactor starts at -1 while c is at least 1, so the first settings do not match.
    const bool sameFactor = std::fabs(c - m_lastGrainFactor) < 1e-6;
    // A depth change at an unchanged factor ends preview, so the block below builds the own
    // tables.
    if (getPreviewMode() && sameFactor && is8 != m_lastDepthIs8)
        setPreviewMode(false);
    const bool stale = !m_tablesBuilt || !sameFactor || is8 != m_lastDepthIs8;
    if (stale) {
        // Cleared before blending, so that neither a preview pass nor a blend that throws leaves
        // half-made or outdated tables marked as built. A full pass after a preview at the same
        // factor is stale for this reason and builds them.
        m_tablesBuilt = false;
        if (!getPreviewMode()) {
            for (int level = 0; level < FilmGrainGenerator::kLevels; ++level)
                shared.blendLevel(m_octaves, level, m_grainTables[level]);
            m_tablesBuilt = true;
            ++m_rebuilds;
        }
    }
    m_lastGrainFactor = c;
    m_lastDepthIs8 = is8;
    return RFContext_SingleIO::setSettings(settings);
}

VLE_ERROR_CODE RF_FilmGrainGenerator::RFD_FilmGrainGenerator::checkRow(
    RFC_FilmGrainGenerator& context)
{
    // The depth of the rows comes from the last settings: without them, or with a format
    // changed since, the rows would be read at the wrong sample size.
    const size_t sampleBytes = context.lastDepthIs8() ? 1 : 2;
    // 100 pixels with 2 channels must make 200 bytes at 8 bits and 400 at 16. grainRow casts the
    // byte rows to the sample type, so it relies on this match.
    const size_t rowBytes
        = size_t(context.getExtWidth()) * size_t(context.getChannelsNumTotal()) * sampleBytes;
    return context.getSettings() == nullptr || context.getOutRowSize(0) != rowBytes
        ? VLE_DATASPEC_MISMATCH
        : VLE_SUCCESS;
}

VLE_ERROR_CODE RF_FilmGrainGenerator::RFD_FilmGrainGenerator::processRow(
    RFC_FilmGrainGenerator& context, const TRowSet<uint8_t>& rows)
{
    // Depth and noise source are template arguments, so neither is tested again per pixel. The
    // depth flag is the one checkRow measured the row with.
    if (!context.simulateSpatialScale())
        return context.lastDepthIs8() ? grainRow<uint8_t, RowNoise>(context, rows)
                                      : grainRow<uint16_t, RowNoise>(context, rows);
    return context.lastDepthIs8() ? grainRow<uint8_t, ScaledNoise>(context, rows)
                                  : grainRow<uint16_t, ScaledNoise>(context, rows);
}

bool RF_FilmGrainGenerator::RFD_FilmGrainGenerator::supportedIODataSpec(
    const IODataSpec& spec) const
{
    SysCompAutoPtr<PixelFormat> in;
    SysCompAutoPtr<PixelFormat> out;
    if (!VL_SingleIOFormats(&spec, in, out) || !in->equals(*out, false))
        return false;
    if (in->mode() != VLE_DIB_MODE_GREY || (in->bitDepth() != 8 && in->bitDepth() != 16))
        return false;
    // Premultiplied samples are scaled by alpha and would select the level of a darker density.
    return !(in->hasAlpha() && in->premulAlpha()) && !(out->hasAlpha() && out->premulAlpha());
}

const char* RF_FilmGrainGenerator::name() const { return "Film Grain Generator"; }

void RF_FilmGrainGenerator::registerDescriptors()
{
    registerDescriptor<RFD_FilmGrainGenerator>(int(djb2("RFD_FilmGrainGenerator")));
}

void RF_FilmGrainGenerator::registerContextFactory()
{
    makeContextFactory<RFC_FilmGrainGenerator>();
}

} // namespace VL
