/*
 * Turns the window's stored state into plain values and back. Reading starts from a centred
 * default frame, parses the stored text and takes that rectangle only if it passes the screen
 * test; writing formats the frame in the same text form. The text has exclusive right and bottom
 * edges while QRect's are inclusive, so the parser subtracts one and the formatter adds one, and
 * the two must change together.
 */
#include "VLWindowSettings.h"

#include "Parameter.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLPluginMainWndParams.h"

#include <QSettings>

#include <algorithm>
#include <limits>

namespace VL {

namespace {

    // Reading and writing share these keys; a changed name would orphan the values users have
    // already stored.
    const QString kGeometry = QStringLiteral("Geometry");
    const QString kMaximized = QStringLiteral("Maximized");
    const QString kSplitMode = QStringLiteral("Split mode");
    const QString kZoomQuality = QStringLiteral("Zoom quality");
    const QString kViewfinderMode = QStringLiteral("Viewfinder mode");
    const QString kLoupeZoom = QStringLiteral("Loupe zoom");
    const QString kHighlightBackground = QStringLiteral("Highlight background");

    // An empty optional leaves its key untouched, so a value already stored there survives a
    // window that lacks the part.
    void writeOptional(QSettings& store, const QString& key, const std::optional<int>& value)
    {
        if (value)
            store.setValue(key, *value);
    }

} // namespace

QRect VL_CentredFrame(const QRect& availableGeometry, const QSize& frameSize)
{
    // The lower bound of 0 pins an oversized frame to the top-left corner: on a screen 1000 wide,
    // a frame 800 wide gets x = 100, and one 1200 wide gets 0 instead of -100.
    const int x = std::max(0, (availableGeometry.width() - frameSize.width()) / 2);
    const int y = std::max(0, (availableGeometry.height() - frameSize.height()) / 2);
    return QRect(availableGeometry.topLeft() + QPoint(x, y), frameSize);
}

QRect VL_ParseStoredGeometry(const QString& text)
{
    SysCompAutoPtr<Parameter> parameter(VL_CreateParameter());
    if (parameter.isNull())
        return QRect();
    parameter->setName("#");
    parameter->setValue(VLS_RECT { 0, 0, 0, 0 });
    // The parameter is read from a whole "name = value" line, so the bare stored text gets the
    // name set above in front.
    const QByteArray line = QByteArrayLiteral("# = ") + text.toLatin1();
    if (parameter->fromString(line.constData()) != VLE_SUCCESS)
        return QRect();
    VLS_RECT r { 0, 0, 0, 0 };
    parameter->getValue(r);
    // Sizes in 64 bits: the text may hold any ints, and their differences need not fit one.
    const qint64 width = qint64(r.right) - r.left;
    const qint64 height = qint64(r.bottom) - r.top;
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max()
        || height > std::numeric_limits<int>::max())
        return QRect();
    // "(10, 20, 110, 70)" is 100 by 50 and becomes the corners (10, 20) and (109, 69). Right and
    // bottom exceed left and top here, so subtracting one cannot overflow.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

bool VL_IsUsableFrame(const QRect& frame, const QList<QRect>& screens)
{
    if (frame.isEmpty() || screens.isEmpty())
        return false;
    // Uniting rectangles gives their bounding box: two 1920 by 1080 screens side by side allow a
    // frame up to 3840 by 1080.
    QRect desktop;
    for (const QRect& screen : screens)
        desktop |= screen;
    if (qint64(frame.width()) > desktop.width() || qint64(frame.height()) > desktop.height())
        return false;
    // The title bar must be within reach of the pointer: a strip of its top band on one screen.
    const QRect titleBand(frame.left(), frame.top(), frame.width(), std::min(frame.height(), 24));
    // With a screen starting at x = 0, a frame 300 wide at x = -250 shows 50 of the 64 pixels
    // needed and is refused; at x = -236 it shows exactly 64 and passes.
    const int needWidth = std::min(frame.width(), 64);
    const int needHeight = std::min(titleBand.height(), 8);
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
        const QRect visible = screen.intersected(titleBand);
        return visible.width() >= needWidth && visible.height() >= needHeight;
    });
}

QString VL_StoredGeometryText(const QRect& frame)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(frame.left())
        .arg(frame.top())
        .arg(frame.right() + 1)
        .arg(frame.bottom() + 1);
}

// With margins 8, 25, 15 and 32 an 800 by 600 frame gives 777 by 543. No lower bound applies, so a
// frame smaller than its margins gives a negative size.
QSize VL_WindowSizeForFrame(const QRect& frame, const QMargins& frameMargins)
{
    return QSize(frame.width() - frameMargins.left() - frameMargins.right(),
        frame.height() - frameMargins.top() - frameMargins.bottom());
}

VLWindowSettings VL_ReadWindowSettings(const QSettings& store, const VLPluginMainWndParams& params,
    const QRect& defaultScreen, const QList<QRect>& screens, bool hasView, bool hasLoupe)
{
    VLWindowSettings s;
    // Set first, so that an absent or unreadable text, which parses to a null rectangle and fails
    // the test below, leaves this frame in place.
    s.frame = VL_CentredFrame(defaultScreen, params.frameSize);
    const QRect stored = VL_ParseStoredGeometry(store.value(kGeometry, QString()).toString());
    // A frame left on a monitor that is gone would open the window out of sight, and one
    // bigger than the screens would have the window paint far more than anyone sees.
    if (VL_IsUsableFrame(stored, screens))
        s.frame = stored;
    s.maximized = store.value(kMaximized, params.maximized).toBool();
    if (hasView) {
        s.splitMode = store.value(kSplitMode, params.splitMode).toInt();
        s.zoomQuality = store.value(kZoomQuality, params.zoomQuality).toInt();
    }
    if (hasLoupe) {
        s.viewfinderMode = store.value(kViewfinderMode, params.viewfinderMode).toInt();
        s.loupeZoom = store.value(kLoupeZoom, params.loupeZoom).toInt();
    }
    s.highlightBackground = store.value(kHighlightBackground, params.highlightBackground).toBool();
    return s;
}

void VL_WriteWindowSettings(QSettings& store, const VLWindowSettings& settings)
{
    // A maximised window keeps the last normal geometry it stored.
    if (!settings.maximized)
        store.setValue(kGeometry, VL_StoredGeometryText(settings.frame));
    store.setValue(kMaximized, settings.maximized);
    writeOptional(store, kSplitMode, settings.splitMode);
    writeOptional(store, kZoomQuality, settings.zoomQuality);
    writeOptional(store, kViewfinderMode, settings.viewfinderMode);
    writeOptional(store, kLoupeZoom, settings.loupeZoom);
    store.setValue(kHighlightBackground, settings.highlightBackground);
}

} // namespace VL
