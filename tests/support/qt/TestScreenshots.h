#pragma once
// A widget test's screenshots: each is written to the test's own build folder, which is where
// its program is built (read at run time, so that no source names the folder it was built in),
// and handed back for the checks of what it must show.

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

class QAbstractItemView;
class QColor;
class QRect;
class QWidget;

namespace VL::Test {

/// Needs the program's application object, as every screenshot test has.
inline QString screenshotPath(const QString& fileName)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
}

/// Writes `image` as `fileName` (with its extension) in the build folder and returns it as
/// ARGB32; a write that fails fails the running test, naming the file.
QImage saveScreenshot(const QImage& image, const QString& fileName);

/// The widget's picture (`grab()`), written and returned as above.
QImage saveScreenshot(QWidget* widget, const QString& fileName);

/// Shows `widget`, waits until it is exposed (a test fails when it never is) and writes its
/// picture as above.
QImage showAndSaveScreenshot(QWidget* widget, const QString& fileName);

/// Succeeds when the picture holds at least `atLeast` colours: a blank or one-colour picture
/// (nothing painted, a failed grab) fails, naming the count.
::testing::AssertionResult hasColours(const QImage& image, int atLeast = 2);

/// How many pixels of the picture are `colour` (alpha aside), within `tolerance` per channel.
int pixelsOf(const QImage& image, const QColor& colour, int tolerance = 0);

/// Succeeds when at least `atLeast` pixels of `region` differ by more than `tolerance` from
/// the region's most common colour, its ground: an icon, a text or a mark is drawn there.
::testing::AssertionResult marksIn(
    const QImage& image, const QRect& region, int atLeast = 8, int tolerance = 24);

/// Where `widget` lies on the picture of `ancestor` (or of its own window), without an inner
/// margin of `inset` pixels (a frame, a border).
QRect placeOf(const QWidget* widget, const QWidget* ancestor = nullptr, int inset = 0);

/// Succeeds when every visible button inside `root` shows marks (`marksIn`, without a margin of
/// 2 pixels) on `picture`, the picture of `pictured` (`root`'s window when null): an icon or a
/// text that is missing fails, naming the button.
::testing::AssertionResult buttonsMarked(
    const QImage& picture, const QWidget* root, const QWidget* pictured = nullptr);

/// Succeeds when every item of `view`'s model (its first column) that lies wholly in the
/// viewport shows at least `atLeast` marks (`marksIn`) on `picture`, the picture of `pictured` (the
/// view when null): a name or a thumbnail that is missing fails, naming the row.
::testing::AssertionResult itemsMarked(const QImage& picture, const QAbstractItemView* view,
    const QWidget* pictured = nullptr, int atLeast = 8);

/// Succeeds when every visible label and button inside `root` (and `root` itself) with a text
/// and a size,
/// but those in `except` (a label that elides its text by design), has the room its text needs:
/// a plain label its lines' width and ink height inside its contents, a wrapping label its
/// height for its width, a rich-text label or a button its size hint's width and a line's ink.
/// A clipped text fails, naming the widget and both sizes.
::testing::AssertionResult textsFit(const QWidget* root, const QList<const QWidget*>& except = {});

} // namespace VL::Test
