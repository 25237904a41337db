// Whole-image pixel-format conversions (4096 x 4096, row by row as the bitmap copy runs them)
// beside their peers on the same bytes: OpenCV for reordering, alpha and depth, LittleCMS for
// Lab, and a memcpy of the target's bytes as the floor. Read the ratios of items (pixels) per
// second within one pair.

#include "Pixel.h"
#include "PixelFormat.h"
#include "PixelFormatConverter.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <benchmark/benchmark.h>

#ifdef VL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#ifdef VL_HAVE_LCMS2
#include <lcms2.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace VL;

namespace {

constexpr int kSide = 4096;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

using FormatPtr = SysCompAutoPtr<PixelFormat>;
using PixelPtr = SysCompAutoPtr<Pixel>;
using ConverterPtr = SysCompAutoPtr<PixelFormatConverter>;

// Depth counts bits per channel, not per pixel. Alpha defaults to false, so table entries name it
// only when they want it.
struct Fmt {
    VLE_DIB_MODE mode;
    uint8_t depth;
    bool alpha = false;
};

// The name is more than a label: it becomes part of the benchmark name, and openCvPeer compares it
// to choose its calls. Renaming a pair therefore also means changing the comparisons there and in
// the registration.
struct Pair {
    const char* name;
    Fmt source;
    Fmt target;
};

const Pair kPairs[] = {
    { "BGR8_to_RGB8", { VLE_DIB_MODE_BGR, 8 }, { VLE_DIB_MODE_RGB, 8 } },
    { "RGB8_to_BGR8", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_BGR, 8 } },
    { "RGB8_to_RGB16", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_RGB, 16 } },
    { "RGB8_to_RGBA16", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_RGB, 16, true } },
    { "RGB16_to_CMYK16", { VLE_DIB_MODE_RGB, 16 }, { VLE_DIB_MODE_CMYK, 16 } },
    { "CMYK16_to_RGB16", { VLE_DIB_MODE_CMYK, 16 }, { VLE_DIB_MODE_RGB, 16 } },
    { "RGB8_to_Lab8", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_LAB, 8 } },
    { "Lab8_to_RGB8", { VLE_DIB_MODE_LAB, 8 }, { VLE_DIB_MODE_RGB, 8 } },
    { "Grey8_to_RGB8", { VLE_DIB_MODE_GREY, 8 }, { VLE_DIB_MODE_RGB, 8 } },
};

FormatPtr makeFormat(const Fmt& f)
{
    return FormatPtr(VL_CreatePixelFormat(f.mode, f.depth, f.alpha, false, true));
}

/// Source and target images of a pair; the source holds random channel values in range.
struct Images {
    FormatPtr sourceFormat;
    FormatPtr targetFormat;
    uint32_t sourceRow = 0;
    uint32_t targetRow = 0;
    std::vector<uint8_t> source;
    std::vector<uint8_t> target;

    // Allocates both images as tightly packed rows and fills only the source; the target starts as
    // zeros. The fixed seed gives every peer of a pair the same source bytes.
    explicit Images(const Pair& pair)
        : sourceFormat(makeFormat(pair.source))
        , targetFormat(makeFormat(pair.target))
    {
        // Dividing by 8 first yields whole bytes per pixel, so formats must occupy full bytes. At
        // 24 bits a row takes 3 x 4096 = 12,288 bytes. Dividing the row size by kSide later gives
        // back the exact pixel size.
        sourceRow = sourceFormat->bitsPP() / 8 * kSide;
        targetRow = targetFormat->bitsPP() / 8 * kSide;
        source.resize(size_t(sourceRow) * kSide);
        target.resize(size_t(targetRow) * kSide);
        std::mt19937 rng(20240611u);
        // Full scale for 16-bit channels is 32768 here, not 65535. The remainder by 32769 keeps
        // values within 0 to 32768, while 8-bit channels may take any byte value.
        if (pair.source.depth == 16) {
            auto* words = reinterpret_cast<uint16_t*>(source.data());
            for (size_t i = 0; i < source.size() / 2; ++i)
                words[i] = uint16_t(rng() % 32769);
        } else {
            for (uint8_t& b : source)
                b = uint8_t(rng());
        }
    }
};

