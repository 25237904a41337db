// The product window at the window sizes users meet, from the smallest it allows to a full
// 1920 x 1080 screen: no guide arrow hides a label's text, a button, a value field, a slider's
// handle or a slider's tick text, nor lies on a curve's thumbnail or a slider's groove where it
// has room, each still points at its panel, and the widgets of the
// rendering column lie beside each other: no two of its shown widgets on each other, and
// nothing of the window over the logo's picture.

#include "OndrixWindowTestSupport.h"

#include "BannerFrameOX.h"
#include "BannerLogoFrameOX.h"
#include "CentralWidget.h"
#include "CollapsibleWidget.h"
#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "Controls_OX_Rendering.h"
#include "GuidePointerWidget.h"
#include "NaviHeaderOX.h"
#include "OndrixPreview.h"
#include "OpacityAnimation.h"
#include "Oscilloscope.h"
#include "SpinBoxCombo.h"
#include "TestScreenshots.h"
#include "WindowWaits.h"
#include "XSlider.h"
#include "XTickDrawer.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace VL::Test {

namespace ondrix_guide_arrow_places_test {

    /// `area` of `widget` in the window's coordinates, cut to what its ancestors show.
    QRect shownInWindow(const QWidget* widget, QRect area, const QWidget* window)
    {
        for (const QWidget* w = widget; w != window && area.isValid(); w = w->parentWidget()) {
            area &= w->rect();
            area.translate(w->pos());
        }
        return area;
    }

    /// The part of the label that its text takes: its preferred size without margins, placed
    /// by its alignment.
    QRect textOf(const QLabel* label)
    {
        const QRect box = label->contentsRect();
        const QMargins margins = label->contentsMargins();
        QSize size = label->sizeHint().shrunkBy(margins);
        if (label->wordWrap())
            size = QSize(box.width(),
                label->heightForWidth(label->width()) - margins.top() - margins.bottom());
        return QStyle::alignedRect(
            Qt::LeftToRight, label->alignment(), size.boundedTo(box.size()), box);
    }

    /// A field that shows a value: a spin box, a combo box, or a line edit of its own.
    bool isValueField(const QWidget* widget)
    {
        if (qobject_cast<const QAbstractSpinBox*>(widget) != nullptr
            || qobject_cast<const QComboBox*>(widget) != nullptr)
            return true;
        return qobject_cast<const QLineEdit*>(widget) != nullptr
            && qobject_cast<const QAbstractSpinBox*>(widget->parentWidget()) == nullptr
            && qobject_cast<const QComboBox*>(widget->parentWidget()) == nullptr;
    }

    /// The name of the widget or of its nearest named ancestor (a slider's box).
    QString namedAround(const QWidget* widget)
    {
        while (widget->objectName().isEmpty() && widget->parentWidget() != nullptr)
            widget = widget->parentWidget();
        return widget->objectName();
    }


