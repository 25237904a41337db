// Removing a colour or a palette in the full palette panel chooses no colour: the colour the
// user has stays the chosen one. (A removed colour leaves no colour current; a removed
// palette shows the palette the model keeps current.)

#include "PaletteOptions.h"

#include "PaletteUITestSupport.h"

#include "DropToolButton.h"
#include "PaletteSwatchesToolbar.h"
#include "PaletteToolbar.h"

#include <QSignalSpy>
#include <QToolButton>

namespace VL::Test {

namespace palette_removal_test {

    class PaletteRemovalTest : public PaletteFixture { };

    /// The shown palette's colour named `name`, made current as a click on it does.
    void chooseColour(PanelHost& host, const QString& name)
    {
        ColorPresetModel* colours = host.panel->colorModel();
        ASSERT_NE(colours, nullptr);
        const QModelIndex index = colours->index(colours->indexOfName(name), 0);
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        host.panel->view()->setCurrentIndex(index);
        ASSERT_EQ(colours->currentPreset()->name(), name);
    }


TEST_F(PaletteRemovalTest, RemovingAColourOrAPaletteChoosesNoColour)
{
    struct Case {
        const char* what;
        const char* chosen;  ///< the colour chosen before the removal
        bool palette;        ///< the palette is removed, else the chosen colour
    };
    const Case cases[] = {
        { "a colour between others", "Red 0", false },
        { "the last colour", "Sky", false },
        { "the palette", "Red 1", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        palettes.clear();
        addPalette(QStringLiteral("A"));
        addPalette(QStringLiteral("B"));
        palettes.setCurrent(0, false);
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        QSignalSpy chosen(host.panel, &PaletteOptions::colorSelected);
        chooseColour(host, QString::fromLatin1(c.chosen));
        ASSERT_EQ(chosen.count(), 1) << "a click chooses the colour";

        ScriptedAsker asker;
        asker.answer(QMessageBox::Yes);
        if (c.palette)
            host.panel->toolbar()->deleteButton()->click();
        else
            host.panel->swatchesToolbar()->deleteButton()->click();
        ASSERT_EQ(asker.questions.size(), 1);
        EXPECT_EQ(chosen.count(), 1) << "the removal chose no colour";

        ColorPresetModel* colours = host.panel->colorModel();
        ASSERT_NE(colours, nullptr);
        if (c.palette) {
            EXPECT_EQ(palettes.currentPreset()->name(), QStringLiteral("B"));
        } else {
            EXPECT_EQ(colours->indexOfName(QString::fromLatin1(c.chosen)), -1);
            EXPECT_EQ(colours->currentPreset(), nullptr);
            EXPECT_FALSE(host.panel->view()->currentIndex().isValid());
        }
    }
}

} // namespace

} // namespace VL::Test
