// Hostile preset documents from a user's folders: undeclared namespace prefixes ahead of deep
// nesting, attribute floods and entities of their own are refused with their reason before the
// DOM is built, as galleries and as panel presets; their near misses still load. The inputs are
// small: what is asserted is that the limit is hit, not how long it takes.

#include "EG_Effect.h"
#include "EffectModel.h"
#include "PresetTestSupport.h"
#include "PresetXml_p.h"
#include "SettingsPreset.h"

#include <QBuffer>
#include <QDomDocument>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace VL {
namespace preset_xml_test {

    const QString kTooDeep = QStringLiteral("The document is nested deeper than 64 elements.");
    const QString kAttributeFlood
        = QStringLiteral("An element of the document has more than 64 attributes.");
    const QString kOwnEntities = QStringLiteral(
        "The document declares entities of its own, which preset files never hold.");
    const QString kOwnDeclarations
        = QStringLiteral("The document type declares elements, attribute lists or notations of "
                         "its own, which preset files never hold.");
    const QString kMalformed = QStringLiteral("The file is not a well-formed XML document.");

    /// `levels` nested "settings" elements, as a panel preset's tree is stored.
    QByteArray nestedSettings(int levels)
    {
        return QByteArray("<settings key=\"0\">").repeated(levels)
            + QByteArray("</settings>").repeated(levels);
    }

    /// An element "x" with `count` attributes whose values are `value`.
    QByteArray attributeFlood(int count, const QByteArray& value = QByteArray())
    {
        QByteArray element = "<x";
        for (int i = 0; i < count; ++i)
            element += " a" + QByteArray::number(i) + "=\"" + value + "\"";
        return element + "/>";
    }

    /// A document type with `declaration` inside its internal subset.
    QByteArray withOwnEntity(const QByteArray& declaration)
    {
        return "<!DOCTYPE VANTOREL_PRESET [" + declaration + "]>\n";
    }

    /// `count` attribute lists of element "e", each giving it one more attribute by default:
    /// used `count` times, every "e" carries `count` attributes no tag shows.
    QByteArray attributeListFlood(int count)
    {
        QByteArray subset;
        for (int i = 0; i < count; ++i)
            subset += "<!ATTLIST e a" + QByteArray::number(i) + " CDATA \"x\">";
        return withOwnEntity(subset);
    }

    struct HostileCase {
        const char* label;
        /// Before the root element (declaration, document type).
        QByteArray prolog;
        /// Inside the preset, after its name "p". Nested 62 levels deep, it reaches the limit
        /// in a gallery, whose presets are one level deeper than a panel preset's root.
        QByteArray inside;
        /// Empty when the document loads.
        QString reason;
    };

    /// The hostile documents and their near misses, each read as a gallery holding one preset
    /// and as a panel preset.
    std::vector<HostileCase> hostileCases()
    {
        const QByteArray prefixed = "<x:y/>";
        return {
            // The reader that checks the depth read namespaces and stopped at the prefix, the
            // DOM's did not: fifty thousand levels behind it crashed the host.
            { "prefix before nesting past the limit", {}, prefixed + nestedSettings(64), kTooDeep },
            { "prefix before fifty thousand levels", {}, prefixed + nestedSettings(50000),
                kTooDeep },
            { "prefixed attribute before deep nesting", {}, "<a x:b=\"1\"/>" + nestedSettings(64),
                kTooDeep },
            { "prefix and nesting at the limit", {}, prefixed + nestedSettings(62), {} },
            { "attribute flood", {}, attributeFlood(PresetXml::kMaxAttributes + 1),
                kAttributeFlood },
            { "attribute flood with quoted markup", {},
                attributeFlood(PresetXml::kMaxAttributes + 1, "=>'"), kAttributeFlood },
            { "attributes at the limit with quoted markup", {},
                attributeFlood(PresetXml::kMaxAttributes, "=>'"), {} },
            { "equal signs in text and comments", {},
                "<x>a=b</x><!-- = = = -->" + QByteArray("<y>=</y>").repeated(300), {} },
            { "entity of its own", withOwnEntity("<!ENTITY e \"xxxx\">"), "<x>&e;&e;</x>",
                kOwnEntities },
            { "entity of its own never used", withOwnEntity("<!ENTITY e \"xxxx\">"), {},
                kOwnEntities },
            { "parameter entity", withOwnEntity("<!ENTITY % e \"<!ENTITY f 'x'>\"> %e;"), {},
                kOwnEntities },
            { "entity behind a quoted system id",
                "<!DOCTYPE VANTOREL_PRESET SYSTEM \"a'b>\" [<!ENTITY e \"x\">]>", {},
                kOwnEntities },
            { "entity after a subset closed early",
                "<!DOCTYPE VANTOREL_PRESET [<!-- x --> ]]><!ENTITY e \"x\">]>", {}, kOwnEntities },
            { "attribute list defaults on every element", attributeListFlood(3000),
                QByteArray("<e/>").repeated(3000), kOwnDeclarations },
            { "one attribute list", attributeListFlood(1), "<e/>", kOwnDeclarations },
            { "element declaration", withOwnEntity("<!ELEMENT x ANY>"), "<x/>", kOwnDeclarations },
            { "element declaration behind a comment naming an entity",
                withOwnEntity("<!-- <!ENTITY in a comment> --><!ELEMENT x ANY>"), "<x/>",
                kOwnDeclarations },
            { "notation", withOwnEntity("<!NOTATION n SYSTEM \"n\">"), {}, kOwnDeclarations },
            { "parameter entity's use alone", withOwnEntity(" %e; "), {}, kOwnDeclarations },
            { "subset of comments, instructions and spaces",
                withOwnEntity(" <!-- <!ATTLIST e a CDATA 'x'> --> <?pi [x]?>\n"), "<x/>", {} },
            { "document type of the files' own", "<!DOCTYPE VANTOREL_PRESET>\n", "<x/>", {} },
            { "document type with a system id holding brackets",
                "<!DOCTYPE VANTOREL_PRESET SYSTEM \"x[y %z]>\">", "<x/>", {} },
            { "predefined entities and character references", {}, "<x>&amp;&lt;&#65;&#x42;</x>",
                {} },
            { "undeclared prefix then malformed", {}, prefixed + "<a></b>", kMalformed },
        };
    }

