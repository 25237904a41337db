/*
 * Grabs widgets into pictures and judges them pixel by pixel, or compares the sizes their texts
 * need. The save functions narrow down to the overload that takes a QImage, which writes the file
 * and hands back ARGB32. The button and item checks turn a widget or a row into a rectangle of the
 * picture and pass it to marksIn, which finds the ground colour and lets paintsOver count what
 * stands out from it. textsFit works without a picture, from fonts and layouts. The checks report
 * through their return value, whereas the save functions record failures on the running test.
 */
#include "TestScreenshots.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QColor>
#include <QHash>
#include <QLabel>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace VL::Test {

namespace {

    /// Succeeds when at least `atLeast` pixels of `region` differ from `ground` by more than
    /// `tolerance` in some channel.
    ::testing::AssertionResult paintsOver(
        const QImage& image, const QRect& region, const QColor& ground, int atLeast, int tolerance)
    {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        // A region wholly outside the picture becomes an empty rectangle whose bottom lies above
        // its top, so the loops do not run and the count stays 0.
        const QRect area = region.intersected(argb.rect());
        int differing = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = argb.pixelColor(x, y);
                // One channel is enough, and the limit itself still counts as ground: with a
                // tolerance of 24 and a ground of 40, a channel of 64 is ignored and 65 counts.
                // Alpha is compared too, so a mark on a transparent ground is found even when it
                // is black.
                if (std::abs(pixel.red() - ground.red()) > tolerance
                    || std::abs(pixel.green() - ground.green()) > tolerance
                    || std::abs(pixel.blue() - ground.blue()) > tolerance
                    || std::abs(pixel.alpha() - ground.alpha()) > tolerance)
                    ++differing;
            }
        if (differing >= atLeast)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << differing << " pixels of the " << area.width() << "x" << area.height()
            << " region at (" << area.x() << "," << area.y() << ") differ from "
            << ground.name().toStdString() << ", fewer than " << atLeast;
    }

} // namespace

QImage saveScreenshot(const QImage& image, const QString& fileName)
{
    const QString path = screenshotPath(fileName);
    // Both branches record a non-fatal failure, so the function still returns; a null picture
    // comes back null and the caller's checks have to cope with it.
    if (image.isNull())
        ADD_FAILURE() << "no picture to write as " << path.toStdString();
    else
        EXPECT_TRUE(image.save(path)) << "cannot write " << path.toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage saveScreenshot(QWidget* widget, const QString& fileName)
{
    return saveScreenshot(widget->grab().toImage(), fileName);
}

QImage showAndSaveScreenshot(QWidget* widget, const QString& fileName)
{
    widget->show();
    // A timeout does not end the function: the widget is grabbed anyway, so a picture is still
    // there to look at.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget)) << "never shown: " << fileName.toStdString();
    return saveScreenshot(widget, fileName);
}

::testing::AssertionResult hasColours(const QImage& image, int atLeast)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    // Both loops stop once enough colours are found, so a colourful picture costs a few pixels and
    // a blank one is read to its end. The count in the failure text is therefore the complete one.
    // Pixels that differ only in alpha count as different colours.
    for (int y = 0; y < argb.height() && colours.size() < atLeast; ++y) {
        // Reading a row as QRgb values relies on the conversion above, since ARGB32 holds one
        // 32-bit value per pixel.
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width() && colours.size() < atLeast; ++x)
            colours.insert(line[x]);
    }
    if (colours.size() >= atLeast)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "a picture of " << argb.width() << "x" << argb.height() << " holds " << colours.size()
        << " colours, fewer than " << atLeast;
}

int pixelsOf(const QImage& image, const QColor& colour, int tolerance)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            // The bounds are inclusive: a colour channel of 100 with a tolerance of 5 accepts 95
            // to 105. The bool adds 0 or 1 to the count.
            count += std::abs(pixel.red() - colour.red()) <= tolerance
                && std::abs(pixel.green() - colour.green()) <= tolerance
                && std::abs(pixel.blue() - colour.blue()) <= tolerance;
        }
    return count;
}

::testing::AssertionResult marksIn(
    const QImage& image, const QRect& region, int atLeast, int tolerance)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRect area = region.intersected(argb.rect());
    // Exact pixel values are tallied, without tolerance, so close shades of a ground compete with
    // one another for the highest count.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[argb.pixel(x, y)];
    // With an empty region nothing is tallied and this value is kept; it has no effect, as
    // paintsOver then has no pixels to compare.
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    // In a 20x20 region with 370 grey pixels and 30 white ones, grey is the ground and the 30
    // white ones pass a limit of 8. If a mark covers most of the region, its colour becomes the
    // ground and the rest is counted instead.
    return paintsOver(argb, area, QColor::fromRgba(ground), atLeast, tolerance);
}

QRect placeOf(const QWidget* widget, const QWidget* ancestor, int inset)
{
    // mapTo needs a widget that is an ancestor of the mapped one, so the picture has to be taken
    // from such an ancestor for the coordinates to match.
    const QWidget* on = ancestor ? ancestor : widget->window();
    const QRect place(widget->mapTo(on, QPoint(0, 0)), widget->size());
    // An inset of 2 turns a 30x20 widget at (10,10) into 26x16 at (12,12).
    return place.adjusted(inset, inset, -inset, -inset);
}

