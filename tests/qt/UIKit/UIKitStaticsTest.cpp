/*
 * Checks what a UIKitStatics object provides while it is alive: the kit's resources, the dialog
 * form among them, the table of web colours, the constants and the grid timer. Each test builds
 * its own object on the stack, so nothing is carried from one to the next and the resources can be
 * seen to vanish with it. The form is read as XML and flattened into a map by object name, without
 * building widgets. The timer test also deletes and remakes the application that the test support
 * provides.
 */
#include "UIKitStatics.h"

#include "UIKitTestSupport.h"

#include <QDomDocument>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace VL {

namespace ui_kit_statics_test {

    // A file that cannot be opened and one without content both give an empty string, so a
    // non-empty result proves that the resource exists and holds something.
    QString readResource(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    const QStringList kKitResources { ":/qss/default.qss", ":/qss/coffee.qss", ":/qss/weird.qss",
        ":/stylesheeteditor.ui" };

    // True as soon as one path exists. Its negation therefore says that the whole list is gone,
    // which is what the test needs before and after the statics.
    bool anyKitResourceExists()
    {
        return std::any_of(kKitResources.begin(), kKitResources.end(),
            [](const QString& path) { return QFile::exists(path); });
    }

    TEST(UIKitStaticsTest, TheResourceTreeLivesExactlyAsLongAsTheStatics)
    {
        // Holds only while no other UIKitStatics is alive. It also gives the last check its
        // meaning: the resources were not there from the start.
        EXPECT_FALSE(anyKitResourceExists());
        {
            UIKitStatics statics;
            EXPECT_EQ(UIKitStatics::instance(), &statics);
            EXPECT_EQ(readResource(":/qss/default.qss"), QStringLiteral("/* empty stylesheet */"));
            for (const QString& path : kKitResources) {
                SCOPED_TRACE(path.toStdString());
                EXPECT_FALSE(readResource(path).isEmpty());
            }
            // The runner registers the tree once more; one unregistration must still remove it.
            VL_RegisterKitResources();
            // The second call makes sure that the tree has been registered more than once when the
            // destructor runs at the closing brace.
            VL_RegisterKitResources();
        }
        EXPECT_EQ(UIKitStatics::instance(), nullptr);
        EXPECT_FALSE(anyKitResourceExists());
    }

    /// The widgets and layouts of a Designer form by object name: class and the text of
    /// their string, bool and number properties.
    struct FormObject {
        QString className;
        std::map<QString, QString> properties;
        // Texts of the direct `item` children, such as the entries of a combo box. For a layout
        // they are blank, since its items hold widgets and no property of their own.
        QStringList items;
        QString cell; ///< "row,column,rowspan,colspan" of its grid item, when in one
    };

    /// A simple value's text; the texts of a compound value's fields separated by blanks.
    QString propertyText(const QDomElement& value)
    {
        // A geometry's rect has the fields x, y, width and height and becomes "0 0 445 289". A
        // plain string has no child elements, so its own text is returned.
        QStringList fields;
        for (QDomElement f = value.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
            fields << f.text();
        return fields.isEmpty() ? value.text() : fields.join(' ');
    }

    // Goes through the document once for each tag, whatever the nesting, and keys the result by
    // the `name` attribute. Elements without a name, or with the same one, would share an entry,
    // and the later would overwrite the properties of the earlier.
    std::map<QString, FormObject> formObjects(const QDomDocument& form)
    {
        std::map<QString, FormObject> objects;
        for (const char* tag : { "widget", "layout", "spacer" }) {
            const QDomNodeList nodes = form.elementsByTagName(tag);
            for (int i = 0; i < nodes.size(); ++i) {
                const QDomElement e = nodes.at(i).toElement();
                FormObject& o = objects[e.attribute("name")];
                // An element without a `class` attribute, such as a spacer, gets its tag as class
                // name.
                o.className = e.attribute("class", tag);
                // Only direct children are visited, so the properties of nested widgets are not
                // credited to the widget around them.
                for (QDomElement p = e.firstChildElement("property"); !p.isNull();
                     p = p.nextSiblingElement("property"))
                    o.properties[p.attribute("name")] = propertyText(p.firstChildElement());
                for (QDomElement item = e.firstChildElement("item"); !item.isNull();
                     item = item.nextSiblingElement("item"))
                    o.items << item.firstChildElement("property").text();
                const QDomElement parent = e.parentNode().toElement();
                // Only the items of a grid carry a row. An object in a box layout, such as
                // applyButton, or one directly inside a widget, such as gridLayout, keeps an empty
                // cell. Spans left out of the form count as 1, so row 0 and column 1 alone give
                // "0,1,1,1".
                if (parent.tagName() == "item" && parent.hasAttribute("row"))
                    o.cell = QStringLiteral("%1,%2,%3,%4")
                                 .arg(parent.attribute("row"), parent.attribute("column"),
                                     parent.attribute("rowspan", "1"),
                                     parent.attribute("colspan", "1"));
            }
        }
        return objects;
    }

    TEST(UIKitStaticsTest, TheStyleSheetEditorFormHasItsWidgetsInTheirCells)
    {
        // Must outlive the reading of the form, which lies in the resource tree that these statics
        // hold.
        UIKitStatics statics;
        QFile file(":/stylesheeteditor.ui");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument form;
        ASSERT_TRUE(form.setContent(&file));
        std::map<QString, FormObject> objects = formObjects(form);

        // The subscript adds an empty entry for an unknown name, so a missing dialog shows up as a
        // wrong class name. The `at` calls below throw when a property is missing.
        const FormObject& dialog = objects["StyleSheetEditor"];
        EXPECT_EQ(dialog.className, "QDialog");
        EXPECT_EQ(dialog.properties.at("windowTitle"), "Style Editor");
        EXPECT_EQ(dialog.properties.at("geometry"), "0 0 445 289");

        struct Expected {
            const char* name;
            const char* className;
            const char* cell;
            const char* text;
        };
        const Expected expected[] = {
            { "gridLayout", "QGridLayout", "", nullptr },
            { "label_7", "QLabel", "0,1,1,1", "Style:" },
            { "styleCombo", "QComboBox", "0,2,1,1", nullptr },
            { "label_8", "QLabel", "0,4,1,1", "Style Sheet:" },
            { "styleSheetCombo", "QComboBox", "0,5,1,1", nullptr },
            { "styleTextEdit", "QTextEdit", "1,0,1,7", nullptr },
            { "hboxLayout", "QHBoxLayout", "2,0,1,7", nullptr },
            { "applyButton", "QPushButton", "", "&Apply" },
        };
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.name);
            // Asked before the subscript, which would otherwise add the missing object and hide
            // that it is not in the form.
            ASSERT_TRUE(objects.count(e.name));
            const FormObject& o = objects[e.name];
            EXPECT_EQ(o.className, e.className);
            EXPECT_EQ(o.cell, e.cell);
            // A null text in the table means that the object's text is not checked.
            if (e.text) {
                EXPECT_EQ(o.properties.at("text"), e.text);
            }
        }
        EXPECT_EQ(objects["gridLayout"].properties.at("spacing"), "6");
        EXPECT_EQ(objects["gridLayout"].properties.at("leftMargin"), "9");
        EXPECT_EQ(objects["hboxLayout"].properties.at("spacing"), "6");
        EXPECT_EQ(objects["hboxLayout"].properties.at("leftMargin"), "0");
        EXPECT_EQ(objects["applyButton"].properties.at("enabled"), "false");
        EXPECT_EQ(objects["styleSheetCombo"].items,
            QStringList({ "Default", "Coffee", "Weird", "Vantorel", "Vantorel light" }));
        // Every built-in sheet but the framework's own two is in the kit's tree under its
        // lower-case name.
        for (const QString& entry : objects["styleSheetCombo"].items.mid(0, 3)) {
            SCOPED_TRACE(entry.toStdString());
            EXPECT_TRUE(QFile::exists(":/qss/" + entry.toLower() + ".qss"));
        }
    }

