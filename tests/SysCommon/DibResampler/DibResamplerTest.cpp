/*
 * Checks DibResampler against slow reference arithmetic, hand-worked rows and OpenCV. A typical
 * test stores pixels in a bitmap through view coordinates, configures a job with setup or leaves
 * its defaults, runs resample, and reads both bitmaps back as Image values. The source values then
 * go through one of three models (nearest, weighted or sparse) and the result is compared channel
 * by channel. Refusals and skipped writes are proved with byte patterns that must survive the run.
 * Further tests cover the divider, the reference-counted product table, and jobs run from several
 * threads.
 */
#include "DibResampler.h"
#include "DibResampler_p.h"

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLErrors.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace dib_resampler_test {

using namespace VL;

// ---- A slow model of the resampling arithmetic, written from its description ------------

/// Channel values of a small image, row by row, pixel by pixel.
struct Image {
    // The parameters hide the members of the same name, so the size of values comes from the
    // arguments. Every entry starts at 0, and the product is formed in int before the cast, which
    // is ample for the sizes tested here.
    Image(int width, int height, int channels)
        : width(width)
        , height(height)
        , channels(channels)
        , values(static_cast<size_t>(width * height * channels))
    {
    }
    // Channels are interleaved within a pixel and pixels within a row. In an image 4 wide with 3
    // channels, at(2, 1, 1) is entry (1 * 4 + 2) * 3 + 1 = 19. Nothing checks the range, so
    // callers must stay inside the image.
    int& at(int x, int y, int c)
    {
        return values[static_cast<size_t>((y * width + x) * channels + c)];
    }
    int at(int x, int y, int c) const
    {
        return values[static_cast<size_t>((y * width + x) * channels + c)];
    }
    int width;
    int height;
    int channels;
    std::vector<int> values;
};

// A rectangle in source pixels whose edges may fall inside a pixel. Right and bottom are
// exclusive: { 0, 0, 16, 12 } covers columns 0 to 15 and rows 0 to 11.
struct Area {
    double left, top, right, bottom;
};

// One source column or row that contributes to a destination pixel, with its integer share. The
// taps of one destination pixel total 256 along each axis.
struct Tap {
    int pixel;
    int weight;
};
using Taps = std::vector<Tap>;

// Ties move away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. The negative branch
// matters because modelFill adds a carried error that can be below zero.
int roundHalfAway(double x)
{
    return static_cast<int>(x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5));
}

/// The taps of [a, b): whole pixels weigh `unit`, partial ones their covered share; every
/// weight is rounded with the carried error, and partial pixels of weight 0 are left out.
void modelFill(Taps& taps, double a, double b, double total, double unit, double& error)
{
    // The 5e-7 margins pull an edge that is almost on a pixel boundary onto it. A start of
    // 2.9999998 begins at pixel 3 rather than leaving a sliver of pixel 2.
    const int first = static_cast<int>(std::floor(a + 5e-7));
    // Subtracting the margin also keeps the end exclusive: b = 4 gives floor(3.9999995) = 3, so
    // pixel 4 is not touched.
    const int last = static_cast<int>(std::floor(b - 5e-7));
    // A window inside one pixel gives that pixel the full total, whatever its width. The carried
    // error is neither used nor changed, which is why an enlargement inside one pixel yields a
    // single weight of 256.
    if (first == last) {
        taps.push_back({ first, roundHalfAway(total) });
        return;
    }
    for (int pixel = first; pixel <= last; ++pixel) {
        const bool partial = pixel == first || pixel == last;
        // For a step of 1.5 the unit is 170.67. The window [0, 1.5) gives 170.67 to pixel 0 and
        // 0.5 * 170.67 = 85.33 to pixel 1.
        const double w
            = pixel == first ? (first + 1 - a) * unit : (pixel == last ? (b - last) * unit : unit);
        // Rounding includes what earlier pixels lost or gained. In the example above, 170.67
        // becomes 171 with an error of -0.33, and then 85.33 - 0.33 becomes 85, so the pair totals
        // 256.
        const int m = roundHalfAway(error + w);
        // The error is updated before a zero weight is dropped, so the share of a dropped partial
        // pixel passes on to the next one instead of vanishing.
        error += w - m;
        if (!partial || m != 0)
            taps.push_back({ pixel, m });
    }
}

/// The taps of n samples over [s, e): up to a step of 2 the footprint itself with one
/// error along the axis; beyond, two unit windows at a quarter and three quarters.
std::vector<Taps> modelAxis(double s, double e, int n)
{
    // One list of taps per destination pixel along the axis. A span below 1e-6 leaves all lists
    // empty, and modelWeighted then produces zeros.
    std::vector<Taps> entries(static_cast<size_t>(n));
    if (std::fabs(e - s) < 1e-6)
        return entries;
    // Source pixels per destination pixel: below 1 enlarges, above 1 reduces. It also chooses the
    // branch below, separately for each axis.
    const double step = (e - s) / n;
    double a = s;
    double error = 0;
    for (Taps& taps : entries) {
        // A window of length step at 256 / step per pixel weighs 256 in total. At a step of 2 that
        // is 128 and 128. The error is not reset here, so rounding carries from one destination
        // pixel to the next.
        if (step <= 2) {
            modelFill(taps, a, a + step, 256, 256 / step, error);
        } else {
            // Beyond a step of 2 each destination pixel starts afresh; the error passes only from
            // its first window to its second.
            error = 0;
            // For a step of 4 from a = 0, q is 1. The windows are [0.5, 1.5) and [2.5, 3.5), and
            // pixels 0 to 3 each get weight 64.
            const double q = a + step / 4;
            modelFill(taps, q - 0.5, q + 0.5, 128, 128, error);
            Taps second;
            modelFill(second, q + step / 2 - 0.5, q + step / 2 + 0.5, 128, 128, error);
            for (const Tap& t : second) {
                // With steps not far above 2 both windows can touch the same pixel. For a step of
                // 2.5 from 0 they are [0.125, 1.125) and [1.375, 2.375). Pixel 1 gets 16 and then
                // 80, merged into 96, between 112 for pixel 0 and 48 for pixel 2. The first window
                // carries 128, so taps is not empty here.
                if (taps.back().pixel == t.pixel)
                    taps.back().weight += t.weight;
                else
                    taps.push_back(t);
            }
        }
        // The next footprint starts at the very value that ended this one, so neighbouring
        // footprints neither overlap nor leave a gap.
        a += step;
    }
    return entries;
}

// Applies the column and row taps in one direct double sum per channel, with no intermediate image
// and therefore no intermediate rounding. The area must lie inside src, because the taps index it
// unchecked.
Image modelWeighted(const Image& src, const Area& area, int width, int height)
{
    const std::vector<Taps> columns = modelAxis(area.left, area.right, width);
    const std::vector<Taps> rows = modelAxis(area.top, area.bottom, height);
    Image out(width, height, src.channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < src.channels; ++c) {
                // 64 bits are needed: a 16-bit white pixel sums to 65535 * 65536 = 4294901760,
                // beyond a signed 32-bit integer.
                int64_t sum = 0;
                for (const Tap& ty : rows[static_cast<size_t>(y)])
                    for (const Tap& tx : columns[static_cast<size_t>(x)])
                        sum += int64_t { ty.weight } * tx.weight * src.at(tx.pixel, ty.pixel, c);
                // The weights of both axes multiply to a total of 256 * 256 = 65536. The division
                // drops the fraction instead of rounding, and the results under test must do the
                // same to match exactly.
                out.at(x, y, c) = static_cast<int>(sum / 65536);
            }
    return out;
}

