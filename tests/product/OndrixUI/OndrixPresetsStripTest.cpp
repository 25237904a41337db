// The presets strip of the product window: it holds its row of cards with no vertical scroll
// bar, so that the wheel over it scrolls the cards sideways, and a gallery picked while the
// strip is scrolled shows from its first card, not at the old gallery's place.

#include "OndrixWindowTestSupport.h"

#include "CentralWidget.h"
#include "EffFrame.h"
#include "EffTool.h"
#include "EffectsPanel.h"
#include "GenericPresetView.h"
#include "PresetView.h"
#include "PresetsFrame.h"
#include "PresetsTool.h"
#include "TestScreenshots.h"
#include "WindowWaits.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <string>

namespace VL::Test {

namespace ondrix_presets_strip_test {

    using OndrixPresetsStripTest = OndrixFreshGalleriesFixture;

    /// The name of the card at the strip's left end, as far as it shows.
    QString firstShown(const PresetView* strip)
    {
        const QModelIndex first
            = strip->indexAt(QPoint(strip->spacing() + 4, strip->viewport()->height() / 2));
        return first.data().toString();
    }

    /// A click on the gallery named `name` in the galleries list.
    void pickGallery(QAbstractItemView* galleries, const QString& name)
    {
        const QModelIndexList found = galleries->model()->match(
            galleries->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchStartsWith);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        galleries->scrollTo(found.first());
        QTest::mouseClick(galleries->viewport(), Qt::LeftButton, {},
            galleries->visualRect(found.first()).center());
    }

    /// A notch of a mouse wheel over the middle of the strip: down (negative) or up.
    void wheel(PresetView* strip, int delta)
    {
        QWidget* viewport = strip->viewport();
        const QPointF at = viewport->rect().center();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    TEST_F(OndrixPresetsStripTest, TheWheelScrollsTheCardsAndAGalleryShowsFromItsFirst)
    {
        OndrixMainWnd& window = open();
        auto* presets
            = qobject_cast<PresetsTool*>(window.centralPanel()->sidePanel()->presetsTool());
        auto* galleriesTool
            = qobject_cast<EffTool*>(window.centralPanel()->sidePanel()->galleriesTool());
        ASSERT_NE(presets, nullptr);
        ASSERT_NE(galleriesTool, nullptr);
        PresetView* strip = presets->frame()->strip();
        QAbstractItemView* galleries = galleriesTool->frame()->view();

        for (const QSize size : { QSize(1024, 700), QSize(1920, 1080) }) {
            SCOPED_TRACE(std::to_string(size.width()));
            window.resize(size);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == size; }));
            pickGallery(galleries, QStringLiteral("Abstractions"));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return firstShown(strip) == QStringLiteral("abstraction #1"); },
                kHangGuardMs))
                << "waited for the strip to show the gallery's first card";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

            // The row of cards fits the strip's height: no vertical bar, nothing to scroll up
            // or down.
            EXPECT_FALSE(strip->verticalScrollBar()->isVisible());
            EXPECT_EQ(strip->verticalScrollBar()->maximum(), 0)
                << "the cards are " << strip->visualRect(strip->model()->index(0, 0)).height()
                << " high in a viewport " << strip->viewport()->height() << " high";
            const QRect card = strip->visualRect(strip->model()->index(0, 0));
            EXPECT_TRUE(strip->viewport()->rect().contains(card))
                << "the first card " << card.top() << ".." << card.bottom() << " in a viewport "
                << strip->viewport()->height() << " high";

            // The wheel down scrolls the cards to the left, and up back to the first.
            const QImage before = strip->viewport()->grab().toImage();
            for (int notch = 0; notch < 8 && firstShown(strip) == "abstraction #1"; ++notch)
                wheel(strip, -120);
            EXPECT_NE(firstShown(strip), QStringLiteral("abstraction #1"))
                << "the wheel did not scroll the cards";
            EXPECT_TRUE(strip->viewport()->grab().toImage() != before)
                << "the strip shows the same";
            for (int notch = 0; notch < 3; ++notch)
                wheel(strip, -120);
            const QString scrolledTo = firstShown(strip);
            EXPECT_NE(scrolledTo, QStringLiteral("abstraction #1"));

            // Another gallery shows from its first card, and so does the first one again.
            pickGallery(galleries, QStringLiteral("Animals"));
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return firstShown(strip) == "animal #1"; }, kHangGuardMs))
                << "the strip shows " << firstShown(strip).toStdString() << " after "
                << scrolledTo.toStdString();
            if (size.width() == 1024)
                saveScreenshot(strip, QStringLiteral("ondrix-presets-strip-1024.png"));
            for (int notch = 0; notch < 8 && firstShown(strip) == "animal #1"; ++notch)
                wheel(strip, -120);
            EXPECT_NE(firstShown(strip), QStringLiteral("animal #1"));
            pickGallery(galleries, QStringLiteral("Abstractions"));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return firstShown(strip) == "abstraction #1"; }, kHangGuardMs))
                << "the strip shows " << firstShown(strip).toStdString();
            for (int notch = 0; notch < 30; ++notch)
                wheel(strip, 120);
        }
    }

} // namespace

} // namespace VL::Test
