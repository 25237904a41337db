// The transparency preferences where a user looks for them: behind the transparent half of a
// picture with alpha, the window's view shows the checker of the stored scheme and square size
// from the moment it opens, and the ones picked on the preferences' Transparency page once OK is
// pressed; Cancel leaves it as it was.

#include "OndrixWindowTestSupport.h"

#include "AutoQSettings.h"
#include "SpinBoxCombo.h"
#include "VLDibView.h"
#include "VLPluginApp.h"
#include "WindowWaits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace VL::Test {

namespace ondrix_transparency_grid_test {

    class OndrixTransparencyGridTest : public OndrixWindowFixture {
    protected:
        void SetUp() override
        {
            OndrixWindowFixture::SetUp();
            // A 320 x 100 picture whose left half is transparent.
            usePicture(320, 100, true);
        }

        /// Waits until the view shows `expected`; the last look when it never does.
        QString waitForChecker(const QString& expected)
        {
            QString seen;
            (void)QTest::qWaitFor(
                [&] { return (seen = viewChecker(*m_window->getView())) == expected; },
                kHangGuardMs);
            return seen;
        }
        /// Runs the preferences from the gear button: on the Transparency page, `scheme` and
        /// `size` picked, then OK or Cancel clicked.
        void pickOnTransparencyPage(const QString& scheme, int size, bool ok)
        {
            m_asker->answerDialog([=](QDialog& dialog) {
                return ScriptedAsker::runWithin(dialog, [=](QDialog& d) {
                    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                        if (b->text() == QStringLiteral("Transparency"))
                            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                    auto* schemes = d.findChild<QComboBox*>();
                    auto* sizes = d.findChild<SpinBoxCombo*>();
                    ASSERT_NE(schemes, nullptr);
                    ASSERT_NE(sizes, nullptr);
                    schemes->setCurrentIndex(schemes->findText(scheme));
                    sizes->spinBox()->setValue(size);
                    auto* box = d.findChild<QDialogButtonBox*>();
                    ASSERT_NE(box, nullptr);
                    QAbstractButton* button
                        = box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
                    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                });
            });
            auto* gear = m_window->findChild<QToolButton*>(QStringLiteral("preferencesButton"));
            ASSERT_NE(gear, nullptr);
            QTest::mouseClick(gear, Qt::LeftButton, {}, gear->rect().center());
        }
    };

    TEST_F(OndrixTransparencyGridTest, TheViewShowsTheStoredSchemeAndThePreferencesPickedOnOk)
    {
        {
            // "Red" in squares of 32, as the preferences of an earlier session stored it.
            AutoQSettings store;
            store.beginGroup(QStringLiteral("Preferences/Transparency"));
            store.setValue(QStringLiteral("Checker size"), 32);
            store.setValue(QStringLiteral("Color1"), 0xFFFFFFFFu);
            store.setValue(QStringLiteral("Color2"), 0xFFFFC0C0u);
        }
        open();
        ASSERT_TRUE(waitForIdle());
        m_window->getView()->setSplit_ShowOrig();
        EXPECT_EQ(waitForChecker(QStringLiteral("#ffc0c0 #ffffff 32")),
            QStringLiteral("#ffc0c0 #ffffff 32"));

        struct Case {
            const char* name;
            const char* scheme;
            int size;
            bool ok;
            const char* shows;
        };
        const Case cases[] = {
            { "Dark Grey in 8, OK", "Dark Grey", 8, true, "#404040 #808080 8" },
            { "Blue in 20, Cancel", "Blue", 20, false, "#404040 #808080 8" },
            { "Green in 4, OK", "Green", 4, true, "#c0ffc0 #ffffff 4" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            pickOnTransparencyPage(QString::fromLatin1(c.scheme), c.size, c.ok);
            EXPECT_EQ(waitForChecker(QString::fromLatin1(c.shows)), QString::fromLatin1(c.shows));
        }
    }

} // namespace ondrix_transparency_grid_test

} // namespace VL::Test