// Each destination pixel copies the source pixel under its top left corner, not under its centre.
// From 3.5 to 17.75 in 9 columns the step is 1.583, so column 1 lands on 5.083 and reads column 5.
Image modelNearest(const Image& src, const Area& area, int width, int height)
{
    // The 1e-6 added to each position below counters products that fall just short of a whole
    // number, which truncation would otherwise turn into the previous pixel.
    const double sx = (area.right - area.left) / width;
    const double sy = (area.bottom - area.top) / height;
    Image out(width, height, src.channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < src.channels; ++c)
                out.at(x, y, c) = src.at(static_cast<int>(x * sx + area.left + 1e-6),
                    static_cast<int>(y * sy + area.top + 1e-6), c);
    return out;
}

// Averages a regular selection of pixels from a grid inside each footprint, using equal weights.
// Both scales must be at least 2, since a smaller one makes the grid empty and leaves nothing to
// divide by. The count must not be negative.
Image modelSparse(const Image& src, const Area& area, int width, int height, int count)
{
    const double sx = (area.right - area.left) / width;
    const double sy = (area.bottom - area.top) / height;
    // The grid is one narrower than the whole part of the scale because its origin is rounded up
    // by less than one pixel. The last grid column thus still lies within the footprint. A scale
    // of 5 gives 4 columns, and 6.6 gives 5.
    const int gx = static_cast<int>(sx - 1);
    const int gy = static_cast<int>(sy - 1);
    const int64_t grid = int64_t { gx } * gy;
    // Zero, or a count larger than the grid, means every grid cell is read.
    const int64_t samples = count == 0 || count > grid ? grid : count;
    // The cells are numbered row by row and taken at this whole stride. For 33 x 29 into 5 x 4 the
    // grid is 5 x 6 = 30; 7 samples give a stride of 4 and read cells 0, 4, 8 up to 24.
    const int64_t step = grid / samples;
    Image out(width, height, src.channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < src.channels; ++c) {
                // Rounding up starts at the first pixel wholly inside the footprint, so 1.5 gives
                // 2. Subtracting 1e-6 keeps a position such as 10.0000004 at 10 instead of jumping
                // to 11.
                const int x0 = static_cast<int>(std::ceil(x * sx + area.left - 1e-6));
                const int y0 = static_cast<int>(std::ceil(y * sy + area.top - 1e-6));
                int64_t sum = 0;
                for (int64_t k = 0; k < samples; ++k) {
                    const int64_t v = k * step;
                    // Turns the cell number back into a column and a row. With a grid 5 wide, cell
                    // 8 is column 3 of row 1.
                    sum += src.at(x0 + static_cast<int>(v % gx), y0 + static_cast<int>(v / gx), c);
                }
                // Adding half the count rounds to nearest, unlike the truncating weighted average.
                out.at(x, y, c) = static_cast<int>((sum + samples / 2) / samples);
            }
    return out;
}

// ---- Bitmaps --------------------------------------------------------------------------------

struct Format {
    // The pixel layout of a test bitmap: colour mode, bits per channel, and whether an alpha
    // channel is present.
    VLE_DIB_MODE mode;
    int depth;
    bool alpha;
};

constexpr Format kGrey8 { VLE_DIB_MODE_GREY, 8, false };
constexpr Format kGrey16 { VLE_DIB_MODE_GREY, 16, false };
constexpr Format kRgb8 { VLE_DIB_MODE_RGB, 8, false };
constexpr Format kBgr8 { VLE_DIB_MODE_BGR, 8, false };
constexpr Format kRgb16 { VLE_DIB_MODE_RGB, 16, false };
constexpr Format kBgra8 { VLE_DIB_MODE_BGR, 8, true };
constexpr Format kRgba16 { VLE_DIB_MODE_RGB, 16, true };
constexpr Format kCmyka8 { VLE_DIB_MODE_CMYK, 8, true };
constexpr Format kLab16 { VLE_DIB_MODE_LAB, 16, false };
// Two channels of 16 bits make 32 bits per pixel, as in kBgra8. The refusal test pairs the two to
// show that an equal pixel size is not enough when the depths differ.
constexpr Format kGreyAlpha16 { VLE_DIB_MODE_GREY, 16, true };

using Dib = SysCompAutoPtr<DIBitmap>;

// Returns a null pointer if the pixel format cannot be created, so tests check the result before
// using it. Passing allocate as false makes the bitmap without pixels that the resampler has to
// refuse.
Dib makeDib(int width, int height, Format format, bool allocate = true)
{
    SysCompAutoPtr<PixelFormat> pixelFormat(VL_CreatePixelFormat(
        format.mode, static_cast<uint8_t>(format.depth), format.alpha, false, true));
    if (pixelFormat.isNull())
        return Dib();
    return Dib(VL_CreateDIB(Size(width, height), pixelFormat, nullptr, nullptr, 0, allocate));
}

int channelsOf(const DIBitmap& dib) { return static_cast<int>(dib.getPixelFormat()->planesNum()); }

// pixelAddress takes the row first, the reverse of the x, y order used by these helpers. Depths
// other than 8 are read as 16 bits, so the 32-bit formats must not come through here.
int readValue(const DIBitmap& dib, int x, int y, int c)
{
    if (dib.getPixelFormat()->bitDepth() == 8)
        return dib.pixelAddress(y, x)[c];
    uint16_t v;
    // Copying the two bytes avoids reading a uint16_t through a byte pointer, which would break
    // the aliasing rules and depend on alignment.
    std::memcpy(&v, dib.pixelAddress(y, x) + 2 * c, 2);
    return v;
}

// The counterpart of readValue, with the same choice by depth. The value must already fit the
// channel, because the casts keep just the low 8 or 16 bits.
void writeValue(DIBitmap& dib, int x, int y, int c, int value)
{
    if (dib.getPixelFormat()->bitDepth() == 8) {
        dib.pixelAddress(y, x)[c] = static_cast<uint8_t>(value);
        return;
    }
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(dib.pixelAddress(y, x) + 2 * c, &v, 2);
}

// Writes from the view's top left corner. The bitmap must be at least as large as the image and
// have its channel count. Going through pixelAddress leaves row order and view offset to the
// bitmap.
void store(DIBitmap& dib, const Image& image)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < image.channels; ++c)
                writeValue(dib, x, y, c, image.at(x, y, c));
}

// The rectangle is in view coordinates with exclusive right and bottom edges. The returned image
// starts at (0, 0), so a destination area can be compared directly with a model of that size.
Image load(const DIBitmap& dib, const Rect& rect)
{
    Image image(rect.width(), rect.height(), channelsOf(dib));
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            for (int c = 0; c < image.channels; ++c)
                image.at(x, y, c) = readValue(dib, rect.left() + x, rect.top() + y, c);
    return image;
}

Image load(const DIBitmap& dib) { return load(dib, Rect(0, 0, dib.width(), dib.height())); }

// The same seed repeats the same image within one standard library. The distribution's mapping may
// differ between libraries, so expected results are computed from the pixels rather than written
// down.
Image randomImage(int width, int height, int channels, int depth, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, depth == 8 ? 255 : 65535);
    Image image(width, height, channels);
    for (int& v : image.values)
        v = value(random);
    return image;
}