::testing::AssertionResult buttonsMarked(
    const QImage& picture, const QWidget* root, const QWidget* pictured)
{
    const QList<QAbstractButton*> buttons = root->findChildren<QAbstractButton*>();
    int seen = 0;
    for (const QAbstractButton* button : buttons) {
        // Visibility is asked relative to the window, so buttons also count when the window itself
        // has not been shown.
        if (!button->isVisibleTo(root->window()) || button->size().isEmpty())
            continue;
        ++seen;
        const ::testing::AssertionResult marked
            = marksIn(picture, placeOf(button, pictured ? pictured : root->window(), 2));
        if (!marked)
            return ::testing::AssertionFailure()
                << button->metaObject()->className() << " " << button->objectName().toStdString()
                << " \"" << button->text().toStdString()
                << "\" shows nothing: " << marked.message();
    }
    // Without this, a root whose buttons are all hidden or missing would pass with nothing
    // checked.
    if (seen == 0)
        return ::testing::AssertionFailure() << "no visible button";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult itemsMarked(
    const QImage& picture, const QAbstractItemView* view, const QWidget* pictured, int atLeast)
{
    const QAbstractItemModel* model = view->model();
    if (model == nullptr || model->rowCount() == 0)
        return ::testing::AssertionFailure() << "no items";
    const QWidget* on = pictured ? pictured : view;
    // visualRect answers in viewport coordinates, while the picture starts at the corner of the
    // pictured widget. With the viewport at (1,1), an item at (0,20) is looked up at (1,21).
    const QPoint corner = view->viewport()->mapTo(on, QPoint(0, 0));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QRect item = view->visualRect(model->index(row, 0));
        // An item that is scrolled out or cut off has no complete image on the picture, so its
        // marks cannot be judged.
        if (!view->viewport()->rect().contains(item))
            continue;
        const ::testing::AssertionResult marked
            = marksIn(picture, item.translated(corner), atLeast);
        if (!marked)
            return ::testing::AssertionFailure()
                << "row " << row << " \"" << model->index(row, 0).data().toString().toStdString()
                << "\" shows nothing: " << marked.message();
    }
    return ::testing::AssertionSuccess();
}

namespace {

    // The empty result for other widget types is what makes roomFor, and through it textsFit, pass
    // over them.
    QString textOf(const QWidget* widget)
    {
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            return label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            return button->text();
        return {};
    }

    /// The room the widget's text has and the room it needs, or nothing when it has no text.
    /// A plain label needs its lines' advance and ink; a wrapping label its height for its
    /// width; a rich-text label or a button the width of its size hint and the ink of a line
    /// (a check box's indicator may be taller than the box is made).
    std::optional<std::pair<QSize, QSize>> roomFor(const QWidget* widget)
    {
        const QString text = textOf(widget).trimmed();
        if (text.isEmpty())
            return std::nullopt;
        const QFontMetrics metrics = widget->fontMetrics();
        const auto* label = qobject_cast<const QLabel*>(widget);
        // A text without a label can only come from a button here. Its height is checked against
        // the ink rather than the size hint.
        if (label == nullptr)
            return std::pair(widget->size(),
                QSize(widget->sizeHint().width(), metrics.tightBoundingRect(text).height()));
        const int margin = label->margin();
        // contentsRect already leaves out the frame, but the margin has to be taken off on both
        // sides: 100x20 with a margin of 2 leaves 96x16.
        const QSize room = label->contentsRect().size() - QSize(2 * margin, 2 * margin);
        // The needed width of 0 means that only the height can fail. The full size is compared
        // because heightForWidth includes the frame and margin.
        if (label->wordWrap())
            return std::pair(label->size(), QSize(0, label->heightForWidth(label->width())));
        const bool plain = label->textFormat() == Qt::PlainText
            || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
        if (!plain)
            return std::pair(label->size(),
                QSize(label->sizeHint().width(), metrics.tightBoundingRect(text).height()));
        // A label with a buddy shows its mnemonic underlined, without the ampersand.
        const QString shown = label->buddy()
            ? QString(text).remove(QRegularExpression(QStringLiteral("&(?!&)")))
            : text;
        // Empty parts are kept, so the list has at least one entry and last() is valid.
        const QStringList lines = shown.split(QLatin1Char('\n'));
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        const int ink = metrics.tightBoundingRect(lines.last()).height();
        // The lines above the last take full line spacing and the last one only its ink: 3 lines
        // with a spacing of 15 and an ink height of 9 need 2 * 15 + 9 = 39. A negative indent,
        // QLabel's default, adds nothing.
        return std::pair(room,
            QSize(width + std::max(label->indent(), 0),
                int(lines.size() - 1) * metrics.lineSpacing() + ink));
    }

} // namespace

::testing::AssertionResult textsFit(const QWidget* root, const QList<const QWidget*>& except)
{
    // findChildren leaves out the object it is called on, so root is put in by hand.
    QList<const QWidget*> widgets { root };
    for (const QWidget* child : root->findChildren<const QWidget*>())
        widgets.append(child);
    for (const QWidget* widget : widgets) {
        // A widget folded to nothing (a collapsed part of a panel) shows no text to clip.
        if ((!widget->isVisibleTo(root) && widget != root) || widget->size().isEmpty()
            || except.contains(widget))
            continue;
        const auto room = roomFor(widget);
        if (!room)
            continue;
        const auto& [has, needs] = *room;
        // An exact fit passes; one pixel too few in either direction fails, as with 80x16 for a
        // text that needs 81x12.
        if (needs.width() > has.width() || needs.height() > has.height())
            return ::testing::AssertionFailure()
                << widget->metaObject()->className() << " \"" << textOf(widget).toStdString()
                << "\" (" << widget->objectName().toStdString() << ") has " << has.width() << "x"
                << has.height() << " for its text, which needs " << needs.width() << "x"
                << needs.height();
    }
    return ::testing::AssertionSuccess();
}

} // namespace VL::Test
