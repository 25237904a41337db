/*
 * Checks a command-line host for image plug-ins at two levels: how arguments become options, and
 * whole runs made inside the test process. The parser tests compare the parsed action, options or
 * message with what a table of cases expects. The run tests share a fixture that makes small
 * images in a temporary folder, calls the host's entry point with string streams, and judges the
 * exit code, the error text and the files left behind. A fake plug-in that inverts the image
 * stands in for a real one, so a pixel's value tells whether the filter reached it. Some runs
 * change state of the whole process or thread, such as QT_QPA_PLATFORM, stdout or capabilities,
 * and put it back before later checks or tests depend on it.
 */
#include "OXHostCommandLine.h"

#include "FakePlugin.h"
#include "HostTestSupport_p.h"
#include "OXHostDescriptor.h"
#include "OXHostInterface.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <linux/capability.h>
#include <optional>
#include <ostream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ox_host_command_line_test {

// The program's name goes first, as in argv, so the cases list just what a user would type after
// it. The help test looks for this same name in the text.
OXHostParsedCommandLine parse(QStringList arguments)
{
    arguments.prepend("oxhost");
    return oxhostParseCommandLine(arguments);
}

/// The options a minimal run asks for: the plug-in "p.so" over the built-in canvas into o.png.
OXHostRunOptions minimalRun()
{
    // Fields not set here keep the defaults of OXHostRunOptions, so a comparison with this value
    // also checks that the parser leaves unnamed options at their defaults.
    OXHostRunOptions o;
    o.plugin = "p.so";
    o.output = "o.png";
    return o;
}