/// A bitmap filled with random values of its depth.
Dib randomDib(int width, int height, Format format, unsigned seed)
{
    Dib dib = makeDib(width, height, format);
    // A null bitmap is passed on unfilled, so the caller's own null check reports the failure.
    if (!dib.isNull())
        store(*dib, randomImage(width, height, channelsOf(*dib), format.depth, seed));
    return dib;
}

/// Fills every byte of the view with one value, so that untouched pixels can be told.
void fillBytes(DIBitmap& dib, uint8_t value)
{
    // Multiplying by the width before dividing by 8 yields the bytes of the visible pixels alone.
    // The rows are filled one at a time, so any padding between them is left as it was.
    const size_t rowBytes = static_cast<size_t>(dib.width() * dib.bitsPerPixel() / 8);
    for (int y = 0; y < dib.height(); ++y)
        std::memset(dib.pixelAddress(y, 0), value, rowBytes);
}

// Compares raw bytes rather than channel values, so it works for any depth, including 32 bits. An
// empty rectangle counts as matching.
bool allBytesAre(const DIBitmap& dib, const Rect& rect, uint8_t value)
{
    const int bytes = dib.bitsPerPixel() / 8;
    for (int y = rect.top(); y < rect.bottom(); ++y)
        for (int x = rect.left(); x < rect.right(); ++x)
            for (int b = 0; b < bytes; ++b)
                if (dib.pixelAddress(y, x)[b] != value)
                    return false;
    return true;
}

::testing::AssertionResult sameImage(const Image& actual, const Image& expected, int tolerance = 0)
{
    // The sizes must agree before the loop, because Image::at does not check its range.
    if (actual.width != expected.width || actual.height != expected.height
        || actual.channels != expected.channels)
        return ::testing::AssertionFailure() << "sizes differ";
    // Stops at the first channel that differs by more than the tolerance, so the message names the
    // topmost difference rather than listing them all.
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            for (int c = 0; c < actual.channels; ++c)
                if (std::abs(actual.at(x, y, c) - expected.at(x, y, c)) > tolerance)
                    return ::testing::AssertionFailure()
                        << "pixel (" << x << ", " << y << ") channel " << c << ": "
                        << actual.at(x, y, c) << " instead of " << expected.at(x, y, c);
    return ::testing::AssertionSuccess();
}

