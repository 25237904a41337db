/*
 * Builds control rows on real, shown Qt widgets and compares the resulting geometry, values and
 * focus with exact numbers. The arrangement tests go through a row helper and a table whose
 * entries carry their own check function. Further tests send key presses and value changes through
 * a row, with and without a panel, to see the spin box, slider and panel timer react. The last one
 * applies the highlight modes to widgets with and without a layout. Since positions are compared
 * in pixels, a host has to be laid out and exposed before its children's geometry is read.
 */
#include "ControlRows.h"

#include "BaseControlsDlg.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace VL {

namespace control_rows_test {

    /// A label, a spin box and a slider laid out on a shown host of the given width.
    struct Row {
        // The children are created without a parent; setting the layout on the host reparents
        // them, so the host's destructor deletes them along with the layout.
        Row(int arrangement, bool withLabel, int labelGap, int width)
        {
            // A null label is passed on as it is and stands for a row without one.
            label = withLabel ? new QLabel(QStringLiteral("Frequency")) : nullptr;
            value = new QSpinBox;
            slider = new QSlider(Qt::Horizontal);
            layout = layoutControlRow(label, value, slider, arrangement, labelGap);
            // The layout has to be in place before show(), because the minimum size hint read
            // there is computed from it.
            host.setLayout(layout);
            show(width);
        }

        void show(int width)
        {
            // The height is held at the minimum so that no spare vertical space gets spread
            // between the children, which would upset the exact gap checks. A width of 0 squeezes
            // the row to its narrowest.
            host.resize(width > 0 ? width : host.minimumSizeHint().width(),
                host.minimumSizeHint().height());
            host.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        }

        QWidget host;
        QLabel* label;
        QSpinBox* value;
        QSlider* slider;
        QLayout* layout;
    };

    // Halves round down: a top of 10 and a height of 25 give 10 + 12 = 22.
    int centreY(const QRect& r) { return r.top() + r.height() / 2; }
    /// The top of a row that holds two widgets centred on its height.
    int rowTop(const QRect& a, const QRect& b) { return std::min(a.top(), b.top()); }

    // One table entry: the arguments for a Row, the expected direction of its outer layout, and a
    // check that runs on the finished row.
    struct ArrangementCase {
        const char* name;
        int arrangement;
        bool withLabel;
        int labelGap;
        int width; ///< 0: the row's minimum width
        bool vertical;
        std::function<void(const Row&)> check;
    };