    TEST(UIKitStaticsTest, WebColoursAreTheCssKeywordsInHueOrder)
    {
        const QString order
            = "Pink, LightPink, HotPink, DeepPink, PaleVioletRed, "
              "MediumVioletRed, LightSalmon, Salmon, DarkSalmon, LightCoral, IndianRed, Crimson, "
              "FireBrick, DarkRed, Red, OrangeRed, Tomato, Coral, DarkOrange, Orange, Gold, "
              "Yellow, "
              "LightYellow, LemonChiffon, LightGoldenrodYellow, PapayaWhip, Moccasin, PeachPuff, "
              "PaleGoldenrod, Khaki, DarkKhaki, Cornsilk, BlanchedAlmond, Bisque, NavajoWhite, "
              "Wheat, BurlyWood, Tan, RosyBrown, SandyBrown, Goldenrod, DarkGoldenrod, Peru, "
              "Chocolate, SaddleBrown, Sienna, Brown, Maroon, DarkOliveGreen, Olive, OliveDrab, "
              "YellowGreen, LimeGreen, Lime, LawnGreen, Chartreuse, GreenYellow, SpringGreen, "
              "MediumSpringGreen, LightGreen, PaleGreen, DarkSeaGreen, MediumSeaGreen, SeaGreen, "
              "ForestGreen, Green, DarkGreen, MediumAquamarine, Aqua, Cyan, LightCyan, "
              "PaleTurquoise, Aquamarine, Turquoise, MediumTurquoise, DarkTurquoise, "
              "LightSeaGreen, CadetBlue, DarkCyan, Teal, LightSteelBlue, PowderBlue, LightBlue, "
              "SkyBlue, LightSkyBlue, DeepSkyBlue, DodgerBlue, CornflowerBlue, SteelBlue, "
              "RoyalBlue, Blue, MediumBlue, DarkBlue, Navy, MidnightBlue, Lavender, Thistle, Plum, "
              "Violet, Orchid, Fuchsia, Magenta, MediumOrchid, MediumPurple, BlueViolet, "
              "DarkViolet, DarkOrchid, DarkMagenta, Purple, Indigo, DarkSlateBlue, SlateBlue, "
              "MediumSlateBlue, White, Snow, Honeydew, MintCream, Azure, AliceBlue, GhostWhite, "
              "WhiteSmoke, Seashell, Beige, OldLace, FloralWhite, Ivory, AntiqueWhite, Linen, "
              "LavenderBlush, MistyRose, Gainsboro, LightGray, Silver, DarkGray, Gray, DimGray, "
              "LightSlateGray, SlateGray, DarkSlateGray, Black";
        const QStringList names = order.split(", ");
        // Both sizes are asserted before the loop, which uses one index for the two lists and
        // would run past the shorter one.
        ASSERT_EQ(names.size(), 140);
        UIKitStatics statics;
        ASSERT_EQ(statics.webColors.size(), size_t(names.size()));
        for (size_t i = 0; i < statics.webColors.size(); ++i) {
            const WebColor& entry = statics.webColors[i];
            SCOPED_TRACE(names[int(i)].toStdString());
            EXPECT_EQ(entry.name, names[int(i)]);
            // Qt's own value of the CSS keyword, opaque.
            EXPECT_EQ(entry.color, QColor::fromString(entry.name));
            EXPECT_EQ(entry.color.alpha(), 255);
        }
        // Two entries, Pink and DarkSlateGray, are compared with plain numbers, because the loop
        // above takes its expected values from Qt's name table. Index 138 is the last but one of
        // 140.
        EXPECT_EQ(statics.webColors[0].color, QColor(255, 192, 203));
        EXPECT_EQ(statics.webColors[138].color, QColor(47, 79, 79));
    }

