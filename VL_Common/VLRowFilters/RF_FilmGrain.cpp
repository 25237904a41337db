/*
 * Designs the small graph that lays film grain over a grey image. The context reduces the settings
 * to a no-grain flag and a blur sigma, and the designer turns these into one of three chains
 * between root and outlet: a plain copy, the generator alone, or the generator followed by a
 * Gaussian blur. Settings depend on the context's scale factor at the moment they are applied, so
 * the factor has to be set first. The designer prepares its units under smart pointers and hands
 * them over to the graph once they are configured.
 */
#include "RF_FilmGrain.h"

#include "EffectFilterSupport_p.h"
#include "FilmGrainCmdContext.h"
#include "FilmGrainGenerator.h"
#include "IODataSpec.h"
#include "IODataSpecGenerator.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "RF_FilmGrainGenerator.h"
#include "RF_GaussianBlur.h"
#include "RowFilterConfig.h"
#include "RowFilterRegistry.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLHash.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace VL {

namespace {

    /// Grain finer than this product of granularity, scale and scale factor is not visible.
    constexpr double kVisibleGrain = 25.0;
    /// Blur sigmas up to this leave the grain as it is.
    constexpr double kLeastBlur = 0.1;

    // Lets unique_ptr release filter objects through VL_MemFree instead of delete when the
    // designer leaves early.
    struct MemFreeDeleter {
        void operator()(void* object) const { VL_MemFree(object); }
    };
    using ContextPtr = std::unique_ptr<RowFilterContext, MemFreeDeleter>;
    using DescriptorPtr = std::unique_ptr<RowFilterDescriptor, MemFreeDeleter>;

    int readInt(const Settings* settings, const char* name, int value)
    {
        if (settings != nullptr)
            if (const Parameter* parameter = settings->getParameter(name))
                parameter->getValue(value);
        return value;
    }

    /// Adds the unit to the graph, which owns it from then on; the caller keeps both objects
    /// when adding fails.
    uint32_t addUnit(RowFilterConfig& config, DescriptorPtr& descriptor, ContextPtr& context)
    {
        // The pointers let go only after addPCU has returned, so if it throws they still own and
        // free both objects.
        uint32_t id = 0;
        config.addPCU(descriptor.get(), context.get(), id);
        descriptor.release();
        context.release();
        return id;
    }

} // namespace

RF_FilmGrain::RFC_FilmGrain::RFC_FilmGrain()
{
    // The tables are loaded here, on the thread that designs the graph, before any kernel
    // reads them.
    FilmGrainGenerator::instance();
}

RF_FilmGrain::RFC_FilmGrain::~RFC_FilmGrain() = default;

VLE_ERROR_CODE RF_FilmGrain::RFC_FilmGrain::setSettings(const Settings* settings)
{
    // Cleared first, because the context may be given new settings after ones that switched the
    // grain off.
    m_noGrain = false;
    const int granularity = readInt(settings, "Granularity", 5);
    const int scale = readInt(settings, "Scale", 5);
    const double f = getScaleFactor();
    // The product is formed in 64 bits so that large settings cannot overflow an int. The defaults
    // 5 and 5 at factor 1 give exactly 25, which still counts as no grain. The sigma is left as it
    // was in that case, and designFor returns before reading it.
    if (double(int64_t(granularity) * scale) * f <= kVisibleGrain) {
        m_noGrain = true;
    } else {
        // Below scale 5 the power of a negative base is not a number: no blur.
        m_blurSigma = (0.7 * std::pow((double(scale) - 5) / 60.0, 0.4) + 0.09) * f;
    }
    return RFContext_SingleIO::setSettings(settings);
}

VLE_ERROR_CODE RF_FilmGrain::RFC_FilmGrain::fromCmdContext(const DIBCmdContext* cmd)
{
    // For any other kind of command context the flag keeps its present value.
    if (const auto* own = dynamic_cast<const FilmGrainCmdContext*>(cmd))
        m_simulateSpatialScale = own->simulateSpatialScale();
    return RFContext_SingleIO::fromCmdContext(cmd);
}