    TEST(ControlRowsTest, ArrangementsPlaceTheirChildren)
    {
        const ArrangementCase cases[] = {
            { "0: label above [slider, value]", 0, true, 10, 300, true,
                [](const Row& r) {
                    const QRect l = r.label->geometry(), v = r.value->geometry(),
                                s = r.slider->geometry();
                    EXPECT_EQ(l.topLeft(), QPoint(0, 0));
                    // QRect::bottom() is top + height - 1, so the + 1 steps to the first pixel
                    // below the label. The label gap of 10 shows up as 8 px: a label 16 px high
                    // has its bottom at 15, and the row starts at 15 + 1 + 8 = 24.
                    EXPECT_EQ(rowTop(s, v), l.bottom() + 1 + 8);
                    EXPECT_EQ(s.left(), 0);
                    EXPECT_EQ(v.left(), s.right() + 1 + 5);
                    EXPECT_EQ(v.right(), r.host.width() - 1);
                    EXPECT_EQ(centreY(s), centreY(v));
                } },
            { "0: label gap 0 pulls the row up by 2 px", 0, true, 0, 300, true,
                [](const Row& r) {
                    // The same 2 px are taken off a gap of 0, which leaves -2: below a label whose
                    // bottom is 15 the row starts at 14.
                    EXPECT_EQ(rowTop(r.slider->geometry(), r.value->geometry()),
                        r.label->geometry().bottom() + 1 - 2);
                } },
            { "0 without a label: no gap", 0, false, 10, 300, true,
                [](const Row& r) {
                    EXPECT_EQ(rowTop(r.slider->geometry(), r.value->geometry()), 0);
                } },
            { "an unknown arrangement is 0", 7, true, 10, 300, true,
                [](const Row& r) {
                    EXPECT_EQ(rowTop(r.slider->geometry(), r.value->geometry()),
                        r.label->geometry().bottom() + 1 + 8);
                    EXPECT_LT(r.slider->geometry().right(), r.value->geometry().left());
                } },
            { "1: [label, value] above the slider", 1, true, 10, 300, true,
                [](const Row& r) {
                    const QRect l = r.label->geometry(), v = r.value->geometry(),
                                s = r.slider->geometry();
                    EXPECT_EQ(l.left(), 0);
                    EXPECT_EQ(v.right(), r.host.width() - 1) << "the stretch pushes it right";
                    // A loose lower bound: more than 100 px between label and value box can't come
                    // from ordinary spacing, so it shows that the stretch took up the spare width.
                    EXPECT_GT(v.left(), l.right() + 100);
                    EXPECT_EQ(centreY(l), centreY(v));
                    // The slider clears whichever of label and value box reaches lower, then the
                    // gap follows.
                    EXPECT_EQ(s.top(), std::max(l.bottom(), v.bottom()) + 1 + 8);
                    EXPECT_EQ(s.left(), 0);
                    EXPECT_EQ(s.width(), r.host.width());
                } },
            { "1 without a label keeps the gap", 1, false, 10, 300, true,
                [](const Row& r) {
                    // Unlike arrangement 0, the gap survives here, because the value box still
                    // forms a line above the slider.
                    EXPECT_EQ(r.slider->geometry().top(), r.value->geometry().bottom() + 1 + 8);
                } },
            { "2: [label above slider, value]", 2, true, 10, 300, false,
                [](const Row& r) {
                    const QRect l = r.label->geometry(), v = r.value->geometry(),
                                s = r.slider->geometry();
                    EXPECT_EQ(l.topLeft(), QPoint(0, 0));
                    EXPECT_EQ(s.left(), 0);
                    // The label gap separates label and slider inside their own column, while the
                    // value box stands beside that column at the usual 5 px.
                    EXPECT_EQ(s.top(), l.bottom() + 1 + 8);
                    EXPECT_EQ(v.left(), s.right() + 1 + 5);
                    EXPECT_EQ(v.right(), r.host.width() - 1);
                } },
            { "3: [label, slider, value] on one line", 3, true, 10, 300, false,
                [](const Row& r) {
                    const QRect l = r.label->geometry(), v = r.value->geometry(),
                                s = r.slider->geometry();
                    EXPECT_EQ(l.left(), 0);
                    EXPECT_EQ(s.left(), l.right() + 1 + 5) << "no label gap on one line";
                    EXPECT_EQ(v.left(), s.right() + 1 + 5);
                    EXPECT_EQ(centreY(l), centreY(s));
                    EXPECT_EQ(centreY(s), centreY(v));
                } },
            { "3 at its narrowest keeps a 110 px slider", 3, true, 10, 0, false,
                [](const Row& r) { EXPECT_EQ(r.slider->geometry().width(), 110); } },
        };
        for (const ArrangementCase& c : cases) {
            // The checks run inside lambdas, so the trace is what ties a failure to its table
            // entry.
            SCOPED_TRACE(c.name);
            const Row row(c.arrangement, c.withLabel, c.labelGap, c.width);
            // qobject_cast yields null for another layout class; testing both classes pins the
            // outer layout to exactly one direction.
            EXPECT_EQ(qobject_cast<QVBoxLayout*>(row.layout) != nullptr, c.vertical);
            EXPECT_EQ(qobject_cast<QHBoxLayout*>(row.layout) != nullptr, !c.vertical);
            // The checks measure from 0 and from the host's full width, which holds only with zero
            // margins.
            EXPECT_EQ(row.layout->contentsMargins(), QMargins());
            c.check(row);
        }
    }

    // ---- createSpinSliderRow ------------------------------------------------------------

