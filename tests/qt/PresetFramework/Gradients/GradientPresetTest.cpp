// Gradient presets: the ".gnt" document both ways, ids, previews and the default gradient.

#include "GradientPreset.h"

#include "GradientPresetModel.h"
#include "PresetTestSupport.h"
#include "TestPaths.h"

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "SharedResource.h"
#include "SysCompAutoPtr.h"
#include "VLColorGradient.h"
#include "VLColorPattern.h"
#include "VLCreate.h"
#include "VLDibDocument.h"
#include "VLSolidColor.h"
#include "VLTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace VL {
namespace gradient_preset_test {

    // The id in the default header of document() and in the expected output of the writer test.
    // Its first field, 6a1f0c2e, starts with byte 0x2e in memory.
    const QUuid kSunsetId
        = QUuid::fromString(QStringLiteral("{6a1f0c2e-9b7d-4e3a-8c5f-2d4b6e8a0c1e}"));
    // Names a pattern that can be found only while a test has set it as a resource of the test
    // app.
    const QUuid kPatternId
        = QUuid::fromString(QStringLiteral("{0a0b0c0d-0102-0304-0506-070809101112}"));

    // Gradients and patterns take their ids as 16 raw bytes, in which the first field is stored
    // low byte first: 6a1f0c2e begins with 2e. Comparing such bytes with the printed id directly
    // would fail.
    TUid<16> memoryImage(const QUuid& id)
    {
        TUid<16> bytes;
        SharedResource::uuidToMemoryImage(id, bytes.bytes);
        return bytes;
    }

    // Channels at 16 bits run from 0 to 32768, not to 65535. 16448 is therefore 16448 / 32768 =
    // 0.501953, which becomes 128 at 8 bits.
    VLSolidColor solid16(unsigned r, unsigned g, unsigned b, unsigned a)
    {
        VLSolidColor c(16);
        c.r = r;
        c.g = g;
        c.b = b;
        c.a = a;
        return c;
    }