    TEST(UIKitStaticsTest, ConstantsHoldTheirLoadTimeValues)
    {
        UIKitStatics statics;
        // Adjacent literals are joined without a separator, so the sheet must have nothing between
        // its two rules.
        EXPECT_EQ(statics.spinBoxStyleSheet,
            "QAbstractSpinBox::up-button { width: 11px; border-radius: 0; }"
            "QAbstractSpinBox::down-button { width: 11px; border-radius: 0; }");
        EXPECT_EQ(statics.green.rgba(), qRgba(64, 250, 64, 255));
        EXPECT_EQ(statics.translucentBlack.rgba(), qRgba(0, 0, 0, 128));
        EXPECT_EQ(statics.translucentGrey.rgba(), qRgba(192, 192, 192, 128));
        EXPECT_EQ(statics.twoBlanks, "  ");
        // The fourth number is the opacity out of 255: 85 is a third, 105 about 41 percent and 70
        // about 27. The order is not by size, so the index matters.
        EXPECT_EQ(statics.translucentWhites[0].rgba(), qRgba(255, 255, 255, 85));
        EXPECT_EQ(statics.translucentWhites[1].rgba(), qRgba(255, 255, 255, 105));
        EXPECT_EQ(statics.translucentWhites[2].rgba(), qRgba(255, 255, 255, 70));
        EXPECT_TRUE(statics.presetRegistry.isEmpty());
        EXPECT_TRUE(statics.collapsedStates.isEmpty());
        EXPECT_FALSE(statics.gridHistory.canUndo());
        EXPECT_FALSE(statics.gridHistory.canRedo());
        EXPECT_FALSE(statics.gridHistory.isSuspended());
    }

    TEST(UIKitStaticsTest, TheGridTimerLivesWithinOneApplication)
    {
        UIKitStatics statics;
        // Becomes null when the timer is deleted, so it can still be asked after the application
        // is gone; a raw pointer would dangle.
        QPointer<QTimer> first = statics.gridTimer();
        ASSERT_FALSE(first.isNull());
        EXPECT_FALSE(first->isActive());
        // A second call must return the same timer, not make another.
        EXPECT_EQ(statics.gridTimer(), first.data());
        // Left running, so that the application is deleted while its timer is active.
        first->start(1000);

        // The application goes: its timer goes with it, and none is made without one.
        VL::Test::deleteApplication();
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(statics.gridTimer(), nullptr);

        // The next application gets a timer that runs on its own event dispatcher.
        VL::Test::createApplication();
        // The statics are still the same object, so they must notice that their first timer is
        // gone and make a new one.
        QTimer* second = statics.gridTimer();
        ASSERT_NE(second, nullptr);
        second->setSingleShot(true);
        QSignalSpy fired(second, &QTimer::timeout);
        second->start(1);
        // Runs an event loop until the signal arrives, for at most five seconds. A timer tied to
        // the deleted application's dispatcher would never fire.
        EXPECT_TRUE(fired.wait(5000));
    }

} // namespace

} // namespace VL