/// Runs `call`, expecting a VLSysException with this message, code and source file.
::testing::AssertionResult throwsResamplingError(const std::function<void()>& call,
    const char* message, VLE_ERROR_CODE code, const char* file, int line)
{
    // The checks run in the order message, code, source, and the first mismatch is reported. An
    // exception of another type is not caught here and reaches the test itself.
    try {
        call();
    } catch (const VLSysException& e) {
        if (std::string(e.what()) != message)
            return ::testing::AssertionFailure() << "message \"" << e.what() << "\"";
        if (e.code != code)
            return ::testing::AssertionFailure() << "code " << e.code;
        // A substring is enough, so the directory and extension recorded with the exception do not
        // matter.
        if (std::strstr(e.sourceFile, file) == nullptr)
            return ::testing::AssertionFailure() << "source " << e.sourceFile;
        // Passing 0 turns this comparison off, as the test of the refused copy does.
        if (line != 0 && e.line != line)
            return ::testing::AssertionFailure() << "line " << e.line;
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}

// ---- Results against the model ----------------------------------------------------------------

enum class Kernel { Nearest, Weighted, Sparse };

// One run and the model that must explain it. Area, method and sample count go to setup; expected
// names the kernel that those settings and the scale should select.
struct ModelCase {
    const char* name;
    Format source;
    Format destination;
    int sourceWidth, sourceHeight;
    Area area;
    int destinationWidth, destinationHeight;
    int method;
    int samples;
    Kernel expected;
};

// Method 0 expects nearest and method 6 an average. Method 3 expects nearest when both axes
// enlarge, but an average once one axis reduces. A positive sample count selects the sparse kernel
// only where the scale leaves room: at scale 2 the count of 4 still gives the weighted result.
const ModelCase kModelCases[] = {
    { "halving, grey 8", kGrey8, kGrey8, 16, 12, { 0, 0, 16, 12 }, 8, 6, 6, 0, Kernel::Weighted },
    { "by 1.5, RGB 8", kRgb8, kRgb8, 15, 9, { 0, 0, 15, 9 }, 10, 6, 6, 0, Kernel::Weighted },
    { "fractional area, RGBA 16", kRgba16, kRgba16, 20, 20, { 1.25, 2.5, 18.75, 17.3 }, 7, 9, 6, 0,
        Kernel::Weighted },
    { "by 4, CMYK and alpha 8", kCmyka8, kCmyka8, 40, 36, { 0, 0, 40, 36 }, 10, 9, 6, 0,
        Kernel::Weighted },
    { "by 4 on odd sizes, RGB 8", kRgb8, kRgb8, 43, 37, { 0, 0, 43, 37 }, 11, 9, 6, 0,
        Kernel::Weighted },
    { "by 4 from a fraction, BGRA 8", kBgra8, kBgra8, 41, 29, { 0.5, 1.25, 40.5, 28 }, 10, 7, 6, 0,
        Kernel::Weighted },
    { "by 7.1, grey 16", kGrey16, kGrey16, 50, 50, { 0, 0, 50, 50 }, 7, 6, 6, 0, Kernel::Weighted },
    { "enlarging, Lab 16", kLab16, kLab16, 5, 4, { 0, 0, 5, 4 }, 13, 11, 6, 0, Kernel::Weighted },
    { "enlarging from a fraction, BGRA 8", kBgra8, kBgra8, 9, 9, { 2.3, 1.7, 6.1, 8.2 }, 11, 14, 6,
        0, Kernel::Weighted },
    { "reducing one axis only, method 3", kRgb8, kRgb8, 9, 4, { 0, 0, 9, 4 }, 6, 8, 3, 0,
        Kernel::Weighted },
    { "channels by position, RGB into BGR", kRgb8, kBgr8, 12, 10, { 0, 0, 12, 10 }, 6, 5, 6, 0,
        Kernel::Weighted },
    { "sample count 4 at scale 2", kGrey8, kGrey8, 16, 16, { 0, 0, 16, 16 }, 8, 8, 6, 4,
        Kernel::Weighted },
    { "negative sample count", kGrey8, kGrey8, 40, 40, { 0, 0, 40, 40 }, 10, 10, 6, -1,
        Kernel::Weighted },
    { "nearest, by 3", kRgb16, kRgb16, 30, 21, { 0, 0, 30, 21 }, 10, 7, 0, 0, Kernel::Nearest },
    { "nearest, enlarging by 2.5", kBgra8, kBgra8, 6, 4, { 0, 0, 6, 4 }, 15, 10, 0, 0,
        Kernel::Nearest },
    { "nearest, fractional area", kGrey16, kGrey16, 20, 20, { 3.5, 2.25, 17.75, 19.5 }, 9, 13, 0, 0,
        Kernel::Nearest },
    { "nearest when enlarging, method 3", kRgb8, kRgb8, 6, 5, { 0, 0, 6, 5 }, 12, 10, 3, 0,
        Kernel::Nearest },
    { "sparse, 4 of 16", kGrey8, kGrey8, 40, 40, { 0, 0, 40, 40 }, 8, 8, 6, 4, Kernel::Sparse },
    { "sparse, 7 of 30, RGB 16", kRgb16, kRgb16, 33, 29, { 0, 0, 33, 29 }, 5, 4, 6, 7,
        Kernel::Sparse },
    { "sparse, more samples than the grid", kBgra8, kBgra8, 30, 30, { 0, 0, 30, 30 }, 6, 6, 6, 1000,
        Kernel::Sparse },
    { "sparse, fractional area", kCmyka8, kCmyka8, 50, 40, { 1.5, 2.25, 47.5, 39 }, 9, 7, 6, 5,
        Kernel::Sparse },
    { "sparse from method 3", kGrey16, kGrey16, 30, 30, { 0, 0, 30, 30 }, 6, 6, 3, 5,
        Kernel::Sparse },
    { "sparse, 8 of 35 on odd sizes, RGB 8", kRgb8, kRgb8, 43, 37, { 0, 0, 43, 37 }, 6, 5, 6, 8,
        Kernel::Sparse },
    { "sparse, 3 of 4, RGBA 16", kRgba16, kRgba16, 17, 13, { 0, 0, 17, 13 }, 5, 4, 6, 3,
        Kernel::Sparse },
    { "sparse from method 5", kGrey8, kGrey8, 30, 30, { 0, 0, 30, 30 }, 6, 6, 5, 5,
        Kernel::Sparse },
};

// Runs every case with its own seed, so neighbouring cases do not share pixel data. The trace adds
// the case name to any failure.
TEST(DibResamplerTest, MatchesTheModelOfEachKernel)
{
    unsigned seed = 1;
    for (const ModelCase& c : kModelCases) {
        SCOPED_TRACE(c.name);
        Dib source = randomDib(c.sourceWidth, c.sourceHeight, c.source, seed++);
        Dib destination = makeDib(c.destinationWidth, c.destinationHeight, c.destination);
        ASSERT_FALSE(source.isNull());
        ASSERT_FALSE(destination.isNull());
        DibResampler job;
        // The empty second rectangle stands for the whole destination, which is why the complete
        // bitmap is compared.
        job.setup(RectR(c.area.left, c.area.top, c.area.right, c.area.bottom), Rect(), c.method,
            c.samples);
        job.resample(*source, *destination);

        const Image input = load(*source);
        // The models work on channel positions and know nothing of colour modes. The RGB into BGR
        // case therefore expects channel 0 to arrive in channel 0, with no swap.
        Image expected = c.expected == Kernel::Nearest
            ? modelNearest(input, c.area, c.destinationWidth, c.destinationHeight)
            : c.expected == Kernel::Weighted
            ? modelWeighted(input, c.area, c.destinationWidth, c.destinationHeight)
            : modelSparse(input, c.area, c.destinationWidth, c.destinationHeight, c.samples);
        EXPECT_TRUE(sameImage(load(*destination), expected));
    }
}

TEST(DibResamplerTest, WeightedAverageMatchesTheModelOnRandomRuns)
{
    // Random areas and sizes, reductions and enlargements on either axis, from one pixel up:
    // the separable passes must give the model's sums exactly, also on odd widths, alpha and
    // channel counts 1 to 5.
    const Format formats[] = { kGrey8, kGrey16, kRgb8, kRgb16, kBgra8, kRgba16, kCmyka8,
        kGreyAlpha16, { VLE_DIB_MODE_CMYK, 16, true } };
    std::mt19937 random(39);
    std::uniform_int_distribution<int> side(1, 41);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int run = 0; run < 400; ++run) {
        // The format changes every run in a cycle of nine, while the one-pixel target comes every
        // fourth run. Nine and four share no factor, so each format meets that target within any
        // 36 consecutive runs.
        const Format format = formats[static_cast<size_t>(run) % std::size(formats)];
        const int width = side(random);
        const int height = side(random);
        // Whole views, and fractional areas at least a tenth of a pixel wide.
        Area area { 0, 0, static_cast<double>(width), static_cast<double>(height) };
        if (run % 3 != 0) {
            area.left = unit(random) * (width - 0.1);
            // The left edge is at most width - 0.1, and the random part covers no more than the
            // space remaining after the 0.1. The right edge therefore stays within the source and
            // the area keeps its minimum width.
            area.right = area.left + 0.1 + unit(random) * (width - 0.1 - area.left);
            area.top = unit(random) * (height - 0.1);
            area.bottom = area.top + 0.1 + unit(random) * (height - 0.1 - area.top);
        }
        // One run in four makes one pixel, the others reduce up to 40 times or enlarge up to 9.
        const int targetWidth = run % 4 == 1 ? 1 : 1 + static_cast<int>(unit(random) * 3 * width);
        // Height is drawn separately from width, so one axis may reduce while the other enlarges.
        // Outside the one-pixel runs both targets range from 1 to about three times the source
        // side.
        const int targetHeight = run % 4 == 1 ? 1 : 1 + static_cast<int>(unit(random) * 3 * height);
        SCOPED_TRACE(::testing::Message()
            << "run " << run << ": " << width << " x " << height << " (" << area.left << ", "
            << area.top << ", " << area.right << ", " << area.bottom << ") into " << targetWidth
            << " x " << targetHeight << ", " << format.depth << " bits");
        Dib source = randomDib(width, height, format, static_cast<unsigned>(run));
        Dib destination = makeDib(targetWidth, targetHeight, format);
        ASSERT_FALSE(source.isNull());
        ASSERT_FALSE(destination.isNull());
        DibResampler job;
        job.setup(RectR(area.left, area.top, area.right, area.bottom), Rect(), 6, 0);
        job.resample(*source, *destination);
        // When the enclosing whole-pixel rectangle has the size of the destination, no averaging
        // takes place, even if the area is fractional. The weighted model would blend neighbours
        // there, so such runs are left out of the comparison.
        const Rect sourceRect = RectR(area.left, area.top, area.right, area.bottom).enclosingRect();
        if (sourceRect.width() == targetWidth && sourceRect.height() == targetHeight)
            continue; // the plain copy, tested on its own
        // A fatal check ends the loop at the first bad run, and the trace above then gives the
        // area and sizes needed to repeat it.
        ASSERT_TRUE(sameImage(
            load(*destination), modelWeighted(load(*source), area, targetWidth, targetHeight)));
    }
}

// Pins small results that can be checked on paper, independently of the model. The bitmaps are one
// row high, so the vertical weight is a single 256 and only the horizontal weights shape the
// result.
TEST(DibResamplerTest, HandWorkedRows)
{
    struct Case {
        const char* name;
        std::vector<int> row;
        int width;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Weights 128 and 128 per output.
        { "halving", { 10, 20, 30, 40 }, 2, { 15, 35 } },
        // One tap of weight 256 per output.
        { "doubling", { 10, 20, 30 }, 6, { 10, 10, 20, 20, 30, 30 } },
        // Weights 171 and 85, then 85 and 171 (the error carries): (171 x 90 + 85 x 30) / 256
        // = 70.08 and (85 x 30 + 171 x 60) / 256 = 50.04, truncated.
        { "by 1.5", { 90, 30, 60 }, 2, { 70, 50 } },
    };
    // The same numbers are expected at both depths, because the weights do not depend on the range
    // of the channel.
    for (const Format format : { kGrey8, kGrey16 }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format.depth == 8 ? ", 8 bits" : ", 16 bits"));
            Dib source = makeDib(static_cast<int>(c.row.size()), 1, format);
            Dib destination = makeDib(c.width, 1, format);
            Image input(static_cast<int>(c.row.size()), 1, 1);
            // Replaces the zeros wholesale. The row has as many entries as the image is wide, so
            // the indexing of at stays valid.
            input.values = c.row;
            store(*source, input);
            // No setup call: a fresh job must cover both bitmaps and use the weighted average.
            DibResampler job;
            job.resample(*source, *destination);
            EXPECT_EQ(load(*destination).values, c.expected);
        }
    }
}

