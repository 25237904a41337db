// The preset-thumbnail manager with a small command that paints every pixel in its preset's
// "Tone": which presets render, in which order, from which copy of the image, and how the
// worker's failures are reported.

#include "RealTimePreviewManager.h"

#include "DIBitmap.h"
#include "GenericPreset.h"
#include "ImageDocsTestSupport.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "TBaseFactory.h"
#include "VLApplication.h"
#include "VLBaseCmdContext.h"
#include "VLBaseCommand.h"
#include "VLCreate.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLGeometry.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace VL {
namespace real_time_preview_manager_test {

    /// What the commands did, and a gate that can hold every command before it paints.
    struct Record {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<int> tones;
        bool closed = false;
        bool entered = false;

        void clear()
        {
            std::lock_guard<std::mutex> lock(mutex);
            tones.clear();
            closed = entered = false;
        }
        std::vector<int> rendered()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return tones;
        }
        void close()
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed = true;
        }
        void open()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                closed = false;
            }
            changed.notify_all();
        }
        /// False when no command reached the gate within ten seconds.
        bool waitEntered()
        {
            std::unique_lock<std::mutex> lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(10), [this] { return entered; });
        }
        /// On the command's thread: records the tone, then waits while the gate is closed.
        void pass(int tone)
        {
            std::unique_lock<std::mutex> lock(mutex);
            tones.push_back(tone);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !closed; });
        }
    };
    Record g_record;
    std::atomic<uint32_t> g_commandId { VLBaseCmdContext::kBaseCmdID };

    int toneOf(const Settings* settings)
    {
        int tone = -1;
        if (const Parameter* p = settings == nullptr ? nullptr : settings->getParameter("Tone"))
            p->getValue(tone);
        return tone;
    }

    /// Paints every colour channel of every pixel in the context's "Tone".
    class ToneCommand : public VLBaseCommand {
    public:
        uint32_t getCmdID() const override { return g_commandId.load(); }
        bool supportedIODataSpec(const IODataSpec&) const override { return true; }
        VLE_ERROR_CODE run(ProgressWatch* watch) override
        {
            m_tone = toneOf(getContext()->getSettings());
            g_record.pass(m_tone);
            return VLBaseCommand::run(watch);
        }
        VLE_ERROR_CODE runPixel_RGB08(const Pixel&, Pixel& out) override
        {
            VLE_DIB_COLOR_CHANNEL channels[4] = { VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL };
            const PixelFormat& format = *out.getPixelFormat();
            if (format.getColorChannels(channels) != VLE_SUCCESS)
                return VLE_UNSUPPORTED;
            for (uint32_t i = 0; i < format.colorPlanesNum(); ++i)
                EXPECT_EQ(
                    VLE_SUCCESS, out.setValue(static_cast<unsigned int>(m_tone), channels[i]));
            return VLE_SUCCESS;
        }

    private:
        int m_tone = 0;
    };
    using ToneFactory = TBaseFactory<ToneCommand, VLC_DIB_COMMAND, 1, 0>;

    /// The base context with a "Tone" to copy into; it can refuse its data.
    class ToneContext : public VLBaseCmdContext {
    public:
        ToneContext()
        {
            EXPECT_EQ(VLE_SUCCESS, getSettings()->addParameter(0, "Tone", VL_MakeParameter(0)));
        }
        VLE_ERROR_CODE setIOCmdData(const IOCmdData* data) override
        {
            return refuseData ? VLE_BAD_ARGUMENT : VLBaseCmdContext::setIOCmdData(data);
        }
        bool refuseData = false;
    };

    /// A settings preset whose tree holds its "Tone".
    class TonePreset : public GenericPreset {
    public:
        explicit TonePreset(int tone)
            : GenericPreset(nullptr)
            , m_tree(VL_CreateSettings())
        {
            EXPECT_EQ(VLE_SUCCESS, m_tree->addParameter(0, "Tone", VL_MakeParameter(tone)));
        }
        Settings* settings() override { return m_tree; }
        const Settings* settings() const override { return m_tree; }

    private:
        SysCompAutoPtr<Settings> m_tree;
    };

    /// A one-layer 8-bit RGB document filled with one colour.
    std::unique_ptr<VLDibDocument> makeDocument(int width, int height, int r, int g, int b)
    {
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, true));
        std::unique_ptr<VLDibDocument> document(
            VLDibDocument::fromDib(Size(width, height), format));
        if (document == nullptr)
            return nullptr;
        DIBitmap* dib = document->activeLayer()->getDib();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* pixel = dib->pixelAddress(y, x);
                pixel[0] = uint8_t(r);
                pixel[1] = uint8_t(g);
                pixel[2] = uint8_t(b);
            }
        }
        document->updateAllLayers(document->documentRect());
        return document;
    }

    /// The thumbnail's size and its first pixel's red, green and blue; empty without one.
    struct Thumb {
        QSize size;
        std::vector<int> rgb;
        bool operator==(const Thumb&) const = default;
    };
    Thumb thumbOf(const GenericPreset& preset)
    {
        const VLDibDocument* preview = preset.preview();
        if (preview == nullptr || preview->activeLayer() == nullptr)
            return {};
        const DIBitmap* dib = preview->activeLayer()->getDib();
        const uint8_t* p = dib->pixelAddress(0, 0);
        return { QSize(dib->width(), dib->height()), { p[0], p[1], p[2] } };
    }
    Thumb toned(QSize size, int tone) { return { size, { tone, tone, tone } }; }

    class RealTimePreviewManagerTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            g_record.clear();
            g_commandId = VLBaseCmdContext::kBaseCmdID;
            VL_GetApplication()->setLastError(VLE_SUCCESS, nullptr);
            m_source = makeDocument(40, 30, 10, 20, 30);
            ASSERT_NE(m_source, nullptr);
            m_context = new ToneContext;
            m_manager = std::make_unique<RealTimePreviewManager>(new ToneFactory, m_context);
        }
        void TearDown() override
        {
            g_record.open();
            m_manager.reset();
        }

        /// Waits until the worker is idle and every listed preset has a thumbnail.
        bool settle(const std::vector<GenericPreset*>& presets)
        {
            return QTest::qWaitFor([&] {
                if (m_manager->isRendering())
                    return false;
                for (const GenericPreset* preset : presets) {
                    if (preset->preview() == nullptr)
                        return false;
                }
                return true;
            });
        }

        std::unique_ptr<VLDibDocument> m_source;
        ToneContext* m_context = nullptr;
        std::unique_ptr<RealTimePreviewManager> m_manager;
    };

    class RealTimePreviewManagerThreadedTest : public RealTimePreviewManagerTest { };

    // The worker's body run on this thread: a queued preset without a scaled copy of the
    // image (no thumbnail size yet) has no source to render from.
    TEST_F(RealTimePreviewManagerTest, RenderingWithoutAScaledCopyFailsWithCode4)
    {
        EXPECT_EQ(m_manager->qt_metacast("VL::ThreadContext"),
            static_cast<ThreadContext*>(m_manager.get()));
        TonePreset preset(40);
        m_manager->registerPreset(&preset);
        ASSERT_TRUE(m_manager->setDocument(m_source.get()));
        EXPECT_FALSE(m_manager->isRendering());
        EXPECT_EQ(m_manager->run(nullptr), VLE_NOT_READY);
        EXPECT_EQ(VL_GetApplication()->Sys_GetLastError(), VLE_NOT_READY);
        EXPECT_EQ(preset.preview(), nullptr);
        EXPECT_TRUE(g_record.rendered().empty());
    }

    TEST_F(RealTimePreviewManagerThreadedTest, RendersEachPresetWithItsSettingsOnce)
    {
        TonePreset a(40), b(90), c(160);
        GenericPreset plain(nullptr);
        QSignalSpy updated(m_manager.get(), &RealTimePreviewManager::previewUpdated);
        m_manager->setDocument(m_source.get());
        for (GenericPreset* preset : std::vector<GenericPreset*> { &a, &b, &c, &plain })
            m_manager->updatePreset(preset);
        // Before a thumbnail size nothing starts.
        EXPECT_FALSE(m_manager->isRendering());
        EXPECT_TRUE(g_record.rendered().empty());

        m_manager->setPreviewSize(QSize(8, 6));
        ASSERT_TRUE(settle({ &a, &b, &c, &plain }));
        const QSize size(8, 6);
        EXPECT_EQ(thumbOf(a), toned(size, 40));
        EXPECT_EQ(thumbOf(b), toned(size, 90));
        EXPECT_EQ(thumbOf(c), toned(size, 160));
        // A preset without settings shows the scaled image itself.
        EXPECT_EQ(thumbOf(plain), (Thumb { size, { 10, 20, 30 } }));
        // Newest first, each once.
        EXPECT_EQ(g_record.rendered(), (std::vector<int> { 160, 90, 40 }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return updated.size() >= 4; }));
        QTest::qWait(0);
        EXPECT_EQ(updated.size(), 4);
        // Thumbnails of a 40 x 30 image at 8 x 6 are a fifth of its size.
        EXPECT_DOUBLE_EQ(m_context->getScaleFactor(), 0.2);
        EXPECT_EQ(VL_GetApplication()->Sys_GetLastError(), VLE_SUCCESS);
    }

    TEST_F(RealTimePreviewManagerThreadedTest, StaleQueueEntriesAreSkipped)
    {
        TonePreset a(10), b(20), c(30);
        auto* d = new TonePreset(40);
        m_manager->setDocument(m_source.get());
        for (GenericPreset* preset : std::vector<GenericPreset*> { &a, &b, &c, d, &b })
            m_manager->updatePreset(preset);
        m_manager->unRegisterPreset(&c);
        delete d; // dropped on its destruction, never taken from the queue
        EXPECT_FALSE(m_manager->isRendering());

        m_manager->setPreviewSize(QSize(4, 3));
        ASSERT_TRUE(settle({ &a, &b }));
        // b's older entry is stale; c is no longer registered.
        EXPECT_EQ(g_record.rendered(), (std::vector<int> { 20, 10 }));
        EXPECT_EQ(c.preview(), nullptr);
    }

    TEST_F(RealTimePreviewManagerThreadedTest, PrioritizedPresetsRenderFirst)
    {
        struct Case {
            const char* name;
            int presets;
            std::vector<int> prioritized; ///< indexes, passed as one list
            int repeats;
            std::vector<int> expected; ///< tones in render order
        };
        // Tones are 10 x (index + 1). Queued a, b, c, ... render from the end. The second
        // case passes `a` 40 times over three presets: the queue is compacted once its stale
        // entries outnumber the presets ten to one, and the order survives.
        const Case cases[] = {
            { "visible cells, last row first", 5, { 1, 3 }, 1, { 40, 20, 50, 30, 10 } },
            { "compacted queue", 3, { 0 }, 40, { 10, 30, 20 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            g_record.clear();
            m_context = new ToneContext;
            m_manager = std::make_unique<RealTimePreviewManager>(new ToneFactory, m_context);
            std::vector<std::unique_ptr<TonePreset>> presets;
            std::vector<GenericPreset*> all;
            m_manager->setDocument(m_source.get());
            for (int i = 0; i < c.presets; ++i) {
                presets.push_back(std::make_unique<TonePreset>(10 * (i + 1)));
                all.push_back(presets.back().get());
                m_manager->updatePreset(all.back());
            }
            QList<GenericPreset*> visible;
            for (int i : c.prioritized)
                visible.append(all[i]);
            for (int r = 0; r < c.repeats; ++r)
                m_manager->prioritizePresets(visible);
            m_manager->setPreviewSize(QSize(4, 3));
            ASSERT_TRUE(settle(all));
            EXPECT_EQ(g_record.rendered(), c.expected);
            m_manager.reset();
        }
    }

    TEST_F(RealTimePreviewManagerThreadedTest, PrioritizingWithAnEmptyQueueDoesNothing)
    {
        TonePreset a(10);
        m_manager->setDocument(m_source.get());
        m_manager->setPreviewSize(QSize(4, 3));
        m_manager->updatePreset(&a);
        ASSERT_TRUE(settle({ &a }));
        // A render started now would hold the worker at the gate.
        g_record.close();
        m_manager->prioritizePresets({ &a });
        EXPECT_FALSE(m_manager->isRendering());
        EXPECT_EQ(g_record.rendered(), std::vector<int> { 10 });
    }

    TEST_F(RealTimePreviewManagerThreadedTest, ANewDocumentClearsAndRequeuesEveryThumbnail)
    {
        TonePreset a(70);
        GenericPreset plain(nullptr);
        m_manager->setDocument(m_source.get());
        m_manager->updatePreset(&a);
        m_manager->updatePreset(&plain);
        m_manager->setPreviewSize(QSize(8, 6));
        ASSERT_TRUE(settle({ &a, &plain }));

        QSignalSpy initialized(m_manager.get(), &RealTimePreviewManager::initialized);
        QSignalSpy updated(m_manager.get(), &RealTimePreviewManager::previewUpdated);
        std::unique_ptr<VLDibDocument> other = makeDocument(20, 20, 200, 100, 50);
        m_manager->setDocument(other.get());
        EXPECT_EQ(a.preview(), nullptr);
        EXPECT_EQ(plain.preview(), nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return initialized.size() == 1 && updated.size() == 2; }));
        EXPECT_FALSE(m_manager->isRendering());
        EXPECT_EQ(g_record.rendered(), std::vector<int> { 70 });

        m_manager->setPreviewSize(QSize(5, 5));
        ASSERT_TRUE(settle({ &a, &plain }));
        EXPECT_EQ(thumbOf(a), toned(QSize(5, 5), 70));
        EXPECT_EQ(thumbOf(plain), (Thumb { QSize(5, 5), { 200, 100, 50 } }));
        EXPECT_EQ(g_record.rendered(), (std::vector<int> { 70, 70 }));
    }

    TEST_F(RealTimePreviewManagerThreadedTest, ANewSizeRemakesTheScaledCopy)
    {
        GenericPreset plain(nullptr);
        m_manager->setDocument(m_source.get());
        m_manager->setPreviewSize(QSize(8, 6));
        m_manager->updatePreset(&plain);
        ASSERT_TRUE(settle({ &plain }));
        EXPECT_EQ(thumbOf(plain).size, QSize(8, 6));

        m_manager->setPreviewSize(QSize(4, 3));
        m_manager->updatePreset(&plain);
        ASSERT_TRUE(QTest::qWaitFor([&] { return thumbOf(plain).size == QSize(4, 3); }));
        EXPECT_DOUBLE_EQ(m_context->getScaleFactor(), 0.1);
    }

    TEST_F(RealTimePreviewManagerThreadedTest, UnregisteringWhileRenderingRendersTheRest)
    {
        std::vector<std::unique_ptr<TonePreset>> presets;
        m_manager->setDocument(m_source.get());
        for (int i = 0; i < 5; ++i) {
            presets.push_back(std::make_unique<TonePreset>(10 * (i + 1)));
            m_manager->updatePreset(presets.back().get());
        }
        g_record.close();
        m_manager->setPreviewSize(QSize(4, 3));
        ASSERT_TRUE(g_record.waitEntered()); // the last preset's command waits at the gate
        ASSERT_TRUE(m_manager->isRendering());
        // Unregistering waits for that render; the gate opens once the wait is under way.
        std::atomic<bool> unregistering { false };
        std::thread opener([&] {
            while (!unregistering.load())
                std::this_thread::yield();
            g_record.open();
        });
        unregistering = true;
        m_manager->unRegisterPreset(presets[0].get());
        opener.join();
        ASSERT_TRUE(
            settle({ presets[1].get(), presets[2].get(), presets[3].get(), presets[4].get() }));
        const std::vector<int> rendered = g_record.rendered();
        for (int tone : { 20, 30, 40, 50 })
            EXPECT_EQ(std::count(rendered.begin(), rendered.end(), tone), 1) << tone;
    }

    TEST_F(RealTimePreviewManagerThreadedTest, APresetDestroyedBeforeItsHandoverIsSkipped)
    {
        auto* a = new TonePreset(10);
        TonePreset b(20);
        QSignalSpy updated(m_manager.get(), &RealTimePreviewManager::previewUpdated);
        m_manager->setDocument(m_source.get());
        m_manager->updatePreset(a);
        m_manager->updatePreset(&b);
        m_manager->setPreviewSize(QSize(4, 3));
        // Both thumbnails are made but, without events, not yet handed over.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_manager->isRendering() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_FALSE(m_manager->isRendering());
        EXPECT_EQ(g_record.rendered(), (std::vector<int> { 20, 10 }));
        const GenericPreset* gone = a;
        delete a;
        ASSERT_TRUE(settle({ &b }));
        QTest::qWait(0);
        for (const QList<QVariant>& args : updated)
            EXPECT_NE(args.at(0).value<GenericPreset*>(), gone);
        EXPECT_EQ(thumbOf(b), toned(QSize(4, 3), 20));
    }

    /// A preset that frees its tree first when it is deleted, as presets do, and only then
    /// lets the held worker go on: the worker may take it from the queue before the preset's
    /// `destroyed()` drops it. The destructor waits until the worker rendered it.
    class VanishingPreset : public GenericPreset {
    public:
        explicit VanishingPreset(int tone)
            : GenericPreset(nullptr)
            , m_tree(VL_CreateSettings())
            , m_tone(tone)
        {
            EXPECT_EQ(VLE_SUCCESS, m_tree->addParameter(0, "Tone", VL_MakeParameter(tone)));
        }
        ~VanishingPreset() override
        {
            VL_DisposeComponent(m_tree);
            g_record.open();
            std::unique_lock<std::mutex> lock(g_record.mutex);
            renderedWhileDying = g_record.changed.wait_for(lock, std::chrono::seconds(10), [this] {
                return std::count(g_record.tones.begin(), g_record.tones.end(), m_tone) > 0;
            });
        }
        Settings* settings() override { return m_tree; }
        const Settings* settings() const override { return m_tree; }

        static inline bool renderedWhileDying = false;

    private:
        Settings* m_tree; // not nulled when freed: a late reader finds freed memory
        int m_tone;
    };

    TEST_F(RealTimePreviewManagerThreadedTest, APresetDeletedWhileItsTurnComesRendersFromItsQueuedSettings)
    {
        VanishingPreset::renderedWhileDying = false;
        auto* a = new VanishingPreset(10);
        TonePreset b(20);
        m_manager->setDocument(m_source.get());
        m_manager->updatePreset(a);
        m_manager->updatePreset(&b);
        g_record.close();
        m_manager->setPreviewSize(QSize(4, 3));
        ASSERT_TRUE(g_record.waitEntered()); // b's command holds the worker
        delete a;
        EXPECT_TRUE(VanishingPreset::renderedWhileDying);
        EXPECT_EQ(g_record.rendered(), (std::vector<int> { 20, 10 }));
        ASSERT_TRUE(settle({ &b }));
        EXPECT_EQ(thumbOf(b), toned(QSize(4, 3), 20));
    }

    TEST_F(RealTimePreviewManagerThreadedTest, ASettingsChangeAfterQueueingWaitsForTheNextUpdate)
    {
        // The thumbnail shows the settings the preset had when it was queued.
        TonePreset a(30);
        m_manager->setDocument(m_source.get());
        m_manager->updatePreset(&a);
        a.settings()->getParameter("Tone")->setValue(60);
        m_manager->setPreviewSize(QSize(4, 3));
        ASSERT_TRUE(settle({ &a }));
        EXPECT_EQ(thumbOf(a), toned(QSize(4, 3), 30));
        EXPECT_EQ(m_manager->previewSize(), QSize(4, 3));
        m_manager->updatePreset(&a);
        ASSERT_TRUE(QTest::qWaitFor([&] { return thumbOf(a) == toned(QSize(4, 3), 60); }));
    }

    TEST_F(RealTimePreviewManagerThreadedTest, ARefusedRenderFailsWithCode21)
    {
        struct Case {
            const char* name;
            bool greyMask; ///< false: an RGB bitmap as the document's mask
            bool refuseData;
            uint32_t commandId;
        };
        const Case cases[] = {
            { "mask that is not grey", false, false, VLBaseCmdContext::kBaseCmdID },
            { "context refuses its data", true, true, VLBaseCmdContext::kBaseCmdID },
            { "command refuses the context", true, false, 12345u },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            VL_GetApplication()->setLastError(VLE_SUCCESS, nullptr);
            std::unique_ptr<VLDibDocument> source = makeDocument(40, 30, 10, 20, 30);
            SysCompAutoPtr<PixelFormat> format(VL_CreatePixelFormat(
                c.greyMask ? VLE_DIB_MODE_GREY : VLE_DIB_MODE_RGB, 8, false, false, true));
            SysCompAutoPtr<DIBitmap> mask(
                VL_CreateDIB(Size(40, 30), format, nullptr, nullptr, 0, true));
            ASSERT_FALSE(mask.isNull());
            std::memset(mask->getData(), 255, size_t(mask->stride()) * 30);
            source->setMask(mask);
            auto* context = new ToneContext;
            context->refuseData = c.refuseData;
            g_commandId = c.commandId;
            RealTimePreviewManager manager(new ToneFactory, context);
            TonePreset a(10), b(20);
            manager.setDocument(source.get());
            manager.updatePreset(&a);
            manager.updatePreset(&b);
            manager.setPreviewSize(QSize(4, 3));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isRendering(); }));
            QTest::qWait(0);
            EXPECT_EQ(VL_GetApplication()->Sys_GetLastError(), VLE_CONTEXT_REJECTED);
            // The run ends at the first failure; the other preset waits for the next start.
            EXPECT_EQ(a.preview(), nullptr);
            EXPECT_EQ(b.preview(), nullptr);
        }
    }

} // namespace
} // namespace VL