VLE_ERROR_CODE RF_FilmGrain::RFD_FilmGrain::designFor(
    RowFilterConfig& config, const RFC_FilmGrain& context)
{
    const IODataSpec* ownSpec = context.getIODataSpec();
    const SysCompAutoPtr<PixelFormat> format(
        ownSpec != nullptr ? ownSpec->getFormat(true, 0) : nullptr);
    if (format.isNull())
        return VLE_DATASPEC_MISMATCH;

    // The graph still needs a path from root to outlet, so a copy unit passes the image through
    // unchanged.
    if (context.noGrain()) {
        const uint32_t copy = config.addFilter(
            context, "Copy", nullptr, format, format, RowFilterConfig::kRootId, false);
        config.connect(int(copy), 0, int(RowFilterConfig::kOutletId), 0);
        return VLE_SUCCESS;
    }

    // Not a number compares false: no blur.
    const bool blur = context.blurSigma() > kLeastBlur;
    RowFilter* blurFilter = findRowFilter("Gaussian Blur");
    RowFilter* generatorFilter = findRowFilter("Film Grain Generator");
    IODataSpecGenerator specs(true);
    const IODataSpec* spec = specs.generate(format, format);
    if (spec == nullptr)
        return VLE_INSTANTIATION_ERROR;

    // The blur is prepared before anything enters the graph. Every error code below is returned
    // ahead of the first addUnit, so those exits leave the graph untouched and the smart pointers
    // free what was created.
    ContextPtr blurContext;
    DescriptorPtr blurDescriptor;
    if (blur) {
        // The sigma is scaled already: the blur keeps its own scale factor of 1.
        blurContext.reset(blurFilter->createContext(context, true));
        blurDescriptor.reset(blurFilter->createDescriptor(*spec));
        if (const VLE_ERROR_CODE code = blurContext->setIODataSpec(spec); code != VLE_SUCCESS)
            return code;
        // The sigma is handed over directly; the blur receives no settings of its own.
        if (auto* gaussian = dynamic_cast<RF_GaussianBlur::RFC_GaussianBlur*>(blurContext.get()))
            gaussian->setSigma(context.blurSigma());
    }

    ContextPtr generatorContext(generatorFilter->createContext(context, false));
    DescriptorPtr generatorDescriptor(generatorFilter->createDescriptor(*spec));
    if (auto* generator
        = dynamic_cast<RF_FilmGrainGenerator::RFC_FilmGrainGenerator*>(generatorContext.get()))
        generator->setSimulateSpatialScale(context.simulateSpatialScale());
    if (const VLE_ERROR_CODE code = generatorContext->setIODataSpec(spec); code != VLE_SUCCESS)
        return code;
    // The generator works from this filter's own settings, the same ones the flag and the sigma
    // were derived from.
    if (const VLE_ERROR_CODE code = generatorContext->setSettings(context.getSettings());
        code != VLE_SUCCESS)
        return code;
    const uint32_t g = addUnit(config, generatorDescriptor, generatorContext);

    if (!blur) {
        config.connect(int(RowFilterConfig::kRootId), 0, int(g), 0);
        config.connect(int(g), 0, int(RowFilterConfig::kOutletId), 0);
        return VLE_SUCCESS;
    }
    // Connections need the ids of both units, so they are made only after both have been added.
    const uint32_t b = addUnit(config, blurDescriptor, blurContext);
    config.connect(int(RowFilterConfig::kRootId), 0, int(g), 0);
    config.connect(int(g), 0, int(b), 0);
    config.connect(int(b), 0, int(RowFilterConfig::kOutletId), 0);
    return VLE_SUCCESS;
}

bool RF_FilmGrain::RFD_FilmGrain::supportedIODataSpec(const IODataSpec& spec) const
{
    SysCompAutoPtr<PixelFormat> in;
    SysCompAutoPtr<PixelFormat> out;
    // Grain does not convert: input and output must agree in format, and one format object then
    // describes every link in the graph.
    return VL_SingleIOFormats(&spec, in, out) && in->equals(*out, false)
        && in->mode() == VLE_DIB_MODE_GREY && (in->bitDepth() == 8 || in->bitDepth() == 16);
}

const char* RF_FilmGrain::name() const { return "Film Grain"; }

void RF_FilmGrain::registerDescriptors()
{
    registerDescriptor<RFD_FilmGrain>(int(djb2("RFD_FilmGrain")));
}

void RF_FilmGrain::registerContextFactory() { makeContextFactory<RFC_FilmGrain>(); }

void RF_FilmGrain::registerSubFilters()
{
    // A function-local static is initialised once, even with several threads, so repeated calls
    // register the generator a single time. The comma expression only supplies a value to store.
    static const bool registered = (VL_RegisterNewRowFilter<RF_FilmGrainGenerator>(), true);
    (void)registered;
}

} // namespace VL