TEST(DibResamplerTest, WritesOnlyTheDestinationArea)
{
    for (const Format format : { kRgb8, kGrey16 }) {
        SCOPED_TRACE(format.depth);
        for (const int method : { 0, 6 }) {
            SCOPED_TRACE(method);
            Dib source = randomDib(17, 13, format, 7);
            Dib destination = makeDib(20, 20, format);
            // A fixed pattern makes any stray write visible, since random source values would be
            // hard to tell from old contents.
            fillBytes(*destination, 0xA5);
            // The area is 10 x 8, so the model is asked for that size and not for the 20 x 20 of
            // the bitmap.
            const Rect area(3, 4, 13, 12);
            DibResampler job;
            job.setup(RectR(), area, method, 0);
            job.resample(*source, *destination);

            const Area whole { 0, 0, 17, 13 };
            const Image expected = method == 0 ? modelNearest(load(*source), whole, 10, 8)
                                               : modelWeighted(load(*source), whole, 10, 8);
            EXPECT_TRUE(sameImage(load(*destination, area), expected));
            // The four strips are the rows above, the rows below, and the columns left and right
            // of the area. They hold 80, 160, 24 and 56 pixels, which with the 80 written make up
            // all 400.
            EXPECT_TRUE(allBytesAre(*destination, Rect(0, 0, 20, 4), 0xA5));
            EXPECT_TRUE(allBytesAre(*destination, Rect(0, 12, 20, 20), 0xA5));
            EXPECT_TRUE(allBytesAre(*destination, Rect(0, 4, 3, 12), 0xA5));
            EXPECT_TRUE(allBytesAre(*destination, Rect(13, 4, 20, 12), 0xA5));
        }
    }
}

TEST(DibResamplerTest, SameSizeIsAPlainCopy)
{
    for (const int method : { 0, 6 }) {
        SCOPED_TRACE(method);
        Dib source = randomDib(10, 8, kRgb8, 3);
        Dib destination = makeDib(6, 5, kRgb8);
        DibResampler job;
        // The area 2 to 8 by 1 to 6 is 6 x 5, exactly the destination. Every method must then
        // return the source pixels unchanged.
        job.setup(RectR(2, 1, 8, 6), Rect(), method, 0);
        job.resample(*source, *destination);
        EXPECT_TRUE(sameImage(load(*destination), load(*source, Rect(2, 1, 8, 6))));
    }
}

TEST(DibResamplerTest, BottomUpRowsAreResampledInViewOrder)
{
    Dib source = randomDib(12, 10, kRgb8, 11);
    Dib destination = makeDib(6, 4, kRgb8);
    ASSERT_EQ(source->setBottomUp(true), VLE_SUCCESS);
    ASSERT_EQ(destination->setBottomUp(true), VLE_SUCCESS);
    // Filled again after the flip, through view coordinates. The expected image is read the same
    // way, so a resampler that walked memory from the top would deliver rows in the wrong order.
    store(*source, randomImage(12, 10, 3, 8, 12));
    for (const int method : { 0, 6 }) {
        SCOPED_TRACE(method);
        DibResampler job;
        job.setup(RectR(), Rect(), method, 0);
        job.resample(*source, *destination);
        // Ten rows into four is a step of 2.5, so the weighted run also exercises the two-window
        // branch on flipped rows.
        const Area whole { 0, 0, 12, 10 };
        EXPECT_TRUE(sameImage(load(*destination),
            method == 0 ? modelNearest(load(*source), whole, 6, 4)
                        : modelWeighted(load(*source), whole, 6, 4)));
    }
}

TEST(DibResamplerTest, EmptyAreasBecomeTheViewAndStay)
{
    Dib small = randomDib(8, 8, kGrey8, 21);
    Dib large = randomDib(16, 16, kGrey8, 22);
    Dib destination = makeDib(4, 4, kGrey8);
    DibResampler job;
    job.resample(*small, *destination);
    // The first run replaces the job's empty areas with the actual ones, and the accessors show
    // them afterwards.
    EXPECT_EQ(job.sourceArea().right(), 8);
    EXPECT_EQ(job.sourceArea().bottom(), 8);
    EXPECT_TRUE(job.destinationArea() == Rect(0, 0, 4, 4));

    // The second run keeps the first run's areas.
    job.resample(*large, *destination);
    // The model reads just the top left 8 x 8 of the larger bitmap. Had the areas been worked out
    // anew, all 16 x 16 pixels would have contributed. A job reused for other sizes therefore
    // needs a new setup.
    EXPECT_TRUE(sameImage(load(*destination), modelWeighted(load(*large), { 0, 0, 8, 8 }, 4, 4)));

    // An inverted area counts as empty too.
    DibResampler inverted;
    // Left 8 exceeds right 0 in the source area, and both axes of the destination area are
    // reversed. Neither is an error; both are replaced by the full views.
    inverted.setup(RectR(8, 0, 0, 8), Rect(4, 4, 0, 0), 6, 0);
    inverted.resample(*small, *destination);
    EXPECT_TRUE(sameImage(load(*destination), modelWeighted(load(*small), { 0, 0, 8, 8 }, 4, 4)));
}

TEST(DibResamplerTest, EmptyAreaOfAnOffsetViewIsTheWholeView)
{
    // The view starts at (2, 3) of its buffer; its own rectangle is (0, 0, 8, 8).
    Dib source = randomDib(12, 12, kRgb8, 31);
    const Rect view(2, 3, 10, 11);
    ASSERT_EQ(source->setViewRect(&view), VLE_SUCCESS);
    Dib destination = makeDib(4, 4, kRgb8);
    DibResampler job;
    job.resample(*source, *destination);
    // load also works in view coordinates, so the model area starts at 0. Applying the view's
    // offset a second time would shift the result by 2 columns and 3 rows.
    EXPECT_TRUE(sameImage(load(*destination), modelWeighted(load(*source), { 0, 0, 8, 8 }, 4, 4)));
}

TEST(DibResamplerTest, AreaEdgesSnapWithinTolerance)
{
    Dib source = randomDib(10, 10, kGrey8, 41);
    Dib destination = makeDib(5, 5, kGrey8);
    DibResampler job;
    // The left edge is 4e-7 off the boundary. The step is then 1.99999992, and with the margin of
    // 1e-6 the destination columns still read source columns 0, 2, 4, 6 and 8.
    job.setup(RectR(0.0000004, 0, 10, 10), Rect(), 0, 0);
    job.resample(*source, *destination);
    EXPECT_TRUE(
        sameImage(load(*destination), modelNearest(load(*source), { 0.0000004, 0, 10, 10 }, 5, 5)));
}

