// The thirteen built-in galleries compiled in under ":/presets/galleries/": their list and
// order, their texts, a byte-exact write-back, and every preset checked against the product:
// the structure of its settings, values inside the panels' ranges and on their grids, and a
// render by the product command that is not uniform and unlike every other preset's. The
// render test also draws the contact sheet of all presets ("galleries.png" in the build
// folder; docs/galleries.png is a copy of it).

#include "OndrixApp.h"
#include "OndrixCmdContext.h"
#include "OndrixTestSupport_p.h"
#include "TestPaths.h"

#include "EG_Effect.h"
#include "EG_Preset.h"
#include "GenericPreset.h"
#include "GenericPresetModel.h"
#include "Parameter.h"
#include "Settings.h"
#include "VLPresetManager.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace VL {
namespace built_in_galleries_test {

    using Test::BoundImages;
    using Test::runCommand;

    /// The maker named in the product's rights notice, who signs the built-in presets.
    const QString kMaker = QStringLiteral("Ondrix");

    // The table row ties a gallery's file to its contents: the file name without its suffix is
    // also the gallery's own name, and the word starts the name of each of its presets.
    struct GalleryCase {
        const char* file;
        const char* word; ///< the theme word of its preset names ("alien #1")
    };
    /// In their stored order: the table's index is the gallery's number.
    const GalleryCase kGalleries[] = {
        { "Abstractions.ffx", "abstraction" },
        { "Lines&Stripes.ffx", "stripe" },
        { "Cubism.ffx", "cube" },
        { "Fire&Smoke.ffx", "flame" },
        { "Close-up.ffx", "close-up" },
        { "Wallpapers&Patterns.ffx", "pattern" },
        { "Miscellaneous.ffx", "misc" },
        { "Animals.ffx", "animal" },
        { "Flowers&Plants.ffx", "flower" },
        { "Items.ffx", "item" },
        { "Outlined sketches.ffx", "sketch" },
        { "Logos&Emblems.ffx", "emblem" },
        { "Aliens.ffx", "alien" },
    };

    // The two parts are joined as they are, so the folder text must end with its own slash. The
    // names are read as UTF-8.
    QString galleryPath(const char* file)
    {
        return VLPresetManager::resourceFolder(PresetKindGallery) + QString::fromUtf8(file);
    }

    // A file that does not open is recorded as a failure, but the helper still returns, with an
    // empty array. It uses EXPECT because the fatal ASSERT macros work only in functions that
    // return void.
    QByteArray resourceBytes(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    /// The first line where the two texts differ, with its number; empty when they are equal.
    std::string firstDifferentLine(const QByteArray& actual, const QByteArray& expected)
    {
        // Splitting keeps the empty piece after a final newline, so a text that lacks only that
        // newline still differs: "a" has one piece and "a\n" has two.
        const QList<QByteArray> a = actual.split('\n');
        const QList<QByteArray> e = expected.split('\n');
        // The loop runs to the end of the longer text, and the shorter one reads as "(end)" from
        // there on. Lines missing at the end are therefore reported too.
        for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
            const QByteArray left = i < a.size() ? a[i] : QByteArray("(end)");
            const QByteArray right = i < e.size() ? e[i] : QByteArray("(end)");
            if (left != right)
                return "line " + std::to_string(i + 1) + ": " + left.toStdString() + " instead of "
                    + right.toStdString();
        }
        return {};
    }