TEST(OXHostParseCommandLineTest, GoodArgumentsFillTheOptions)
{
    // `expect` turns the minimal options into the ones a case should give. The test compares whole
    // structs, so an argument that also changed some unrelated field would fail its case.
    struct Case {
        const char* name;
        QStringList arguments;
        std::function<void(OXHostRunOptions&)> expect;
    };
    const QStringList minimal = { "--plugin", "p.so", "--out", "o.png" };
    const Case cases[] = {
        { "minimal", minimal, [](OXHostRunOptions&) {} },
        { "about", { "--plugin", "p.so", "--about" },
            [](OXHostRunOptions& o) {
                // The about run has no --out, while minimalRun() presets one, so the expected
                // output has to be emptied again.
                o.about = true;
                o.output.clear();
            } },
        { "input image", minimal + QStringList { "--in", "i.png" },
            [](OXHostRunOptions& o) { o.input = "i.png"; } },
        { "canvas", minimal + QStringList { "--canvas", "5x3" },
            [](OXHostRunOptions& o) {
                o.canvasWidth = 5;
                o.canvasHeight = 3;
            } },
        { "lab at 16 bits", minimal + QStringList { "--mode", "lab", "--depth", "16" },
            [](OXHostRunOptions& o) {
                o.mode = OXHostMode::Lab;
                o.depth = 16;
            } },
        { "gray is grey", minimal + QStringList { "--mode", "gray" },
            [](OXHostRunOptions& o) { o.mode = OXHostMode::Grey; } },
        { "cmyk at 8 bits", minimal + QStringList { "--mode", "cmyk", "--depth", "8" },
            [](OXHostRunOptions& o) {
                o.mode = OXHostMode::Cmyk;
                o.depth = 8;
            } },
        { "floating rectangle", minimal + QStringList { "--select", "1, 2,3,4", "--floating" },
            [](OXHostRunOptions& o) {
                // The argument is "1, 2,3,4", with a space after the first comma: the parser has
                // to accept it and still give x 1, y 2, width 3, height 4.
                o.select = QRect(1, 2, 3, 4);
                o.floating = true;
            } },
        { "mask", minimal + QStringList { "--mask", "m.png" },
            [](OXHostRunOptions& o) { o.mask = "m.png"; } },
        { "dialog, record and replay",
            minimal + QStringList { "--dialog", "--record", "r.json", "--replay", "p.json" },
            [](OXHostRunOptions& o) {
                o.dialog = true;
                o.record = "r.json";
                o.replay = "p.json";
            } },
        { "abort and progress",
            minimal + QStringList { "--abort-after", "0", "--abort-after-ms", "250", "--progress" },
            [](OXHostRunOptions& o) {
                // Zero is a real count here, not a way to say "no limit":
                // CancelAndPluginFaultsWriteNothing runs with it and expects a cancelled run.
                o.abortAfterCalls = 0;
                o.abortAfterMs = 250;
                o.progress = true;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OXHostParsedCommandLine parsed = parse(c.arguments);
        // Stops at a case that does not parse, since its options would mean nothing; the parser's
        // text then says why it was refused.
        ASSERT_EQ(parsed.action, OXHostParsedCommandLine::Action::Run) << parsed.text.toStdString();
        OXHostRunOptions expected = minimalRun();
        c.expect(expected);
        EXPECT_EQ(parsed.options, expected);
    }
}

TEST(OXHostParseCommandLineTest, HelpNamesTheProgramAndItsOptions)
{
    // The third list has no --out and names the mode "hsv", which is refused elsewhere. Help must
    // win over both, so a user with a wrong command line can still ask for it.
    for (const QStringList& arguments : { QStringList { "--help" }, QStringList { "-h" },
             QStringList { "--plugin", "p.so", "--help", "--mode", "hsv" } }) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const OXHostParsedCommandLine parsed = parse(arguments);
        ASSERT_EQ(parsed.action, OXHostParsedCommandLine::Action::Help);
        EXPECT_TRUE(parsed.text.contains("oxhost")) << parsed.text.toStdString();
        // This is the placeholder Qt's command-line parser puts in the usage line when no
        // application object supplies a name. The host has to show its own name also when it is
        // called as a plain function, as here.
        EXPECT_FALSE(parsed.text.contains("<executable_name>"));
        for (const char* option : { "--plugin", "--canvas", "--abort-after-ms", "--progress" })
            EXPECT_TRUE(parsed.text.contains(option)) << option;
        EXPECT_FALSE(parsed.text.contains("--quality"));
    }
}

TEST(OXHostParseCommandLineTest, BadArgumentsNameWhatIsWrong)
{
    // `message` is a part of the expected text, not all of it. The first case of an option tends
    // to hold the full wording, and later ones just the quoted value, such as not "0x5".
    struct Case {
        const char* name;
        QStringList arguments;
        const char* message;
    };
    const QStringList minimal = { "--plugin", "p.so", "--out", "o.png" };
    // The numeric cases sit around the edges of the accepted ranges. 2147483647 is the largest
    // 32-bit signed int, so 2147483648 is the first value past it, and 99999999999 does not fit in
    // 32 bits at all; both must be refused rather than wrapped into a valid number. A canvas side
    // of 0 and a selection width of 0 are refused, while GoodArgumentsFillTheOptions accepts an
    // abort count of 0.
    const Case cases[] = {
        { "no plug-in", { "--out", "o.png" }, "--plugin is required" },
        { "no output", { "--plugin", "p.so" }, "--out is required" },
        { "missing value", { "--plugin" }, "Missing value after '--plugin'" },
        { "unknown option", minimal + QStringList { "--colour" }, "Unknown option 'colour'" },
        { "quality is no option", minimal + QStringList { "--quality", "3" },
            "Unknown option 'quality'" },
        { "stray argument", minimal + QStringList { "extra" }, "unexpected argument \"extra\"" },
        { "about with an output", { "--plugin", "p.so", "--about", "--out", "o.png" },
            "--about takes no --out" },
        { "about with a record", { "--plugin", "p.so", "--about", "--record", "r.json" },
            "--about takes no --record" },
        { "input and canvas", minimal + QStringList { "--in", "i.png", "--canvas", "2x2" },
            "--in and --canvas exclude each other" },
        { "rectangle and mask", minimal + QStringList { "--select", "0,0,1,1", "--mask", "m.png" },
            "--select and --mask exclude each other" },
        { "floating alone", minimal + QStringList { "--floating" },
            "--floating needs --select or --mask" },
        { "bad mode", minimal + QStringList { "--mode", "hsv" },
            "--mode must be rgb, grey, cmyk or lab, not \"hsv\"" },
        { "depth 12", minimal + QStringList { "--depth", "12" },
            "--depth must be 8 or 16, not \"12\"" },
        { "depth in words", minimal + QStringList { "--depth", "eight" },
            "--depth must be 8 or 16, not \"eight\"" },
        { "canvas without height", minimal + QStringList { "--canvas", "4x" },
            "--canvas wants WxH with both sides >= 1, not \"4x\"" },
        { "empty canvas", minimal + QStringList { "--canvas", "0x5" }, "not \"0x5\"" },
        { "selection of three numbers", minimal + QStringList { "--select", "1,2,3" },
            "--select wants x,y,w,h with x, y >= 0 and w, h >= 1, not \"1,2,3\"" },
        { "selection left of the image", minimal + QStringList { "--select", "-1,0,2,2" },
            "not \"-1,0,2,2\"" },
        { "empty selection", minimal + QStringList { "--select", "0,0,0,2" }, "not \"0,0,0,2\"" },
        { "negative abort count", minimal + QStringList { "--abort-after", "-1" },
            "--abort-after wants a count from 0 to 2147483647, not \"-1\"" },
        { "abort count past its type", minimal + QStringList { "--abort-after", "99999999999" },
            "--abort-after wants a count from 0 to 2147483647, not \"99999999999\"" },
        { "abort time in words", minimal + QStringList { "--abort-after-ms", "soon" },
            "--abort-after-ms wants milliseconds from 0 to 2147483647, not \"soon\"" },
        { "abort time past its type", minimal + QStringList { "--abort-after-ms", "2147483648" },
            "--abort-after-ms wants milliseconds from 0 to 2147483647, not \"2147483648\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OXHostParsedCommandLine parsed = parse(c.arguments);
        // The text of a Help result is the usage, which names many options, so the action is
        // settled before the text is searched for a message.
        ASSERT_EQ(parsed.action, OXHostParsedCommandLine::Action::Fail);
        EXPECT_TRUE(parsed.text.contains(c.message)) << parsed.text.toStdString();
    }
}

/// Takes the override of file permissions from this thread's effective capabilities while it
/// lives, so that a root user's test sees a file without read permission refused; a user without
/// the override has nothing to take. The files the tests make are their own, so the owner's
/// permissions still let them in.
class WithoutPermissionOverride {
public:
    // Uses the raw system calls, which act on the calling thread alone. It therefore has to be
    // made on the thread that opens the files. If reading or setting the capabilities fails,
    // m_dropped stays false and the thread goes on as it was; the test finds out with
    // readPermissionRefuses() whether permissions count.
    WithoutPermissionOverride()
    {
        if (syscall(SYS_capget, &m_saved.header, m_saved.data) != 0)
            return;
        // Works on a copy, because the saved set is what the destructor writes back. Only
        // effective bits are cleared: the permitted set keeps them, and that is what lets the
        // thread raise them again later without privileges it no longer has.
        Capabilities dropped = m_saved;
        // Either capability alone lets a thread read a file whose mode forbids it, so both have to
        // go. Their numbers are 1 and 2: both fall in word 0 of the data, with the masks 0x2 and
        // 0x4.
        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
            dropped.data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        m_dropped = syscall(SYS_capset, &dropped.header, dropped.data) == 0;
    }
    // Restores the whole saved set, but only if the constructor changed it, so that later tests in
    // the same process run with the capabilities they started with.
    ~WithoutPermissionOverride()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_saved.header, m_saved.data);
    }
    // A copy would restore the capabilities a second time, perhaps while another object still
    // counts on their being dropped.
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    struct Capabilities {
        // Version 3 of the interface carries 64 capability bits in two 32-bit words, hence the
        // array below. The 0 is the thread id and means the calling thread.
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    };
    Capabilities m_saved;
    bool m_dropped = false;
};

/// Whether a file without read permission refuses this thread.
bool readPermissionRefuses(const QString& path)
{
    // Tries the open itself instead of looking at the user id, since the answer also depends on
    // capabilities and on the file system. Any failure other than EACCES, such as a file that is
    // not there, counts as "does not refuse".
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return errno == EACCES;
    ::close(fd);
    return false;
}

/// What is left to read in `fd`, which does not wait.
QByteArray readWaiting(int fd)
{
    QByteArray data;
    char buffer[4096];
    ssize_t n;
    // The loop ends on 0, when no writer has the pipe open, and on -1, when a writer exists but
    // nothing is waiting. The descriptor must be non-blocking, or the second case would hang.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, qsizetype(n));
    return data;
}

