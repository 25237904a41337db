// The fading controls: the button's pointer handling and painting opacity, hiding after a
// fade-out, the icon widget, and the synchroniser's shared animation.

#include "FadeButton.h"
#include "FadeControlSynchronizer.h"
#include "FadeIconWidget.h"
#include "OpacityAnimation.h"
#include "TestScreenshots.h"
#include "WidgetPixels.h"
#include "WindowWaits.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace VL {

namespace fade_controls_test {

    // Buttons, icon widgets and the synchroniser are exercised through the opacity animation that
    // each control carries. Tests either set its opacity outright or let it run and wait, then
    // read the result back as the highest alpha among the widget's own pixels. Pointer events act
    // on the animation's autoFadeOut flag, which decides whether a shown control may fade out by
    // itself. Registering with a synchroniser replaces a control's own animation with the shared
    // one, so one fade drives the whole group and the control depends on the synchroniser's
    // lifetime. The application object comes from the environment registered in
    // FadesTestSupport.cpp.
    QPixmap solidPixmap(int w, int h)
    {
        QPixmap pixmap(w, h);
        pixmap.fill(QColor(30, 160, 60));
        return pixmap;
    }

    /// The highest alpha of the widget's pixels: opaque content painted at opacity o gives
    /// about 255 * o.
    int highestAlpha(QWidget* widget)
    {
        const QImage image = VL::Test::grabOwnPixels(widget);
        // A picture that is fully transparent, or empty, gives 0.
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qAlpha(image.pixel(x, y)));
        return best;
    }

    /// A control that answers as told and counts the questions; a Qt object, so that it can
    /// be destroyed while registered.
    class FakeControl : public QObject, public AbstractFadeControl {
    public:
        explicit FakeControl(bool agrees)
            : m_agrees(agrees)
        {
        }
        // The comma operator counts the question first and then returns the fixed answer, so
        // refusals are counted too.
        bool canFadeIn() override { return ++asked, m_agrees; }
        bool canFadeOut() override { return ++asked, m_agrees; }
        // Only keeps the pointer and connects nothing, so a test can see which animation was
        // handed over without the fade acting on this object.
        void setAnimation(OpacityAnimation* animation) override { m_animation = animation; }
        int asked = 0;

    private:
        bool m_agrees;
    };

    TEST(FadeButtonTest, PixmapSetsIconAndFixedSizeAndNullSetsNeither)
    {
        const QPixmap pixmap = solidPixmap(24, 18);
        FadeButton withPixmap(&pixmap);
        EXPECT_EQ(withPixmap.iconSize(), QSize(24, 18));
        EXPECT_EQ(withPixmap.minimumSize(), QSize(24, 18));
        EXPECT_EQ(withPixmap.maximumSize(), QSize(24, 18));
        EXPECT_FALSE(withPixmap.icon().isNull());
        EXPECT_EQ(withPixmap.focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(withPixmap.cursor().shape(), Qt::PointingHandCursor);
        EXPECT_NE(withPixmap.animation(), nullptr);

        const QPixmap empty;
        // A null pointer and a pointer to a null pixmap must end alike. QWIDGETSIZE_MAX is Qt's
        // default upper bound, so finding it shows that no fixed size was set; the Fixed policy
        // applies all the same.
        for (const QPixmap* none : { static_cast<const QPixmap*>(nullptr), &empty }) {
            FadeButton button(none);
            EXPECT_TRUE(button.icon().isNull());
            EXPECT_EQ(button.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        }
    }

    TEST(FadeButtonTest, PointerDecidesTheAutoFadeOut)
    {
        const QPixmap pixmap = solidPixmap(20, 20);
        FadeButton button(&pixmap);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        OpacityAnimation* animation = button.animation();
        const QPoint inside(10, 10);

        struct Case {
            const char* name;
            QPoint releaseAt;
            bool autoFadeOut;
        };
        const Case cases[] = {
            { "released inside", inside, false },
            { "released outside", QPoint(-15, 40), true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Turned on anew for each case, so that the false seen after the press can only come
            // from the press.
            animation->setAutoFadeOut(true);
            QTest::mousePress(&button, Qt::LeftButton, {}, inside);
            EXPECT_FALSE(animation->autoFadeOut());
            EXPECT_FALSE(button.canFadeOut()) << "a pressed button stays";
            QTest::mouseRelease(&button, Qt::LeftButton, {}, c.releaseAt);
            // The button is 20 by 20: a release at (10, 10) lies on it and leaves the flag off,
            // while one at (-15, 40) lies outside and turns it on again.
            EXPECT_EQ(animation->autoFadeOut(), c.autoFadeOut);
            EXPECT_TRUE(button.canFadeOut());
        }

        // The events are built by hand and sent directly, so this part does not depend on where
        // the real cursor is.
        QEnterEvent enter(
            inside, button.mapToGlobal(QPointF(inside)), button.mapToGlobal(QPointF(inside)));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &enter);
        EXPECT_FALSE(animation->autoFadeOut());
        QApplication::sendEvent(&button, &leave);
        EXPECT_TRUE(animation->autoFadeOut());
        // Leaving while pressed keeps the button up.
        QTest::mousePress(&button, Qt::LeftButton, {}, inside);
        QApplication::sendEvent(&button, &leave);
        EXPECT_FALSE(animation->autoFadeOut());
        // Ends the press, as a leave event turns the flag on only for a button that is not held
        // down. The release is inside, so the flag is still off here and the next leave has to set
        // it.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, inside);

        // Reached while it fades out, the button comes back instead of vanishing under the
        // pointer.
        QApplication::sendEvent(&button, &leave);
        // A fade-out from 1.0 lasts 500 ms, which leaves time to catch it below 0.9 and before
        // zero, where the button would hide.
        animation->setOpacity(1.0);
        animation->fadeOut();
        ASSERT_TRUE(QTest::qWaitFor([&] { return animation->opacity() < 0.9; }));
        QApplication::sendEvent(&button, &enter);
        EXPECT_TRUE(animation->isFadingIn());
        EXPECT_FALSE(animation->autoFadeOut());
        // Visibility is judged only after the animation has stopped, because hiding happens at the
        // end of a fade-out. Checking earlier would pass even if the fade-out had carried on.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return animation->state() != QAbstractAnimation::Running; }));
        EXPECT_EQ(animation->opacity(), 1.0);
        EXPECT_TRUE(button.isVisible()) << "the button vanished under the pointer";
    }

    TEST(FadeButtonTest, PaintsAtEightyFivePercentAwayFromTheCursorOrDisabled)
    {
        // No icon: the style's panel alone, painted in one layer, so that its most opaque
        // pixel shows the painter's opacity.
        FadeButton button(nullptr);
        button.resize(30, 30);
        button.move(100, 100);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        // The button is 30 by 30, so (15, 15) is its centre and (200, 200) is well outside it.
        const QPoint over = button.mapToGlobal(QPoint(15, 15));
        const QPoint away = button.mapToGlobal(QPoint(200, 200));

        struct Case {
            const char* name;
            QPoint cursor;
            bool enabled;
            bool pressed;
            double opacity;
            double painted;
        };
        // The last column is the opacity, multiplied by 0.85 unless the button is enabled and
        // either pressed or under the cursor. Half faded and away gives 0.5 * 0.85 = 0.425, an
        // alpha of about 108.
        const Case cases[] = {
            { "under the cursor", over, true, false, 1.0, 1.0 },
            { "away", away, true, false, 1.0, 0.85 },
            { "pressed, cursor away", away, true, true, 1.0, 1.0 },
            { "disabled under the cursor", over, false, false, 1.0, 0.85 },
            { "half faded under the cursor", over, true, false, 0.5, 0.5 },
            { "half faded away", away, true, false, 0.5, 0.425 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            button.setEnabled(c.enabled);
            button.animation()->setOpacity(c.opacity);
            // The press has to last until the pixels are grabbed, since being held down is what
            // keeps the button at full opacity with the cursor elsewhere.
            if (c.pressed)
                QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(15, 15));
            QCursor::setPos(c.cursor);
            // The button knows the pointer from the enter and leave events the move brings.
            ASSERT_TRUE(QTest::qWaitFor([&] { return button.underMouse() == (c.cursor == over); }));
            // For 0.85 the expected value is 216.75, so whole alphas from 215 to 218 pass; the
            // margin takes up rounding in the painting.
            EXPECT_NEAR(highestAlpha(&button), 255 * c.painted, 2);
            // Without the release the next case would start with the button still down and would
            // paint at full opacity.
            if (c.pressed)
                QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(15, 15));
        }
    }

    TEST(FadeButtonTest, AFadeOutToZeroHidesAndAFadeInShowsAgain)
    {
        const QPixmap pixmap = solidPixmap(10, 10);
        FadeButton button(&pixmap);
        FadeIconWidget icon(pixmap);
        // The pointer away from both: a button it reaches while it fades out comes back.
        QCursor::setPos(QPoint(500, 400));
        for (QWidget* widget : { static_cast<QWidget*>(&button), static_cast<QWidget*>(&icon) }) {
            SCOPED_TRACE(widget->metaObject()->className());
            // QWidget knows nothing of the fade interface, so the cast goes sideways through the
            // object's real type. That lets one loop body serve both classes.
            auto* control = dynamic_cast<AbstractFadeControl*>(widget);
            widget->show();
            control->animation()->setOpacity(0.1); // a 50 ms fade-out
            control->fadeOut();
            ASSERT_TRUE(QTest::qWaitFor([&] { return widget->isHidden(); }, VL::Test::kHangGuardMs))
                << "waited for the fade-out to hide it";
            // The widget hides only once the opacity has arrived at zero, not when the fade-out
            // begins.
            EXPECT_EQ(control->animation()->opacity(), 0.0);

            // The argument arrives as the animation's autoFadeOut flag. The fade-in itself shows
            // the hidden widget again, at once and not at its end.
            control->fadeIn(false);
            EXPECT_TRUE(widget->isVisible());
            EXPECT_FALSE(control->animation()->autoFadeOut());
            EXPECT_TRUE(control->animation()->isFadingIn());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return control->animation()->opacity() == 1.0; }, VL::Test::kHangGuardMs))
                << "waited for the fade-in to end";
            control->animation()->setAutoFadeOut(true);
        }
    }

    TEST(FadeIconWidgetTest, PaintsCentredAtTheAnimationsOpacity)
    {
        const QPixmap pixmap = solidPixmap(6, 4);
        FadeIconWidget icon(pixmap);
        EXPECT_EQ(icon.size(), QSize(6, 4));
        // Without mouse tracking Qt delivers moves only while a button is held, and a pointer
        // merely resting on the icon would not turn the flag off.
        EXPECT_TRUE(icon.hasMouseTracking());
        struct Case {
            double opacity;
            int alpha;
        };
        // 0.4 * 255 is 102. The icon has no cursor-dependent factor like the button's, so its
        // alpha follows the opacity alone.
        for (const Case& c : { Case { 1.0, 255 }, Case { 0.4, 102 }, Case { 0.0, 0 } }) {
            SCOPED_TRACE(c.opacity);
            icon.animation()->setOpacity(c.opacity);
            EXPECT_NEAR(highestAlpha(&icon), c.alpha, 1);
        }

        // The pointer: over it the flag is off, leaving turns it on; moves go on to the
        // parent.
        OpacityAnimation* animation = icon.animation();
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&icon, &move);
        // Events start out accepted, so false shows that the widget ignored the move, which is
        // what makes Qt offer it to the parent.
        EXPECT_FALSE(move.isAccepted());
        EXPECT_FALSE(animation->autoFadeOut());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&icon, &leave);
        EXPECT_TRUE(animation->autoFadeOut());
    }

    TEST(FadeControlsTest, Screenshot)
    {
        // A button at rest (85 % away from the cursor) and icons at full and half opacity.
        QWidget panel;
        auto* layout = new QHBoxLayout(&panel);
        QPixmap picture(24, 24);
        picture.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the pixmap before
            // the controls take their picture from it.
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(221, 167, 0));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(2, 2, 20, 20));
        }
        auto* button = new FadeButton(&picture);
        auto* full = new FadeIconWidget(picture);
        auto* half = new FadeIconWidget(picture);
        // The three are created without a parent; adding them to the layout gives them to the
        // panel, which deletes them when it goes out of scope.
        for (QWidget* w : { static_cast<QWidget*>(button), static_cast<QWidget*>(full),
                 static_cast<QWidget*>(half) })
            layout->addWidget(w);
        // A new animation stands at 0.0, so without these calls the controls would be transparent
        // in the picture.
        button->animation()->setOpacity(1.0);
        full->animation()->setOpacity(1.0);
        half->animation()->setOpacity(0.5);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // Moves the pointer off the panel; a button under it would paint at full opacity instead
        // of its resting 85 %.
        QCursor::setPos(panel.mapToGlobal(QPoint(-50, -50)));

        const QImage shot = VL::Test::saveScreenshot(&panel, QStringLiteral("fade-controls.png"));
        EXPECT_NEAR(highestAlpha(half), 128, 2);
        // The disc in its own colour at full opacity, faded over the ground at half opacity and
        // on the button at rest.
        const QColor disc(221, 167, 0);
        // A disc 20 pixels across covers about 314 pixels. Asking for 200 leaves room for the
        // blended pixels of its smooth edge.
        EXPECT_GE(VL::Test::pixelsOf(shot.copy(VL::Test::placeOf(full, &panel)), disc, 4), 200);
        for (QWidget* faded : { static_cast<QWidget*>(half), static_cast<QWidget*>(button) }) {
            const QImage place = shot.copy(VL::Test::placeOf(faded, &panel));
            // Blending shifts the colour by more than the tolerance of 4, so no pixel may match.
            // An empty place would pass this too, which is why marks are asked for as well.
            EXPECT_EQ(VL::Test::pixelsOf(place, disc, 4), 0);
            EXPECT_TRUE(VL::Test::marksIn(place, place.rect(), 200));
        }
    }

    TEST(FadeControlSynchronizerTest, SharesOneAnimation)
    {
        FadeControlSynchronizer sync;
        const QPixmap pixmap = solidPixmap(10, 10);
        FadeButton button(&pixmap);
        FadeIconWidget icon(pixmap);
        // Taken before registering, because animation() returns the shared one afterwards. The
        // button's first animation must outlive the exchange, as its opacity is read further down.
        OpacityAnimation* own = button.animation();
        sync.addControl(&button);
        sync.addControl(&icon);
        // A null control is passed over and leaves the group usable.
        sync.addControl(nullptr);
        ASSERT_NE(sync.animation(), nullptr);
        EXPECT_EQ(button.animation(), sync.animation());
        EXPECT_EQ(icon.animation(), sync.animation());
        EXPECT_NE(own, sync.animation());

        sync.fadeIn(true);
        EXPECT_TRUE(button.isVisible());
        EXPECT_TRUE(icon.isVisible());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return sync.animation()->opacity() == 1.0; }, VL::Test::kHangGuardMs))
            << "waited for the shared fade-in to end";
        EXPECT_EQ(own->opacity(), 0.0) << "the button's own animation is no longer driven";
        // The icon is measured because its alpha is 255 wherever the cursor is; the button could
        // show 85 %.
        EXPECT_EQ(highestAlpha(&icon), 255);

        sync.fadeOut();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return button.isHidden() && icon.isHidden(); }, VL::Test::kHangGuardMs))
            << "waited for the shared fade-out to hide both";
    }

    TEST(FadeControlSynchronizerTest, StopsAtTheFirstRefusalAndAnswersTrueWhenEmpty)
    {
        FadeControlSynchronizer empty;
        // With nobody to refuse, the answer is yes. This differs from a synchroniser without an
        // animation, which answers no.
        EXPECT_TRUE(empty.canFadeIn());
        EXPECT_TRUE(empty.canFadeOut());

        FadeControlSynchronizer sync;
        FakeControl first(true), refusing(false), last(true);
        // Controls are asked in the order they were added, so the one placed after the refusing
        // control shows whether the asking stopped there.
        for (FakeControl* control : { &first, &refusing, &last })
            sync.addControl(control);
        // Registration does not depend on the answers: the shared animation reaches controls on
        // both sides of the one that refuses.
        EXPECT_EQ(last.animation(), sync.animation());
        EXPECT_FALSE(sync.canFadeIn());
        EXPECT_EQ(first.asked, 1);
        EXPECT_EQ(refusing.asked, 1);
        EXPECT_EQ(last.asked, 0);
        sync.fadeIn(true);
        // One refusal holds back the whole group, including the control that had already agreed.
        EXPECT_EQ(sync.animation()->state(), QAbstractAnimation::Stopped);

        // Without an animation nothing is asked and nothing registers.
        FadeControlSynchronizer bare;
        bare.setAnimation(nullptr);
        FakeControl asked(true);
        bare.addControl(&asked);
        EXPECT_EQ(asked.animation(), nullptr);
        EXPECT_FALSE(bare.canFadeIn());
        EXPECT_EQ(asked.asked, 0);
    }

    TEST(FadeControlSynchronizerTest, ADestroyedControlLeavesTheList)
    {
        FadeControlSynchronizer sync;
        FakeControl kept(true);
        // Held by pointer so that it can be destroyed while still registered. A plain Qt object
        // and a real button are both tried.
        auto refusing = std::make_unique<FakeControl>(false);
        const QPixmap pixmap = solidPixmap(10, 10);
        auto button = std::make_unique<FadeButton>(&pixmap);
        sync.addControl(&kept);
        sync.addControl(refusing.get());
        sync.addControl(button.get());
        EXPECT_FALSE(sync.canFadeIn());

        refusing.reset();
        button.reset();
        // The refusing control decided the earlier answer, so true shows that it is no longer
        // asked. A pointer left in the list would be used after its object was deleted.
        EXPECT_TRUE(sync.canFadeIn());
        sync.fadeIn(true);
        EXPECT_TRUE(sync.animation()->isFadingIn());
        sync.animation()->stop();
    }

    TEST(FadeControlSynchronizerTest, ControlsForgetAnAnimationThatDies)
    {
        const QPixmap pixmap = solidPixmap(10, 10);
        FadeButton button(&pixmap);
        {
            // The inner block makes the synchroniser, and the shared animation with it, die before
            // the button does.
            FadeControlSynchronizer sync;
            sync.addControl(&button);
        }
        // The button's pointer becomes null instead of dangling. It does not go back to the
        // animation it had before registering.
        EXPECT_EQ(button.animation(), nullptr);
        EXPECT_FALSE(button.canFadeIn());
        // With no animation both calls must simply return.
        button.fadeIn(true);
        button.fadeOut();
        // A button without an animation still paints; it is not treated as having opacity zero.
        EXPECT_GT(highestAlpha(&button), 0);
    }

} // namespace

} // namespace VL
