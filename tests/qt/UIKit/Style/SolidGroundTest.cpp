// Plain containers under a style sheet: a ground of one opaque colour over the whole rectangle
// becomes an opaque fill with the same picture; any other ground stays the sheet's.

#include "SolidGround.h"

#include "StyleTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace VL {

namespace solid_ground_test {

    /// A window holding a plain container (named "inner") inside another ("outer"), with a
    /// label in the inner one so that children are painted over the ground too.
    struct Nest {
        QWidget window;
        QWidget* outer = nullptr;
        QWidget* inner = nullptr;

        Nest()
        {
            window.setObjectName(QStringLiteral("window"));
            auto* layout = new QVBoxLayout(&window);
            outer = new QWidget(&window);
            outer->setObjectName(QStringLiteral("outer"));
            layout->addWidget(outer);
            auto* outerLayout = new QVBoxLayout(outer);
            outerLayout->setContentsMargins(6, 6, 6, 6);
            inner = new QWidget(outer);
            inner->setObjectName(QStringLiteral("inner"));
            outerLayout->addWidget(inner);
            auto* innerLayout = new QVBoxLayout(inner);
            innerLayout->addWidget(new QLabel(QStringLiteral("Ground"), inner));
            window.resize(160, 90);
        }
    };

    QImage picture(QWidget& widget) { return widget.grab().toImage(); }

    TEST(SolidGroundTest, OnlyOneOpaqueColourOverTheWholeRectangleBecomesAFill)
    {
        const struct {
            const char* rule;
            bool solid;
        } cases[] = {
            { "QWidget#inner { background-color: rgb(64, 66, 70); }", true },
            { "QWidget#inner { background-color: rgba(64, 66, 70, 200); }", false },
            { "QWidget#inner { background-color: rgb(64, 66, 70); border-radius: 4px; }", false },
            { "QWidget#inner { background-color: rgb(64, 66, 70); border: 1px solid red; }",
                false },
            { "QWidget#inner { background-color: rgb(64, 66, 70); margin: 3px; }", false },
            { "QWidget#inner { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
              "stop: 0 rgb(60, 60, 60), stop: 1 rgb(90, 90, 90)); }",
                false },
            { "QWidget#inner { background: none; }", false },
            { "QWidget#inner:hover { background-color: rgb(90, 90, 90); }", false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.rule);
            qApp->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(20, 120, 40); }")
                + QLatin1String(c.rule));
            Nest nest;
            nest.window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&nest.window));
            EXPECT_EQ(VL_HasSolidGround(nest.inner), c.solid);
            EXPECT_EQ(nest.inner->autoFillBackground(), c.solid);
            // The outer container's ground is the plain green one in every case.
            EXPECT_TRUE(VL_HasSolidGround(nest.outer));

            // The picture is the sheet's own: drawn again with the sheet painting the grounds.
            const QImage filled = picture(nest.window);
            VL_DropSolidGround(nest.inner);
            VL_DropSolidGround(nest.outer);
            EXPECT_EQ(picture(nest.window), filled);
        }
        qApp->setStyleSheet(QString());
    }

    TEST(SolidGroundTest, ANewSheetASizeOrAHiddenWidgetIsLookedAtAgain)
    {
        qApp->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(64, 66, 70); }"));
        Nest nest;
        nest.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&nest.window));
        ASSERT_TRUE(VL_HasSolidGround(nest.inner));

        // A sheet that rounds the inner container's corners takes the fill back.
        qApp->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(64, 66, 70); }"
                                           "QWidget#inner { border-radius: 5px; }"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !VL_HasSolidGround(nest.inner); }));
        EXPECT_FALSE(nest.inner->autoFillBackground());
        EXPECT_TRUE(nest.inner->testAttribute(Qt::WA_StyledBackground));
        EXPECT_TRUE(VL_HasSolidGround(nest.outer));

        // Back to one colour; a resize looks again and keeps it.
        qApp->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(64, 66, 70); }"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return VL_HasSolidGround(nest.inner); }));
        nest.window.resize(200, 120);
        EXPECT_TRUE(QTest::qWaitFor([&] { return nest.inner->width() > 150; }));
        EXPECT_TRUE(VL_HasSolidGround(nest.inner));

        // A hidden container draws the sheet's ground until it is shown again.
        nest.inner->hide();
        qApp->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(70, 70, 70); }"));
        EXPECT_FALSE(VL_HasSolidGround(nest.inner));
        nest.inner->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return VL_HasSolidGround(nest.inner); }));

        // Without a sheet nothing is filled: the containers are see-through as Qt makes them.
        qApp->setStyleSheet(QString());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !VL_HasSolidGround(nest.outer); }));
        EXPECT_FALSE(nest.inner->autoFillBackground());
        EXPECT_FALSE(nest.outer->autoFillBackground());
    }

} // namespace

} // namespace VL