mode_t fileType(const char* path)
{
    // lstat() looks at the link itself, where stat() would follow it; the output tests need this
    // to see that a symbolic link is still one. A path that does not exist gives 0, which equals
    // none of the S_IF types they compare with.
    struct stat info;
    return ::lstat(path, &info) == 0 ? info.st_mode & S_IFMT : 0;
}

/// A temporary folder with a 6 x 4 RGB input "in.png", a mask "mask.png" selecting the left
/// half, an all-black mask "empty.png" and a 5 x 4 mask "small.png".
class OXHostCommandLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp keeps the test body from running, so no test works on a folder or an
        // input that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        // The channels are gradients, at most 200 in red, 180 in green and 200 in blue, so nothing
        // overflows. A value never equals its own negative, because 255 is odd; so no pixel can
        // pass as kept and inverted at once.
        QImage in(6, 4, QImage::Format_RGB888);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                in.setPixel(x, y, qRgb(x * 40, y * 60, 200 - x * 10));
        ASSERT_TRUE(in.save(path("in.png")));
        // 255 selects a pixel and 0 leaves it out. Columns 0 to 2 are set, so the boundary runs
        // between x = 2 and x = 3, which SelectionsLimitTheChange checks.
        QImage mask(6, 4, QImage::Format_Grayscale8);
        mask.fill(0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                mask.scanLine(y)[x] = 255;
        ASSERT_TRUE(mask.save(path("mask.png")));
        QImage empty(6, 4, QImage::Format_Grayscale8);
        empty.fill(0);
        ASSERT_TRUE(empty.save(path("empty.png")));
        // One column narrower than the input but fully white, so its size is the only reason to
        // refuse it.
        QImage small(5, 4, QImage::Format_Grayscale8);
        small.fill(255);
        ASSERT_TRUE(small.save(path("small.png")));
        // The image in memory, not one read back from in.png, is what the pixel checks compare
        // with.
        m_input = in;
    }

    QString path(const char* name) const { return m_dir.filePath(name); }

    // Runs the host in this process and returns its exit code. The texts are cleared first, so
    // m_out and m_err belong to the latest run. The tests expect 0 for a finished run, 1 when the
    // host refuses the arguments or a file or cannot write the output, 2 when the plug-in ends
    // with an error or a cancel, and 3 when it leaves a handle undisposed.
    int run(QStringList arguments)
    {
        m_out.clear();
        m_err.clear();
        QTextStream out(&m_out);
        QTextStream err(&m_err);
        arguments.prepend("oxhost");
        return oxhostRunCommandLine(arguments, out, err);
    }

    // The plug-in, the input and the output that most runs share. It returns a fresh list, so a
    // test can append further options with << without touching another run.
    QStringList basic(const char* output = "out.png") const
    {
        return { "--plugin", OX_FAKE_PLUGIN_PATH, "--in", path("in.png"), "--out", path(output) };
    }

    /// Whether the pixel of out.png is the input's (kept) or its negative (inverted).
    bool inverted(const QImage& out, int x, int y) const
    {
        // Compares the three colour channels and leaves alpha out. For example, the input's pixel
        // (1, 2) is red 40, green 120, blue 190, so the inverted one must be 215, 135, 65.
        const QRgb o = out.pixel(x, y), i = m_input.pixel(x, y);
        return qRed(o) == 255 - qRed(i) && qGreen(o) == 255 - qGreen(i)
            && qBlue(o) == 255 - qBlue(i);
    }
    bool kept(const QImage& out, int x, int y) const
    {
        // Compares the whole QRgb, alpha included, so a kept pixel must also have stayed opaque.
        return out.pixel(x, y) == m_input.pixel(x, y);
    }
    /// Whether `out` is the input's negative, every pixel of it.
    bool invertedWhole(const QImage& out) const
    {
        // Comes first so that the loops stay inside both images. It also makes an image that
        // failed to load count as not inverted: a null image is 0 x 0, and without this check the
        // loops would find nothing wrong with it.
        if (out.size() != m_input.size())
            return false;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (!inverted(out, x, y))
                    return false;
        return true;
    }

    // Removes the folder with all its files when the fixture goes. Each test has its own fixture
    // object, so files from one test cannot be found by the next.
    QTemporaryDir m_dir;
    QImage m_input;
    QString m_out;
    QString m_err;
};

TEST_F(OXHostCommandLineTest, RunsThePluginAndRecordsItsDescriptor)
{
    // No selection is given, so the filter must reach all 24 pixels of the input.
    ASSERT_EQ(run(basic() << "--record" << path("rec.json")), 0) << m_err.toStdString();

    const QImage out(path("out.png"));
    ASSERT_FALSE(out.isNull());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_TRUE(inverted(out, x, y)) << x << ", " << y;
    QString error;
    const auto recorded = OXHostDescriptor::load(path("rec.json"), error);
    ASSERT_TRUE(recorded) << error.toStdString();
    // Stops here if the key is absent, because the next line follows the pointer that find()
    // returns.
    ASSERT_TRUE(recorded->find(oxhostKey("Invt")));
    EXPECT_TRUE(recorded->find(oxhostKey("Invt"))->boolean);
}

TEST_F(OXHostCommandLineTest, ReplayHandsTheRecordedValueBack)
{
    // A descriptor whose "Invt" is false tells the fake plug-in not to invert. Without a replay
    // the plug-in inverts, as RunsThePluginAndRecordsItsDescriptor shows, so an unchanged output
    // can only come from the value handed back.
    OXHostDescriptor copy;
    OXHostDescriptorItem item;
    item.key = oxhostKey("Invt");
    item.type = OX_DESCRIPTOR_BOOLEAN;
    item.boolean = false;
    copy.items.push_back(item);
    QString error;
    ASSERT_TRUE(copy.save(path("copy.json"), error));

    // The plug-in shows no window here; the dialog is asked on the platforms Qt would try by
    // default, since offscreen shows none and the host refuses --dialog there.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (const bool dialog : { false, true }) {
        SCOPED_TRACE(dialog);
        QStringList arguments = basic() << "--replay" << path("copy.json");
        if (dialog) {
            arguments << "--dialog";
            qunsetenv("QT_QPA_PLATFORM");
        }
        const int code = run(arguments);
        // Put back before the ASSERT below, which leaves the test at once on failure and would
        // otherwise let the changed platform reach later tests.
        qputenv("QT_QPA_PLATFORM", platform);
        ASSERT_EQ(code, 0) << m_err.toStdString();
        // QImage's comparison also looks at the pixel format, and a PNG may load in another one
        // than the input was made in; hence the conversion to the input's format.
        EXPECT_EQ(QImage(path("out.png")).convertToFormat(QImage::Format_RGB888), m_input);
    }
}