    /// What `drawn` (in the window) covers: the shown labels' texts, buttons, value fields,
    /// slider handles and tick texts, by name.
    std::vector<std::string> coveredBy(const QRect& drawn, const QWidget* window)
    {
        std::vector<std::string> covered;
        const auto name = [](const QWidget* w, const QString& text, const QRect& r) {
            return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\" at "
                + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
                + std::to_string(r.width()) + "x" + std::to_string(r.height());
        };
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const QRect text = shownInWindow(label, textOf(label), window);
            if (text.intersects(drawn))
                covered.push_back(name(label, label->text(), text));
        }
        for (const QSlider* slider : window->findChildren<QSlider*>()) {
            if (!slider->isVisible() || slider->window() != window)
                continue;
            const QRect handle = shownInWindow(slider, GuidePointerWidget::sliderHandle(slider), window);
            if (handle.intersects(drawn))
                covered.push_back(name(slider, namedAround(slider) + " handle", handle));
        }
        for (const XTickDrawer* ticks : window->findChildren<XTickDrawer*>()) {
            if (!ticks->isVisible() || ticks->window() != window)
                continue;
            for (int i = 0; i < ticks->tickCount(); ++i) {
                if (ticks->tickText(i).isEmpty())
                    continue;
                const QRect text = shownInWindow(ticks, ticks->textBox(i), window);
                if (text.intersects(drawn))
                    covered.push_back(
                        name(ticks, namedAround(ticks) + " tick " + ticks->tickText(i), text));
            }
        }
        for (const QWidget* widget : window->findChildren<QWidget*>()) {
            const auto* button = qobject_cast<const QAbstractButton*>(widget);
            if (!widget->isVisible() || widget->window() != window
                || (button == nullptr && !isValueField(widget)))
                continue;
            const QRect shown = shownInWindow(widget, widget->rect(), window);
            if (shown.intersects(drawn))
                covered.push_back(name(widget,
                    button != nullptr ? button->text() + " " + button->toolTip()
                                      : widget->objectName(),
                    shown));
        }
        return covered;
    }

    /// What `drawn` (in the window) lies on of the pictures a user reads: the curves'
    /// thumbnails and the sliders' grooves (each slider whole), by name.
    std::vector<std::string> thumbnailsAndGroovesUnder(
        const QRect& drawn, const QWidget* window, const QWidget* generator)
    {
        std::vector<std::string> covered;
        const auto check = [&](const QWidget* widget, const std::string& what) {
            if (!widget->isVisible() || widget->window() != window)
                return;
            const QRect shown = shownInWindow(widget, widget->rect(), window);
            if (shown.intersects(drawn))
                covered.push_back(what + " at " + std::to_string(shown.x()) + ","
                    + std::to_string(shown.y()) + " " + std::to_string(shown.width()) + "x"
                    + std::to_string(shown.height()));
        };
        for (const OndrixPreview* thumbnail : generator->findChildren<OndrixPreview*>())
            check(thumbnail, "the thumbnail " + namedAround(thumbnail).toStdString());
        for (const Oscilloscope* signal : generator->findChildren<Oscilloscope*>())
            check(signal, "the output signal of " + namedAround(signal).toStdString());
        for (const QSlider* slider : window->findChildren<QSlider*>())
            check(slider, "the groove of " + namedAround(slider).toStdString());
        return covered;
    }

    /// A control made of parts that lie on each other by design (a slider's tick row over its
    /// groove, a spin box's line edit, a value box's pop-up button): one widget here.
    bool isCompound(const QWidget* widget)
    {
        return qobject_cast<const QAbstractSlider*>(widget) != nullptr
            || qobject_cast<const XSlider*>(widget) != nullptr
            || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr
            || qobject_cast<const SpinBoxCombo*>(widget) != nullptr
            || qobject_cast<const QComboBox*>(widget) != nullptr
            || qobject_cast<const QAbstractButton*>(widget) != nullptr;
    }

    /// The shown widgets of `root`'s tree, `root` among them and inside compound controls
    /// none, that lie on a shown sibling by more than `seam` pixels across, by name. Rows and
    /// buttons that share a border or a few pixels of margin by design stay within the seam.
    std::vector<std::string> overlapsUnder(const QWidget* root, int seam)
    {
        std::vector<std::string> found;
        const auto name = [](const QWidget* w) {
            return std::string(w->metaObject()->className()) + " \"" + w->objectName().toStdString()
                + "\" " + std::to_string(w->x()) + "," + std::to_string(w->y()) + " "
                + std::to_string(w->width()) + "x" + std::to_string(w->height());
        };
        std::vector<const QWidget*> parents { root };
        for (std::size_t at = 0; at < parents.size(); ++at) {
            const QWidget* parent = parents[at];
            if (isCompound(parent))
                continue;
            std::vector<const QWidget*> shown;
            for (const QWidget* child :
                parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible() && !child->isWindow() && !child->size().isEmpty())
                    shown.push_back(child);
            }
            for (std::size_t i = 0; i < shown.size(); ++i) {
                parents.push_back(shown[i]);
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    const QRect both = shown[i]->geometry() & shown[j]->geometry();
                    if (std::min(both.width(), both.height()) > seam)
                        found.push_back(name(shown[i]) + " and " + name(shown[j]) + " in "
                            + parent->metaObject()->className() + " \""
                            + parent->objectName().toStdString() + "\"");
                }
            }
        }
        return found;
    }

    QRect drawnInWindow(const GuidePointerWidget* arrow)
    {
        const QRegion mask = arrow->mask();
        return (mask.isEmpty() ? arrow->rect() : mask.boundingRect()).translated(arrow->pos());
    }

    using OndrixGuideArrowPlacesTest = OndrixWindowFixture;

    /// The smallest window the product allows on a screen that holds it: its record's size
    /// less the frame (a smaller screen lowers the minimum to what it holds, below what the
    /// panels need side by side).
    QSize smallestWindow()
    {
        const VLPluginMainWndParams params = productParams();
        return params.size.shrunkBy(params.frameMargins);
    }

    /// The window sizes to check: the smallest, the smallest screens' and the common ones up
    /// to 1920 x 1080.
    const QSize kSizes[] = { smallestWindow(), QSize(1024, 700), QSize(1024, 768), QSize(1280, 720),
        QSize(1280, 800), QSize(1366, 768), QSize(1440, 900), QSize(1600, 900), QSize(1920, 1080) };

    std::string text(const QSize& size)
    {
        return std::to_string(size.width()) + " x " + std::to_string(size.height());
    }

    /// Resizes the window and waits until it has taken that size.
    ::testing::AssertionResult resized(QWidget& window, const QSize& asked)
    {
        window.resize(asked);
        if (!QTest::qWaitFor([&] { return window.size() == asked; }))
            return ::testing::AssertionFailure()
                << "asked for " << text(asked) << ", the window is " << text(window.size());
        return ::testing::AssertionSuccess();
    }

    TEST_F(OndrixGuideArrowPlacesTest, NoArrowHidesALabelAButtonOrAValueField)
    {
        OndrixMainWnd& window = open();
        const QList<GuidePointerWidget*>& arrows = window.guideArrows();
        ASSERT_EQ(arrows.size(), 4);
        const QWidget* generator = window.centralPanel()->generatorPanel();
        const QWidget* workingArea = window.centralPanel()->workingAreaPanel();
        ASSERT_NE(generator, nullptr);
        ASSERT_NE(workingArea, nullptr);
        const QWidget* curve = window.centralPanel()->generatorPanel()->curvePanel(true);
        ASSERT_NE(curve, nullptr);
        const auto curveShowsWhole
            = [&] { return shownInWindow(curve, curve->rect(), &window).size() == curve->size(); };
        const auto hidesNothing = [&] {
            for (const GuidePointerWidget* arrow : arrows)
                if (!coveredBy(drawnInWindow(arrow), &window).empty())
                    return false;
            return true;
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(arrows.begin(), arrows.end(), [](const GuidePointerWidget* a) {
                    return a->isVisible() && a->animation() != nullptr
                        && a->animation()->opacity() > 0.99;
                });
            },
            kHangGuardMs))
            << "the arrows are shown";
        for (const QSize asked : kSizes) {
            SCOPED_TRACE(text(asked));
            ASSERT_TRUE(resized(window, asked));
            // The panels follow the size on the event loop's next passes, the arrows with them.
            EXPECT_TRUE(QTest::qWaitFor(hidesNothing, kHangGuardMs))
                << "waited for the arrows to follow the layout and hide nothing";
            const QImage shot = saveScreenshot(&window,
                QStringLiteral("ondrix-guide-arrows-%1x%2.png")
                    .arg(asked.width())
                    .arg(asked.height()));
            EXPECT_TRUE(hasColours(shot));
            const QRect g(generator->mapTo(&window, QPoint(0, 0)), generator->size());
            const QRect w(workingArea->mapTo(&window, QPoint(0, 0)), workingArea->size());
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE("arrow " + std::to_string(i + 1));
                const QRect drawn = drawnInWindow(arrows[i]);
                for (const std::string& covered : coveredBy(drawn, &window))
                    ADD_FAILURE() << "at " << drawn.x() << "," << drawn.y() << " it hides "
                                  << covered;
                // Nor a curve's thumbnail or a slider's groove (arrow 3 lay on "#2"'s thumbnail
                // at every size, arrow 2 on curve #2's spread slider at 1280 x 720). The arrow
                // at the curve panels' bottom edge has room for that where the panels show
                // whole; in a lower window their scroll area and the mixing controls leave it
                // none.
                if (i != 1 || curveShowsWhole())
                    for (const std::string& covered :
                        thumbnailsAndGroovesUnder(drawn, &window, generator))
                        ADD_FAILURE()
                            << "at " << drawn.x() << "," << drawn.y() << " it lies on " << covered;
                // Each still points at its panel: the first two down at the generator panel,
                // the third across its right edge, the fourth beside the working-area panel.
                if (i < 2) {
                    EXPECT_GE(drawn.left(), g.left());
                    EXPECT_LE(drawn.right(), g.right());
                } else if (i == 2) {
                    EXPECT_LE(drawn.left(), g.right());
                    EXPECT_GE(drawn.right(), g.right());
                } else {
                    EXPECT_GE(drawn.top(), w.top());
                    EXPECT_LE(drawn.bottom(), w.bottom());
                }
                // Nor does an arrow hide another.
                for (int j = 0; j < i; ++j)
                    EXPECT_FALSE(drawn.intersects(drawnInWindow(arrows[j])))
                        << "at " << drawn.x() << "," << drawn.y() << " it hides arrow " << j + 1;
            }
        }

        // A handle moved under an arrow, as a user or a preset moves it, sends the arrow
        // elsewhere: at every size, every slider whose groove an arrow lies on gets the value
        // that puts its handle under the arrow, and then its old value back.
        int moved = 0;
        for (const QSize asked : kSizes) {
            SCOPED_TRACE(text(asked));
            ASSERT_TRUE(resized(window, asked));
            EXPECT_TRUE(QTest::qWaitFor(hidesNothing, kHangGuardMs))
                << "waited for the arrows to follow the layout and hide nothing";
            for (QSlider* slider : window.findChildren<QSlider*>()) {
                if (!slider->isVisible() || !slider->isEnabled())
                    continue;
                for (const GuidePointerWidget* arrow : arrows) {
                    const QRect drawn = drawnInWindow(arrow);
                    std::optional<int> under;
                    for (int v = slider->minimum(); v <= slider->maximum() && !under; ++v)
                        if (shownInWindow(slider, GuidePointerWidget::sliderHandle(slider, v), &window).intersects(drawn))
                            under = v;
                    if (!under)
                        continue;
                    SCOPED_TRACE(
                        namedAround(slider).toStdString() + " at " + std::to_string(*under));
                    ++moved;
                    const int old = slider->value();
                    slider->setValue(*under);
                    EXPECT_TRUE(QTest::qWaitFor(hidesNothing, kHangGuardMs))
                        << "waited for the arrows to leave the moved handle";
                    for (const GuidePointerWidget* each : arrows)
                        for (const std::string& covered : coveredBy(drawnInWindow(each), &window))
                            ADD_FAILURE() << "an arrow hides " << covered;
                    slider->setValue(old);
                    EXPECT_TRUE(QTest::qWaitFor(hidesNothing, kHangGuardMs))
                        << "waited for the arrows to follow the handle moved back";
                }
            }
        }
        EXPECT_GT(moved, 0) << "some arrow lies on some slider's groove";
    }

    TEST_F(OndrixGuideArrowPlacesTest, TheRenderingColumnsWidgetsLieBesideEachOther)
    {
        OndrixMainWnd& window = open();
        CentralWidget* central = window.centralPanel();
        const QWidget* rendering = central->renderingPanel();
        const QWidget* workingArea = central->workingAreaPanel();
        ASSERT_NE(rendering, nullptr);
        ASSERT_NE(workingArea, nullptr);
        const auto* logo = central->findChild<BannerLogoFrameOX*>();
        ASSERT_NE(logo, nullptr);
        const QLabel* logoPicture = logo->findChild<QLabel*>(QStringLiteral("logoLabel"));
        ASSERT_NE(logoPicture, nullptr);
        // The boxes that hold the panels: the central widget's children around them.
        const auto boxOf = [&](const QWidget* panel) {
            const QWidget* box = panel;
            while (box->parentWidget() != central)
                box = box->parentWidget();
            return box;
        };
        const QWidget* renderingBox = boxOf(rendering);
        const QWidget* workingAreaBox = boxOf(workingArea);
        const auto inWindow = [&](const QWidget* widget, QRect area) {
            return shownInWindow(widget, area, &window);
        };
        for (const QSize asked : kSizes) {
            SCOPED_TRACE(text(asked));
            ASSERT_TRUE(resized(window, asked));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QRect box = inWindow(renderingBox, renderingBox->rect());
            const QRect frame = inWindow(logo, logo->rect());
            const QRect picture = inWindow(logoPicture, textOf(logoPicture));
            const QRect panel = inWindow(rendering, rendering->rect());
            const QRect working = inWindow(workingAreaBox, workingAreaBox->rect());
            ASSERT_TRUE(logoPicture->isVisible());
            EXPECT_FALSE(box.intersects(frame))
                << "the rendering box " << text(box.size()) << " at " << box.y()
                << " and the logo at " << frame.y();
            // What shows of the rendering panel stays above the logo's picture, and the
            // working-area box, which may span the column below them, leaves the picture whole.
            EXPECT_FALSE(panel.intersects(picture)) << "the panel ends at " << panel.bottom()
                                                    << ", the logo starts at " << picture.top();
            EXPECT_FALSE(working.intersects(picture))
                << "the working-area box starts at " << working.top() << ", the logo ends at "
                << picture.bottom();
            EXPECT_GE(panel.height(), 1) << "some of the rendering panel shows";
            // Nothing else of the window lies over the logo's picture or under it: no panel,
            // no header, no button.
            for (const QWidget* other :
                central->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == logo || !other->isVisible() || other->isWindow())
                    continue;
                const QRect shown = inWindow(other, other->rect());
                EXPECT_FALSE(shown.intersects(picture))
                    << other->metaObject()->className() << " \""
                    << other->objectName().toStdString() << "\" at " << shown.x() << ","
                    << shown.y() << " " << text(shown.size()) << " and the logo's picture at "
                    << picture.x() << "," << picture.y();
            }
            // Inside the column no two shown widgets lie on each other, beyond the few pixels
            // of border or margin that rows and header buttons share by design.
            constexpr int kSeam = 5;
            for (const QWidget* piece : { renderingBox, static_cast<const QWidget*>(logo) })
                for (const std::string& overlap : overlapsUnder(piece, kSeam))
                    ADD_FAILURE() << overlap;
        }
    }

} // namespace

} // namespace VL::Test