TEST(DibResamplerTest, FootprintAtTheSnappedEdgeStaysInside)
{
    // The right edge lies 1.9e-6 beyond the source and still snaps onto it; sampling
    // positions in the last destination pixels land on 16.0 and must not read column 16.
    // The source buffer is exactly 16 x 1 bytes, so a read past it is caught.
    Dib source = makeDib(16, 1, kGrey8);
    // Each column has its own value, 10 times its index, so a result of 150 can come from column
    // 15 alone.
    Image row(16, 1, 1);
    for (int x = 0; x < 16; ++x)
        row.at(x, 0, 0) = 10 * x;
    store(*source, row);
    Dib destination = makeDib(32767, 1, kGrey8);
    for (const int method : { 0, 6 }) {
        SCOPED_TRACE(method);
        DibResampler job;
        // One destination pixel spans about 2.87e-6 columns, so the last one starts near
        // 15.99999903. Adding the 1e-6 used for nearest sampling gives slightly more than 16,
        // which must be held back to column 15.
        job.setup(RectR(15.906, 0, 16.0000019, 1), Rect(), method, 0);
        job.resample(*source, *destination);
        // Only column 15 lies inside the source rectangle.
        EXPECT_EQ(load(*destination).values, std::vector<int>(32767, 150));
    }
}

TEST(DibResamplerTest, ConstantStaysConstantAtAnyScale)
{
    // Weights that do not total 256 x 256, or a sum that overflows, change a constant.
    struct Case {
        const char* name;
        RectR area;
        int width, height;
    };
    const Case cases[] = {
        // Footprints of 6e-7 pixels: some straddle a pixel edge within the snapping
        // tolerance of both of their ends.
        { "footprints narrower than the tolerance", RectR(3.99, 0.5, 4.01, 0.6), 32767, 1 },
        { "extreme enlargement", RectR(1.3, 1.2, 1.300004, 1.200003), 900, 700 },
        { "extreme reduction", RectR(0, 0, 600, 600), 1, 1 },
    };
    for (const Format format : { kGrey8, kGrey16 }) {
        // The largest value makes the smallest loss visible because results are truncated. If the
        // weights totalled 65535 instead of 65536, 255 would become 254 and 65535 would become
        // 65534.
        const int value = format.depth == 8 ? 255 : 65535;
        Dib source = makeDib(600, 600, format);
        Image constant(600, 600, 1);
        std::fill(constant.values.begin(), constant.values.end(), value);
        store(*source, constant);
        for (const Case& c : cases) {
            // The second count lets the full reduction take the sparse path, where the model's
            // grid would be 599 x 599 and just 3 cells are read. A constant image must come out
            // the same from either kernel.
            for (const int samples : { 0, 3 }) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(format.depth)
                    + " bits, samples " + std::to_string(samples));
                Dib destination = makeDib(c.width, c.height, format);
                DibResampler job;
                job.setup(c.area, Rect(), 6, samples);
                job.resample(*source, *destination);
                EXPECT_EQ(load(*destination).values,
                    std::vector<int>(static_cast<size_t>(c.width * c.height), value));
            }
        }
    }
}

TEST(DibResamplerTest, MethodsThatWriteNothing)
{
    struct Case {
        const char* name;
        int method;
        int sourceSide; ///< 8 x 8 into 4 x 4 reduces; 4 x 4 into 8 x 8 enlarges
    };
    const Case cases[] = {
        { "method 1", 1, 8 },
        { "method 2", 2, 8 },
        { "method 4 enlarging", 4, 4 },
        { "method 5 enlarging", 5, 4 },
        { "method 7", 7, 8 },
        { "method -1", -1, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib source = randomDib(c.sourceSide, c.sourceSide, kGrey8, 51);
        // The destination side is the opposite of the source side, so 8 reduces to 4 and 4
        // enlarges to 8.
        const int side = c.sourceSide == 8 ? 4 : 8;
        Dib destination = makeDib(side, side, kGrey8);
        // The pattern separates a run that wrote nothing from one that wrote plausible pixels.
        fillBytes(*destination, 0x5A);
        DibResampler job;
        job.setup(RectR(), Rect(), c.method, 0);
        EXPECT_NO_THROW(job.resample(*source, *destination));
        EXPECT_TRUE(allBytesAre(*destination, Rect(0, 0, side, side), 0x5A));
    }

    // Methods 1 and 2 check their arguments; methods outside 0..6 do not even that.
    Dib invalid = makeDib(8, 8, kGrey8, false);
    Dib destination = makeDib(4, 4, kGrey8);
    DibResampler checking;
    checking.setup(RectR(), Rect(), 1, 0);
    EXPECT_TRUE(throwsResamplingError([&] { checking.resample(*invalid, *destination); },
        "Resampling error: invalid dib.", VLE_BAD_ARGUMENT, "DibResampler", 137));
    DibResampler idle;
    // The same bitmap without pixels that method 1 has just refused passes unnoticed here, because
    // an unknown method returns before any argument is examined.
    idle.setup(RectR(), Rect(), 9, 0);
    EXPECT_NO_THROW(idle.resample(*invalid, *destination));
}

// Each case breaks one rule and must produce its own message, code and source. The source is
// always 10 x 10 and the destination 4 x 4, so 10.5 is past the right edge and a bottom of 5 is
// past the last row.
TEST(DibResamplerTest, RefusesBadArgumentsBeforeWriting)
{
    struct Case {
        const char* name;
        Format source;
        Format destination;
        bool sourceAllocated;
        RectR area;
        Rect destinationArea;
        int method;
        int samples;
        const char* message;
        const char* file;
        int line;
    };
    // Comparisons with NaN are false, so a range check phrased as "refuse if left is below 0"
    // would let it through. This case demands that the check reject it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "source without pixels", kGrey8, kGrey8, false, RectR(), Rect(), 0, 0,
            "Resampling error: invalid dib.", "DibResampler", 137 },
        { "24 into 16 bits per pixel", kRgb8, kGrey16, true, RectR(), Rect(), 6, 0,
            "Resampling error: incompatible input/output formats.", "DibResampler", 143 },
        { "32 bits per pixel of another depth", kBgra8, kGreyAlpha16, true, RectR(), Rect(), 6, 0,
            "Resampling error: incompatible input/output formats.", "DibResampler", 143 },
        { "32-bit channels", { VLE_DIB_MODE_GREY, 32, false }, { VLE_DIB_MODE_GREY, 32, false },
            true, RectR(), Rect(), 0, 0, "Resampling error: unsupported bit depth.", "DibResampler",
            146 },
        { "source area beyond the right edge", kGrey8, kGrey8, true, RectR(0, 0, 10.5, 10), Rect(),
            6, 0, "Resampling error: invalid source resampling area.", "DibResampler", 154 },
        { "source area left of the view", kGrey8, kGrey8, true, RectR(-1, 0, 8, 8), Rect(), 0, 0,
            "Resampling error: invalid source resampling area.", "DibResampler", 154 },
        { "source area not a number", kGrey8, kGrey8, true, RectR(nan, 0, 8, 8), Rect(), 0, 0,
            "Resampling error: invalid source resampling area.", "DibResampler", 154 },
        { "destination area beyond the bottom", kGrey8, kGrey8, true, RectR(), Rect(0, 0, 4, 5), 6,
            0, "Resampling error: invalid destination resampling area.", "DibResampler", 159 },
        { "destination area above the view", kGrey8, kGrey8, true, RectR(), Rect(0, -1, 4, 3), 0, 0,
            "Resampling error: invalid destination resampling area.", "DibResampler", 159 },
        { "indexed pixels, weighted", { VLE_DIB_MODE_INDEXED, 8, false },
            { VLE_DIB_MODE_INDEXED, 8, false }, true, RectR(), Rect(), 6, 0,
            "Resampling error: invalid format.", "ResampleWeightedAverage", 293 },
        { "indexed pixels, sparse", { VLE_DIB_MODE_INDEXED, 8, false },
            { VLE_DIB_MODE_INDEXED, 8, false }, true, RectR(0, 0, 10, 10), Rect(0, 0, 2, 2), 6, 4,
            "Resampling error: invalid format.", "ResampleSparsedAverage", 82 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib source = makeDib(10, 10, c.source, c.sourceAllocated);
        Dib destination = makeDib(4, 4, c.destination);
        ASSERT_FALSE(source.isNull());
        ASSERT_FALSE(destination.isNull());
        // Filled before the run so that the check after the exception can show that no pixel was
        // written, also for the refusals that come from a kernel rather than from the argument
        // checks.
        fillBytes(*destination, 0x3C);
        DibResampler job;
        job.setup(c.area, c.destinationArea, c.method, c.samples);
        EXPECT_TRUE(throwsResamplingError([&] { job.resample(*source, *destination); }, c.message,
            VLE_BAD_ARGUMENT, c.file, c.line));
        EXPECT_TRUE(allBytesAre(*destination, Rect(0, 0, 4, 4), 0x3C));
    }
}