    QByteArray galleryOf(const HostileCase& c)
    {
        return c.prolog + "<gallery><name>g</name><preset><name>p</name>" + c.inside
            + "</preset></gallery>";
    }

    QByteArray panelPresetOf(const HostileCase& c)
    {
        return c.prolog + "<preset><name>p</name>" + c.inside + "</preset>";
    }

    TEST(PresetXmlTest, HostileDocumentsAreRefusedWithTheirReasonAsGalleriesAndPanelPresets)
    {
        for (const HostileCase& c : hostileCases()) {
            SCOPED_TRACE(c.label);
            {
                SCOPED_TRACE("gallery");
                EffectModel model(nullptr);
                EG_Effect gallery(&model);
                const bool loaded = VL::Test::loadBytes(gallery, galleryOf(c));
                EXPECT_EQ(loaded, c.reason.isEmpty());
                EXPECT_EQ(gallery.failureReason(), c.reason);
                if (loaded) {
                    EXPECT_EQ(gallery.name(), QStringLiteral("g"));
                    ASSERT_EQ(gallery.childModel()->rowCount(), 1);
                    EXPECT_EQ(gallery.childModel()->preset(0)->name(), QStringLiteral("p"));
                }
            }
            {
                SCOPED_TRACE("panel preset");
                SettingsPreset preset(nullptr, nullptr);
                const bool loaded = VL::Test::loadBytes(preset, panelPresetOf(c));
                EXPECT_EQ(loaded, c.reason.isEmpty());
                EXPECT_EQ(preset.failureReason(), c.reason);
                if (loaded) {
                    EXPECT_EQ(preset.name(), QStringLiteral("p"));
                }
            }
        }
    }

    TEST(PresetXmlTest, TheMarkupIsReadInTheEncodingTheReaderReadsIn)
    {
        // An attribute flood in UTF-16 has no "=" byte the flood could be told by.
        const QByteArray body = "<preset><name>p</name>"
            + attributeFlood(PresetXml::kMaxAttributes + 1) + "</preset>";
        const QByteArray fine
            = "<preset><name>p</name>" + attributeFlood(PresetXml::kMaxAttributes) + "</preset>";
        const auto utf16 = [](const QByteArray& text, bool declared) {
            QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
            const QString declaration = declared
                ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")
                : QString();
            return QByteArray(encoder(declaration + QString::fromLatin1(text)));
        };
        struct Case {
            const char* label;
            QByteArray bytes;
            QString reason;
        };
        const Case cases[] = {
            { "flood in UTF-16", utf16(body, false), kAttributeFlood },
            { "flood in declared UTF-16", utf16(body, true), kAttributeFlood },
            { "UTF-16 at the limit", utf16(fine, true), {} },
            { "flood in declared Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?>\n" + body,
                kAttributeFlood },
            { "unknown encoding", "<?xml version='1.0' encoding='no-such-code'?>\n" + fine,
                kMalformed },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            SettingsPreset preset(nullptr, nullptr);
            EXPECT_EQ(VL::Test::loadBytes(preset, c.bytes), c.reason.isEmpty());
            EXPECT_EQ(preset.failureReason(), c.reason);
        }
    }

    TEST(PresetXmlTest, DocumentsTooDeepToReadBackAreNotWritten)
    {
        for (const int levels : { PresetXml::kMaxDepth, PresetXml::kMaxDepth + 1, 5000 }) {
            SCOPED_TRACE(levels);
            QDomDocument document = PresetXml::newDocument();
            QDomNode parent = document;
            for (int i = 0; i < levels; ++i)
                parent = parent.appendChild(document.createElement(QStringLiteral("a")));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
            const bool written = PresetXml::write(document, &buffer);
            EXPECT_EQ(written, levels <= PresetXml::kMaxDepth);
            if (!written) {
                EXPECT_TRUE(bytes.isEmpty());
                continue;
            }
            // What is written reads back.
            QDomDocument read;
            QString failure;
            EXPECT_TRUE(PresetXml::parseBytes(bytes, read, &failure)) << failure.toStdString();
        }
    }

} // namespace
} // namespace VL