TEST_F(OXHostCommandLineTest, SelectionsLimitTheChange)
{
    // The numbers are x, y, width and height: columns 1 to 3 of row 2, three pixels in all. The
    // loop expects these inverted and the other 21 kept.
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
    // The second run writes the same out.png again, so the image is loaded anew; the old one in
    // `out` would still show the rectangle.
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
    // Qt holds 16-bit colour in four channels of 16 bits, 64 bits to the pixel. An output that had
    // lost its depth on the way would load with fewer.
    EXPECT_EQ(QImage(path("out.tif")).depth(), 64);
    ASSERT_EQ(run(basic("grey.png") << "--mode"
                                    << "grey"),
        0)
        << m_err.toStdString();
    EXPECT_EQ(QImage(path("grey.png")).format(), QImage::Format_Grayscale8);
}

TEST_F(OXHostCommandLineTest, WithoutAnInputTheCanvasIsFilteredAndProgressPrinted)
{
    // Neither --in nor a selection is given, so the host makes the document itself, 5 wide and 3
    // high.
    ASSERT_EQ(run({ "--plugin", OX_FAKE_PLUGIN_PATH, "--canvas", "5x3", "--out", path("c.png"),
                  "--progress" }),
        0)
        << m_err.toStdString();
    const QImage out = QImage(path("c.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(out.size(), QSize(5, 3));
    // The fake plug-in inverts: a canvas from white (top) to light grey (bottom) comes back
    // from black to dark grey.
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));
    // The bottom row must be neither 0 nor as much as 64 after inverting, so the canvas there lies
    // between 192 and 254: darker than the white top, yet still light. The bounds leave the exact
    // grey open.
    EXPECT_GT(qRed(out.pixel(4, 2)), 0);
    EXPECT_LT(qRed(out.pixel(4, 2)), 64);
    // The fake plug-in reports progress per tile, the last one complete.
    EXPECT_TRUE(m_err.contains("rendering 100 %")) << m_err.toStdString();
}

TEST_F(OXHostCommandLineTest, BadInputFailsClearlyAndWritesNothing)
{
    // Here `message` is just the telling word or name, since the exact wording belongs to the
    // parser's tests and to InputsThatCannotBeReadSayWhy. This table adds that a refused run ends
    // with 1 and leaves no output.
    struct Case {
        const char* name;
        QStringList arguments;
        const char* message;
    };
    const QString plugin = OX_FAKE_PLUGIN_PATH;
    const QString in = path("in.png");
    const QString out = path("out.png");
    // Some cases are refused by their arguments alone, others only once an image is known. The
    // selection "4,0,3,1" is well formed, but it covers columns 4 to 6 while the input ends at
    // column 5. The empty mask and the 5 x 4 mask likewise have to be loaded and compared with the
    // input before they can be refused.
    const Case cases[] = {
        { "no plug-in", { "--in", in, "--out", out }, "--plugin" },
        { "no output", { "--plugin", plugin, "--in", in }, "--out" },
        { "input and canvas",
            basic() << "--canvas"
                    << "4x4",
            "exclude" },
        { "malformed canvas", { "--plugin", plugin, "--canvas", "4x", "--out", out }, "WxH" },
        { "no quality option",
            basic() << "--quality"
                    << "2",
            "quality" },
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
        // Checked after each case, since a file left by one would make the next ones fail too. The
        // second name belongs to the case with an unwritable format.
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_FALSE(QFile::exists(path("out.xyz")));
    }
}