    /// A 2 x 1 pattern with an image and the given id.
    std::unique_ptr<VLColorPattern> makePattern(const QUuid& id)
    {
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 16, true, false, true));
        SysCompAutoPtr<DIBitmap> bitmap(
            VL_CreateDIB(Size(2, 1), format, nullptr, nullptr, 0, true));
        // 2 pixels of 4 channels at 2 bytes each are 16 bytes. A change of size or format has to
        // change this count as well.
        std::memset(bitmap->getData(), 0x40, 16);
        auto pattern = std::make_unique<VLColorPattern>(bitmap, false, 1.0);
        const TUid<16> bytes = memoryImage(id);
        pattern->setUid(bytes.bytes);
        return pattern;
    }

    /// A document around `stops` ("stop" elements) with the Sunset header.
    QByteArray document(const QString& stops, const QString& head = QString())
    {
        // Only a null head selects the Sunset header; a head that is empty but not null still
        // replaces it. The root's number stays 4 either way.
        return (QStringLiteral("<?xml version=\"1.0\"?><gradient version=\"1.0\" number=\"4\">")
            + (head.isNull() ? QStringLiteral("<name>Sunset</name><uuid>") + kSunsetId.toString()
                        + QStringLiteral("</uuid><sharpness>0.25</sharpness><inverted>1</inverted>")
                             : head)
            + QStringLiteral("<stops>") + stops + QStringLiteral("</stops></gradient>"))
            .toUtf8();
    }

    QString colorStop(const QString& color, const QString& position)
    {
        // Opacity 1 and midpoint 0.5 are fixed, so the cases differ only in colour and position.
        // Both are put in as text, which lets a test pass malformed values.
        return QStringLiteral("<stop><color>%1</color><opacity>1</opacity><position>%2</position>"
                              "<midpoint>0.5</midpoint></stop>")
            .arg(color, position);
    }

    bool sameQuad(const TRgbQuad<unsigned int>& a, const TRgbQuad<unsigned int>& b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

    /// The stops of the preset's gradient, in order.
    std::vector<const GStop*> stopsOf(const GradientPreset& preset)
    {
        // Passing null to nextStop() yields the first stop, and null comes back after the last. A
        // preset without a gradient gives an empty list.
        std::vector<const GStop*> stops;
        if (const VLColorGradient* g = preset.gradient()) {
            for (const GStop* s = g->nextStop(nullptr); s; s = g->nextStop(s))
                stops.push_back(s);
        }
        return stops;
    }

    /// The stop's solid colour at 8 bits.
    TRgbQuad<unsigned int> color8(const GStop* stop)
    {
        const auto* solid = VL_SourceCast<VLSolidColor>(stop->source());
        // 999 lies outside the 8-bit range of 0 to 255, so a stop without a solid colour fails the
        // comparison instead of crashing the test.
        if (!solid)
            return { 999, 999, 999, 999 };
        // The conversion works on a copy, because the stop is const and its source has to keep its
        // own depth.
        VLSolidColor copy(*solid);
        copy.setBitDepth(8);
        return copy.color();
    }

    // Presets register themselves by id, and a default gradient outlives its model. Clearing the
    // detached entries after each test keeps ids free for the next.
    class GradientPresetTest : public testing::Test {
    protected:
        void TearDown() override { SharedResource::clearDetachedRegistry(); }
    };

    TEST_F(GradientPresetTest, WriterOrderAndNumbers)
    {
        auto* gradient = new VLColorGradient();
        // A new gradient already has two default stops, which would otherwise appear in the
        // written document and shift the numbers.
        gradient->clearStops();
        gradient->setName("Sunset");
        const TUid<16> id = memoryImage(kSunsetId);
        gradient->setUid(id.bytes);
        gradient->setSharpness(0.25);
        gradient->setInverted(true);
        gradient->addStop(solid16(32768, 16448, 0, 32768), 0.0, false);
        // The pattern gets settings unlike its initial scale of 1, so that each element written
        // for it shows a value set here.
        auto pattern = makePattern(kPatternId);
        pattern->setScale(2);
        pattern->setSmooth(false);
        pattern->setOpacity(0.5);
        GStop* patternStop = gradient->addStop(*pattern, 0.5, false);
        patternStop->setMidpoint(0.3);
        // A stop of another kind of source is left out and takes no number.
        gradient->addStop(VLColorGradient(), 0.7, false);
        // The stop before this one is skipped, so this one is written as number 2. Its alpha of 0
        // becomes opacity 0 while the blue channel is still written in full.
        gradient->addStop(solid16(0, 0, 32768, 0), 1.0, true);

        GradientPreset preset(nullptr);
        // The preset has no id or name of its own set here: both are expected to come from the
        // gradient.
        ASSERT_TRUE(preset.setGradient(gradient, true));
        preset.setNumber(3);
        EXPECT_EQ(preset.uuid(), kSunsetId);
        // Colours are written as channel / 32768, so 32768,16448,0 becomes 1,0.501953,0. Alpha
        // goes to the opacity element and not into the colour. A pattern stop writes its id, scale
        // and smoothing in place of a colour.
        const QByteArray expected = QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE VANTOREL_PRESET>\n"
            "<gradient version=\"1.0\" number=\"3\">\n"
            "    <name>Sunset</name>\n"
            "    <uuid>{6a1f0c2e-9b7d-4e3a-8c5f-2d4b6e8a0c1e}</uuid>\n"
            "    <sharpness>0.25</sharpness>\n"
            "    <inverted>1</inverted>\n"
            "    <stops>\n"
            "        <stop number=\"0\">\n"
            "            <color>1,0.501953,0</color>\n"
            "            <opacity>1</opacity>\n"
            "            <position>0</position>\n"
            "            <midpoint>0.5</midpoint>\n"
            "        </stop>\n"
            "        <stop number=\"1\">\n"
            "            <pattern>{0a0b0c0d-0102-0304-0506-070809101112}</pattern>\n"
            "            <scale>2</scale>\n"
            "            <smooth>0</smooth>\n"
            "            <opacity>0.5</opacity>\n"
            "            <position>0.5</position>\n"
            "            <midpoint>0.3</midpoint>\n"
            "        </stop>\n"
            "        <stop number=\"2\">\n"
            "            <color>0,0,1</color>\n"
            "            <opacity>0</opacity>\n"
            "            <position>1</position>\n"
            "            <midpoint>0.5</midpoint>\n"
            "        </stop>\n"
            "    </stops>\n"
            "</gradient>\n");
        // The comparison is byte for byte: element order, indentation, number format and the final
        // line break all count.
        EXPECT_EQ(VL::Test::savedBytes(preset), expected);
    }

    TEST_F(GradientPresetTest, UnnamedIsCustomBothWays)
    {
        GradientPreset preset(nullptr);
        ASSERT_TRUE(preset.setGradient(new VLColorGradient(), true));
        EXPECT_EQ(preset.name(), QStringLiteral("Custom"));
        EXPECT_TRUE(VL::Test::savedBytes(preset).contains("<name>Custom</name>"));

        GradientPreset read(nullptr);
        // The head passed here takes the place of the Sunset header, so the name and the id cannot
        // come from there.
        ASSERT_TRUE(VL::Test::loadBytes(read,
            document(colorStop(QStringLiteral("1,0,0"), QStringLiteral("0"))
                    + colorStop(QStringLiteral("0,1,0"), QStringLiteral("1")),
                QStringLiteral(""))));
        EXPECT_EQ(read.name(), QStringLiteral("Custom"));
        // Without an id from the document the preset still receives one, which the registry and
        // the file name depend on.
        EXPECT_FALSE(read.uuid().isNull());
    }

    TEST_F(GradientPresetTest, ReaderCases)
    {
        // Makes sure the lookup finds no pattern under this id, whatever ran before in the same
        // app; the case of the missing pattern depends on it.
        VL::Test::testApp().setResource(memoryImage(kPatternId), nullptr);
        struct Case {
            const char* what;
            QString stops;
            int count; ///< stops read; 0: the default two stops stay and the id is new
            TRgbQuad<unsigned int> first; ///< at 8 bits
            double firstPosition;
        };
        const QString red = colorStop(QStringLiteral("1,0,0"), QStringLiteral("0"));
        const QString blue = colorStop(QStringLiteral("0,0,1"), QStringLiteral("1"));
        // A dropped stop leaves one stop here, too few for a gradient, so those cases expect a
        // count of 0. "1,,0,0" loses its empty part and still has three channels, while "1,0" has
        // only two. A position of 0.7 given before the colour is not applied, so that stop sits at
        // 0. "nan,inf,1" reads as 0,0,1, which is blue.
        const Case cases[] = {
            { "two colour stops", red + blue, 2, { 255, 0, 0, 255 }, 0.0 },
            { "16-bit half channel",
                colorStop(QStringLiteral("1,0.501953,0"), QStringLiteral("0")) + blue, 2,
                { 255, 128, 0, 255 }, 0.0 },
            { "an empty part is dropped",
                colorStop(QStringLiteral("1,,0,0"), QStringLiteral("0")) + blue, 2,
                { 255, 0, 0, 255 }, 0.0 },
            { "two parts drop the stop",
                colorStop(QStringLiteral("1,0"), QStringLiteral("0")) + blue, 0, {}, 0.0 },
            { "position before the colour is ignored",
                QStringLiteral("<stop><position>0.7</position><color>1,0,0</color></stop>") + blue,
                2, { 255, 0, 0, 255 }, 0.0 },
            { "non-finite reals read as 0",
                QStringLiteral("<stop><color>nan,inf,1</color><position>inf</position>"
                               "<midpoint>nan</midpoint></stop>")
                    + blue,
                2, { 0, 0, 255, 255 }, 0.0 },
            { "a pattern not loaded drops its stop",
                QStringLiteral("<stop><pattern>%1</pattern><position>0</position></stop>")
                        .arg(kPatternId.toString())
                    + blue,
                0, {}, 0.0 },
            { "positions out of order are sorted",
                colorStop(QStringLiteral("0,1,0"), QStringLiteral("0.8"))
                    + colorStop(QStringLiteral("1,0,0"), QStringLiteral("0.2")),
                2, { 255, 0, 0, 255 }, 0.2 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            GradientPreset preset(nullptr);
            // Loading succeeds in every case, also where the stops cannot be used: the fallback is
            // not a failure.
            ASSERT_TRUE(VL::Test::loadBytes(preset, document(c.stops)));
            EXPECT_FALSE(preset.isModified());
            EXPECT_EQ(preset.name(), QStringLiteral("Sunset"));
            EXPECT_EQ(preset.number(), 4);
            // Sharpness and inversion come from the header and are kept even when the stops fall
            // back to the default ones.
            EXPECT_DOUBLE_EQ(preset.gradient()->sharpness(), 0.25);
            EXPECT_TRUE(preset.gradient()->isInverted());
            // The registry has to know the preset under the id it ended up with, be it the
            // document's or a new one.
            EXPECT_EQ(SharedResource::find(preset.uuid()), &preset);
            const std::vector<const GStop*> stops = stopsOf(preset);
            if (c.count == 0) {
                // The default gradient's stops: red at 0 fading out at 1.
                ASSERT_EQ(stops.size(), 2u);
                EXPECT_TRUE(sameQuad(color8(stops[0]), { 255, 0, 0, 255 }));
                // With the default stops in place the content is not what the document's id stood
                // for, so the preset must not claim that id.
                EXPECT_NE(preset.uuid(), kSunsetId);
                continue;
            }
            EXPECT_EQ(preset.uuid(), kSunsetId);
            ASSERT_EQ(int(stops.size()), c.count);
            EXPECT_TRUE(sameQuad(color8(stops[0]), c.first));
            // For the unsorted case the stop at 0.2 was second in the document and has to come
            // first here.
            EXPECT_DOUBLE_EQ(stops[0]->position(), c.firstPosition);
        }
    }

    TEST_F(GradientPresetTest, PatternStopsComeFromTheResourceLookup)
    {
        auto pattern = makePattern(kPatternId);
        // The unique_ptr stays the owner; the app only gets a pointer, under the id's bytes in
        // memory order.
        VL::Test::testApp().setResource(
            memoryImage(kPatternId), static_cast<RgbPattern_u32*>(pattern.get()));
        GradientPreset preset(nullptr);
        const QString stop = QStringLiteral(
            "<stop><pattern>%1</pattern><scale>3</scale><smooth>0</smooth><opacity>0.5</opacity>"
            "<position>0.25</position></stop>")
                                 .arg(kPatternId.toString());
        ASSERT_TRUE(VL::Test::loadBytes(
            preset, document(stop + colorStop(QStringLiteral("0,0,1"), QStringLiteral("1")))));
        // Withdrawn as soon as the load is done: the app must not keep a pointer to a pattern that
        // dies with this test, and the checks below then show that the stop needs no further
        // lookup.
        VL::Test::testApp().setResource(memoryImage(kPatternId), nullptr);
        const std::vector<const GStop*> stops = stopsOf(preset);
        ASSERT_EQ(stops.size(), 2u);
        const auto* read = VL_SourceCast<VLColorPattern>(stops[0]->source());
        ASSERT_NE(read, nullptr);
        EXPECT_NE(read, pattern.get()) << "the stop holds a copy";
        // The document's scale, smoothing and opacity are applied to the copy, on top of what the
        // found pattern had.
        EXPECT_DOUBLE_EQ(read->scale(), 3.0);
        EXPECT_FALSE(read->isSmooth());
        EXPECT_DOUBLE_EQ(read->opacity(), 0.5);
        EXPECT_DOUBLE_EQ(stops[0]->position(), 0.25);
        // The original's settings are untouched.
        EXPECT_DOUBLE_EQ(pattern->scale(), 1.0);
        // The copy keeps the id of the pattern it was made from; without it a saved gradient could
        // not find its pattern again.
        EXPECT_TRUE(VL::Test::savedBytes(preset).contains(kPatternId.toString().toUtf8()));
    }

    TEST_F(GradientPresetTest, IdsAreTheGradientsAndStayUnique)
    {
        const QByteArray sample
            = VL::Test::readAll(QStringLiteral(VL_GRADIENT_SAMPLES "/sunset.gnt"));
        // An empty read would otherwise show up below as a confusing load failure.
        ASSERT_FALSE(sample.isEmpty());
        GradientPreset first(nullptr);
        GradientPreset second(nullptr);
        ASSERT_TRUE(VL::Test::loadBytes(first, sample));
        // The same bytes are read twice while the first preset is alive. The order decides which
        // one keeps the id: the first holds it, so the second gets a new one but the same three
        // stops.
        ASSERT_TRUE(VL::Test::loadBytes(second, sample));
        EXPECT_EQ(first.uuid(), kSunsetId);
        EXPECT_NE(second.uuid(), kSunsetId) << "the id is held by the first";
        EXPECT_EQ(SharedResource::find(kSunsetId), &first);
        EXPECT_EQ(SharedResource::find(second.uuid()), &second);
        EXPECT_EQ(stopsOf(second).size(), 3u);
        // The id is the gradient's bytes in memory order.
        const TUid<16> bytes = memoryImage(kSunsetId);
        EXPECT_EQ(std::memcmp(first.gradient()->uid(), bytes.bytes, 16), 0);
        // The printed id starts with 6a1f0c2e; stored low byte first, that field begins with 0x2e
        // and not 0x6a.
        EXPECT_EQ(first.gradient()->uid()[0], 0x2e);

        // A copy takes a fresh id; the original keeps its own.
        GradientPreset copy(nullptr);
        // Name and stops are copied but not the id, as two presets under one id would make the
        // lookup ambiguous.
        copy.assign(first);
        EXPECT_NE(copy.uuid(), kSunsetId);
        EXPECT_FALSE(copy.uuid().isNull());
        EXPECT_EQ(copy.name(), QStringLiteral("Sunset"));
        EXPECT_EQ(stopsOf(copy).size(), 3u);
        EXPECT_EQ(SharedResource::find(kSunsetId), &first);

        // Clearing gives up the registry entry too, so the id no longer leads to a preset without
        // a gradient.
        first.clear();
        EXPECT_EQ(SharedResource::find(kSunsetId), nullptr);
        EXPECT_FALSE(first.isValid());
    }

    TEST_F(GradientPresetTest, RefusesWhatItCannotRead)
    {
        // The 70 levels sit inside the gradient and stops elements, making 72, which is over the
        // limit of 64. The 60 levels of the shallow text make 62 and stay within it.
        QString deep;
        for (int i = 0; i < 70; ++i)
            deep += QStringLiteral("<x>");
        for (int i = 0; i < 70; ++i)
            deep += QStringLiteral("</x>");
        QString shallow;
        for (int i = 0; i < 60; ++i)
            shallow += QStringLiteral("<x>");
        for (int i = 0; i < 60; ++i)
            shallow += QStringLiteral("</x>");
        // Attributes a0 to a64 are 65, one more than allowed. Their names differ because repeating
        // one would make the document malformed and fail for another reason.
        QString flood = QStringLiteral("<x");
        for (int i = 0; i < 65; ++i)
            flood += QStringLiteral(" a%1=\"\"").arg(i);
        flood += QStringLiteral("/>");
        QByteArray entity = document(QStringLiteral("&e;"));
        // The declaration has to stand before the root element. It makes the reference in the
        // stops valid XML, so the refusal comes from the ban on declared entities and not from a
        // syntax error.
        entity.insert(
            entity.indexOf("<gradient"), "<!DOCTYPE VANTOREL_PRESET [<!ENTITY e \"x\">]>");
        struct Case {
            const char* what;
            QByteArray bytes;
            bool read;
            // Left empty, it means that the exact text is not compared; a refused document must
            // still give some reason.
            QString reason = {};
        };
        // The undeclared prefix is tried with deep and with shallow nesting behind it: the first
        // must be refused for its depth, and the second shows that the prefix alone is no reason
        // to refuse.
        const Case cases[] = {
            { "not XML", QByteArrayLiteral("<gradient><name>x</gradient"), false },
            { "nested 71 deep", document(deep), false },
            { "nested 63 deep", document(shallow), true },
            // An undeclared prefix stopped the depth check short of the levels behind it.
            { "undeclared prefix before 71 levels", document(QStringLiteral("<x:y/>") + deep),
                false, QStringLiteral("The document is nested deeper than 64 elements.") },
            { "undeclared prefix alone", document(QStringLiteral("<x:y/>") + shallow), true },
            { "attribute flood", document(flood), false,
                QStringLiteral("An element of the document has more than 64 attributes.") },
            { "entity of its own", entity, false,
                QStringLiteral("The document declares entities of its own, which preset files "
                               "never hold.") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            GradientPreset preset(nullptr);
            EXPECT_EQ(VL::Test::loadBytes(preset, c.bytes), c.read);
            // The reason is empty exactly when the load succeeded.
            EXPECT_EQ(preset.failureReason().isEmpty(), c.read);
            if (!c.reason.isEmpty()) {
                EXPECT_EQ(preset.failureReason(), c.reason);
            }
        }
    }

    TEST_F(GradientPresetTest, PreviewsRunFromPositionZeroToOne)
    {
        VLColorGradient gradient;
        gradient.clearStops();
        gradient.addStop(solid16(32768, 0, 0, 32768), 0.0, false);
        gradient.addStop(solid16(0, 0, 32768, 32768), 1.0, true);
        struct Case {
            const char* what;
            int width;
            bool inverted;
            QRgb left, right;
        };
        // The first pixel shows position 0 and the last position 1, or the reverse when inverted.
        // With a width of 1 both are the same pixel, which takes the start of the run: red, or
        // blue when inverted.
        const Case cases[] = {
            { "plain", 16, false, qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 255) },
            { "inverted", 16, true, qRgba(0, 0, 255, 255), qRgba(255, 0, 0, 255) },
            { "one pixel", 1, false, qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 255) },
            { "one pixel inverted", 1, true, qRgba(0, 0, 255, 255), qRgba(0, 0, 255, 255) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            gradient.setInverted(c.inverted);
            QImage image(c.width, 3, QImage::Format_ARGB32);
            // Green occurs in neither end colour, so a pixel left unpainted is noticed. Three rows
            // show that painting goes past the first.
            image.fill(Qt::green);
            paintGradientImage(gradient, image);
            for (int y = 0; y < 3; ++y) {
                EXPECT_EQ(image.pixel(0, y), c.left);
                EXPECT_EQ(image.pixel(c.width - 1, y), c.right);
            }
        }
        // Transparency over an image without alpha shows the checker.
        gradient.setInverted(false);
        gradient.clearStops();
        gradient.addStop(solid16(0, 0, 0, 0), 0.0, false);
        gradient.addStop(solid16(0, 0, 0, 0), 1.0, true);
        QImage opaque(8, 8, QImage::Format_RGB32);
        // The stops are fully transparent and the image starts black, so a pixel that is no longer
        // black can only come from the checker.
        opaque.fill(Qt::black);
        paintGradientImage(gradient, opaque);
        EXPECT_NE(opaque.pixel(0, 0), qRgb(0, 0, 0));
        QImage none;
        // An image without pixels has to be left as it is, without a crash.
        paintGradientImage(gradient, none);
        EXPECT_TRUE(none.isNull());

        GradientPreset preset(nullptr);
        ASSERT_TRUE(preset.setGradient(new VLColorGradient(), true));
        ASSERT_NE(preset.preview(), nullptr);
        // The preview is there as soon as the gradient is set, with a size of 64 x 64.
        EXPECT_EQ(preset.preview()->documentRect().size(), QSize(64, 64));
    }

    TEST_F(GradientPresetTest, SetGradientRefusesInvalidGradients)
    {
        GradientPreset preset(nullptr);
        EXPECT_FALSE(preset.setGradient(nullptr, true));
        VLColorGradient single;
        single.clearStops();
        // One stop is not enough for a valid gradient. The refusal must leave the preset as it
        // was: no gradient, no id and not valid.
        single.addStop(solid16(1, 2, 3, 4), 0.5, true);
        EXPECT_FALSE(preset.setGradient(&single, true));
        EXPECT_EQ(preset.gradient(), nullptr);
        EXPECT_FALSE(preset.isValid());
        EXPECT_TRUE(preset.uuid().isNull());
    }

    TEST_F(GradientPresetTest, EveryModelRegistersTheDefaultGradient)
    {
        // The id is a fixed value that saved data may refer to, so the test spells it out instead
        // of taking it from the model.
        EXPECT_EQ(GradientPresetModel::defaultGradientId(),
            QUuid::fromString(QStringLiteral("{12427b51-b5e8-6d41-8f45-a33bd17ad43f}")));
        // Nothing is registered until a model exists. This depends on the fixture having cleared
        // what earlier tests left behind.
        EXPECT_EQ(SharedResource::find(GradientPresetModel::defaultGradientId()), nullptr);
        GradientPreset* firstDefault = nullptr;
        {
            GradientPresetModel model;
            // Building the model is enough to register the default gradient; nothing is loaded
            // first.
            firstDefault = qobject_cast<GradientPreset*>(
                SharedResource::find(GradientPresetModel::defaultGradientId()));
            ASSERT_NE(firstDefault, nullptr);
            ASSERT_NE(firstDefault->gradient(), nullptr);
            // The first field, 12427b51, is stored low byte first and so starts with 0x51, while
            // the last byte, 3f, keeps its place.
            EXPECT_EQ(firstDefault->gradient()->uid()[0], 0x51);
            EXPECT_EQ(firstDefault->gradient()->uid()[15], 0x3f);
            EXPECT_EQ(model.rowCount(), 0) << "the default gradient is not listed";
        }
        // It outlives its model, until the window's detached entries go.
        EXPECT_EQ(SharedResource::find(GradientPresetModel::defaultGradientId()), firstDefault);
        GradientPresetModel second;
        // The earlier default was still registered when this model was built; the lookup must now
        // lead to the new model's preset.
        GenericPreset* secondDefault
            = SharedResource::find(GradientPresetModel::defaultGradientId());
        EXPECT_NE(secondDefault, firstDefault) << "each model registers its own";
        // Clearing removes the entry although the second model still exists, so a living model
        // does not guarantee that its default can be found.
        SharedResource::clearDetachedRegistry();
        EXPECT_EQ(SharedResource::find(GradientPresetModel::defaultGradientId()), nullptr);
    }

} // namespace
} // namespace VL