// Palette indexes may be picked but not averaged, since the mean of two indexes names an unrelated
// colour. Nearest is therefore the method that accepts them.
TEST(DibResamplerTest, IndexedPixelsTakeTheNearestNeighbour)
{
    const Format indexed { VLE_DIB_MODE_INDEXED, 8, false };
    Dib source = makeDib(8, 6, indexed);
    Dib destination = makeDib(4, 3, indexed);
    Image input = randomImage(8, 6, 1, 8, 61);
    // Indexes are written as plain bytes, one per pixel, and the model treats them as a single
    // 8-bit channel.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            source->pixelAddress(y, x)[0] = static_cast<uint8_t>(input.at(x, y, 0));
    DibResampler job;
    job.setup(RectR(), Rect(), 0, 0);
    job.resample(*source, *destination);
    const Image expected = modelNearest(input, { 0, 0, 8, 6 }, 4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(destination->pixelAddress(y, x)[0], expected.at(x, y, 0));
}

TEST(DibResamplerTest, SparseSumsDoNotOverflow)
{
    // A 299 x 299 grid of 65535 sums to about 5.9e9, beyond 32 bits.
    Dib source = makeDib(600, 600, kGrey16);
    Image white(600, 600, 1);
    std::fill(white.values.begin(), white.values.end(), 65535);
    store(*source, white);
    Dib destination = makeDib(2, 2, kGrey16);
    DibResampler job;
    // A count beyond the grid reads every cell. Halves of 300 x 300 give a grid of 299 x 299 =
    // 89401 cells, and the average of equal values must still be 65535.
    job.setup(RectR(), Rect(), 6, std::numeric_limits<int>::max());
    job.resample(*source, *destination);
    EXPECT_EQ(load(*destination).values, std::vector<int>(4, 65535));
}

TEST(DibResamplerTest, DividerEqualsPlainDivision)
{
    // The reciprocal's rounding must never move a quotient, least of all at the multiples
    // of the divisor and at the ends of the 32-bit range.
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    // The divisors mix powers of two, their neighbours, small odd numbers and the largest value,
    // so that exact and inexact reciprocals are both covered.
    for (const uint32_t divisor : { 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 255u, 256u, 1000u, 65535u,
             65536u, 65537u, 16777213u, 16777216u, 2147483647u, 2147483648u, kMax }) {
        SCOPED_TRACE(divisor);
        const ResampleDivider divide(divisor);
        std::vector<uint32_t> numerators { 0, 1, kMax - 1, kMax };
        for (const uint64_t multiple :
            { uint64_t { 1 }, uint64_t { 2 }, uint64_t { 3 }, uint64_t { 255 }, uint64_t { 65535 },
                uint64_t { kMax } / divisor, uint64_t { kMax } / divisor / 2 })
            for (const int64_t step : { -1, 0, 1 }) {
                // Tests each multiple and its two neighbours, where a quotient changes. For
                // divisor 7 and multiple 3 these are 20, 21 and 22, with quotients 2, 3 and 3. The
                // sum is signed 64-bit, so -1 and values past the range can be recognised and
                // skipped.
                const int64_t n = static_cast<int64_t>(multiple * divisor) + step;
                if (n >= 0 && n <= int64_t { kMax })
                    numerators.push_back(static_cast<uint32_t>(n));
            }
        // Seeding with the divisor gives each one a different but repeatable set of numerators
        // over the full 32 bits.
        std::mt19937 random(divisor);
        for (int i = 0; i < 2000; ++i)
            numerators.push_back(static_cast<uint32_t>(random()));
        for (const uint32_t n : numerators)
            ASSERT_EQ(divide(n), n / divisor) << n;
    }
}

TEST(DibResamplerTest, RefusedSameSizeCopyIsReported)
{
    // Two views of one buffer: the bitmap's copy refuses them, and the run must say so.
    Dib whole = randomDib(12, 6, kGrey8, 71);
    Dib left = makeDib(1, 1, kGrey8);
    Dib right = makeDib(1, 1, kGrey8);
    const Rect leftHalf(0, 0, 6, 6);
    const Rect rightHalf(6, 0, 12, 6);
    // The halves are both 6 x 6, so the run takes the plain copy path instead of a kernel, and the
    // failure of that copy is what must surface.
    ASSERT_EQ(left->attach(*whole, &leftHalf), VLE_SUCCESS);
    ASSERT_EQ(right->attach(*whole, &rightHalf), VLE_SUCCESS);
    DibResampler job;
    job.setup(RectR(), Rect(), 0, 0);
    EXPECT_TRUE(throwsResamplingError([&] { job.resample(*left, *right); },
        "Resampling error: copy failed.", VLE_BAD_ARGUMENT, "DibResampler", 0));
}

// Checks that the row for a factor holds its products with 0 to 256. Each row is read before the
// matching release, since the table is held by reference count.
TEST(DibResamplerTest, ProductTableRows)
{
    for (const int factor : { 0, 1, 2, 127, 255, 256 }) {
        SCOPED_TRACE(factor);
        const int32_t* row = nullptr;
        VL_AcquireMulTable(row, factor);
        ASSERT_NE(row, nullptr);
        for (int j = 0; j <= 256; ++j)
            ASSERT_EQ(row[j], factor * j);
        VL_ReleaseMulTable();
    }
    // The pointer starts out non-null, so a null afterwards proves that the call itself reset it
    // for a factor outside 0 to 256.
    static const int32_t untouched = 0;
    for (const int factor : { -1, 257 }) {
        const int32_t* row = &untouched;
        VL_AcquireMulTable(row, factor);
        EXPECT_EQ(row, nullptr);
        VL_ReleaseMulTable();
    }
}

TEST(DibResamplerDeathTest, ExtraReleasesAreIgnored)
{
    // The threadsafe style starts the test program anew for the child, which avoids forking while
    // other threads may exist. The child makes five surplus releases, takes two references and
    // gives back one. Entry 100 of the row for factor 3 must then still read 300, which the exit
    // code reports.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process, so that the module's own reference is not given away here.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 5; ++i)
                VL_ReleaseMulTable();
            const int32_t* first = nullptr;
            const int32_t* second = nullptr;
            VL_AcquireMulTable(first, 3);
            VL_AcquireMulTable(second, 5);
            VL_ReleaseMulTable();
            // The first reference still holds the table.
            const bool intact = first != nullptr && first[100] == 300;
            VL_ReleaseMulTable();
            VL_ReleaseMulTable();
            std::exit(intact ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- Against OpenCV ----------------------------------------------------------------------------

/// A smooth image: integer weights out of 256 per axis put an error proportional to the
/// local gradient into the weighted average, so the comparison with exact area weights
/// holds to one unit on images without steep edges.
Image smoothImage(int width, int height, int channels, int depth)
{
    // The channels get shifted waves, and at 16 bits also different base levels, so mixing up
    // channels would show in the comparison.
    Image image(width, height, channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // The wave stays within -1 to 1, so 8-bit values lie between 28 and 228 and never
                // clip.
                const double wave = std::sin((x + 3 * c) / 7.0) * std::cos((y - 2 * c) / 5.0);
                image.at(x, y, c) = depth == 8
                    ? static_cast<int>(128 + 100 * wave)
                    : static_cast<int>(20000 + 10 * x + 8 * y + 150 * wave + 1000 * c);
            }
    return image;
}

// Wraps the bitmap's memory without copying, so the bitmap must outlive the result. The const_cast
// is needed because the constructor takes a non-const pointer; the matrix serves purely as input.
// Rows must follow each other at increasing addresses, as the step is unsigned.
cv::Mat matOf(const DIBitmap& dib)
{
    const int depth = dib.getPixelFormat()->bitDepth() == 8 ? CV_8U : CV_16U;
    return cv::Mat(dib.height(), dib.width(), CV_MAKETYPE(depth, channelsOf(dib)),
        const_cast<uint8_t*>(dib.pixelAddress(0, 0)), dib.stride());
}

// Copies the matrix into an Image, so both sides can be compared by sameImage. Anything that is
// not CV_8U is read as 16 bits. Row pointers are fetched one by one, which allows for padding.
Image imageOf(const cv::Mat& mat)
{
    Image image(mat.cols, mat.rows, mat.channels());
    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < mat.cols; ++x)
            for (int c = 0; c < mat.channels(); ++c)
                image.at(x, y, c) = mat.depth() == CV_8U
                    ? mat.ptr<uint8_t>(y)[x * mat.channels() + c]
                    : mat.ptr<uint16_t>(y)[x * mat.channels() + c];
    return image;
}

// Source and destination sizes of one comparison, always over the full bitmaps.
struct ScaleCase {
    const char* name;
    int sourceWidth, sourceHeight, width, height;
};

TEST(DibResamplerTest, AverageIsWithinOneOfOpenCvAreaUpToHalving)
{
    // No scale goes above 2. Beyond that the resampler reads two one-pixel windows instead of the
    // whole footprint and would no longer agree with an area average.
    const ScaleCase cases[] = {
        { "by 2", 64, 48, 32, 24 },
        { "by 1.5", 60, 45, 40, 30 },
        { "by 1.25", 50, 50, 40, 40 },
        { "by 2 and 1.5", 64, 45, 32, 30 },
        { "by 1.3 and 1.9", 39, 38, 30, 20 },
    };
    for (const Format format : { kGrey8, kRgb8, kBgra8, kGrey16, kRgb16, kRgba16 }) {
        for (const ScaleCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(format.depth) + " bits, "
                + std::to_string(format.mode) + (format.alpha ? " with alpha" : ""));
            Dib source = makeDib(c.sourceWidth, c.sourceHeight, format);
            store(*source,
                smoothImage(c.sourceWidth, c.sourceHeight, channelsOf(*source), format.depth));
            Dib destination = makeDib(c.width, c.height, format);
            DibResampler job;
            job.resample(*source, *destination);

            cv::Mat reference;
            cv::resize(
                matOf(*source), reference, cv::Size(c.width, c.height), 0, 0, cv::INTER_AREA);
            // One unit of tolerance absorbs the weights rounded to 256ths and the truncated sum,
            // where OpenCV rounds its result.
            EXPECT_TRUE(sameImage(load(*destination), imageOf(reference), 1));
        }
    }
}

TEST(DibResamplerTest, NearestEqualsOpenCvNearestWhenAligned)
{
    // Each ratio is a whole number or one half, so both libraries reach the same source pixel
    // without rounding questions. Halving sends column 5 to column 10 in both.
    const ScaleCase cases[] = {
        { "halving", 64, 48, 32, 24 },
        { "by 4", 64, 48, 16, 12 },
        { "doubling", 16, 12, 32, 24 },
        { "by 4 up", 16, 12, 64, 48 },
        { "halving across, doubling down", 32, 12, 16, 24 },
    };
    for (const Format format : { kGrey8, kRgb8, kRgba16 }) {
        for (const ScaleCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(format.depth) + " bits");
            Dib source = randomDib(c.sourceWidth, c.sourceHeight, format, 81);
            Dib destination = makeDib(c.width, c.height, format);
            DibResampler job;
            job.setup(RectR(), Rect(), 0, 0);
            job.resample(*source, *destination);

            cv::Mat reference;
            cv::resize(
                matOf(*source), reference, cv::Size(c.width, c.height), 0, 0, cv::INTER_NEAREST);
            // No tolerance is given: nearest copies pixels, so any difference means that another
            // pixel was chosen.
            EXPECT_TRUE(sameImage(load(*destination), imageOf(reference)));
        }
    }
}

