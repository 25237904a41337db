#include "OXHostCommandLine.h"

#include "FakePlugin.h"
#include "OXHostDescriptor.h"
#include "OXHostInterface.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

/// A temporary folder with a 6 x 4 RGB input "in.png", a mask "mask.png" selecting the left
/// half, an all-black mask "empty.png" and a 5 x 4 mask "small.png".
class OXHostCommandLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QImage in(6, 4, QImage::Format_RGB888);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                in.setPixel(x, y, qRgb(x * 40, y * 60, 200 - x * 10));
        ASSERT_TRUE(in.save(path("in.png")));
        QImage mask(6, 4, QImage::Format_Grayscale8);
        mask.fill(0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                mask.scanLine(y)[x] = 255;
        ASSERT_TRUE(mask.save(path("mask.png")));
        QImage empty(6, 4, QImage::Format_Grayscale8);
        empty.fill(0);
        ASSERT_TRUE(empty.save(path("empty.png")));
        QImage small(5, 4, QImage::Format_Grayscale8);
        small.fill(255);
        ASSERT_TRUE(small.save(path("small.png")));
        m_input = in;
    }

    QString path(const char* name) const { return m_dir.filePath(name); }

    int run(QStringList arguments)
    {
        m_out.clear();
        m_err.clear();
        QTextStream out(&m_out);
        QTextStream err(&m_err);
        arguments.prepend("oxhost");
        return oxhostRunCommandLine(arguments, out, err);
    }

    QStringList basic(const char* output = "out.png") const
    {
        return { "--plugin", OX_FAKE_PLUGIN_PATH, "--in", path("in.png"), "--out", path(output) };
    }

    /// Whether the pixel of out.png is the input's (kept) or its negative (inverted).
    bool inverted(const QImage& out, int x, int y) const
    {
        const QRgb o = out.pixel(x, y), i = m_input.pixel(x, y);
        return qRed(o) == 255 - qRed(i) && qGreen(o) == 255 - qGreen(i)
            && qBlue(o) == 255 - qBlue(i);
    }
    bool kept(const QImage& out, int x, int y) const
    {
        return out.pixel(x, y) == m_input.pixel(x, y);
    }

    QTemporaryDir m_dir;
    QImage m_input;
    QString m_out;
    QString m_err;
};

} // namespace

TEST_F(OXHostCommandLineTest, RunsThePluginAndRecordsItsDescriptor)
{
    ASSERT_EQ(run(basic() << "--record" << path("rec.json")), 0) << m_err.toStdString();

    const QImage out(path("out.png"));
    ASSERT_FALSE(out.isNull());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_TRUE(inverted(out, x, y)) << x << ", " << y;
    QString error;
    const auto recorded = OXHostDescriptor::load(path("rec.json"), error);
    ASSERT_TRUE(recorded) << error.toStdString();
    ASSERT_TRUE(recorded->find(oxhostKey("Invt")));
    EXPECT_TRUE(recorded->find(oxhostKey("Invt"))->boolean);
}

TEST_F(OXHostCommandLineTest, ReplayHandsTheRecordedValueBack)
{
    OXHostDescriptor copy;
    OXHostDescriptorItem item;
    item.key = oxhostKey("Invt");
    item.type = OX_DESCRIPTOR_BOOLEAN;
    item.boolean = false;
    copy.items.push_back(item);
    QString error;
    ASSERT_TRUE(copy.save(path("copy.json"), error));

    for (const bool dialog : { false, true }) {
        SCOPED_TRACE(dialog);
        QStringList arguments = basic() << "--replay" << path("copy.json");
        if (dialog)
            arguments << "--dialog";
        ASSERT_EQ(run(arguments), 0) << m_err.toStdString();
        EXPECT_EQ(QImage(path("out.png")).convertToFormat(QImage::Format_RGB888), m_input);
    }
}

TEST_F(OXHostCommandLineTest, SelectionsLimitTheChange)
{
    ASSERT_EQ(run(basic() << "--select"
                          << "1,2,3,1"),
        0)
        << m_err.toStdString();
    QImage out(path("out.png"));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_TRUE(y == 2 && x >= 1 && x < 4 ? inverted(out, x, y) : kept(out, x, y))
                << x << ", " << y;

    ASSERT_EQ(run(basic() << "--mask" << path("mask.png")), 0) << m_err.toStdString();
    out = QImage(path("out.png"));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_TRUE(x < 3 ? inverted(out, x, y) : kept(out, x, y)) << x << ", " << y;
}

TEST_F(OXHostCommandLineTest, ModeAndDepthChooseTheDocument)
{
    ASSERT_EQ(run(basic("out.tif") << "--mode"
                                   << "lab"
                                   << "--depth"
                                   << "16"),
        0)
        << m_err.toStdString();
    EXPECT_EQ(QImage(path("out.tif")).depth(), 64);
    ASSERT_EQ(run(basic("grey.png") << "--mode"
                                    << "grey"),
        0)
        << m_err.toStdString();
    EXPECT_EQ(QImage(path("grey.png")).format(), QImage::Format_Grayscale8);
}