TEST_F(OXHostCommandLineTest, BigAndBadImagesNameTheRealCause)
{
    struct Case {
        const char* name;
        QStringList arguments;
        int16_t pluginAnswer; ///< what the plug-in answers at Prepare; 0: it runs
        int exitCode;
        const char* message;
    };
    const QString plugin = OX_FAKE_PLUGIN_PATH;
    const QString out = path("out.png");
    // Ends with --canvas, so each case appends just the size.
    const QStringList canvasRun = { "--plugin", plugin, "--out", out, "--canvas" };
    // Exit code 1 marks what the host refuses by itself, 2 what the plug-in answers. With the same
    // memory answer, 40000 x 2 and 2 x 32768 must be explained by a side over 32767, while 32767 x
    // 2 is exactly at that limit and must get the plain -108. The folder cases keep their own
    // reason whatever the suffix, even for "folder.d".
    const Case cases[] = {
        // 56 GB of samples: more than the machine holds, refused before anything is made.
        { "canvas beyond the memory", canvasRun + QStringList { "100000x100000" }, 0, 1,
            "a 100000 x 100000 document needs" },
        { "canvas of the largest sides", canvasRun + QStringList { "2147483647x2147483647" }, 0, 1,
            "a 2147483647 x 2147483647 document needs" },
        { "output onto a folder",
            { "--plugin", plugin, "--in", path("in.png"), "--out", m_dir.path() }, 0, 1,
            "is a folder" },
        { "output onto a folder named with a slash",
            { "--plugin", plugin, "--in", path("in.png"), "--out", m_dir.path() + "/" }, 0, 1,
            "is a folder" },
        { "output onto a folder with a suffix", basic("folder.png"), 0, 1, "is a folder" },
        { "output onto a folder with another suffix", basic("folder.d"), 0, 1, "is a folder" },
        { "output without a suffix", basic("out"), 0, 1, "no image format writes" },
        { "a wide image refused", canvasRun + QStringList { "40000x2" }, OX_RESULT_MEMORY, 2,
            "40000 x 2 pixels, a side over 32767" },
        { "a tall image refused", canvasRun + QStringList { "2x32768" }, OX_RESULT_MEMORY, 2,
            "2 x 32768 pixels, a side over 32767" },
        { "out of memory", canvasRun + QStringList { "32767x2" }, OX_RESULT_MEMORY, 2,
            "-108 (out of memory)" },
    };
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.png") && QDir(m_dir.path()).mkdir("folder.d"));
    // Hold the module so that the host's dlopen finds this configured instance.
    void* module = dlopen(OX_FAKE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    // The function is looked up by name in the loaded module, because the configuration has to
    // reach the plug-in's own instance and not a copy linked into the test.
    auto configure
        = reinterpret_cast<void (*)(const FakePluginConfig*)>(dlsym(module, "FakePluginConfigure"));
    ASSERT_NE(configure, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new zeroed configuration for each case, so the answer of one does not carry into the
        // next. It stays alive until the run is over.
        FakePluginConfig config {};
        config.prepareResult = c.pluginAnswer;
        configure(&config);
        EXPECT_EQ(run(c.arguments), c.exitCode) << m_err.toStdString();
        EXPECT_TRUE(m_err.contains(c.message)) << m_err.toStdString();
        // Only the last case may speak of memory. The others have a more exact cause, and some of
        // them get the same answer from the plug-in, so a general "out of memory" would mislead
        // the user.
        if (!QString(c.message).contains("out of memory")) {
            EXPECT_FALSE(m_err.contains("out of memory")) << m_err.toStdString();
        }
        EXPECT_FALSE(QFile::exists(out));
        // The case without a suffix asks for "out", a name the check above does not cover.
        EXPECT_FALSE(QFile::exists(path("out")));
    }
    // Has to come before dlclose(), as `configure` points into the module and may be gone once it
    // is unloaded.
    configure(nullptr);
    dlclose(module);
}

TEST_F(OXHostCommandLineTest, CancelAndPluginFaultsWriteNothing)
{
    // A count of 0 cancels the run, which ends with the cancel code -128 and exit code 2. The
    // descriptor asked for with --record must be held back as well as the image.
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
    // Makes the plug-in leave one handle undisposed. The host reports this with a code of its own,
    // 3, and writes no image, so the mistake cannot pass for a good run.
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
    // The fake plug-in shows no About box; it is asked on the platforms Qt would try by
    // default, since offscreen shows none and the host refuses --about there.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qunsetenv("QT_QPA_PLATFORM");
    const int code = run({ "--plugin", OX_FAKE_PLUGIN_PATH, "--about" });
    // Put back before the checks and before the help run, so just the About run sees the changed
    // environment.
    qputenv("QT_QPA_PLATFORM", platform);
    EXPECT_EQ(code, 0) << m_err.toStdString();
    EXPECT_EQ(run({ "--help" }), 0);
    // Help is looked for in m_out: it is an answer the user asked for and goes to the output
    // stream, not to the error stream.
    EXPECT_TRUE(m_out.contains("--plugin"));
    EXPECT_TRUE(m_out.contains("oxhost"));
}

TEST_F(OXHostCommandLineTest, InputsThatCannotBeReadSayWhy)
{
    struct Case {
        const char* name;
        QStringList arguments;
        QString message;
        // Set for the cases that count on a file's mode to refuse reading. They mean nothing for a
        // user whom permissions do not stop and are left out then.
        bool needsPermissions = false;
    };
    const QString plugin = OX_FAKE_PLUGIN_PATH;
    const QString out = path("out.png");
    const QStringList canvasRun = { "--plugin", plugin, "--canvas", "6x4", "--out", out };
    // /proc/self/mem opens, and its first bytes (address 0) fail to read.
    const QString failing = "/proc/self/mem";
    // The folders bear the suffixes of an image, a descriptor and a plug-in, so a check that went
    // by the name alone would take them for files.
    for (const char* folder : { "folder.png", "folder.json", "folder.so" })
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(folder));
    ASSERT_TRUE(QFile::copy(path("in.png"), path("locked.png")));
    QString error;
    // Even an empty descriptor is saved as a complete file, and the other two are copies of a
    // working image and plug-in. The permissions taken away below are thus the one reason left to
    // refuse them, and they go last, as the copies need readable sources.
    ASSERT_TRUE(OXHostDescriptor {}.save(path("locked.json"), error)) << error.toStdString();
    ASSERT_TRUE(QFile::copy(plugin, path("locked.so")));
    for (const char* locked : { "locked.png", "locked.json", "locked.so" })
        ASSERT_TRUE(QFile::setPermissions(path(locked), QFileDevice::Permissions()));

    const Case cases[] = {
        { "missing input", { "--plugin", plugin, "--in", path("none.png"), "--out", out },
            "cannot read " + path("none.png") + ": no such file" },
        { "input is a folder", { "--plugin", plugin, "--in", path("folder.png"), "--out", out },
            "cannot read " + path("folder.png") + ": it is a folder" },
        { "input without read permission",
            { "--plugin", plugin, "--in", path("locked.png"), "--out", out },
            "cannot read " + path("locked.png") + ": permission denied", true },
        { "input failing to read", { "--plugin", plugin, "--in", failing, "--out", out },
            "cannot read " + failing + ": an input/output error" },
        { "mask is a folder", basic() << "--mask" << path("folder.png"),
            "cannot read the mask " + path("folder.png") + ": it is a folder" },
        { "missing replay", canvasRun + QStringList { "--replay", path("none.json") },
            "cannot read " + path("none.json") + ": no such file" },
        { "replay is a folder", canvasRun + QStringList { "--replay", path("folder.json") },
            "cannot read " + path("folder.json") + ": it is a folder" },
        { "replay without read permission",
            canvasRun + QStringList { "--replay", path("locked.json") },
            "cannot read " + path("locked.json") + ": permission denied", true },
        { "replay failing to read", canvasRun + QStringList { "--replay", failing },
            "cannot read " + failing + ": an input/output error" },
        { "missing plug-in", { "--plugin", path("none.so"), "--canvas", "6x4", "--out", out },
            "cannot load the plug-in " + path("none.so") + ": no such file" },
        { "plug-in is a folder", { "--plugin", path("folder.so"), "--canvas", "6x4", "--out", out },
            "cannot load the plug-in " + path("folder.so") + ": it is a folder" },
        { "plug-in without read permission",
            { "--plugin", path("locked.so"), "--canvas", "6x4", "--out", out },
            "cannot load the plug-in " + path("locked.so") + ": permission denied", true },
    };
    // Has to come before the probe in the next line, or a root user would be found able to read
    // the file and the permission cases would be skipped for no reason. It lasts until the end of
    // the test, so it covers all the runs.
    const WithoutPermissionOverride noOverride;
    const bool permissionsApply = readPermissionRefuses(path("locked.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && !permissionsApply) {
            // Says so on the output and goes on with the next case; GTEST_SKIP would leave the
            // whole test, with the cases that need no permissions unchecked.
            std::cout << "[  SKIPPED ] " << c.name << ": file permissions do not refuse this user"
                      << std::endl;
            continue;
        }
        EXPECT_EQ(run(c.arguments), 1);
        // Compares the whole error text, so a second message, for example a warning from a
        // library, fails the case as well.
        EXPECT_EQ(m_err, "oxhost: " + c.message + "\n");
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(OXHostCommandLineTest, OutputsOntoLinksDevicesAndPipesKeepThem)
{
    // Lists the folder at the end. The listing asks for QDir::System because FIFOs, sockets and
    // broken links are left out without it. It must hold the targets written through the links,
    // and neither a temporary file nor the folder "nowhere".
    const QDir dir(m_dir.path());
    // Gives the encoded name for the system calls. The result is a temporary whose constData()
    // lasts until the end of the full expression, so it is used on the spot and not stored.
    const auto file = [&](const char* name) { return QFile::encodeName(path(name)); };
    {
        // The scope closes the file, so its old contents are on disk before the host writes over
        // them.
        QFile target(path("target.png"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("old contents");
    }
    // The links name their targets without a folder, so these are looked for beside the link, not
    // in the current directory. "chain.png" leads over "hop.png" to "end.png", which does not
    // exist yet, and "lost.png" leads into a folder that does not exist.
    ASSERT_TRUE(QFile::link("target.png", path("link.png")));
    ASSERT_TRUE(QFile::link("end.png", path("hop.png")));
    ASSERT_TRUE(QFile::link("hop.png", path("chain.png")));
    ASSERT_TRUE(QFile::link("made.png", path("dangling.png")));
    ASSERT_TRUE(QFile::link("nowhere/made.png", path("lost.png")));
    ASSERT_EQ(::mkfifo(file("pipe.png").constData(), 0600), 0);
    // Open for reading first, without waiting for a writer, so that the host's open finds a
    // reader; the image is smaller than the pipe's buffer.
    const int pipeReader = ::open(file("pipe.png").constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipeReader, 0);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path is an array of fixed size. The name must be shorter than it, not just as long, to
    // leave room for the terminating zero that strcpy writes.
    ASSERT_LT(size_t(file("socket.png").size()), sizeof address.sun_path);
    std::strcpy(address.sun_path, file("socket.png").constData());
    // Binding is what makes the socket's entry in the folder; nothing needs to listen on it.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* name;
        QString output;
        int exitCode;
        QString message; ///< empty: none
        std::function<void()> check;
    };
    // Each check asks two things: that the name given as --out is still the kind of thing it was,
    // and, for a run that succeeds onto something readable, that the image arrived at the far end.
    // A host that wrote a new file and renamed it over the output would fail the first. /dev/full
    // answers writes with "no space left", which shows that a failed write is reported and the
    // device stays.
    const Case cases[] = {
        { "a link to an image", path("link.png"), 0, {},
            [&] {
                EXPECT_EQ(fileType(file("link.png").constData()), S_IFLNK);
                EXPECT_TRUE(invertedWhole(QImage(path("target.png"))));
            } },
        { "a chain of links to nothing", path("chain.png"), 0, {},
            [&] {
                EXPECT_EQ(fileType(file("chain.png").constData()), S_IFLNK);
                EXPECT_EQ(fileType(file("hop.png").constData()), S_IFLNK);
                EXPECT_TRUE(invertedWhole(QImage(path("end.png"))));
            } },
        { "a link to nothing", path("dangling.png"), 0, {},
            [&] {
                EXPECT_EQ(fileType(file("dangling.png").constData()), S_IFLNK);
                EXPECT_TRUE(invertedWhole(QImage(path("made.png"))));
            } },
        { "a link into a missing folder", path("lost.png"), 1,
            "cannot write " + path("lost.png") + ": it links to " + path("nowhere/made.png")
                + ", whose folder " + path("nowhere") + " does not exist",
            [&] { EXPECT_EQ(fileType(file("lost.png").constData()), S_IFLNK); } },
        { "the null device", "/dev/null", 0, {},
            [&] { EXPECT_EQ(fileType("/dev/null"), S_IFCHR); } },
        { "a full device", "/dev/full", 1, "cannot write /dev/full: no space left on the disk",
            [&] { EXPECT_EQ(fileType("/dev/full"), S_IFCHR); } },
        { "a pipe", path("pipe.png"), 0, {},
            [&] {
                EXPECT_EQ(fileType(file("pipe.png").constData()), S_IFIFO);
                EXPECT_TRUE(invertedWhole(QImage::fromData(readWaiting(pipeReader))));
            } },
        { "a socket", path("socket.png"), 1,
            "cannot write " + path("socket.png") + ": it is a socket, not a file",
            [&] { EXPECT_EQ(fileType(file("socket.png").constData()), S_IFSOCK); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            run({ "--plugin", OX_FAKE_PLUGIN_PATH, "--in", path("in.png"), "--out", c.output }),
            c.exitCode)
            << m_err.toStdString();
        // A run that succeeds must print nothing at all, and one that fails exactly its one line.
        EXPECT_EQ(m_err, c.message.isEmpty() ? QString() : "oxhost: " + c.message + "\n");
        c.check();
    }
    ::close(pipeReader);
    ::close(socketFd);
    // Nothing made beside the outputs.
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name),
        QStringList({ "chain.png", "dangling.png", "empty.png", "end.png", "hop.png", "in.png",
            "link.png", "lost.png", "made.png", "mask.png", "pipe.png", "small.png", "socket.png",
            "target.png" }));
}

/// Puts `fd` in place of the process's descriptor `target` (stdout) while it lives, as a shell's
/// redirection does; what was there comes back when it goes.
class Redirected {
public:
    // The object borrows `fd`: the caller still closes it. It keeps a duplicate of the old
    // descriptor in m_saved, because dup2() closes whatever `target` was before it takes the new
    // meaning.
    Redirected(int target, int fd)
        : m_target(target)
    {
        // Text that is buffered but not yet written belongs to the old stdout. Without the two
        // flushes it would come out after the switch and end up in front of the image.
        std::cout.flush();
        std::fflush(stdout);
        m_saved = ::dup(target);
        EXPECT_GE(m_saved, 0);
        EXPECT_EQ(::dup2(fd, target), target);
    }
    ~Redirected()
    {
        // What was buffered during the redirection must leave while the descriptor still points
        // there, so the flush comes before the old one returns.
        std::fflush(stdout);
        ::dup2(m_saved, m_target);
        ::close(m_saved);
    }
    // A copy would restore and close m_saved twice, and by the second time that number might
    // belong to another file.
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;

private:
    int m_target;
    int m_saved = -1;
};

QByteArray readAll(int fd)
{
    // Reads until the end of the data, which on a pipe comes only when every writing descriptor is
    // closed. The caller must have closed its own first, or this waits without end.
    QByteArray data;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        data.append(buffer, qsizetype(n));
    return data;
}

TEST_F(OXHostCommandLineTest, StandardOutputRedirectedToAFileOrAPipeIsAnOutput)
{
    // The descriptor's own file is written through it: neither replaced by a new file (the
    // shell's descriptor would keep the old one) nor reopened at its start (an appending
    // redirection would lose what the file held).
    const QByteArray file = QFile::encodeName(path("redirected.png"));
    struct Case {
        const char* name;
        // Also chooses the way of checking: with a file, its identity and old contents are looked
        // at; with a pipe, all that was read must be the image.
        const char* held; ///< what the file holds before; null: a pipe
        int flags; ///< how the shell opened the file
        bool onStdout; ///< --out /dev/stdout with the file on stdout; else --out /dev/fd/N
    };
    const Case cases[] = {
        { "stdout to a file", "", O_WRONLY | O_TRUNC, true },
        { "stdout appending to a file", "head\n", O_WRONLY | O_APPEND, true },
        { "stdout to a pipe", nullptr, 0, true },
        { "another descriptor on a file", "", O_WRONLY | O_TRUNC, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int reader = -1;
        int writer = -1;
        struct stat before { };
        // Writer and reader are in the same thread here, the reader coming after the run. This
        // works because the PNG of 24 pixels fits in the pipe's buffer, so the host's writes do
        // not wait.
        if (c.held == nullptr) {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            reader = ends[0];
            writer = ends[1];
        } else {
            {
                // Puts the case's starting contents in the file and closes it before the "shell"
                // opens it, so the open below needs no O_CREAT and the recorded inode is that of a
                // finished file.
                QFile f(path("redirected.png"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(c.held);
            }
            writer = ::open(file.constData(), c.flags);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(::fstat(writer, &before), 0);
        }
        // Both names lead to a descriptor the process already holds. Neither has a suffix, so the
        // format cannot come from the name; the check at the end expects PNG.
        const QString output
            = c.onStdout ? QStringLiteral("/dev/stdout") : QStringLiteral("/dev/fd/%1").arg(writer);
        int code = -1;
        {
            // The scope is as short as the run itself: gtest prints its results to stdout, and
            // they would otherwise land in the output. Leaving it also drops the second descriptor
            // on the pipe, and closing `writer` next drops the last one, so that readAll() meets
            // an end.
            std::optional<Redirected> redirected;
            if (c.onStdout)
                redirected.emplace(STDOUT_FILENO, writer);
            code
                = run({ "--plugin", OX_FAKE_PLUGIN_PATH, "--in", path("in.png"), "--out", output });
        }
        ::close(writer);
        EXPECT_EQ(code, 0) << m_err.toStdString();
        EXPECT_EQ(m_err, QString());
        QByteArray written;
        if (c.held == nullptr) {
            written = readAll(reader);
            ::close(reader);
        } else {
            struct stat after { };
            ASSERT_EQ(::stat(file.constData(), &after), 0);
            // The same inode means the file was written in place. A new file moved over the name
            // would have another one, and the shell's descriptor would go on pointing to the old
            // file.
            EXPECT_EQ(after.st_ino, before.st_ino) << "the shell's file is the one written";
            QFile f(path("redirected.png"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            written = f.readAll();
            // The contents from before have to stand in front of the image. In the appending case
            // these are the five bytes of "head\n", which are cut off so that the rest must be a
            // complete PNG on its own.
            ASSERT_TRUE(written.startsWith(c.held));
            written.remove(0, qsizetype(std::strlen(c.held)));
        }
        EXPECT_TRUE(invertedWhole(QImage::fromData(written, "PNG")));
    }
    // Nothing made beside the output.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({ "empty.png", "in.png", "mask.png", "redirected.png", "small.png" }));
}

TEST_F(OXHostCommandLineTest, ADescriptorThatCannotTakeTheOutputIsRefusedBeforeTheRun)
{
    const int readOnly = ::open(QFile::encodeName(path("in.png")).constData(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    // A descriptor number that is certainly closed: one just opened and closed again.
    const int closed = ::dup(readOnly);
    ASSERT_GE(closed, 0);
    ::close(closed);
    struct Case {
        int fd;
        QString reason;
    };
    // The closed number is the next one the system would hand out, so the expected reason holds
    // only if it is still free when the host looks at it, before some other file has taken it.
    const Case cases[] = {
        { closed, QStringLiteral("it names the descriptor %1, which is not open").arg(closed) },
        { readOnly,
            QStringLiteral("it names the descriptor %1, which is open for reading only")
                .arg(readOnly) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        const QString output = QStringLiteral("/dev/fd/%1").arg(c.fd);
        EXPECT_EQ(
            run({ "--plugin", OX_FAKE_PLUGIN_PATH, "--in", path("in.png"), "--out", output }), 1);
        // The message gives the output as the user wrote it and then the descriptor's number, so
        // "/dev/fd/N" and the reason can be matched by eye.
        EXPECT_EQ(m_err, "oxhost: cannot write " + output + ": " + c.reason + "\n");
    }
    ::close(readOnly);
}

TEST_F(OXHostCommandLineTest, ADialogNoOneCanSeeIsRefusedInsteadOfWaitingForEver)
{
    struct Case {
        const char* platform;
        const char* named; ///< the platform the refusal names; null: the run goes ahead
        bool dialog;
    };
    // The variable may hold more than a bare name. Options after a colon are not part of the name,
    // so the refusal says "offscreen" without the font engine. In a list parted by semicolons, one
    // platform without windows is enough to refuse, even after xcb. The last case shows that the
    // platform alone is no obstacle as long as no dialog is asked for.
    const Case cases[] = {
        { "offscreen", "offscreen", true },
        { "minimal", "minimal", true },
        { "offscreen:fontengine=freetype", "offscreen", true },
        { "xcb;offscreen", "offscreen", true },
        { "offscreen", nullptr, false },
    };
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (const bool about : { false, true }) {
        for (const Case& c : cases) {
            // An About run has no form without a window, so the case that expects a run to go
            // ahead fits only the first pass.
            if (about && !c.dialog)
                continue;
            std::string trace = c.platform;
            if (about)
                trace += " with --about";
            else if (c.dialog)
                trace += " with --dialog";
            SCOPED_TRACE(trace);
            // The case without a dialog writes this file, and the About pass after it expects that
            // none exists.
            QFile::remove(path("out.png"));
            QStringList arguments
                = about ? QStringList { "--plugin", OX_FAKE_PLUGIN_PATH, "--about" } : basic();
            if (c.dialog && !about)
                arguments << "--dialog";
            qputenv("QT_QPA_PLATFORM", c.platform);
            const int code = run(arguments);
            // Put back right after the run, so no check below can leave the test with the changed
            // value.
            qputenv("QT_QPA_PLATFORM", platform);
            if (c.named == nullptr) {
                EXPECT_EQ(code, 0) << m_err.toStdString();
                EXPECT_TRUE(QFile::exists(path("out.png")));
                continue;
            }
            EXPECT_EQ(code, 1);
            // Each option has its own advice: a filter run can also do without --dialog, while the
            // About box is all that an --about run has to show, so only a display helps. %1 takes
            // the platform's bare name.
            const QString refusal = about
                ? QStringLiteral("oxhost: --about shows the plug-in's About box, which needs a "
                                 "window that can be seen and closed, and QT_QPA_PLATFORM names "
                                 "\"%1\", which shows none; run it on a display (xcb, wayland)\n")
                : QStringLiteral("oxhost: --dialog needs a window that can be seen and answered, "
                                 "and QT_QPA_PLATFORM names \"%1\", which shows none; run "
                                 "without --dialog, or on a display (xcb, wayland)\n");
            EXPECT_EQ(m_err, refusal.arg(QLatin1String(c.named)));
            EXPECT_FALSE(QFile::exists(path("out.png")));
        }
    }
}

TEST_F(OXHostCommandLineTest, InputsThatAreNoRegularFilesAreRefusedWithoutWaiting)
{
    // A FIFO's open waits for a writer and a character device may be read without end: each
    // input is refused at once with its kind, whether named itself or through a link. A hang
    // here is the fault.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    // The link makes sure that the kind is judged from what the name leads to; judged by the link
    // itself, it would not be found to be a device.
    ASSERT_TRUE(QFile::link("/dev/zero", path("zeros")));
    const QString fifo = "it is a FIFO (a named pipe), not a file: reading it would wait for a "
                         "writer";
    const QString device = "it is a character device, not a file: it may be read without end";
    const QString plugin = OX_FAKE_PLUGIN_PATH;
    const QString out = path("out.png");
    const QStringList canvasRun = { "--plugin", plugin, "--canvas", "6x4", "--out", out };
    struct Input {
        const char* option;
        QString prefix; ///< what the message says before the file's name
    };
    const Input inputs[] = {
        { "--in", "cannot read " },
        { "--mask", "cannot read the mask " },
        { "--replay", "cannot read " },
        { "--plugin", "cannot load the plug-in " },
    };
    struct Kind {
        const char* name;
        QString file;
        QString reason;
    };
    const Kind kinds[] = {
        { "FIFO", path("pipe"), fifo },
        { "link to a character device", path("zeros"), device },
        { "character device", "/dev/zero", device },
    };
    // Twelve runs: four options, each with the three kinds. Just the prefix changes with the
    // option and just the reason with the kind, so all inputs must go through the same judgement.
    for (const Input& input : inputs) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(input.option) + " " + kind.name);
            QStringList arguments;
            const QString option = QString::fromLatin1(input.option);
            // Builds a run in which the odd file is the only thing to refuse. The replay and
            // plug-in runs use a canvas and need no input image; the mask run keeps the normal
            // input.
            if (option == "--in")
                arguments = { "--plugin", plugin, "--in", kind.file, "--out", out };
            else if (option == "--mask")
                arguments = basic() << "--mask" << kind.file;
            else if (option == "--replay")
                arguments = canvasRun + QStringList { "--replay", kind.file };
            else
                arguments = { "--plugin", kind.file, "--canvas", "6x4", "--out", out };
            EXPECT_EQ(run(arguments), 1);
            // The message names the file as given on the command line, so for the link it is the
            // link's own path and not /dev/zero.
            EXPECT_EQ(m_err, "oxhost: " + input.prefix + kind.file + ": " + kind.reason + "\n");
            EXPECT_FALSE(QFile::exists(out));
        }
    }
}

TEST_F(OXHostCommandLineTest, APipeWhoseReaderLeavesFailsTheWrite)
{
    // Noise, so that the file is larger than the pipe's buffer: its writer waits for the reader,
    // which leaves as soon as the first bytes arrive.
    QImage noise(300, 300, QImage::Format_RGB888);
    // A row takes 300 * 3 = 900 bytes, which is 225 whole 32-bit words, so the fill covers the row
    // exactly. The image has 270000 bytes, and noise hardly compresses, so the PNG stays well
    // above the 65536 bytes a Linux pipe holds by default. The row number is the seed, so each
    // test run has the same picture.
    for (int y = 0; y < noise.height(); ++y)
        QRandomGenerator(uint(y)).fillRange(
            reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width() * 3 / 4);
    ASSERT_TRUE(noise.save(path("noise.png")));
    const QByteArray pipe = QFile::encodeName(path("pipe.png"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    // Opened before the run and without waiting, so the host finds a reader when it opens the pipe
    // and does not block there.
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Needs a thread of its own, because the host is then waiting inside its write and this one
    // cannot go on. The limit of 20 seconds lets the thread end even if no byte ever comes. It
    // reads nothing: closing the descriptor is what makes the host's write fail.
    std::thread leaving([reader] {
        pollfd waiting { reader, POLLIN, 0 };
        ::poll(&waiting, 1, 20000);
        ::close(reader);
    });
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process. The
    // test can reach the next line only if the host gets the failure as an error and returns 1.
    EXPECT_EQ(run({ "--plugin", OX_FAKE_PLUGIN_PATH, "--in", path("noise.png"), "--out",
                  path("pipe.png") }),
        1);
    // Nothing between starting the thread and this line may leave the test early, since destroying
    // a thread that was not joined ends the program. That is why the run above is checked with
    // EXPECT and not ASSERT.
    leaving.join();
    EXPECT_EQ(
        m_err, "oxhost: cannot write " + path("pipe.png") + ": nothing reads the pipe any more\n");
    // The failed write must neither remove the pipe nor put a file in its place, as it belongs to
    // the user.
    EXPECT_EQ(fileType(pipe.constData()), S_IFIFO);
}

} // namespace
