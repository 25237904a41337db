#pragma once
// Shared by the command, render-cache, application and golden tests: bitmaps with their
// command data bound to a context, a scripted progress watch, and a direct command run.

#include "OndrixCmd.h"
#include "OndrixCmdContext.h"

#include "DIBCmdProcessor.h"
#include "DIBitmap.h"
#include "EventListener.h"
#include "IOCmdData.h"
#include "PixelFormat.h"
#include "ProgressWatch.h"
#include "StdSystemComponents.h"
#include "SysCompAutoPtr.h"
#include "SysComponentFactory.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace VL::Test {

/// An RGB bitmap of the given layout.
inline SysCompAutoPtr<DIBitmap> makeRgbBitmap(
    int width, int height, VLE_DIB_MODE mode, int depth, bool alpha, bool trailing = true)
{
    SysCompAutoPtr<PixelFormat> format(
        VL_CreatePixelFormat(mode, uint8_t(depth), alpha, false, trailing));
    EXPECT_FALSE(format.isNull());
    SysCompAutoPtr<DIBitmap> dib(
        VL_CreateDIB(Size(width, height), format, nullptr, nullptr, 0, true));
    EXPECT_FALSE(dib.isNull());
    return dib;
}

inline int bytesPerPixel(const DIBitmap& dib) { return dib.bitsPerPixel() / 8; }

/// Every sample from its position, so neighbouring pixels and channels differ; alpha (the
/// channel `alphaIndex`, -1 for none) is opaque.
inline void fillPattern(DIBitmap& dib, int alphaIndex = -1)
{
    const int depth = dib.getPixelFormat()->bitDepth();
    const int channels = int(dib.getPixelFormat()->planesNum());
    for (int y = 0; y < dib.height(); ++y) {
        uint8_t* row = dib.pixelAddress(y, 0);
        for (int x = 0; x < dib.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const uint32_t v8
                    = c == alphaIndex ? 255u : uint32_t(x * 5 + y * 3 + c * 60) % 256u;
                if (depth == 8) {
                    row[x * channels + c] = uint8_t(v8);
                } else {
                    const uint16_t v16 = uint16_t(c == alphaIndex ? 32768u : v8 * 128u);
                    std::memcpy(row + 2 * (x * channels + c), &v16, 2);
                }
            }
        }
    }
}

/// The view's bytes, row by row, without padding.
inline std::vector<uint8_t> pixelBytes(const DIBitmap& dib)
{
    std::vector<uint8_t> out;
    const size_t rowBytes = size_t(dib.width()) * size_t(bytesPerPixel(dib));
    for (int y = 0; y < dib.height(); ++y) {
        const uint8_t* row = dib.pixelAddress(y, 0);
        out.insert(out.end(), row, row + rowBytes);
    }
    return out;
}

/// A source bitmap and an output bitmap holding a copy of it, both handed to the context.
struct BoundImages {
    BoundImages(OndrixCmdContext& context, int width, int height,
        VLE_DIB_MODE mode = VLE_DIB_MODE_RGB, int depth = 8, bool alpha = false,
        bool trailing = true)
        : input(makeRgbBitmap(width, height, mode, depth, alpha, trailing))
        , output(makeRgbBitmap(width, height, mode, depth, alpha, trailing))
    {
        fillPattern(*input, alpha ? (trailing ? 3 : 0) : -1);
        EXPECT_EQ(output->copy(*input, nullptr, nullptr, nullptr), VLE_SUCCESS);
        const DIBitmap* inputs[] = { input };
        DIBitmap* outputs[] = { output };
        SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, outputs, 1, 1));
        EXPECT_FALSE(data.isNull());
        EXPECT_EQ(context.setIOCmdData(data), VLE_SUCCESS);
    }

    SysCompAutoPtr<DIBitmap> input;
    SysCompAutoPtr<DIBitmap> output;
};

/// A progress watch that records the ranges and steps it is given and answers a cancel
/// once `cancelAt` steps have been reported (counted over the whole run, -1 never).
class ScriptedWatch : public ProgressWatch {
public:
    explicit ScriptedWatch(int cancelAt = -1)
        : m_cancelAt(cancelAt)
    {
    }

