// The two built-in palettes in the kit's resource tree hold the standard CSS colour values,
// checked against the colour names Qt knows.

#include "PalettePreset.h"

#include "PaletteTestSupport.h"

#include "ColorPresetModel.h"
#include "UIKitStatics.h"

#include <QFile>

#include <gtest/gtest.h>

namespace VL {

namespace built_in_palettes_test {

    // One header of the X11 palette with the colours that stand below it, in file order. The
    // titles and names are compared as text with what the palette loads, so spelling and capitals
    // count.
    struct Group {
        const char* title;
        QStringList colors;
    };

    // The order of groups and of names is part of what is checked, as the test lays them out as
    // one flat list. The ten groups hold 6, 9, 6, 10, 17, 19, 13, 15, 18 and 27 names, 140 in all.
    // Names that share a value, such as Aqua and Cyan or Fuchsia and Magenta, are separate entries
    // and both count.
    const Group kX11Groups[] = {
        { "Pink colors",
            { "Pink", "LightPink", "HotPink", "DeepPink", "PaleVioletRed", "MediumVioletRed" } },
        { "Red colors",
            { "LightSalmon", "Salmon", "DarkSalmon", "LightCoral", "IndianRed", "Crimson",
                "FireBrick", "DarkRed", "Red" } },
        { "Orange colors", { "OrangeRed", "Tomato", "Coral", "DarkOrange", "Orange", "Gold" } },
        { "Yellow colors",
            { "Yellow", "LightYellow", "LemonChiffon", "LightGoldenrodYellow", "PapayaWhip",
                "Moccasin", "PeachPuff", "PaleGoldenrod", "Khaki", "DarkKhaki" } },
        { "Brown colors",
            { "Cornsilk", "BlanchedAlmond", "Bisque", "NavajoWhite", "Wheat", "BurlyWood", "Tan",
                "RosyBrown", "SandyBrown", "Goldenrod", "DarkGoldenrod", "Peru", "Chocolate",
                "SaddleBrown", "Sienna", "Brown", "Maroon" } },
        { "Green colors",
            { "DarkOliveGreen", "Olive", "OliveDrab", "YellowGreen", "LimeGreen", "Lime",
                "LawnGreen", "Chartreuse", "GreenYellow", "SpringGreen", "MediumSpringGreen",
                "LightGreen", "PaleGreen", "DarkSeaGreen", "MediumSeaGreen", "SeaGreen",
                "ForestGreen", "Green", "DarkGreen" } },
        { "Cyan colors",
            { "MediumAquamarine", "Aqua", "Cyan", "LightCyan", "PaleTurquoise", "Aquamarine",
                "Turquoise", "MediumTurquoise", "DarkTurquoise", "LightSeaGreen", "CadetBlue",
                "DarkCyan", "Teal" } },
        { "Blue colors",
            { "LightSteelBlue", "PowderBlue", "LightBlue", "SkyBlue", "LightSkyBlue", "DeepSkyBlue",
                "DodgerBlue", "CornflowerBlue", "SteelBlue", "RoyalBlue", "Blue", "MediumBlue",
                "DarkBlue", "Navy", "MidnightBlue" } },
        { "Purple colors",
            { "Lavender", "Thistle", "Plum", "Violet", "Orchid", "Fuchsia", "Magenta",
                "MediumOrchid", "MediumPurple", "BlueViolet", "DarkViolet", "DarkOrchid",
                "DarkMagenta", "Purple", "Indigo", "DarkSlateBlue", "SlateBlue",
                "MediumSlateBlue" } },
        { "White/Gray/Black colors",
            { "White", "Snow", "Honeydew", "MintCream", "Azure", "AliceBlue", "GhostWhite",
                "WhiteSmoke", "Seashell", "Beige", "OldLace", "FloralWhite", "Ivory",
                "AntiqueWhite", "Linen", "LavenderBlush", "MistyRose", "Gainsboro", "LightGray",
                "Silver", "DarkGray", "Gray", "DimGray", "LightSlateGray", "SlateGray",
                "DarkSlateGray", "Black" } },
    };

