// The preferences dialog as a user opens it from the product window's gear button, under the
// window's style sheet: the column shows both page buttons with their pictures, the first
// checked, each button shows its page, and nothing of it makes Qt warn.

#include "OndrixWindowTestSupport.h"

#include "TestScreenshots.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QImage>
#include <QPixmap>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace VL::Test {

namespace ondrix_preferences_dialog_test {

    /// Records every Qt warning while it lives, in place of the program's handler.
    class WarningRecorder {
    public:
        WarningRecorder()
        {
            s_warnings.clear();
            m_previous = qInstallMessageHandler(record);
        }
        ~WarningRecorder() { qInstallMessageHandler(m_previous); }
        WarningRecorder(const WarningRecorder&) = delete;
        WarningRecorder& operator=(const WarningRecorder&) = delete;

        const std::vector<std::string>& warnings() const { return s_warnings; }

    private:
        static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
        {
            // The offscreen platform's notes on window features it lacks are no fault here.
            if (message.startsWith(QLatin1String("This plugin does not support")))
                return;
            if (type != QtDebugMsg && type != QtInfoMsg)
                s_warnings.push_back(message.toStdString());
        }

        static inline std::vector<std::string> s_warnings;
        QtMessageHandler m_previous;
    };

    /// How many pixels of `area` differ from the colour at the left end of their row by more
    /// than 40 in some channel: the row's ground (flat or a vertical gradient) counts nothing.
    int markedPixels(const QImage& image, const QRect& area)
    {
        int marked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor ground = image.pixelColor(area.left(), y);
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - ground.red()) > 40
                    || std::abs(c.green() - ground.green()) > 40
                    || std::abs(c.blue() - ground.blue()) > 40)
                    ++marked;
            }
        }
        return marked;
    }

    using OndrixPreferencesDialogTest = OndrixWindowFixture;

    TEST_F(OndrixPreferencesDialogTest, TheGearOpensBothPagesWithTheirButtonsAndNoWarning)
    {
        const WarningRecorder recorder;
        OndrixMainWnd& window = open();
        auto* gear = window.findChild<QToolButton*>(QStringLiteral("preferencesButton"));
        ASSERT_NE(gear, nullptr);
        ASSERT_TRUE(gear->isVisible());

        struct Page {
            const char* title;
            const char* icon;
            const char* pageClass;
            const char* screenshot;
        };
        const Page pages[] = {
            { "General", ":/images/preferences_cog.png", "VL::Preferences_General",
                "preferences_from_the_gear_general.png" },
            { "Transparency", ":/images/transparency_grid.png", "VL::Preferences_TransparencyGrid",
                "preferences_from_the_gear_transparency.png" },
        };
        bool ran = false;
        m_asker->answerDialog([&](QDialog& shown) {
            return ScriptedAsker::runWithin(shown, [&](QDialog& d) {
                QDialog* dialog = &d;
                ASSERT_TRUE(dialog->inherits("VL::PreferencesDlg"));
                auto* group = dialog->findChild<QButtonGroup*>();
                auto* stack = dialog->findChild<QStackedWidget*>();
                ASSERT_NE(group, nullptr);
                ASSERT_NE(stack, nullptr);
                ran = true;
                EXPECT_EQ(dialog->parentWidget(), &window);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
                const QList<QAbstractButton*> buttons = group->buttons();
                ASSERT_EQ(buttons.size(), 2);
                EXPECT_TRUE(group->button(0)->isChecked());
                EXPECT_EQ(stack->currentIndex(), 0);
                QWidget* column = buttons[0]->parentWidget();
                const QRect columnRect = column->rect();
                for (int i = 0; i < 2; ++i) {
                    SCOPED_TRACE(pages[i].title);
                    QAbstractButton* button = group->button(i);
                    ASSERT_NE(button, nullptr);
                    EXPECT_EQ(button->text(), QLatin1String(pages[i].title));
                    EXPECT_EQ(button->parentWidget(), column);
                    const QPixmap icon(QLatin1String(pages[i].icon));
                    ASSERT_FALSE(icon.isNull());
                    // The button is whole, inside the column, as high as its picture needs.
                    EXPECT_TRUE(button->isVisible());
                    EXPECT_EQ(button->height(), icon.height() + 40);
                    EXPECT_GE(button->width(), icon.width());
                    EXPECT_TRUE(columnRect.contains(button->geometry()))
                        << "button at " << button->x() << "," << button->y() << " "
                        << button->width() << "x" << button->height() << ", column "
                        << columnRect.width() << "x" << columnRect.height();

                    QTest::mouseClick(button, Qt::LeftButton);
                    EXPECT_TRUE(button->isChecked());
                    EXPECT_FALSE(group->button(1 - i)->isChecked());
                    ASSERT_EQ(stack->currentIndex(), i);
                    QWidget* page = stack->currentWidget();
                    EXPECT_TRUE(page->inherits(pages[i].pageClass));
                    EXPECT_TRUE(page->isVisible());

                    const QImage shot = dialog->grab().toImage();
                    EXPECT_TRUE(shot.save(screenshotPath(QLatin1String(pages[i].screenshot))));
                    // Both pictures stand in their buttons' upper parts, 10 pixels down.
                    for (int j = 0; j < 2; ++j) {
                        QAbstractButton* shown = group->button(j);
                        const QPoint at = shown->mapTo(dialog, QPoint(0, 0));
                        const QRect iconArea(at.x() + (shown->width() - icon.width()) / 2,
                            at.y() + 10, icon.width(), icon.height());
                        EXPECT_GE(markedPixels(shot, iconArea), icon.width() * icon.height() / 8)
                            << "no picture on the button " << shown->text().toStdString();
                    }
                }
                dialog->reject();
            });
        });
        QTest::mouseClick(gear, Qt::LeftButton);
        EXPECT_TRUE(ran) << "the gear button opened no preferences dialog";
        EXPECT_EQ(m_asker->dialogRuns, 1);
        EXPECT_TRUE(recorder.warnings().empty())
            << recorder.warnings().size()
            << " warnings, the first: " << recorder.warnings().front();
    }

} // namespace

} // namespace VL::Test