TEST_F(OXHostCommandLineTest, WithoutAnInputTheCanvasIsFilteredAndProgressPrinted)
{
    ASSERT_EQ(run({ "--plugin", OX_FAKE_PLUGIN_PATH, "--canvas", "5x3", "--out", path("c.png"),
                  "--progress" }),
        0)
        << m_err.toStdString();
    const QImage out = QImage(path("c.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(out.size(), QSize(5, 3));
    // The fake plug-in inverts: a canvas from white (top) to light grey (bottom) comes back
    // from black to dark grey.
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_GT(qRed(out.pixel(4, 2)), 0);
    EXPECT_LT(qRed(out.pixel(4, 2)), 64);
    // The fake plug-in reports progress per tile, the last one complete.
    EXPECT_TRUE(m_err.contains("rendering 100 %")) << m_err.toStdString();
}

TEST_F(OXHostCommandLineTest, BadInputFailsClearlyAndWritesNothing)
{
    struct Case {
        const char* name;
        QStringList arguments;
        const char* message;
    };
    const QString plugin = OX_FAKE_PLUGIN_PATH;
    const QString in = path("in.png");
    const QString out = path("out.png");
    const Case cases[] = {
        { "no plug-in", { "--in", in, "--out", out }, "--plugin" },
        { "no output", { "--plugin", plugin, "--in", in }, "--out" },
        { "input and canvas",
            basic() << "--canvas"
                    << "4x4",
            "exclude" },
        { "malformed canvas", { "--plugin", plugin, "--canvas", "4x", "--out", out }, "WxH" },
        { "quality above 4",
            basic() << "--quality"
                    << "5",
            "--quality" },
        { "unknown option", basic() << "--colour", "colour" },
        { "stray argument", basic() << "extra", "extra" },
        { "bad mode",
            basic() << "--mode"
                    << "hsv",
            "--mode" },
        { "bad depth",
            basic() << "--depth"
                    << "12",
            "--depth" },
        { "two selections",
            basic() << "--select"
                    << "0,0,1,1"
                    << "--mask" << path("mask.png"),
            "exclude" },
        { "selection outside",
            basic() << "--select"
                    << "4,0,3,1",
            "outside" },
        { "selection malformed",
            basic() << "--select"
                    << "1,2,3",
            "x,y,w,h" },
        { "floating without selection", basic() << "--floating", "--floating" },
        { "empty mask", basic() << "--mask" << path("empty.png"), "selects no pixel" },
        { "mask of another size", basic() << "--mask" << path("small.png"), "5 x 4" },
        { "missing input", { "--plugin", plugin, "--in", path("none.png"), "--out", out },
            "none.png" },
        { "unwritable format", basic("out.xyz"), "out.xyz" },
        { "output into a missing folder", basic("none/out.png"), "none/out.png" },
        { "record into a missing folder", basic() << "--record" << path("none/r.json"),
            "none/r.json" },
        { "record onto a folder", basic() << "--record" << m_dir.path(), "is a folder" },
        { "missing plug-in", { "--plugin", path("none.so"), "--in", in, "--out", out }, "none.so" },
        { "missing replay", basic() << "--replay" << path("none.json"), "none.json" },
        { "about with an image", { "--plugin", plugin, "--about", "--in", in }, "--about" },
        { "negative abort count",
            basic() << "--abort-after"
                    << "-1",
            "--abort-after" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.arguments), 1);
        EXPECT_TRUE(m_err.contains(c.message)) << m_err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_FALSE(QFile::exists(path("out.xyz")));
    }
}

TEST_F(OXHostCommandLineTest, CancelAndPluginFaultsWriteNothing)
{
    EXPECT_EQ(run(basic() << "--abort-after"
                          << "0"
                          << "--record" << path("rec.json")),
        2);
    EXPECT_TRUE(m_err.contains("-128")) << m_err.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.png")));
    EXPECT_FALSE(QFile::exists(path("rec.json")));

    // Hold the module so that the host's dlopen finds this configured instance.
    void* module = dlopen(OX_FAKE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto configure
        = reinterpret_cast<void (*)(const FakePluginConfig*)>(dlsym(module, "FakePluginConfigure"));
    ASSERT_NE(configure, nullptr);
    FakePluginConfig leaky {};
    leaky.leakHandle = 1;
    configure(&leaky);
    EXPECT_EQ(run(basic()), 3);
    EXPECT_TRUE(m_err.contains("never disposed")) << m_err.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.png")));
    configure(nullptr);
    dlclose(module);
}

TEST_F(OXHostCommandLineTest, AboutAndHelp)
{
    EXPECT_EQ(run({ "--plugin", OX_FAKE_PLUGIN_PATH, "--about" }), 0) << m_err.toStdString();
    EXPECT_EQ(run({ "--help" }), 0);
    EXPECT_TRUE(m_out.contains("--plugin"));
    EXPECT_TRUE(m_out.contains("oxhost"));
}