    // Compared in this order too. Each of these names also occurs in the X11 groups, but here they
    // form a plain list without headers.
    const QStringList kHtmlColors { "White", "Silver", "Gray", "Black", "Red", "Maroon", "Yellow",
        "Olive", "Lime", "Green", "Aqua", "Teal", "Blue", "Navy", "Fuchsia", "Purple" };

    /// The colour of a CSS colour keyword, opaque.
    VL::Test::Entry standard(const QString& name)
    {
        // An unknown name gives an invalid colour whose channels read as 0, so a misspelt entry
        // would pass for black in the expected list; the check on the next line reports it by
        // name. It is an EXPECT because ASSERT macros cannot be used in a function that returns a
        // value.
        const QColor known = QColor::fromString(name.toLower());
        EXPECT_TRUE(known.isValid()) << name.toStdString();
        return VL::Test::color(name, known.red(), known.green(), known.blue());
    }

    // GoogleTest builds a new fixture for each test, so the statics are set up before a test body
    // starts and go away after the palette local to that body.
    class BuiltInPalettesTest : public ::testing::Test {
    protected:
        UIKitStatics m_statics;
    };

    TEST_F(BuiltInPalettesTest, HtmlColorNamesHoldsTheSixteenBasicColours)
    {
        // This file starts with the three bytes of a UTF-8 byte order mark and the X11 file has
        // none, so between them the two tests load a palette of either kind.
        const QString path = QStringLiteral(":/presets/palettes/HTML color names.plt");
        EXPECT_TRUE(VL::Test::readAll(path).startsWith(
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        PalettePreset palette(nullptr);
        // The checks below need a loaded palette, so a failed load ends the test here and prints
        // the palette's own reason.
        ASSERT_TRUE(VL::Test::loadFile(palette, path)) << palette.failureReason().toStdString();
        EXPECT_EQ(palette.name(), QStringLiteral("HTML color names"));
        // The dashes in this text are not ASCII, so the comparison also shows that the description
        // is decoded as UTF-8.
        EXPECT_EQ(
            palette.description(), QStringLiteral("CSS 1–2.0 / HTML 3.2–4 / VGA color names."));
        EXPECT_EQ(palette.author(), QString());
        EXPECT_EQ(palette.number(), 1);
        std::vector<VL::Test::Entry> expected;
        for (const QString& name : kHtmlColors)
            expected.push_back(standard(name));
        // Compares names, colours and order at once; a header among the entries would show up here
        // as well as in the group count.
        EXPECT_EQ(VL::Test::entriesOf(palette), expected);
        EXPECT_EQ(palette.colorModel()->groupCount(), 0);
    }

    TEST_F(BuiltInPalettesTest, X11ColorNamesHoldsTheCss3ColoursInTenGroups)
    {
        const QString path = QStringLiteral(":/presets/palettes/X11 color names.plt");
        EXPECT_TRUE(
            VL::Test::readAll(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        PalettePreset palette(nullptr);
        ASSERT_TRUE(VL::Test::loadFile(palette, path)) << palette.failureReason().toStdString();
        EXPECT_EQ(palette.name(), QStringLiteral("X11 color names"));
        EXPECT_EQ(palette.description(),
            QStringLiteral("The web's \"X11 colors\", as CSS3 names them."));
        EXPECT_EQ(palette.author(), QString());
        EXPECT_EQ(palette.number(), 0);
        // Headers and colours share one list: each title is followed by its colours, which gives
        // 10 + 140 = 150 entries.
        std::vector<VL::Test::Entry> expected;
        for (const Group& g : kX11Groups) {
            expected.push_back(VL::Test::group(QString::fromLatin1(g.title)));
            for (const QString& name : g.colors)
                expected.push_back(standard(name));
        }
        EXPECT_EQ(VL::Test::entriesOf(palette), expected);
        // The colour count leaves headers out, hence 140 and not 150.
        EXPECT_EQ(palette.colorModel()->colorCount(), 140);
        EXPECT_EQ(palette.colorModel()->groupCount(), 10);
    }

} // namespace

} // namespace VL