    VLE_ERROR_CODE reserved1() override { return VLE_SUCCESS; }
    VLE_ERROR_CODE setListener(EventListener*) override { return VLE_SUCCESS; }
    void cancel() override { m_cancelAt = m_steps; }
    VLE_ERROR_CODE reserved2() override { return VLE_SUCCESS; }
    VLE_ERROR_CODE start(int32_t total) override
    {
        ranges.push_back(total);
        m_current = 0;
        m_total = total;
        return VLE_SUCCESS;
    }
    VLE_ERROR_CODE progress(int32_t value) override { return progressRelative(value - m_current); }
    VLE_ERROR_CODE progressRelative(int32_t delta) override
    {
        m_current += delta;
        ++m_steps;
        if (m_cancelAt >= 0 && m_steps >= m_cancelAt) {
            m_cancelAt = -1;
            ++cancels;
            return VLE_CANCELLED;
        }
        return VLE_SUCCESS;
    }
    VLE_ERROR_CODE updateRegion(const Rect&, bool) override { return VLE_SUCCESS; }
    VLE_ERROR_CODE reserved3() override { return VLE_SUCCESS; }
    int32_t total() const override { return m_total; }
    int32_t current() const override { return m_current; }
    int32_t percent() const override { return m_total > 0 ? m_current * 100 / m_total : 0; }

    std::vector<int32_t> ranges;
    int cancels = 0;

private:
    int m_cancelAt;
    int m_steps = 0;
    int32_t m_total = 0;
    int32_t m_current = 0;
};

/// Binds a fresh command to the context and runs it on this thread.
inline VLE_ERROR_CODE runCommand(OndrixCmdContext& context, ProgressWatch* watch = nullptr)
{
    OndrixCmd command;
    const VLE_ERROR_CODE bound = command.setContext(context);
    if (bound != VLE_SUCCESS)
        return bound;
    const VLE_ERROR_CODE result = command.run(watch);
    EXPECT_EQ(VLE_SUCCESS, command.cleanup());
    return result;
}

/// Records what a run on a command processor reports. The std-backed clock stands still
/// while it lives, so that progress reaches it only when `onRange` moves the clock past the
/// watch's 50 ms interval: one report per range, whatever the machine's speed.
class RenderListener : public EventListener {
public:
    RenderListener() { setFakeNow(m_now); }
    RenderListener(const RenderListener&) = delete;
    RenderListener& operator=(const RenderListener&) = delete;
    ~RenderListener() override { useRealClock(); }

    bool onStart(ProgressWatch*) override { return true; }
    bool onRange(int32_t total) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ranges.push_back(total);
        m_now += 100;
        setFakeNow(m_now);
        return true;
    }
    bool onProgress(int32_t value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        progress.push_back(value);
        return progressAnswer;
    }
    bool onArea(const Rect&) override { return true; }
    void onFinish(VLE_ERROR_CODE result, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        results.push_back(result);
    }

    bool progressAnswer = true;
    std::vector<int32_t> ranges;
    std::vector<int32_t> progress;
    std::vector<VLE_ERROR_CODE> results;

private:
    std::mutex m_mutex;
    int32_t m_now = 10 * 3600 * 1000;
};

/// Starts the factory's command on a new processor's worker and waits for it; the start
/// code. The factory must be one the processor may give its command back to afterwards.
inline VLE_ERROR_CODE runOnProcessor(
    SysComponentFactory& factory, OndrixCmdContext& context, EventListener& listener)
{
    context.setListener(&listener);
    VLE_ERROR_CODE started = VLE_INSTANTIATION_ERROR;
    {
        SysCompAutoPtr<DIBCmdProcessor> processor(VL_CreateCmdProcessor());
        EXPECT_FALSE(processor.isNull());
        if (!processor.isNull()) {
            started = processor->start(&factory, &context);
            EXPECT_TRUE(processor->wait());
        }
    }
    context.setListener(nullptr);
    return started;
}

/// Writes a record's changes into the context's tree.
template <typename F> void editParams(OndrixCmdContext& context, F change)
{
    MasterParams params;
    context.getMasterParams(params);
    change(params);
    context.setMasterParams(params);
}

} // namespace VL::Test
