// A guide arrow never arms its automatic fade-out when the pointer leaves it, where the
// fading icon it is made from does; a faded-in arrow's screenshot.

#include "GuidePointerWidget.h"

#include "CachedPixmap.h"
#include "DarkSheetScope.h"
#include "HeadersTestSupport.h"
#include "OpacityAnimation.h"
#include "TestScreenshots.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace VL {

namespace guide_pointer_widget_test {

    QPixmap arrow() { return VL_LoadCachedPixmap(QStringLiteral(":/images/guide_arrow1.png")); }

    TEST(GuidePointerWidgetTest, LeavingNeverArmsTheFadeOut)
    {
        struct Case {
            const char* name;
            std::unique_ptr<FadeIconWidget> widget;
            bool armedAfterLeaving;
        };
        Case cases[] = {
            { "fading icon", std::make_unique<FadeIconWidget>(arrow()), true },
            { "guide arrow", std::make_unique<GuidePointerWidget>(arrow()), false },
        };
        for (Case& c : cases) {
            SCOPED_TRACE(c.name);
            OpacityAnimation* animation = c.widget->animation();
            ASSERT_NE(animation, nullptr);
            EXPECT_EQ(c.widget->size(), arrow().size());
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(c.widget.get(), &enter);
            EXPECT_FALSE(animation->autoFadeOut());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(c.widget.get(), &leave);
            EXPECT_EQ(animation->autoFadeOut(), c.armedAfterLeaving);
        }
    }

    TEST(GuidePointerWidgetTest, Screenshot)
    {
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        VL::Test::HeaderTestWindow window;
        window.resize(300, 200);
        auto* pointer = new GuidePointerWidget(arrow(), &window);
        pointer->move(40, 40);
        pointer->hide();
        pointer->fadeIn(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pointer->animation()->opacity() >= 1.0; }, 3000));
        EXPECT_FALSE(pointer->isHidden());
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&window, QStringLiteral("GuidePointerWidget.png"));
        // The arrow covers about half of its box.
        EXPECT_TRUE(VL::Test::marksIn(
            shot, VL::Test::placeOf(pointer), pointer->width() * pointer->height() / 3));
    }

} // namespace

} // namespace VL
