// The panel header: its buttons with and without an accessor and on either background, and a
// screenshot of the product's two headers.

#include "ControlsHeaderOX.h"

#include "Controls_OX_Rendering.h"
#include "DarkSheetScope.h"
#include "DynSettingsAccessor.h"
#include "HeadersTestSupport.h"
#include "Settings.h"
#include "TestScreenshots.h"
#include "VantorelStyle.h"

#include <QCheckBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace VL {

namespace controls_header_ox_test {

    // Builds the header three times over one rendering panel and varies the accessor and the
    // background. The presets button depends on the accessor alone, and the info image on the
    // background alone.
    TEST(ControlsHeaderOXTest, CarriesPresetsResetAndInfoOnly)
    {
        VL::Test::HeaderTestWindow window;
        auto* panel
            = new Controls_OX_Rendering(window.getSettings()->getChild("Rendering", 0), &window);
        struct Case {
            const char* name;
            bool withAccessor;
            bool darkBackground;
            const char* infoImage;
        };
        const Case cases[] = {
            { "product header", true, true, "info_icon_small.png" },
            { "light background", true, false, "info_icon_small_dark.png" },
            { "no accessor", false, true, "info_icon_small.png" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            DynSettingsAccessor* accessor
                = c.withAccessor ? new DynSettingsAccessor(panel, "Rendering") : nullptr;
            ControlsHeaderOX header(
                QStringLiteral("Rendering settings"), QPixmap(), accessor, c.darkBackground);
            // Comparing two booleans checks both directions: the button must exist with an
            // accessor and must be missing without one.
            EXPECT_EQ(header.presetsButton() != nullptr, c.withAccessor);
            ASSERT_NE(header.resetButton(), nullptr);
            ASSERT_NE(header.infoButton(), nullptr);
            EXPECT_EQ(header.checkBox(), nullptr);
            EXPECT_EQ(header.closeButton(), nullptr);
            EXPECT_EQ(header.arrowStack(), nullptr);
            // Neither image name is contained in the other, since "small" is followed by "." in
            // one and by "_dark" in the other, so a header with the wrong image can't pass.
            EXPECT_TRUE(header.infoButton()->styleSheet().contains(
                QStringLiteral(":/images/") + QLatin1String(c.infoImage)));
            // The meta-object reports this name only if the class has its own Q_OBJECT; otherwise
            // it would give the nearest base class that has one.
            EXPECT_STREQ(header.metaObject()->className(), "VL::ControlsHeaderOX");
        }
    }

    TEST(ControlsHeaderOXTest, Screenshot)
    {
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        VL::Test::HeaderTestWindow window;
        auto* panel
            = new Controls_OX_Rendering(window.getSettings()->getChild("Rendering", 0), &window);
        // The panel only backs the two accessors; the picture is taken of the strip, a separate
        // top-level widget.
        panel->hide();
        // Declared after the window, so the strip and its headers are destroyed before the window.
        QWidget strip;
        auto* column = new QVBoxLayout(&strip);
        auto* generator = new ControlsHeaderOX(QStringLiteral("Generator settings"), QPixmap(),
            new DynSettingsAccessor(panel, "Rendering"), true, &strip);
        // Fixed sizes keep the layout from stretching the headers, so each is drawn 36 high and at
        // its own width.
        generator->setFixedSize(286, 36);
        auto* rendering = new ControlsHeaderOX(QStringLiteral("Rendering settings"),
            QPixmap(QStringLiteral(":/images/rendering_icon.png")),
            new DynSettingsAccessor(panel, "Rendering"), true, &strip);
        rendering->setFixedSize(260, 36);
        column->addWidget(generator);
        column->addWidget(rendering);
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&strip, QStringLiteral("ControlsHeaderOX.png"));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, &strip));
        EXPECT_TRUE(VL::Test::textsFit(&strip));
    }

} // namespace

} // namespace VL