    TEST(ControlRowsTest, SpinSliderRowTiesBothWaysAndRestartsThePanelTimer)
    {
        BaseControlsDlg panel(nullptr);
        auto* spin = new QSpinBox;
        auto* slider = new QSlider(Qt::Horizontal);
        // Gives the focus somewhere to rest outside the row, so that the mnemonic has something to
        // change.
        auto* other = new QSpinBox;
        auto* layout = new QVBoxLayout(&panel);
        layout->addLayout(createSpinSliderRow(&panel, spin, slider, 5, 250, 1,
            QStringLiteral("&Frequency"), QStringLiteral("x "), QString()));
        layout->addWidget(other);
        panel.show();
        panel.activateWindow();
        // Keyboard focus and shortcuts need an active window, so the test stops here if activation
        // fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

        EXPECT_EQ(spin->minimum(), 5);
        EXPECT_EQ(spin->maximum(), 250);
        EXPECT_EQ(slider->minimum(), 5);
        EXPECT_EQ(slider->maximum(), 250);
        EXPECT_EQ(spin->prefix(), QStringLiteral("x "));

        // The label's mnemonic focuses the spin box.
        other->setFocus();
        ASSERT_TRUE(other->hasFocus());
        QTest::keyClick(&panel, Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(spin->hasFocus());

        // Moving the slider sets the spin box and restarts the panel's timer (setting the
        // range moved it from 0 to 5 already).
        panel.flush();
        // The first flush clears what the setup left pending, and this second one proves that the
        // timer is idle. A true result after the key press can then come only from the slider's
        // move.
        ASSERT_FALSE(panel.flush());
        QTest::keyClick(slider, Qt::Key_End);
        EXPECT_EQ(spin->value(), 250);
        EXPECT_TRUE(panel.flush()) << "the timer was not running";

        // Typing in the spin box moves the slider, and through it restarts the timer.
        spin->setFocus();
        // Selecting the old text makes the typed digits replace 250. The first digit alone, 4,
        // lies below the minimum of 5 and is not accepted as a value; 42 is.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("42"));
        EXPECT_EQ(spin->value(), 42);
        EXPECT_EQ(slider->value(), 42);
        EXPECT_TRUE(panel.flush());
    }

    // With a null panel and empty texts the row must still tie slider and spin box, and create no
    // labels at all. The range -10 to 10 also covers negative values.
    TEST(ControlRowsTest, SpinSliderRowWithoutPanelOrLabel)
    {
        QWidget host;
        auto* spin = new QSpinBox;
        auto* slider = new QSlider(Qt::Horizontal);
        QLayout* row = createSpinSliderRow(
            nullptr, spin, slider, -10, 10, 0, QString(), QString(), QString());
        host.setLayout(row);
        EXPECT_TRUE(host.findChildren<QLabel*>().isEmpty());
        EXPECT_TRUE(spin->prefix().isEmpty());
        slider->setValue(-7);
        EXPECT_EQ(spin->value(), -7);
    }

    TEST(ControlRowsTest, TrailingTextFollowsTheValueBoxInEveryArrangement)
    {
        for (int arrangement : { 0, 1, 2, 3 }) {
            SCOPED_TRACE(arrangement);
            QWidget host;
            auto* spin = new QSpinBox;
            auto* slider = new QSlider(Qt::Horizontal);
            host.setLayout(createSpinSliderRow(nullptr, spin, slider, 0, 100, arrangement,
                QStringLiteral("Skew"), QString(), QStringLiteral("%")));
            host.resize(320, host.minimumSizeHint().height());
            host.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
            // The row builder returns just the layout, so the trailing label is found by its text;
            // the other label reads "Skew".
            QLabel* trailing = nullptr;
            for (QLabel* label : host.findChildren<QLabel*>()) {
                if (label->text() == QStringLiteral("%"))
                    trailing = label;
            }
            ASSERT_NE(trailing, nullptr);
            // The trailing text keeps the same 5 px distance that separates slider and value box.
            EXPECT_EQ(trailing->geometry().left(), spin->geometry().right() + 1 + 5);
            EXPECT_EQ(centreY(trailing->geometry()), centreY(spin->geometry()));
        }
    }

    // ---- highlightWidget ----------------------------------------------------------------

    TEST(ControlRowsTest, HighlightWidgetByMode)
    {
        // Compared character by character with the widget's style sheet, so spacing and
        // punctuation count.
        const QString translucent = QStringLiteral(
            ".QWidget { background-color: rgba(255, 255, 255, 10%); background-image: none; }");
        struct Case {
            int mode;
            const char* objectName;
            QString styleSheet;
        };
        // Mode 1 works through the object name and mode 2 through the style sheet; 0 and the
        // unknown 5 change neither.
        const Case cases[] = { { 0, "group", QString() }, { 1, "highlightedWidget", QString() },
            { 2, "group", translucent }, { 5, "group", QString() } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            QWidget withLayout;
            withLayout.setObjectName(QStringLiteral("group"));
            auto* layout = new QVBoxLayout(&withLayout);
            // Starts at 9 so that the 2 px expected below proves the margins were replaced, which
            // happens in the modes without a highlight too.
            layout->setContentsMargins(9, 9, 9, 9);
            highlightWidget(&withLayout, c.mode);
            EXPECT_EQ(withLayout.objectName(), QLatin1String(c.objectName));
            EXPECT_EQ(withLayout.styleSheet(), c.styleSheet);
            EXPECT_EQ(layout->contentsMargins(), QMargins(2, 2, 2, 2));

            QWidget bare;
            // A widget without a layout must be accepted and must not be given one.
            highlightWidget(&bare, c.mode);
            EXPECT_EQ(bare.layout(), nullptr);
        }
        // No expectation follows: the call passes by returning.
        highlightWidget(nullptr, 1);
    }

} // namespace

} // namespace VL
