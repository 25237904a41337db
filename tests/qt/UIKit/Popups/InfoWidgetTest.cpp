// The What's-This pop-up: its size with and without a page, the colour of its text, and the
// function the main window opens it with.

#include "InfoWidget.h"

#include "PopupsTestSupport.h"
#include "WhatsThisInfo.h"
#include "WindowWaits.h"

#include <QAbstractTextDocumentLayout>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace VL {
namespace info_widget_test {

    // The two pages differ in length so that one stays short and the other has to wrap at the
    // fixed width.
    const QString kShortPage = QStringLiteral("<p>Frequency of the curve.</p>");
    const QString kLongPage = QStringLiteral(
        "<p>The frequency sets how many times the curve turns across the picture. Low values "
        "draw wide, calm loops; high values pack many narrow loops together, which also makes "
        "the rendering slower because more points land in every pixel of the image.</p>");

    TEST(InfoWidgetTest, EmptyPageAsksFor250By300)
    {
        InfoWidget info;
        // With no text there is no document height to follow, so a fixed fallback size applies.
        EXPECT_EQ(info.sizeHint(), QSize(250, 300));
        EXPECT_TRUE(info.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(info.windowType(), Qt::Popup);
        EXPECT_FALSE(info.isModal());
        // The tolerance is one step of an opacity kept in 255 levels: 0.9 × 255 is 229.5, and 229
        // / 255 gives about 0.898.
        EXPECT_NEAR(info.windowOpacity(), 0.9, 1.0 / 255);
    }

    TEST(InfoWidgetTest, TextWrapsAt250AndTheHeightFollowsIt)
    {
        InfoWidget shortInfo;
        shortInfo.setText(kShortPage);
        InfoWidget longInfo;
        longInfo.setText(kLongPage);
        for (InfoWidget* info : { &shortInfo, &longInfo }) {
            EXPECT_EQ(info->document()->textWidth(), 250);
            EXPECT_EQ(info->sizeHint().width(), 250);
            // The document's height is fractional and the hint whole, so the test cuts the
            // fraction off in the same way.
            EXPECT_EQ(info->sizeHint().height(),
                int(info->document()->documentLayout()->documentSize().height()));
            // The widest line stays within the wrap width, so no text is cut off at the side.
            EXPECT_LE(info->document()->idealWidth(), 250);
        }
        // The long page needs several lines at 250 pixels, so it is taller than the short
        // one and than a single line of its own text.
        EXPECT_GT(longInfo.sizeHint().height(), 2 * shortInfo.sizeHint().height());
        // Rules out the 300 of an empty page, which would also pass the comparison above.
        EXPECT_NE(longInfo.sizeHint().height(), 300);
    }

    TEST(InfoWidgetTest, TextIsDrawnInTheHelpColour)
    {
        InfoWidget info;
        // Large bold letters have strokes several pixels wide, so some pixels carry the pure text
        // colour and not just a blend from antialiasing.
        info.setText(QStringLiteral("<p style=\"font-size: 40px\"><b>MMMM</b></p>"));
        info.resize(info.sizeHint());
        // grab() renders the widget into a pixmap without it having to be shown.
        const QImage image = info.grab().toImage();
        // One exact match is enough, and the flag ends both loops as soon as it is found.
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x)
                found = QColor(image.pixel(x, y)) == QColor(205, 205, 192);
        EXPECT_TRUE(found);
    }

    TEST(InfoWidgetTest, ShowWhatsThisInfoKeepsOnePagePerTrigger)
    {
        QWidget window;
        auto* first = new QPushButton(QStringLiteral("?"), &window);
        auto* second = new QPushButton(QStringLiteral("?"), &window);
        first->setGeometry(10, 10, 24, 24);
        second->setGeometry(50, 10, 24, 24);
        window.resize(200, 100);
        window.move(20, 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // Without a trigger there is nothing to place the page beside, so the function returns
        // null and opens nothing.
        EXPECT_EQ(VL_ShowWhatsThisInfo(&window, nullptr, QStringLiteral("missing")), nullptr);

        // A page that cannot be loaded still yields a widget, with the error message as its text.
        InfoWidget* info = VL_ShowWhatsThisInfo(&window, first, QStringLiteral("no such page"));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->parentWidget(), &window);
        EXPECT_EQ(info->triggerWidget(), first);
        EXPECT_EQ(info->document()->toPlainText(),
            QStringLiteral("Unable to load resource file: 'no such page'"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return info->isVisible(); }, VL::Test::kHangGuardMs))
            << "waited for the page to show";
        EXPECT_TRUE(info->testAttribute(Qt::WA_NoMouseReplay));
        // The shown window takes its size from the hint, which depends on the text, so the text
        // has to be set before the size is.
        EXPECT_EQ(info->size(), info->sizeHint());
        // Below the trigger's bottom row, starting at its left edge; the offscreen
        // platform may shift a new window by its frame margins.
        const QPoint offset = info->pos() - first->mapToGlobal(QPoint(0, 23));
        EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << ", " << offset.y();
        info->close();

        // The page name differs but the trigger is the same, and the same widget comes back: it is
        // the trigger that identifies it. Closing it beforehand did not delete it.
        EXPECT_EQ(VL_ShowWhatsThisInfo(&window, first, QStringLiteral("other")), info);
        info->close();
        // A new trigger gets a widget of its own, even in the same window.
        InfoWidget* other = VL_ShowWhatsThisInfo(&window, second, QStringLiteral("x"));
        EXPECT_NE(other, info);
        EXPECT_EQ(other->triggerWidget(), second);
        other->close();
    }

} // namespace
} // namespace VL