// ---- Threads ---------------------------------------------------------------------------------

TEST(DibResamplerThreadedTest, OneJobServesOneRunAtATime)
{
    constexpr int kThreads = 4;
    DibResampler job;
    // The areas are set explicitly and before any thread starts, so no run depends on which one
    // first filled in empty areas.
    job.setup(RectR(0, 0, 30, 24), Rect(0, 0, 12, 10), 6, 0);
    std::vector<Dib> sources;
    std::vector<Image> expected;
    for (int t = 0; t < kThreads; ++t) {
        sources.push_back(randomDib(30, 24, kRgb8, 100 + static_cast<unsigned>(t)));
        // The expected images are computed before the threads start. Each source has its own seed,
        // so a thread that received another thread's pixels would notice.
        expected.push_back(modelWeighted(load(*sources.back()), { 0, 0, 30, 24 }, 12, 10));
    }
    // The threads just count differences, and the assertion is made once on the main thread after
    // they finish.
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Dib destination = makeDib(12, 10, kRgb8);
            for (int run = 0; run < 20; ++run) {
                // All threads call resample on the same job at once, each with its own source and
                // destination. A working buffer or table shared between overlapping runs would
                // corrupt the output.
                job.resample(*sources[static_cast<size_t>(t)], *destination);
                if (!sameImage(load(*destination), expected[static_cast<size_t>(t)]))
                    ++mismatches;
            }
        });
    // The lambdas refer to local variables of the test, so every thread must finish before these
    // go out of scope. The loop index is captured by value because it keeps changing.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(DibResamplerThreadedTest, SeparateJobsRunTogether)
{
    constexpr int kThreads = 4;
    // All threads read this one source at the same time, while each owns its job and destination.
    Dib source = randomDib(40, 40, kGrey16, 200);
    // 40 into 15 is a step of 2.67, so the concurrent runs use the two-window weights on both
    // axes.
    const Image expected = modelWeighted(load(*source), { 0, 0, 40, 40 }, 15, 15);
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            DibResampler job;
            Dib destination = makeDib(15, 15, kGrey16);
            for (int run = 0; run < 20; ++run) {
                // The job is reused for all 20 runs, so whatever it keeps from earlier runs must
                // not change the later results.
                job.resample(*source, *destination);
                if (!sameImage(load(*destination), expected))
                    ++mismatches;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