// Times the converter through two Pixel cursors that are moved over the raw buffers with attach,
// so no pixel object is created inside the loop. The first row is also converted pixel by pixel
// beforehand, as the reference for the check at the end.
void runOurs(benchmark::State& state, const Pair& pair)
{
    Images images(pair);
    ConverterPtr converter(VL_CreatePixFormatConverter(images.sourceFormat, images.targetFormat));
    PixelPtr source(VL_CreatePixel(images.sourceFormat, nullptr));
    PixelPtr target(VL_CreatePixel(images.targetFormat, nullptr));
    // Once outside the timing: a row call must equal pixel calls.
    std::vector<uint8_t> check(images.targetRow);
    // Only the first source row goes through convertPixel. The row size over kSide is the step in
    // bytes from one pixel to the next, such as 3 for 8-bit RGB.
    for (int x = 0; x < kSide; ++x) {
        // Cannot fail: the cursors stay within the buffers, and the converter was built for them;
        // the row and pixel results are compared below.
        VL_CannotFail(source->attach(images.source.data() + size_t(x) * (images.sourceRow / kSide)),
            "the cursor stays within the source buffer");
        VL_CannotFail(target->attach(check.data() + size_t(x) * (images.targetRow / kSide)),
            "the cursor stays within the check buffer");
        VL_CannotFail(
            converter->convertPixel(*source, *target), "the converter was built for these formats");
    }
    for (auto _ : state) {
        // The cursors are set once per row, and convertRow then handles kSide pixels from there,
        // so the cost of attaching is spread over 4096 pixels.
        for (int y = 0; y < kSide; ++y) {
            VL_CannotFail(source->attach(images.source.data() + size_t(y) * images.sourceRow),
                "the row is within the source buffer");
            VL_CannotFail(target->attach(images.target.data() + size_t(y) * images.targetRow),
                "the row is within the target buffer");
            VL_CannotFail(converter->convertRow(*source, *target, kSide),
                "the converter was built for these formats");
        }
        benchmark::DoNotOptimize(images.target.data());
        benchmark::ClobberMemory();
    }
    // The check buffer is one row long, so this compares row 0 of the target, which every timed
    // pass rewrites. It stands after the loop to stay out of the timing.
    if (std::memcmp(check.data(), images.target.data(), check.size()) != 0)
        state.SkipWithError("row conversion differs from pixel conversion");
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The floor copies as many bytes as the pair's target holds, so it differs between pairs. A
// separate source buffer is needed because the pair's own source may be smaller, as when 8-bit RGB
// becomes 16-bit RGBA.
void runMemcpy(benchmark::State& state, const Pair& pair)
{
    Images images(pair);
    std::vector<uint8_t> from(images.target.size(), 1);
    for (auto _ : state) {
        std::memcpy(images.target.data(), from.data(), from.size());
        benchmark::DoNotOptimize(images.target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

#ifdef VL_HAVE_OPENCV
/// The OpenCV calls that do the pair's work, or null when OpenCV has no such conversion.
std::function<void(const cv::Mat&, cv::Mat&, cv::Mat&)> openCvPeer(const std::string& name)
{
    // Maps 8-bit full scale onto 32768, a factor of about 128.5: 255 becomes 32768, and 128
    // becomes 16448.25, which convertTo rounds to 16448.
    const double up = 32768.0 / 255.0;
    // Swapping the first and third channels is its own inverse, so one conversion code serves both
    // directions.
    if (name == "BGR8_to_RGB8" || name == "RGB8_to_BGR8")
        return
            [](const cv::Mat& s, cv::Mat& d, cv::Mat&) { cv::cvtColor(s, d, cv::COLOR_BGR2RGB); };
    if (name == "RGB8_to_RGB16")
        return [up](const cv::Mat& s, cv::Mat& d, cv::Mat&) { s.convertTo(d, CV_16UC3, up); };
    if (name == "RGB8_to_RGBA16")
        return [up](const cv::Mat& s, cv::Mat& d, cv::Mat& tmp) {
            // Alpha is added while the data is still 8 bits, as 255, so the scaling that follows
            // turns it into 32768 along with the colours. The intermediate image belongs to the
            // caller and is reused between calls.
            cv::cvtColor(s, tmp, cv::COLOR_RGB2RGBA);
            tmp.convertTo(d, CV_16UC4, up);
        };
    if (name == "Grey8_to_RGB8")
        return
            [](const cv::Mat& s, cv::Mat& d, cv::Mat&) { cv::cvtColor(s, d, cv::COLOR_GRAY2RGB); };
    // An empty function tells the registration to leave out the OpenCV run, which is why runOpenCv
    // can call its peer without testing it.
    return nullptr;
}

// Grey has one channel, CMYK four and every other mode three, with one more for alpha: 16-bit RGB
// with alpha gives 3 + 1 = 4, or CV_16UC4. Any depth other than 8 is taken as 16.
int cvType(const Fmt& f)
{
    const int channels = (f.mode == VLE_DIB_MODE_GREY          ? 1
                                 : f.mode == VLE_DIB_MODE_CMYK ? 4
                                                               : 3)
        + (f.alpha ? 1 : 0);
    return CV_MAKETYPE(f.depth == 8 ? CV_8U : CV_16U, channels);
}

void runOpenCv(benchmark::State& state, const Pair& pair)
{
    // One thread, like the converter: the ratio compares the work per pixel.
    cv::setNumThreads(1);
    const auto peer = openCvPeer(pair.name);
    Images images(pair);
    // Both matrices are headers over the vectors in images: nothing is copied, and the vectors
    // must outlive them. Leaving out the step means packed rows, which is how Images lays them
    // out.
    const cv::Mat source(kSide, kSide, cvType(pair.source), images.source.data());
    cv::Mat target(kSide, kSide, cvType(pair.target), images.target.data());
    cv::Mat scratch;
    peer(source, target, scratch); // allocates the scratch image once
    for (auto _ : state) {
        peer(source, target, scratch);
        benchmark::DoNotOptimize(target.data);
        benchmark::ClobberMemory();
    }
    // OpenCV reallocates a destination whose size or type doesn't fit. The pointer would then no
    // longer be the target buffer's, and the run would have timed a write to other memory.
    if (target.data != images.target.data())
        state.SkipWithError("OpenCV wrote a new image");
    state.SetItemsProcessed(state.iterations() * kPixels);
}

/// mixChannels as a second reordering peer.
void runOpenCvMix(benchmark::State& state, const Pair& pair)
{
    cv::setNumThreads(1);
    Images images(pair);
    const cv::Mat source(kSide, kSide, CV_8UC3, images.source.data());
    cv::Mat target(kSide, kSide, CV_8UC3, images.target.data());
    // Pairs of source and target channel: 0 to 2, 1 to 1, 2 to 0. A pixel (10, 20, 30) becomes
    // (30, 20, 10). The matrix types above are fixed at three 8-bit channels, so this peer suits
    // only such pairs.
    const int fromTo[] = { 0, 2, 1, 1, 2, 0 };
    for (auto _ : state) {
        cv::mixChannels(&source, 1, &target, 1, fromTo, 3);
        benchmark::DoNotOptimize(target.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
#endif

#ifdef VL_HAVE_LCMS2
// Runs LittleCMS in either direction between sRGB and Lab, choosing by the target's mode. The
// transform is built before the loop, so only its use is timed.
void runLcms(benchmark::State& state, const Pair& pair)
{
    Images images(pair);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr); // D50
    const bool toLab = pair.target.mode == VLE_DIB_MODE_LAB;
    // The buffer layouts are fixed at 8 bits on both sides, which matches the Lab pairs in the
    // table; a Lab pair of another depth would need other layout constants.
    cmsHTRANSFORM transform = toLab
        ? cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_8, INTENT_PERCEPTUAL, 0)
        : cmsCreateTransform(lab, TYPE_Lab_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            cmsDoTransform(transform, images.source.data() + size_t(y) * images.sourceRow,
                images.target.data() + size_t(y) * images.targetRow, kSide);
        benchmark::DoNotOptimize(images.target.data());
        benchmark::ClobberMemory();
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
#endif

// Initialising this constant registers the benchmarks during program start-up, before main runs.
// It must stay below kPairs, because objects in one source file are initialised in order of
// definition. Each pair gets names such as "Convert/BGR8_to_RGB8/ours", with peers added only
// where they apply.
const bool kRegistered = [] {
    for (const Pair& pair : kPairs) {
        const std::string base = std::string("Convert/") + pair.name;
        benchmark::RegisterBenchmark((base + "/ours").c_str(), runOurs, pair)
            ->Unit(benchmark::kMillisecond);
#ifdef VL_HAVE_OPENCV
        if (openCvPeer(pair.name))
            benchmark::RegisterBenchmark((base + "/opencv").c_str(), runOpenCv, pair)
                ->Unit(benchmark::kMillisecond);
        if (std::string(pair.name) == "BGR8_to_RGB8")
            benchmark::RegisterBenchmark((base + "/opencv_mix").c_str(), runOpenCvMix, pair)
                ->Unit(benchmark::kMillisecond);
#endif
#ifdef VL_HAVE_LCMS2
        // Either side being Lab is enough, so both directions get the LittleCMS peer.
        if (pair.source.mode == VLE_DIB_MODE_LAB || pair.target.mode == VLE_DIB_MODE_LAB)
            benchmark::RegisterBenchmark((base + "/lcms2").c_str(), runLcms, pair)
                ->Unit(benchmark::kMillisecond);
#endif
        benchmark::RegisterBenchmark((base + "/memcpy").c_str(), runMemcpy, pair)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