    /// The "preset" elements of a gallery document, in document order.
    std::vector<QDomElement> presetElements(const QByteArray& bytes)
    {
        // A parse error is recorded without ending the test, as this function returns a value.
        QDomDocument document;
        EXPECT_TRUE(bool(document.setContent(bytes)));
        std::vector<QDomElement> out;
        // Only direct children of the root named "preset" are taken. The elements are handles that
        // share their nodes, so their contents stay readable after the local document is gone.
        for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("preset"));
             !e.isNull(); e = e.nextSiblingElement(QStringLiteral("preset")))
            out.push_back(e);
        return out;
    }

    /// A preset of the gallery read onto the product's tree (a fresh context's), as the
    /// presets panel reads it onto the tree the controls edit.
    struct ReadPreset {
        // The preset is built on the settings of this object's own context, so reading one preset
        // cannot leave values behind for the next. What the read gives is not checked here: a test
        // asks isValid() on the preset.
        explicit ReadPreset(const QDomElement& element)
            : preset(reference.getSettings(), nullptr)
        {
            preset.readElement(element);
        }
        // This must stay declared before the preset: members are initialised in this order and
        // destroyed in reverse, so the settings exist before the preset is built on them and
        // outlive it.
        OndrixCmdContext reference;
        EG_Preset preset;
    };

    // ---- structure ----------------------------------------------------------------------

    /// The name before " = " of a parameter element's text.
    QString parameterName(const QDomElement& parameter)
    {
        // "Skew = -0.2" gives "Skew". A text without the separator comes back whole, so it is
        // still compared in full.
        return parameter.text().section(QStringLiteral(" = "), 0, 0);
    }

    /// Compares two "settings" elements: the same "key", both with "enabled", the same
    /// parameters (keys and names) and groups in the same order. Empty when they agree, else
    /// where they first differ.
    std::string structureDifference(
        const QDomElement& expected, const QDomElement& actual, const std::string& path)
    {
        // For "enabled" only the presence of the attribute is compared. Its value belongs to the
        // preset and may differ from the product's.
        if (expected.attribute(QStringLiteral("key")) != actual.attribute(QStringLiteral("key"))
            || expected.hasAttribute(QStringLiteral("enabled"))
                != actual.hasAttribute(QStringLiteral("enabled")))
            return path + ": key or enabled flag";
        // Both lists of children are walked in step, so an element that was moved shows up as a
        // difference at its position, not just one that was added or removed.
        QDomElement e = expected.firstChildElement();
        QDomElement a = actual.firstChildElement();
        int index = 0;
        for (; !e.isNull() && !a.isNull();
             e = e.nextSiblingElement(), a = a.nextSiblingElement(), ++index) {
            // The path counts child elements from 0, parameters and groups together: with an empty
            // starting path, "/0/1" is the second child of the first child.
            const std::string here = path + "/" + std::to_string(index);
            if (e.tagName() != a.tagName())
                return here + ": " + a.tagName().toStdString() + " instead of "
                    + e.tagName().toStdString();
            // Parameters are leaves, compared by key and name but not by value. An element with
            // another tag counts as a group and is compared by recursion.
            if (e.tagName() == u"parameter") {
                if (e.attribute(QStringLiteral("key")) != a.attribute(QStringLiteral("key"))
                    || parameterName(e) != parameterName(a))
                    return here + ": parameter " + a.text().toStdString() + " instead of "
                        + e.text().toStdString();
            } else {
                // The first difference found inside a group is passed up unchanged, as it already
                // carries its full path.
                const std::string inner = structureDifference(e, a, here);
                if (!inner.empty())
                    return inner;
            }
        }
        // The loop ends when either list runs out, so at most one of the two elements is left over
        // here, and it tells which side is longer.
        if (!e.isNull())
            return path + ": missing " + e.tagName().toStdString() + " " + e.text().toStdString();
        if (!a.isNull())
            return path + ": extra " + a.tagName().toStdString() + " " + a.text().toStdString();
        return {};
    }

    /// The product's tree as a preset writes it.
    QDomElement productTreeElement(QDomDocument& document)
    {
        // The context is needed only while its settings are written. The returned element lives in
        // the caller's document, which is why that document is passed in and not created here.
        OndrixCmdContext context;
        // The holder becomes the document's root element. A document can have only one, so the
        // caller must pass an empty document.
        QDomElement holder = document.createElement(QStringLiteral("holder"));
        document.appendChild(holder);
        GenericPreset::writeSettingsXml(context.getSettings(), document, holder);
        return holder.firstChildElement(QStringLiteral("settings"));
    }

    // ---- ranges and grids ---------------------------------------------------------------

    enum class Kind { Real, Integer, Boolean, Colour };

    /// One parameter as the panels show it: the parameter times `unit` must be a whole
    /// number within lo..hi (up to `slack`, what the file's six significant digits leave).
    struct Range {
        // The name is the key of the lookup in checkGroup, so it must match the parameter's name
        // exactly.
        const char* name;
        // The kind selects the expected parameter type and how the value is read. For a Boolean
        // the type alone is checked, and the numbers of its row are not used.
        Kind kind;
        double unit;
        double lo;
        double hi;
        double slack;
    };

    // Phases are stored in radians and checked in degrees through the factor 180 / kPi: a stored
    // 2.87979 becomes about 164.9998, within the slack of 1e-3 from 165.
    constexpr double kPi = 3.14159265358979;

    // The slack grows with the factor, because a cut decimal is multiplied along with the value: a
    // skew stored as 0.333333 times 900 is 299.9997, off by 0.0003 and still within 1e-2.
    // Frequencies are hundredths, so a stored 2.61 is checked as 261 within 1 to 1000.
    const Range kCurveRanges[] = {
        { "Frequency x", Kind::Real, 100, 1, 1000, 1e-6 },
        { "Frequency y", Kind::Real, 100, 1, 1000, 1e-6 },
        { "Phase x", Kind::Real, 180 / kPi, -360, 360, 1e-3 },
        { "Phase y", Kind::Real, 180 / kPi, -360, 360, 1e-3 },
        { "Skew", Kind::Real, 900, -900, 900, 1e-2 },
        { "Spread", Kind::Real, 1000, -1000, 1000, 1e-6 },
    };
    // These are stored as fractions from 0 to 1 and checked as whole hundredths: 0.03 is checked
    // as 3.
    const Range kGeneratorRanges[] = {
        { "Balance x", Kind::Real, 100, 0, 100, 1e-6 },
        { "Balance y", Kind::Real, 100, 0, 100, 1e-6 },
        { "Bending", Kind::Real, 100, 0, 100, 1e-6 },
    };
    // Integers and colour channels are exact, so their slack is 0 and their factor is 1. For a
    // colour the one row holds for each of its four channels.
    const Range kRenderingRanges[] = {
        { "Scale", Kind::Real, 100, 1, 300, 1e-6 },
        { "Intensity", Kind::Integer, 1, 0, 150, 0 },
        { "Background color", Kind::Colour, 1, 0, 255, 0 },
        { "Curve color", Kind::Colour, 1, 0, 255, 0 },
        { "Color boost", Kind::Real, 100, -100, 100, 1e-6 },
        { "Colorize background", Kind::Boolean, 1, 0, 1, 0 },
        { "Transparent background", Kind::Boolean, 1, 0, 1, 0 },
        { "Proportions", Kind::Integer, 1, 0, 5, 0 },
    };
    // The shape has just the two values 0 and 1, while the fuzziness is a fraction checked in
    // hundredths.
    const Range kAreaRanges[] = {
        { "Area shape", Kind::Integer, 1, 0, 1, 0 },
        { "Edge fuzziness", Kind::Real, 100, 0, 100, 1e-6 },
    };

    // All three checks are non-fatal, so a value that is both off the grid and out of range
    // reports both.
    void checkValue(double scaled, const Range& r, const std::string& where)
    {
        EXPECT_LE(std::fabs(scaled - std::round(scaled)), r.slack)
            << where << " is off the grid: " << scaled;
        // The bounds are widened by the slack as well. A phase of -360 degrees stored as -6.28319
        // scales to about -360.0003 and would otherwise be refused at the very end of its range.
        EXPECT_GE(scaled, r.lo - r.slack) << where;
        EXPECT_LE(scaled, r.hi + r.slack) << where;
    }

    // Taking the table by reference to an array lets the compiler supply its length, so a row
    // added to a table is checked without further change. A fatal failure in here leaves only this
    // function, and the caller goes on with its next group.
    template <size_t N>
    void checkGroup(const Settings* group, const Range (&ranges)[N], const std::string& where)
    {
        ASSERT_NE(group, nullptr) << where;
        for (const Range& r : ranges) {
            const std::string here = where + " " + r.name;
            // The parameter is looked up by name and not by position. Order is the concern of
            // structureDifference.
            const Parameter* p = group->getParameter(r.name);
            ASSERT_NE(p, nullptr) << here;
            switch (r.kind) {
            case Kind::Real: {
                // The type is checked before the read because getValue is given a variable of the
                // matching type. With another type the number read would say nothing about the
                // stored value.
                ASSERT_EQ(p->getType(), VLPT_DOUBLE) << here;
                double v = 0;
                p->getValue(v);
                checkValue(v * r.unit, r, here);
                break;
            }
            case Kind::Integer: {
                ASSERT_EQ(p->getType(), VLPT_INT) << here;
                int v = 0;
                p->getValue(v);
                checkValue(v, r, here);
                break;
            }
            case Kind::Boolean:
                EXPECT_EQ(p->getType(), VLPT_BOOL) << here;
                break;
            case Kind::Colour: {
                ASSERT_EQ(p->getType(), VLPT_COLOR) << here;
                TRgbQuad<unsigned int> c;
                p->getValue(c);
                // Alpha is held to the same 0 to 255 as the three colours.
                for (unsigned int channel : { c.r, c.g, c.b, c.a })
                    checkValue(channel, r, here);
                break;
            }
            }
        }
    }

    // ---- renders ------------------------------------------------------------------------

    constexpr int kRenderWidth = 160;
    constexpr int kRenderHeight = 100;

    /// The preset rendered by the product command over a uniform grey image (the source
    /// shows wherever a preset draws over the image).
    QImage renderPreset(const Settings* settings)
    {
        // The context takes the preset's settings at construction, and the images must be bound to
        // it before the command runs.
        OndrixCmdContext context(false, false, settings);
        BoundImages images(context, kRenderWidth, kRenderHeight);
        // Rows are filled through their own addresses, so nothing is assumed about padding between
        // them. A row holds 160 pixels of 3 bytes, which is 480 bytes.
        for (int y = 0; y < kRenderHeight; ++y)
            std::memset(images.input->pixelAddress(y, 0), 128, size_t(kRenderWidth) * 3);
        // The output starts as a copy of the grey input. Pixels that the command leaves alone then
        // have a known value, and the digest of the render is repeatable.
        EXPECT_EQ(images.output->copy(*images.input, nullptr, nullptr, nullptr), VLE_SUCCESS);
        EXPECT_EQ(runCommand(context), VLE_SUCCESS);
        // QImage aligns its rows to 4 bytes. At 480 bytes a row there is no padding, which matters
        // because the render test hashes the image's whole memory; with another width, unset
        // padding bytes could enter the digest.
        QImage image(kRenderWidth, kRenderHeight, QImage::Format_RGB888);
        for (int y = 0; y < kRenderHeight; ++y)
            std::memcpy(
                image.scanLine(y), images.output->pixelAddress(y, 0), size_t(kRenderWidth) * 3);
        return image;
    }

    // Each pixel is compared with the top left one, so the image must hold at least one pixel. A
    // preset that draws nothing leaves the plain grey source and counts as uniform.
    bool isUniform(const QImage& image)
    {
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != first)
                    return false;
        return true;
    }

    /// The contact sheet: one row per gallery, its title on the left, then each preset's
    /// render with its name below.
    class ContactSheet {
    public:
        // The thumbnail is four fifths of the 160 x 100 render in both directions, so scaling does
        // not distort it.
        static constexpr int kThumbWidth = 128;
        static constexpr int kThumbHeight = 80;
        static constexpr int kTitleWidth = 190;
        static constexpr int kGap = 8;
        static constexpr int kLabel = 16;

        // A column takes 128 + 8 pixels and a row 80 + 16 + 8. Thirteen rows of up to twelve
        // presets make a sheet of 1830 x 1360.
        ContactSheet(int rows, int columns)
            : m_image(kTitleWidth + columns * (kThumbWidth + kGap) + kGap,
                kGap + rows * (kThumbHeight + kLabel + kGap), QImage::Format_RGB32)
        {
            // A QImage created by size has undefined contents, so the background must be filled
            // before anything is drawn.
            m_image.fill(QColor(36, 36, 38));
        }

        // The painter is local, so it ends with the call. An image can have only one active
        // painter, and the next method opens its own. Drawing text also needs a running
        // QGuiApplication.
        void addGallery(int row, const QString& title)
        {
            QPainter painter(&m_image);
            QFont font = painter.font();
            font.setPixelSize(14);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(QColor(235, 235, 235));
            // The title is centred on the height of the thumbnails, without the label strip, and
            // wraps within a margin of kGap on both sides.
            painter.drawText(QRect(kGap, top(row), kTitleWidth - 2 * kGap, kThumbHeight),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title);
        }

        void addPreset(int row, int column, const QImage& render, const QString& name)
        {
            QPainter painter(&m_image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Column 2 starts at 190 + 2 * 136 = 462.
            const int left = kTitleWidth + column * (kThumbWidth + kGap);
            painter.drawImage(QRect(left, top(row), kThumbWidth, kThumbHeight), render);
            QFont font = painter.font();
            font.setPixelSize(11);
            painter.setFont(font);
            painter.setPen(QColor(190, 190, 190));
            // The name goes into the strip of kLabel pixels right under the thumbnail, which the
            // row height reserves.
            painter.drawText(QRect(left, top(row) + kThumbHeight, kThumbWidth, kLabel),
                Qt::AlignHCenter | Qt::AlignVCenter, name);
        }

        const QImage& image() const { return m_image; }

    private:
        // Row 2 starts at 8 + 2 * 104 = 216. The constructor's height uses the same step, so the
        // two must change together.
        static int top(int row) { return kGap + row * (kThumbHeight + kLabel + kGap); }

        QImage m_image;
    };

    // ---- tests --------------------------------------------------------------------------

    TEST(BuiltInGalleriesTest, TheResourceFolderHoldsTheThirteenGalleriesAndTheDefault)
    {
        // The default preset lies in the same folder but is not a gallery, so it is added by hand
        // and has no place in kGalleries.
        QStringList expected;
        for (const GalleryCase& g : kGalleries)
            expected << QString::fromUtf8(g.file);
        expected << QStringLiteral("default");
        QStringList actual
            = QDir(VLPresetManager::resourceFolder(PresetKindGallery)).entryList(QDir::Files);
        // A directory lists its files in its own order, not in the galleries' stored order, so
        // both lists are sorted the same way before they are compared.
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected);
        // The maker who signs them is the one of the rights notice.
        EXPECT_NE(OndrixApp::rightsNotice(2030).find(" " + kMaker.toStdString() + ". "),
            std::string::npos);
    }

    TEST(BuiltInGalleriesTest, EveryGalleryReadsBackAndWritesTheSameBytes)
    {
        // The loop needs the index as well as the entry, since the number stored in the file must
        // equal the position in the table.
        for (size_t number = 0; number < std::size(kGalleries); ++number) {
            const GalleryCase& g = kGalleries[number];
            SCOPED_TRACE(g.file);
            const QString path = galleryPath(g.file);
            const QByteArray bytes = resourceBytes(path);

            // Through the gallery class, as the gallery folder loads it (without a window
            // its presets carry names only).
            EG_Effect gallery(nullptr);
            QBuffer device;
            device.setData(bytes);
            ASSERT_TRUE(gallery.load(&device));
            // Only the last suffix is dropped, so "Lines&Stripes.ffx" must hold a gallery named
            // "Lines&Stripes".
            EXPECT_EQ(gallery.name(), QFileInfo(path).completeBaseName());
            EXPECT_EQ(gallery.number(), int(number));
            EXPECT_EQ(gallery.author(), kMaker);
            EXPECT_TRUE(gallery.description().isEmpty());
            GenericPresetModel* presets = gallery.childModel();
            ASSERT_NE(presets, nullptr);
            EXPECT_GE(presets->rowCount(), 6);
            EXPECT_LE(presets->rowCount(), 12);
            for (int row = 0; row < presets->rowCount(); ++row) {
                const GenericPreset* preset = presets->preset(row);
                // Preset numbers start at 1 while rows start at 0: row 0 of the last gallery is
                // "alien #1".
                EXPECT_EQ(preset->name(), QStringLiteral("%1 #%2").arg(g.word).arg(row + 1));
                EXPECT_EQ(preset->author(), kMaker);
                EXPECT_TRUE(preset->description().isEmpty());
            }

            // Written back with settings read onto the product's tree, the file comes out
            // byte for byte: an unchanged built-in gallery saved by the user stays equal to
            // the built-in one.
            OndrixCmdContext reference;
            // The context above is declared first so that it outlives this gallery, whose presets
            // are built on its settings.
            EG_Effect copy(nullptr);
            copy.setName(gallery.name());
            copy.setAuthor(gallery.author());
            copy.setNumber(gallery.number());
            // The presets are read again from the file's bytes, because those of the loaded
            // gallery have no settings to write. Document order is kept, as the bytes depend on
            // it.
            for (const QDomElement& element : presetElements(bytes)) {
                auto* preset = new EG_Preset(reference.getSettings(), copy.childModel());
                preset->readElement(element);
                EXPECT_TRUE(copy.childModel()->addPreset(preset, false));
            }
            QBuffer written;
            written.open(QIODevice::WriteOnly);
            ASSERT_TRUE(copy.save(&written));
            // Comparing by the first differing line keeps a failure message to one line instead of
            // two whole files.
            EXPECT_EQ(firstDifferentLine(written.data(), bytes), "");
        }
    }

    TEST(BuiltInGalleriesTest, EveryPresetHasTheProductStructureAndValuesOnThePanelsGrids)
    {
        // The document is declared here because the product's element lives in it and is used for
        // the whole test.
        QDomDocument scratch;
        const QDomElement product = productTreeElement(scratch);
        ASSERT_FALSE(product.isNull());
        for (const GalleryCase& g : kGalleries) {
            for (const QDomElement& element : presetElements(resourceBytes(galleryPath(g.file)))) {
                // The name is taken from the XML and not from the read preset, so a failure can
                // name the preset even when reading it fails.
                const std::string where = std::string(g.file) + ": "
                    + element.firstChildElement(QStringLiteral("name")).text().toStdString();
                SCOPED_TRACE(where);
                // Structure is compared on the raw XML, before the preset is read onto a product
                // tree that already has the right structure and could hide a missing or extra
                // element.
                EXPECT_EQ(structureDifference(
                              product, element.firstChildElement(QStringLiteral("settings")), ""),
                    "");

                ReadPreset read(element);
                ASSERT_TRUE(read.preset.isValid());
                Settings* root = read.preset.settings();
                ASSERT_NE(root, nullptr);
                // Groups are found by their key and their index among groups of that key. The
                // generator holds two curves, at index 0 and 1.
                Settings* generator = root->getChild(OndrixParamTree::GeneratorGroup, 0);
                ASSERT_NE(generator, nullptr);
                checkGroup(generator, kGeneratorRanges, "generator");
                checkGroup(
                    generator->getChild(OndrixParamTree::CurveGroup, 0), kCurveRanges, "curve #1");
                checkGroup(
                    generator->getChild(OndrixParamTree::CurveGroup, 1), kCurveRanges, "curve #2");
                checkGroup(root->getChild(OndrixParamTree::RenderingGroup, 0), kRenderingRanges,
                    "rendering");
                checkGroup(root->getChild(OndrixParamTree::WorkingAreaGroup, 0), kAreaRanges,
                    "working area");
            }
        }
    }

    TEST(BuiltInGalleriesTest, EveryPresetRendersAPictureOfItsOwn)
    {
        // Declared first so that it is destroyed last, after the sheet and the images that are
        // used under it.
        std::unique_ptr<QGuiApplication> application;
        // Qt allows one application object per process. When the program already has one, it is
        // used and this pointer stays empty.
        if (QCoreApplication::instance() == nullptr) {
            // QGuiApplication keeps referring to argc and argv for as long as it lives, so they
            // are static and the name is a writable array.
            static int argc = 1;
            static char name[] = "productTest";
            static char* argv[] = { name, nullptr };
            // The platform is chosen when the application is constructed, so the variable must be
            // set before that. A value that is already set is kept.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            application = std::make_unique<QGuiApplication>(argc, argv);
        }

        // All galleries are read before anything is drawn, because the sheet's width depends on
        // the one with the most presets.
        std::vector<std::vector<QDomElement>> galleries;
        size_t columns = 0;
        for (const GalleryCase& g : kGalleries) {
            galleries.push_back(presetElements(resourceBytes(galleryPath(g.file))));
            columns = std::max(columns, galleries.back().size());
        }
        ContactSheet sheet(int(galleries.size()), int(columns));
        // The set spans all galleries, so a preset may not repeat a picture from another gallery
        // either.
        std::set<QByteArray> seen;
        for (size_t row = 0; row < galleries.size(); ++row) {
            const GalleryCase& g = kGalleries[row];
            sheet.addGallery(int(row), QFileInfo(QString::fromUtf8(g.file)).completeBaseName());
            const std::vector<QDomElement>& elements = galleries[row];
            for (size_t column = 0; column < elements.size(); ++column) {
                ReadPreset read(elements[column]);
                SCOPED_TRACE(std::string(g.file) + ": " + read.preset.name().toStdString());
                const QImage render = renderPreset(read.preset.settings());
                EXPECT_FALSE(isUniform(render));
                // A digest of 20 bytes stands in for the 48000 bytes of a render, so the images
                // need not be kept for comparison.
                const QByteArray digest = QCryptographicHash::hash(
                    QByteArrayView(render.constBits(), render.sizeInBytes()),
                    QCryptographicHash::Sha1);
                EXPECT_TRUE(seen.insert(digest).second) << "the same picture as another preset";
                // The preset is drawn even when the checks above failed, so the sheet also shows
                // the uniform or repeated pictures.
                sheet.addPreset(int(row), int(column), render, read.preset.name());
            }
        }
        const QString path = QStringLiteral(OX_GALLERY_SHEET_DIR "/galleries.png");
        // Saving an image does not create folders, so the path is made first. Should that fail,
        // the save below reports it.
        QDir().mkpath(QStringLiteral(OX_GALLERY_SHEET_DIR));
        EXPECT_TRUE(sheet.image().save(path, "PNG", 0)) << path.toStdString(); // 0: smallest file
    }

} // namespace
} // namespace VL
