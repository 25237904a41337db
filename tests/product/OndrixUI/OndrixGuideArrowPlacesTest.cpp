// The product window's guide arrows at the window sizes users meet: none hides a label's text
// or a button of a header, and each still points at its panel.

#include "OndrixWindowTestSupport.h"

#include "BannerFrameOX.h"
#include "CentralWidget.h"
#include "CollapsibleWidget.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "GuidePointerWidget.h"
#include "NaviHeaderOX.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include <string>
#include <vector>

namespace VL::Test {

namespace {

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

    bool inHeader(const QWidget* widget)
    {
        for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget())
            if (qobject_cast<const CollapsibleWidgetHeader*>(up)
                || qobject_cast<const NaviHeaderOX*>(up) || qobject_cast<const BannerFrameOX*>(up))
                return true;
        return false;
    }

    /// What `drawn` (in the window) covers: the shown labels' texts and the shown header
    /// buttons, by name.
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
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !inHeader(button))
                continue;
            const QRect shown = shownInWindow(button, button->rect(), window);
            if (shown.intersects(drawn))
                covered.push_back(name(button, button->toolTip(), shown));
        }
        return covered;
    }

    QRect drawnInWindow(const GuidePointerWidget* arrow)
    {
        const QRegion mask = arrow->mask();
        return (mask.isEmpty() ? arrow->rect() : mask.boundingRect()).translated(arrow->pos());
    }

    using OndrixGuideArrowPlacesTest = OndrixWindowFixture;

    TEST_F(OndrixGuideArrowPlacesTest, NoArrowHidesALabelOrAHeaderButton)
    {
        OndrixMainWnd& window = open();
        const QList<GuidePointerWidget*>& arrows = window.guideArrows();
        ASSERT_EQ(arrows.size(), 4);
        const QWidget* generator = window.centralPanel()->generatorPanel();
        const QWidget* workingArea = window.centralPanel()->workingAreaPanel();
        ASSERT_NE(generator, nullptr);
        ASSERT_NE(workingArea, nullptr);
        const auto hidesNothing = [&] {
            for (const GuidePointerWidget* arrow : arrows)
                if (!coveredBy(drawnInWindow(arrow), &window).empty())
                    return false;
            return true;
        };
        for (const QSize size : { QSize(1024, 700), QSize(1280, 800) }) {
            SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
            window.resize(size);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == size; }));
            // The panels follow the size on the event loop's next passes, the arrows with them.
            (void)QTest::qWaitFor(hidesNothing, 3000); // the checks below name what is hidden
            const QRect g(generator->mapTo(&window, QPoint(0, 0)), generator->size());
            const QRect w(workingArea->mapTo(&window, QPoint(0, 0)), workingArea->size());
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE("arrow " + std::to_string(i + 1));
                const QRect drawn = drawnInWindow(arrows[i]);
                for (const std::string& covered : coveredBy(drawn, &window))
                    ADD_FAILURE() << "at " << drawn.x() << "," << drawn.y() << " it hides "
                                  << covered;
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
            }
        }
    }

} // namespace

} // namespace VL::Test
