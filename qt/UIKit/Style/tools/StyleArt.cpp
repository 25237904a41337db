// Draws the images of the style's resource tree and writes the tree's .qrc.
//
//   vl_style_art <names.txt> <output folder> <qss folder>
//
// Each name gets "<name>.png" and its "_hover", "_pressed" and "_disabled" variants. The
// icons are light glyphs for the dark window (a few carry a colour that says what they do:
// green to confirm or add, red to cancel, blue for information, amber for guidance and
// warnings); names ending in "_dark" are the same glyphs in dark ink for light grounds. The
// variants come from the base image: lighter on hover, darker when pressed (the buttons'
// style sheets move a pressed picture down themselves), grey and faint when disabled. Frames keep
// their corners inside the border slices the style sheets cut them with, grids and patterns tile,
// and the product's logo and About banner are drawn in strokes, so that no font is needed at build
// time.

#include "ArtTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSet>
#include <QTextStream>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>

namespace {

// The palette of the set.
const QColor kInkLight(214, 216, 220);
const QColor kInkDark(58, 60, 64);
const QColor kHole(52, 54, 58);
const QColor kGreen(118, 196, 108);
const QColor kRed(226, 98, 86);
const QColor kBlue(86, 150, 222);
const QColor kAmber(246, 178, 58);

/// What a drawing paints with: the glyph colour, and the colour of holes cut into a glyph.
struct Ink {
    QColor fg;
    QColor hole;
};

/// How the variants treat an image: buttons light up and fade out fully, grounds (frames,
/// grids, pictures) light up a little and stay opaque.
enum class Kind { Button, Ground };

using Paint = std::function<void(QPainter&, const Ink&)>;

/// One image: its size in pixels, the size of its design grid (scaled to the image) and
/// how to paint it.
struct Art {
    QSize size;
    QSizeF grid;
    Kind kind;
    Paint paint;
};

QPen stroke(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void fill(QPainter& p, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
}

void outline(QPainter& p, const QColor& colour, qreal width)
{
    p.setPen(stroke(colour, width));
    p.setBrush(Qt::NoBrush);
}

/// A filled triangle pointing from its base towards `tip`.
void arrowHead(QPainter& p, QPointF tip, qreal angleDegrees, qreal length, qreal halfWidth)
{
    const qreal a = qDegreesToRadians(angleDegrees);
    const QPointF dir(qCos(a), qSin(a));
    const QPointF side(-dir.y(), dir.x());
    const QPointF base = tip - dir * length;
    const QPointF points[] = { tip, base + side * halfWidth, base - side * halfWidth };
    p.drawPolygon(points, 3);
}

/// A stroked curve ending in a filled arrowhead at `tip`.
void curvedArrow(QPainter& p, const QColor& colour, qreal width, const QPainterPath& curve,
    QPointF tip, qreal angleDegrees, qreal length, qreal halfWidth)
{
    p.setPen(stroke(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    fill(p, colour);
    arrowHead(p, tip, angleDegrees, length, halfWidth);
}

/// A closed polygon of `count` points evenly round `centre`, from `startDegrees` on, point
/// i at `radius(i)` from the centre: gears and stars.
QPainterPath radial(
    QPointF centre, int count, qreal startDegrees, const std::function<qreal(int)>& radius)
{
    QPolygonF points;
    for (int i = 0; i < count; ++i) {
        const qreal a = qDegreesToRadians(startDegrees + 360.0 * i / count);
        points << centre + QPointF(qCos(a), qSin(a)) * radius(i);
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

/// A closed polygon as a path.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// ---------------------------------------------------------------------------------------
// Glyphs on a 16-unit grid.

void paintLock(QPainter& p, const Ink& ink, bool open)
{
    outline(p, ink.fg, 1.6);
    QPainterPath shackle;
    const qreal left = open ? 8.5 : 4.5;
    shackle.moveTo(left, open ? 5.0 : 8.0);
    shackle.lineTo(left, 5.0);
    shackle.arcTo(QRectF(left, 1.5, 7, 7), 180, -180);
    shackle.lineTo(left + 7, 8.0);
    p.drawPath(shackle);
    p.setPen(QPen(ink.fg.darker(150), 1));
    p.setBrush(ink.fg);
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
    fill(p, ink.hole);
    p.drawEllipse(QRectF(7, 9.5, 2, 2));
    p.drawRect(QRectF(7.5, 11, 1, 2));
}

void paintEye(QPainter& p, const Ink& ink)
{
    QPainterPath lids;
    lids.moveTo(1, 6);
    lids.quadTo(9, -3, 17, 6);
    lids.quadTo(9, 15, 1, 6);
    outline(p, ink.fg, 1.3);
    p.drawPath(lids);
    fill(p, ink.fg);
    p.drawEllipse(QPointF(9, 6), 3.2, 3.2);
    fill(p, ink.hole);
    p.drawEllipse(QPointF(9, 6), 1.4, 1.4);
}

/// A magnifier whose lens centre and radius are given; `sign` is '+', '-' or 0.
void paintMagnifier(
    QPainter& p, const Ink& ink, QPointF centre, qreal radius, char sign, qreal handle = 3.3)
{
    outline(p, ink.fg, 1.6);
    p.drawEllipse(centre, radius, radius);
    const qreal d = radius * 0.72;
    p.setPen(stroke(ink.fg, 2.6));
    p.drawLine(
        centre + QPointF(d + 0.9, d + 0.9), centre + QPointF(d + 0.9 + handle, d + 0.9 + handle));
    p.setPen(stroke(ink.fg, 1.5));
    const qreal s = radius * 0.5;
    if (sign == '+' || sign == '-')
        p.drawLine(centre - QPointF(s, 0), centre + QPointF(s, 0));
    if (sign == '+')
        p.drawLine(centre - QPointF(0, s), centre + QPointF(0, s));
}

/// "1:1": the actual-size mark.
void paintActualSize(QPainter& p, const Ink& ink)
{
    p.setPen(stroke(ink.fg, 1.6));
    for (qreal x : { 3.5, 12.5 }) {
        p.drawLine(QPointF(x, 3.5), QPointF(x, 12.5));
        p.drawLine(QPointF(x, 3.5), QPointF(x - 1.8, 5.2));
    }
    fill(p, ink.fg);
    p.drawEllipse(QPointF(8, 6), 1.1, 1.1);
    p.drawEllipse(QPointF(8, 11), 1.1, 1.1);
}

void paintFoldArrow(QPainter& p, const Ink& ink, bool down)
{
    fill(p, ink.fg);
    const QPointF right[] = { { 5.5, 3.5 }, { 11.5, 8 }, { 5.5, 12.5 } };
    const QPointF below[] = { { 3.5, 5.5 }, { 12.5, 5.5 }, { 8, 11.5 } };
    p.drawPolygon(down ? below : right, 3);
}

void paintDropDown(QPainter& p, const Ink& ink)
{
    fill(p, ink.fg);
    const QPointF arrow[] = { { 3.5, 6 }, { 12.5, 6 }, { 8, 11 } };
    p.drawPolygon(arrow, 3);
}

/// An arrow with a shaft, pointing up or down.
void paintShaftArrow(QPainter& p, const Ink& ink, bool up)
{
    if (!up) {
        p.translate(0, 16);
        p.scale(1, -1);
    }
    p.setPen(stroke(ink.fg, 2.0));
    p.drawLine(QPointF(8, 6), QPointF(8, 13.5));
    fill(p, ink.fg);
    arrowHead(p, QPointF(8, 1.5), -90, 6, 5);
}

/// Two chevrons pointing left; the others are this one turned.
void paintDoubleChevron(QPainter& p, const Ink& ink, qreal turnDegrees)
{
    p.translate(8, 8);
    p.rotate(turnDegrees);
    p.translate(-8, -8);
    outline(p, ink.fg, 1.8);
    for (qreal x : { 3.5, 8.5 }) {
        const QPointF chevron[] = { { x + 4, 3.5 }, { x, 8 }, { x + 4, 12.5 } };
        p.drawPolyline(chevron, 3);
    }
}

void paintCross(QPainter& p, const QColor& colour, qreal inset, qreal width)
{
    p.setPen(stroke(colour, width));
    p.drawLine(QPointF(inset, inset), QPointF(16 - inset, 16 - inset));
    p.drawLine(QPointF(16 - inset, inset), QPointF(inset, 16 - inset));
}

void paintCheck(QPainter& p, const QColor& colour)
{
    p.setPen(stroke(colour, 2.4));
    p.setBrush(Qt::NoBrush);
    const QPointF tick[] = { { 3, 8.5 }, { 6.5, 12 }, { 13, 4 } };
    p.drawPolyline(tick, 3);
}

void paintCloseInRing(QPainter& p, const Ink& ink)
{
    outline(p, ink.fg, 1.3);
    p.drawEllipse(QPointF(8, 8), 6.3, 6.3);
    paintCross(p, ink.fg, 5.3, 1.6);
}

/// A filled disc with a white mark on it: the "i" of information or the "?" of help.
void paintBadge(QPainter& p, const QColor& disc, bool question)
{
    QLinearGradient shade(0, 1, 0, 15);
    shade.setColorAt(0, disc.lighter(125));
    shade.setColorAt(1, disc.darker(125));
    p.setPen(QPen(disc.darker(170), 1));
    p.setBrush(shade);
    p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
    const QColor mark(250, 250, 252);
    if (question) {
        QPainterPath hook;
        hook.moveTo(5.6, 6.2);
        hook.cubicTo(5.6, 3.4, 10.6, 3.3, 10.6, 6.0);
        hook.cubicTo(10.6, 7.8, 8.0, 8.0, 8.0, 9.8);
        p.setPen(stroke(mark, 1.7));
        p.setBrush(Qt::NoBrush);
        p.drawPath(hook);
        fill(p, mark);
        p.drawEllipse(QPointF(8, 12.0), 1.05, 1.05);
    } else {
        fill(p, mark);
        p.drawEllipse(QPointF(8, 4.8), 1.1, 1.1);
        p.setPen(stroke(mark, 1.9));
        p.drawLine(QPointF(8, 7.4), QPointF(8, 11.6));
    }
}

/// The "i" in a ring, in ink: the information button of a panel header.
void paintInfoRing(QPainter& p, const Ink& ink)
{
    outline(p, ink.fg, 1.3);
    p.drawEllipse(QPointF(8, 8), 6.3, 6.3);
    fill(p, ink.fg);
    p.drawEllipse(QPointF(8, 5.0), 1.0, 1.0);
    p.setPen(stroke(ink.fg, 1.7));
    p.drawLine(QPointF(8, 7.4), QPointF(8, 11.4));
}

void paintList(QPainter& p, const Ink& ink)
{
    for (int row = 0; row < 3; ++row) {
        const qreal y = 4 + row * 4;
        fill(p, ink.fg);
        p.drawRect(QRectF(2, y - 1, 2, 2));
        p.setPen(stroke(ink.fg, 1.4));
        p.drawLine(QPointF(6, y), QPointF(14, y));
    }
}

void paintTiles(QPainter& p, const Ink& ink, int perRow)
{
    fill(p, ink.fg);
    const qreal gap = perRow == 2 ? 2 : 1.5;
    const qreal side = (13 - gap * (perRow - 1)) / perRow;
    for (int r = 0; r < perRow; ++r)
        for (int c = 0; c < perRow; ++c)
            p.drawRoundedRect(
                QRectF(1.5 + c * (side + gap), 1.5 + r * (side + gap), side, side), 1, 1);
}

void paintListView(QPainter& p, const Ink& ink)
{
    for (int row = 0; row < 3; ++row) {
        const qreal y = 2 + row * 4.5;
        fill(p, ink.fg);
        p.drawRoundedRect(QRectF(1.5, y, 3.5, 3.5), 0.8, 0.8);
        p.setPen(stroke(ink.fg, 1.3));
        p.drawLine(QPointF(7, y + 1.75), QPointF(14.5, y + 1.75));
    }
}

/// A curved arrow: undo turns back to the left; redo is its mirror.
void paintUndo(QPainter& p, const Ink& ink, bool redo)
{
    if (redo) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath arc;
    arc.moveTo(13.0, 12.5);
    arc.cubicTo(14.5, 6.5, 9.5, 3.5, 5.5, 5.5);
    curvedArrow(p, ink.fg, 1.9, arc, QPointF(1.8, 7.6), 150, 5.4, 3.4);
}

/// A nearly closed circle with an arrowhead: back to the start.
void paintCircleArrow(QPainter& p, const QColor& colour, QPointF centre, qreal radius)
{
    // From the top right round anticlockwise to the right, where the head points up.
    QPainterPath arc;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    arc.arcMoveTo(box, 60);
    arc.arcTo(box, 60, 285);
    curvedArrow(p, colour, 1.8, arc, centre + QPointF(radius, -radius * 0.55), -90, 4.2, 3.0);
}

void paintPencil(QPainter& p, const Ink& ink)
{
    p.translate(8, 8);
    p.rotate(-45);
    fill(p, ink.fg);
    p.drawRect(QRectF(-3.6, -1.8, 8.4, 3.6));
    const QPointF tip[] = { { -4.2, -1.8 }, { -4.2, 1.8 }, { -7.6, 0 } };
    p.drawPolygon(tip, 3);
    fill(p, kAmber);
    p.drawRoundedRect(QRectF(5.4, -1.8, 2.4, 3.6), 0.8, 0.8);
}

void paintPlus(QPainter& p, const QColor& colour)
{
    p.setPen(stroke(colour, 2.6));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

void paintBin(QPainter& p, const Ink& ink)
{
    outline(p, ink.fg, 1.4);
    QPainterPath body;
    body.moveTo(3.5, 5);
    body.lineTo(4.6, 14);
    body.lineTo(11.4, 14);
    body.lineTo(12.5, 5);
    p.drawPath(body);
    p.drawLine(QPointF(2, 4), QPointF(14, 4));
    p.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
    p.setPen(stroke(ink.fg, 1.1));
    for (qreal x : { 6.4, 8.0, 9.6 })
        p.drawLine(QPointF(x, 6.8), QPointF(x, 12));
    p.setPen(stroke(kRed, 1.4));
    p.drawLine(QPointF(2, 4), QPointF(14, 4));
}

void paintImport(QPainter& p, const Ink& ink)
{
    outline(p, ink.fg, 1.5);
    const QPointF tray[] = { { 2, 10 }, { 2, 14 }, { 14, 14 }, { 14, 10 } };
    p.drawPolyline(tray, 4);
    p.setPen(stroke(kGreen, 2.0));
    p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
    fill(p, kGreen);
    arrowHead(p, QPointF(8, 12), 90, 5, 3.6);
}

void paintDisk(QPainter& p, const Ink& ink)
{
    QPainterPath body;
    body.moveTo(2, 3);
    body.quadTo(2, 2, 3, 2);
    body.lineTo(11.5, 2);
    body.lineTo(14, 4.5);
    body.lineTo(14, 13);
    body.quadTo(14, 14, 13, 14);
    body.lineTo(3, 14);
    body.quadTo(2, 14, 2, 13);
    body.closeSubpath();
    fill(p, ink.fg);
    p.drawPath(body);
    fill(p, ink.hole);
    p.drawRect(QRectF(4.5, 3.2, 6, 3.4));
    p.drawRoundedRect(QRectF(4, 8.6, 8, 4.2), 0.8, 0.8);
    fill(p, ink.fg);
    p.drawRect(QRectF(8.4, 3.6, 1.4, 2.6));
    fill(p, kBlue);
    p.drawRect(QRectF(4.6, 9.2, 6.8, 1.2));
}

void paintRestore(QPainter& p, const Ink& ink)
{
    p.save();
    p.translate(5, 5);
    p.scale(0.68, 0.68);
    paintDisk(p, ink);
    p.restore();
    QPainterPath back;
    back.moveTo(9.5, 3.2);
    back.cubicTo(6, 0.6, 1.6, 2.4, 2.2, 8.5);
    curvedArrow(p, ink.fg, 1.6, back, QPointF(2.3, 11.2), 90, 4.0, 2.8);
}

void paintCards(QPainter& p, const Ink& ink)
{
    outline(p, ink.fg, 1.1);
    p.drawRoundedRect(QRectF(6.5, 1.5, 8, 8), 1.5, 1.5);
    p.drawRoundedRect(QRectF(4, 4, 8, 8), 1.5, 1.5);
    p.setPen(QPen(ink.hole, 1));
    p.setBrush(ink.fg);
    p.drawRoundedRect(QRectF(1.5, 6.5, 8, 8), 1.5, 1.5);
    fill(p, kBlue);
    p.drawRect(QRectF(3, 10, 5, 1.6));
}

void paintFolderPlus(QPainter& p, const Ink& ink)
{
    const QPainterPath folder
        = polygon({ { 1.5, 3.5 }, { 6, 3.5 }, { 7.5, 5 }, { 12.5, 5 }, { 12.5, 13 }, { 1.5, 13 } });
    fill(p, ink.fg);
    p.drawPath(folder);
    fill(p, ink.hole);
    p.drawRect(QRectF(2.5, 6.5, 9, 1));
    p.setPen(stroke(kHole, 4.2));
    p.drawLine(QPointF(12, 9), QPointF(12, 15));
    p.drawLine(QPointF(9, 12), QPointF(15, 12));
    p.setPen(stroke(kGreen, 1.8));
    p.drawLine(QPointF(12, 9.3), QPointF(12, 14.7));
    p.drawLine(QPointF(9.3, 12), QPointF(14.7, 12));
}

void paintGallery(QPainter& p, const Ink& ink)
{
    outline(p, ink.fg, 1.2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            p.drawRoundedRect(QRectF(1.6 + c * 7, 1.6 + r * 7, 5.8, 5.8), 1, 1);
    fill(p, kAmber);
    p.drawEllipse(QPointF(4.5, 4.5), 1.3, 1.3);
    fill(p, kBlue);
    p.drawRect(QRectF(9.2, 10.5, 4.2, 2.2));
}

void paintBulb(QPainter& p, const Ink& ink, bool lit)
{
    QPainterPath glass;
    glass.moveTo(6, 11);
    glass.cubicTo(6, 8.5, 3.5, 8, 3.5, 5.5);
    glass.cubicTo(3.5, 0.6, 12.5, 0.6, 12.5, 5.5);
    glass.cubicTo(12.5, 8, 10, 8.5, 10, 11);
    glass.closeSubpath();
    if (lit) {
        QRadialGradient glow(QPointF(8, 5), 6);
        glow.setColorAt(0, QColor(255, 244, 190));
        glow.setColorAt(1, kAmber);
        p.setPen(QPen(kAmber.darker(150), 1));
        p.setBrush(glow);
    } else {
        p.setPen(stroke(ink.fg, 1.2));
        p.setBrush(Qt::NoBrush);
    }
    p.drawPath(glass);
    fill(p, ink.fg.darker(lit ? 100 : 120));
    p.drawRoundedRect(QRectF(6, 11.6, 4, 1.5), 0.5, 0.5);
    p.drawRoundedRect(QRectF(6.5, 13.6, 3, 1.4), 0.6, 0.6);
}

void paintPicture(QPainter& p, const Ink& ink)
{
    outline(p, ink.fg, 1.3);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    fill(p, ink.fg);
    const QPointF hills[] = { { 2.5, 12.5 }, { 6.5, 7 }, { 9, 10 }, { 10.5, 8.5 }, { 13.5, 12.5 } };
    p.drawPolygon(hills, 5);
    fill(p, kAmber);
    p.drawEllipse(QPointF(11, 5.6), 1.5, 1.5);
}

void paintSphere(QPainter& p, const Ink& ink)
{
    QRadialGradient light(QPointF(6, 5.5), 9, QPointF(5.5, 5));
    light.setColorAt(0, QColor(255, 255, 255));
    light.setColorAt(0.35, kBlue.lighter(130));
    light.setColorAt(1, kBlue.darker(200));
    p.setPen(QPen(ink.hole, 0.8));
    p.setBrush(light);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    // A glint on the floor: the sphere is lit, not just coloured.
    fill(p, QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(8, 14.6), 4.5, 0.9);
}

void paintSelection(QPainter& p, const Ink& ink)
{
    p.setPen(QPen(ink.fg, 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    fill(p, ink.fg);
    for (QPointF c :
        { QPointF(2.5, 2.5), QPointF(13.5, 2.5), QPointF(2.5, 13.5), QPointF(13.5, 13.5) })
        p.drawRect(QRectF(c.x() - 1.5, c.y() - 1.5, 3, 3));
}

/// The working-area shapes: a square or a disc with a fuzzy rim.
void paintSoftShape(QPainter& p, const Ink& ink, bool circle)
{
    for (int i = 3; i >= 0; --i) {
        QColor c = ink.fg;
        c.setAlpha(i == 0 ? 255 : 60);
        fill(p, c);
        const QRectF r(2.5 - i * 0.7, 2.5 - i * 0.7, 11 + i * 1.4, 11 + i * 1.4);
        if (circle)
            p.drawEllipse(r);
        else
            p.drawRoundedRect(r, 1 + i * 0.7, 1 + i * 0.7);
    }
}

/// A gear with `teeth` teeth and a hole.
void paintGear(QPainter& p, const Ink& ink, int teeth)
{
    const QPointF c(8, 8);
    // Each tooth: two points on the rim between two at the root.
    QPainterPath gear
        = radial(c, teeth * 4, -90, [](int i) { return (i % 4 == 1 || i % 4 == 2) ? 7.4 : 5.6; });
    gear.addEllipse(c, 2.4, 2.4);
    gear.setFillRule(Qt::OddEvenFill);
    QLinearGradient shade(0, 0, 0, 16);
    shade.setColorAt(0, ink.fg.lighter(110));
    shade.setColorAt(1, ink.fg.darker(125));
    p.setPen(QPen(ink.hole, 0.6));
    p.setBrush(shade);
    p.drawPath(gear);
}

/// Four arrows out from the middle: the hand tool's move.
void paintPan(QPainter& p, const Ink& ink)
{
    p.setPen(stroke(ink.fg, 1.5));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
    fill(p, ink.fg);
    arrowHead(p, QPointF(8, 0.8), -90, 3.6, 2.8);
    arrowHead(p, QPointF(8, 15.2), 90, 3.6, 2.8);
    arrowHead(p, QPointF(0.8, 8), 180, 3.6, 2.8);
    arrowHead(p, QPointF(15.2, 8), 0, 3.6, 2.8);
}

void paintScreenFrame(QPainter& p, const Ink& ink)
{
    outline(p, ink.fg, 1.2);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1, 1);
}

void paintFit(QPainter& p, const Ink& ink)
{
    paintScreenFrame(p, ink);
    p.setPen(stroke(ink.fg, 1.3));
    p.drawLine(QPointF(5, 10.5), QPointF(11, 5.5));
    fill(p, ink.fg);
    const qreal angle = qRadiansToDegrees(qAtan2(-5.0, 6.0));
    arrowHead(p, QPointF(12, 4.7), angle, 3.4, 2.2);
    arrowHead(p, QPointF(4, 11.3), angle + 180, 3.4, 2.2);
}

void paintBestFit(QPainter& p, const Ink& ink)
{
    paintScreenFrame(p, ink);
    fill(p, ink.fg);
    p.drawRect(QRectF(4, 5, 8, 6));
    fill(p, kAmber);
    p.drawPath(radial(QPointF(12.6, 4.2), 8, 0, [](int i) { return i % 2 ? 1.1 : 3.2; }));
}

void paintFullScreen(QPainter& p, const Ink& ink)
{
    outline(p, ink.fg, 1.8);
    for (int corner = 0; corner < 4; ++corner) {
        const qreal sx = corner % 2 ? -1 : 1;
        const qreal sy = corner / 2 ? -1 : 1;
        const QPointF o(corner % 2 ? 13.5 : 2.5, corner / 2 ? 13.5 : 2.5);
        const QPointF bracket[] = { o + QPointF(0, sy * 4), o, o + QPointF(sx * 4, 0) };
        p.drawPolyline(bracket, 3);
    }
    fill(p, ink.fg);
    p.drawRoundedRect(QRectF(6, 6, 4, 4), 0.8, 0.8);
}

void paintZoomSelect(QPainter& p, const Ink& ink)
{
    paintMagnifier(p, ink, QPointF(5.5, 6.5), 4, 0, 2.2);
    fill(p, ink.fg);
    const QPointF arrow[] = { { 11, 4.5 }, { 16, 4.5 }, { 13.5, 7.5 } };
    p.drawPolygon(arrow, 3);
}

/// The product's mark: a ring crossed by a rising curve, the curve a surface is bent along.
void paintMark(QPainter& p, QPointF centre, qreal radius, qreal width)
{
    QLinearGradient ring(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
    ring.setColorAt(0, QColor(96, 204, 214));
    ring.setColorAt(1, QColor(150, 120, 236));
    p.setPen(QPen(QBrush(ring), width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    QPainterPath wave;
    const qreal r = radius * 1.25;
    wave.moveTo(centre + QPointF(-r, r * 0.35));
    wave.cubicTo(centre + QPointF(-r * 0.3, -r * 0.9), centre + QPointF(r * 0.3, r * 0.9),
        centre + QPointF(r, -r * 0.35));
    p.setPen(QPen(QColor(246, 178, 58), width * 0.8, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);
}

void paintAboutMark(QPainter& p, const Ink&) { paintMark(p, QPointF(8, 8), 5.2, 1.8); }

// ---------------------------------------------------------------------------------------
// Letters and digits in strokes.

/// A digit from 1 to 4 in a 6 x 10 box at the origin.
QPainterPath digit(int n)
{
    QPainterPath d;
    switch (n) {
    case 1:
        d.moveTo(0.8, 2.2);
        d.lineTo(3.4, 0);
        d.lineTo(3.4, 10);
        break;
    case 2:
        d.moveTo(0.6, 2.6);
        d.cubicTo(0.8, -0.6, 5.6, -0.6, 5.4, 2.8);
        d.cubicTo(5.2, 4.8, 2.0, 6.6, 0.5, 10);
        d.lineTo(5.6, 10);
        break;
    case 3:
        d.moveTo(0.8, 1.2);
        d.cubicTo(2.5, -0.6, 5.8, 0.2, 5.3, 2.6);
        d.cubicTo(5.0, 4.4, 3.4, 4.8, 2.4, 4.8);
        d.cubicTo(4.8, 4.8, 6.2, 6.4, 5.6, 8.2);
        d.cubicTo(5.0, 10.4, 1.6, 10.6, 0.5, 8.8);
        break;
    default:
        d.moveTo(4.4, 10);
        d.lineTo(4.4, 0);
        d.lineTo(0.2, 7);
        d.lineTo(6.0, 7);
        break;
    }
    return d;
}

/// "ONDRIX" in capitals `h` high from `origin` (the top left), each letter `w` wide.
QPainterPath wordmark(QPointF origin, qreal h, qreal w, qreal gap)
{
    QPainterPath path;
    qreal x = origin.x();
    const qreal y = origin.y();
    path.addEllipse(QRectF(x, y, h * 0.95, h)); // O
    x += h * 0.95 + gap;
    path.moveTo(x, y + h); // N
    path.lineTo(x, y);
    path.lineTo(x + w, y + h);
    path.lineTo(x + w, y);
    x += w + gap;
    path.moveTo(x, y); // D
    path.lineTo(x, y + h);
    path.lineTo(x + w * 0.45, y + h);
    path.cubicTo(x + w * 1.15, y + h, x + w * 1.15, y, x + w * 0.45, y);
    path.closeSubpath();
    x += w + gap;
    path.moveTo(x, y + h); // R
    path.lineTo(x, y);
    path.lineTo(x + w * 0.55, y);
    path.cubicTo(x + w * 1.05, y, x + w * 1.05, y + h * 0.52, x + w * 0.55, y + h * 0.52);
    path.lineTo(x, y + h * 0.52);
    path.moveTo(x + w * 0.5, y + h * 0.52);
    path.lineTo(x + w, y + h);
    x += w + gap;
    path.moveTo(x, y); // I
    path.lineTo(x, y + h);
    x += gap;
    path.moveTo(x, y); // X
    path.lineTo(x + w, y + h);
    path.moveTo(x + w, y);
    path.lineTo(x, y + h);
    return path;
}

// ---------------------------------------------------------------------------------------
// Larger pictures, drawn in pixels.

/// A soft shadow under a rounded rectangle: rings of faint black.
void paintShadow(QPainter& p, const QRectF& body, qreal radius, int rings, int alpha)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, alpha));
    for (int i = rings; i >= 1; --i)
        p.drawRoundedRect(body.adjusted(-i * 0.5, -i * 0.5 + 1, i * 0.5, i * 0.5 + 1),
            radius + i * 0.5, radius + i * 0.5);
}

/// A raised panel: a vertical gradient, a light rim on top and a dark one below.
void paintPanel(QPainter& p, const QRectF& body, qreal radius, QColor top, QColor bottom)
{
    QLinearGradient ground(body.topLeft(), body.bottomLeft());
    ground.setColorAt(0, top);
    ground.setColorAt(1, bottom);
    p.setPen(QPen(QColor(24, 25, 27), 1));
    p.setBrush(ground);
    p.drawRoundedRect(body, radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 34), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

/// The frames, 48 x 48; `slice` is the narrowest border slice their style sheet cuts.
Paint framePaint(const QString& name)
{
    if (name == QLatin1String("frame_panel"))
        return [](QPainter& p, const Ink&) {
            const QRectF body(2.5, 2.5, 43, 41);
            paintShadow(p, body, 6, 4, 22);
            paintPanel(p, body, 6, QColor(70, 72, 77), QColor(56, 58, 62));
        };
    if (name == QLatin1String("frame_status"))
        return [](QPainter& p, const Ink&) {
            const QRectF body(1.5, 0.5, 45, 45);
            paintShadow(p, body, 5, 3, 26);
            paintPanel(p, body, 5, QColor(60, 62, 66), QColor(44, 46, 50));
        };
    if (name == QLatin1String("frame_banner"))
        return [](QPainter& p, const Ink&) {
            paintPanel(p, QRectF(0.5, 0.5, 47, 47), 4, QColor(58, 60, 65), QColor(42, 44, 48));
        };
    // Headers and any other frame: a lighter strip, the look of a panel's title bar.
    return [](QPainter& p, const Ink&) {
        paintPanel(p, QRectF(0.5, 0.5, 47, 47), 4, QColor(84, 87, 93), QColor(60, 62, 67));
    };
}

void paintChequer(QPainter& p, QSize size, int cell, QColor a, QColor b)
{
    for (int y = 0; y < size.height(); y += cell)
        for (int x = 0; x < size.width(); x += cell)
            p.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? b : a);
}

void paintLineGrid(QPainter& p, QSize size)
{
    const QColor line(255, 255, 255, 24);
    for (int i = 0; i < size.width(); i += 8)
        p.fillRect(i, 0, 1, size.height(), line);
    for (int i = 0; i < size.height(); i += 8)
        p.fillRect(0, i, size.width(), 1, line);
}

/// The scroll strips' grounds: a dark ground with fine diagonal hatching that tiles.
void paintPanelGround(QPainter& p, QSize size)
{
    p.fillRect(QRect(QPoint(0, 0), size), QColor(72, 74, 79));
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    for (int i = -size.height(); i < size.width(); i += 4)
        p.drawLine(QPointF(i, size.height()), QPointF(i + size.height(), 0));
}

void paintSwitcherBase(QPainter& p, bool focus)
{
    const QRectF track(1.5, 3.5, 36, 13);
    QLinearGradient inset(track.topLeft(), track.bottomLeft());
    inset.setColorAt(0, QColor(28, 29, 32));
    inset.setColorAt(1, QColor(48, 50, 54));
    p.setPen(QPen(focus ? kBlue : QColor(22, 23, 25), focus ? 1.4 : 1));
    p.setBrush(inset);
    p.drawRoundedRect(track, 6.5, 6.5);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.drawLine(QPointF(7, 17.5), QPointF(32, 17.5));
    // The knob covers one mark and shows the other: "I" when it sits at the right (on),
    // "O" when it sits at the left (off).
    p.setPen(stroke(kAmber, 1.4));
    p.drawLine(QPointF(9, 7.6), QPointF(9, 12.4));
    p.setPen(stroke(QColor(150, 152, 156), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(30, 10), 2.2, 2.2);
}

void paintKnob(QPainter& p, const Ink&)
{
    QLinearGradient face(0, 1, 0, 15);
    face.setColorAt(0, QColor(226, 228, 232));
    face.setColorAt(1, QColor(150, 153, 158));
    p.setPen(QPen(QColor(30, 31, 34), 1));
    p.setBrush(face);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 2.6, 10, 9), 30 * 16, 120 * 16);
}

void paintPreferencesPane(QPainter& p, QSize size)
{
    const QRectF pane = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(66, 69, 74));
    ground.setColorAt(1, QColor(44, 46, 50));
    p.setPen(QPen(QColor(110, 114, 122), 1));
    p.setBrush(ground);
    p.drawRoundedRect(pane, 8, 8);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.drawLine(QPointF(8, 27.5), QPointF(size.width() - 8, 27.5));
}

void paintAboutBanner(QPainter& p, QSize size)
{
    QLinearGradient ground(0, 0, size.width(), size.height());
    ground.setColorAt(0, QColor(18, 24, 52));
    ground.setColorAt(1, QColor(40, 58, 110));
    p.fillRect(QRect(QPoint(0, 0), size), ground);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        QPainterPath band;
        band.moveTo(0, 40 + i * 22);
        band.cubicTo(120, 10 + i * 30, 260, 150 - i * 18, 400, 70 + i * 12);
        band.lineTo(400, 74 + i * 12);
        band.cubicTo(260, 156 - i * 18, 120, 16 + i * 30, 0, 46 + i * 22);
        p.setBrush(QColor(120, 170, 255, 22 + i * 6));
        p.drawPath(band);
    }
    paintMark(p, QPointF(44, 56), 20, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 236, 250), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wordmark(QPointF(82, 40), 32, 22, 9));
    p.setPen(QPen(QColor(150, 190, 255, 160), 1.5));
    p.drawLine(QPointF(82, 86), QPointF(268, 86));
}

/// The logo below the rendering panel: the mark and the name on the dark ground of its label.
void paintLogo(QPainter& p, QSize size)
{
    const qreal mid = size.height() / 2.0;
    paintMark(p, QPointF(22, mid), 13, 3.4);
    const QPainterPath name = wordmark(QPointF(50, mid - 11), 22, 15, 7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 90), 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(name.translated(0, 1.2));
    p.setPen(QPen(QColor(228, 232, 240), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(name);
}

/// An amber sign (guide arrows, the warning) with a brown rim, lit from above.
void paintAmberSign(QPainter& p, const QPainterPath& shape, qreal rim)
{
    const QRectF box = shape.boundingRect();
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, QColor(255, 214, 110));
    body.setColorAt(1, QColor(234, 148, 30));
    p.setPen(QPen(QColor(120, 70, 10), rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(body);
    p.drawPath(shape);
}

/// A guide arrow: an amber arrow with the step's number on it, pointing down or right.
void paintGuideArrow(QPainter& p, QSize size, int step, bool down)
{
    // Drawn pointing down in a 52 x 64 box, then turned for the arrows that point right.
    if (!down) {
        p.translate(0, size.height());
        p.rotate(-90);
    }
    // The shaft, shadow included, ends 14 pixels short of the box's right side: the title
    // beside the first arrow starts there.
    const QPainterPath arrow = polygon(
        { { 16, 4 }, { 36, 4 }, { 36, 34 }, { 49, 34 }, { 26, 60 }, { 3, 34 }, { 16, 34 } });
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 30));
        p.drawPath(arrow.translated(i * 0.4, i * 0.8));
    }
    paintAmberSign(p, arrow, 1.5);
    // The number, upright whichever way the arrow points.
    p.save();
    p.translate(26, 20);
    if (!down)
        p.rotate(90);
    p.setPen(QPen(QColor(110, 60, 6, 200), 1));
    p.setBrush(QColor(255, 248, 230));
    p.drawEllipse(QPointF(0, 0), 8.5, 8.5);
    p.setPen(QPen(QColor(70, 40, 6), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(digit(step).translated(-3, -5));
    p.restore();
}

/// The status frame's switch for the guide arrows: a small amber arrow with a "?" beside it.
void paintGuideButton(QPainter& p, const Ink& ink)
{
    const QPainterPath arrow = polygon(
        { { 2, 6.5 }, { 10, 6.5 }, { 10, 3 }, { 17, 10 }, { 10, 17 }, { 10, 13.5 }, { 2, 13.5 } });
    p.setPen(QPen(QColor(120, 70, 10), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kAmber);
    p.drawPath(arrow);
    p.setBrush(Qt::NoBrush);
    // The "?": ask for guidance.
    QPainterPath hook;
    hook.moveTo(21, 7.2);
    hook.cubicTo(21, 3.4, 28, 3.4, 28, 7.0);
    hook.cubicTo(28, 9.6, 24.5, 9.8, 24.5, 12.6);
    p.setPen(stroke(ink.fg, 2.0));
    p.drawPath(hook);
    fill(p, ink.fg);
    p.drawEllipse(QPointF(24.5, 16), 1.3, 1.3);
}

void paintWarning(QPainter& p, const Ink&)
{
    const QPainterPath triangle = polygon({ { 32, 6 }, { 60, 56 }, { 4, 56 } });
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawPath(triangle.translated(1, 2));
    paintAmberSign(p, triangle, 3);
    p.setPen(stroke(QColor(48, 34, 12), 6));
    p.drawLine(QPointF(32, 22), QPointF(32, 39));
    fill(p, QColor(48, 34, 12));
    p.drawEllipse(QPointF(32, 47.5), 3.4, 3.4);
}

/// The picture a colour or pattern is dragged by: a small card with three swatches.
void paintDropCard(QPainter& p, const Ink&)
{
    paintShadow(p, QRectF(3.5, 3.5, 25, 25), 4, 3, 30);
    paintPanel(p, QRectF(3.5, 3.5, 25, 25), 4, QColor(98, 100, 106), QColor(72, 74, 79));
    const QColor swatches[] = { kRed, kAmber, kBlue };
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(24, 25, 27), 1));
        p.setBrush(swatches[i]);
        p.drawRoundedRect(QRectF(7.5 + i * 6, 9.5, 5, 13), 1, 1);
    }
}

/// The strip's arrows: a chevron on a dark translucent disc.
void paintSliderArrow(QPainter& p, const Ink& ink, bool right)
{
    if (right) {
        p.translate(40, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(QColor(20, 21, 24, 160));
    p.drawEllipse(QPointF(20, 20), 15, 15);
    p.setPen(stroke(ink.fg, 3.2));
    p.setBrush(Qt::NoBrush);
    const QPointF chevron[] = { { 23, 12 }, { 15, 20 }, { 23, 28 } };
    p.drawPolyline(chevron, 3);
}

/// The ground behind the strip's save and restore buttons.
void paintToolbarGround(QPainter& p, const Ink&)
{
    p.setPen(QPen(QColor(255, 255, 255, 36), 1));
    p.setBrush(QColor(20, 21, 24, 170));
    p.drawRoundedRect(QRectF(0.5, 0.5, 63, 23), 11.5, 11.5);
}

/// A sheet in perspective, its lines bent flat or in plasma-like swirls.
void paintBending(QPainter& p, const Ink& ink, bool plasma)
{
    // The sheet's outline: a parallelogram seen from above and in front.
    const QPointF corners[] = { { 5, 3.5 }, { 23, 3.5 }, { 19, 14.5 }, { 1, 14.5 } };
    QColor sheet = ink.fg;
    sheet.setAlpha(40);
    p.setPen(QPen(ink.fg, 1));
    p.setBrush(sheet);
    p.drawPolygon(corners, 4);
    p.setBrush(Qt::NoBrush);
    for (int row = 1; row <= 3; ++row) {
        const qreal t = row / 4.0;
        const QPointF a = corners[0] + (corners[3] - corners[0]) * t;
        const QPointF b = corners[1] + (corners[2] - corners[1]) * t;
        QPainterPath line;
        line.moveTo(a);
        if (plasma) {
            const qreal k = (row % 2 ? 2.6 : -2.2);
            line.cubicTo(a + (b - a) * 0.3 + QPointF(0, -k), a + (b - a) * 0.55 + QPointF(0, k),
                a + (b - a) * 0.72);
            line.quadTo(a + (b - a) * 0.88 + QPointF(0, -k * 0.8), b);
            QColor c = row == 2 ? QColor(150, 120, 236) : QColor(96, 204, 214);
            p.setPen(stroke(c, 1.3));
        } else {
            line.quadTo((a + b) / 2 + QPointF(0, -0.8), b);
            p.setPen(stroke(ink.fg, 1.1));
        }
        p.drawPath(line);
    }
}

/// A column of small diamonds: the filler of an empty padding.
void paintPaddingPattern(QPainter& p, QSize size, const Ink& ink)
{
    // Faint on the dark ground; the dark ink needs more cover to stand out from a light one.
    QColor c = ink.fg;
    c.setAlpha(ink.fg == kInkDark ? 170 : 110);
    fill(p, c);
    for (int y = 3; y < size.height(); y += 6) {
        const QPointF d[] = { { 3, y - 2.0 }, { 5, y * 1.0 }, { 3, y + 2.0 }, { 1, y * 1.0 } };
        p.drawPolygon(d, 4);
    }
}

/// The banner's ornament: a row of small crowns between two fine rules.
void paintCrownPattern(QPainter& p, QSize size)
{
    QColor rule = kAmber;
    rule.setAlpha(110);
    p.setPen(QPen(rule, 1));
    p.drawLine(QPointF(0, 3.5), QPointF(size.width(), 3.5));
    p.drawLine(QPointF(0, size.height() - 3.5), QPointF(size.width(), size.height() - 3.5));
    const qreal top = 7;
    const qreal bottom = size.height() - 7;
    for (qreal x = 2; x + 10 <= size.width(); x += 12) {
        QPainterPath crown;
        crown.moveTo(x, bottom);
        crown.lineTo(x, top + 2);
        crown.lineTo(x + 2.5, top + 4.5);
        crown.lineTo(x + 5, top);
        crown.lineTo(x + 7.5, top + 4.5);
        crown.lineTo(x + 10, top + 2);
        crown.lineTo(x + 10, bottom);
        crown.closeSubpath();
        p.setPen(QPen(QColor(120, 70, 10), 0.8));
        p.setBrush(kAmber);
        p.drawPath(crown);
    }
}

// ---------------------------------------------------------------------------------------
// The table of images.

Art icon(Paint paint, QSize size = QSize(16, 16))
{
    return { size, QSizeF(16, 16), Kind::Button, std::move(paint) };
}

Art ground(QSize size, Paint paint)
{
    return { size, QSizeF(size), Kind::Ground, std::move(paint) };
}

/// A ground drawn in pixels of its own size.
Art pixels(QSize size, std::function<void(QPainter&, QSize, const Ink&)> paint)
{
    return ground(size, [size, paint](QPainter& p, const Ink& ink) { paint(p, size, ink); });
}

/// The art for a name without its "_dark" or "@16" ending.
Art artFor(const QString& name)
{
    using Ink_ = const Ink&;
    const auto is = [&name](const char* n) { return name == QLatin1String(n); };
    // Plain glyphs on the 16-pixel grid.
    struct Glyph {
        const char* name;
        void (*paint)(QPainter&, const Ink&);
    };
    static const Glyph glyphs[] = {
        { "loupe_zoom_actual", paintActualSize },
        { "navi_zoom_actual", paintActualSize },
        { "navi_zoom_select", paintZoomSelect },
        { "navi_zoom_fit", paintFit },
        { "navi_zoom_best_fit", paintBestFit },
        { "fullscreen", paintFullScreen },
        { "tool_pan", paintPan },
        { "down_arrow", paintDropDown },
        { "close2", paintCloseInRing },
        { "info_icon_small", paintInfoRing },
        { "about", paintAboutMark },
        { "ox_icon", paintAboutMark },
        { "list_small", paintList },
        { "preview_list", paintListView },
        { "edit_icon", paintPencil },
        { "preset_remove_icon", paintBin },
        { "preset_import_icon", paintImport },
        { "presets_icon", paintCards },
        { "add_group", paintFolderPlus },
        { "gallery", paintGallery },
        { "image_icon", paintPicture },
        { "rendering_icon", paintSphere },
        { "wa_icon", paintSelection },
        { "switcher_toggle", paintKnob },
    };
    for (const Glyph& glyph : glyphs)
        if (is(glyph.name))
            return icon(glyph.paint);
    if (is("lock") || is("unlock")) {
        const bool open = is("unlock");
        return icon([open](QPainter& p, Ink_ ink) { paintLock(p, ink, open); });
    }
    if (is("eye"))
        return { QSize(18, 12), QSizeF(18, 12), Kind::Button, paintEye };
    if (is("zoom_ico_small"))
        return icon([](QPainter& p, Ink_ ink) { paintMagnifier(p, ink, QPointF(6, 6), 4.2, 0); },
            QSize(11, 11));
    if (is("navi_zoom_ico") || is("tool_zoom"))
        return icon(
            [](QPainter& p, Ink_ ink) { paintMagnifier(p, ink, QPointF(6.5, 6.5), 4.6, 0); });
    if (is("loupe_zoom_in") || is("navi_zoom_in"))
        return icon(
            [](QPainter& p, Ink_ ink) { paintMagnifier(p, ink, QPointF(6.5, 6.5), 4.6, '+'); });
    if (is("loupe_zoom_out") || is("navi_zoom_out"))
        return icon(
            [](QPainter& p, Ink_ ink) { paintMagnifier(p, ink, QPointF(6.5, 6.5), 4.6, '-'); });
    if (is("arrow_expand") || is("right_arrow"))
        return icon([](QPainter& p, Ink_ ink) { paintFoldArrow(p, ink, false); });
    if (is("arrow_collapse"))
        return icon([](QPainter& p, Ink_ ink) { paintFoldArrow(p, ink, true); });
    if (is("arrow_up") || is("arrow_down")) {
        const bool up = is("arrow_up");
        return icon([up](QPainter& p, Ink_ ink) { paintShaftArrow(p, ink, up); });
    }
    for (const auto& [n, turn] : { std::pair { "move_left", 0 }, std::pair { "move_up", 90 },
             std::pair { "move_right", 180 }, std::pair { "move_down", 270 } })
        if (is(n)) {
            const qreal t = turn;
            return icon([t](QPainter& p, Ink_ ink) { paintDoubleChevron(p, ink, t); });
        }
    if (is("close"))
        return icon([](QPainter& p, Ink_ ink) { paintCross(p, ink.fg, 4, 1.8); });
    if (is("cancel"))
        return icon([](QPainter& p, Ink_) { paintCross(p, kRed, 3.5, 2.6); });
    if (is("ok"))
        return icon([](QPainter& p, Ink_) { paintCheck(p, kGreen); });
    if (is("info_icon"))
        return icon([](QPainter& p, Ink_) { paintBadge(p, kBlue, false); });
    if (is("help"))
        return icon([](QPainter& p, Ink_) { paintBadge(p, kBlue, true); });
    if (is("preview_icons_small"))
        return icon([](QPainter& p, Ink_ ink) { paintTiles(p, ink, 3); });
    if (is("preview_icons_large"))
        return icon([](QPainter& p, Ink_ ink) { paintTiles(p, ink, 2); });
    if (is("undo") || is("redo")) {
        const bool redo = is("redo");
        return icon([redo](QPainter& p, Ink_ ink) { paintUndo(p, ink, redo); });
    }
    if (is("reset"))
        return icon(
            [](QPainter& p, Ink_ ink) { paintCircleArrow(p, ink.fg, QPointF(8, 8.5), 5.4); });
    if (is("preset_add_icon"))
        return icon([](QPainter& p, Ink_) { paintPlus(p, kGreen); });
    if (is("save_preset"))
        return icon(paintDisk, QSize(20, 20));
    if (is("restore_preset"))
        return icon(paintRestore, QSize(20, 20));
    if (is("lightbulb_off") || is("lightbulb_on")) {
        const bool lit = is("lightbulb_on");
        return icon([lit](QPainter& p, Ink_ ink) { paintBulb(p, ink, lit); });
    }
    if (is("wa_square") || is("wa_circle")) {
        const bool circle = is("wa_circle");
        return icon([circle](QPainter& p, Ink_ ink) { paintSoftShape(p, ink, circle); });
    }
    if (is("preferencies"))
        return icon([](QPainter& p, Ink_ ink) { paintGear(p, ink, 8); });
    if (is("preferences_cog"))
        return icon([](QPainter& p, Ink_ ink) { paintGear(p, ink, 9); }, QSize(32, 32));
    if (is("icon_bending_flat") || is("icon_bending_plasma")) {
        const bool plasma = is("icon_bending_plasma");
        return { QSize(24, 18), QSizeF(24, 18), Kind::Ground,
            [plasma](QPainter& p, Ink_ ink) { paintBending(p, ink, plasma); } };
    }
    if (is("guide_arrow_30"))
        return { QSize(30, 20), QSizeF(30, 20), Kind::Button, paintGuideButton };
    if (name.startsWith(QLatin1String("guide_arrow"))) {
        const int step = qBound(1, name.mid(11).toInt(), 4);
        const bool down = step <= 2;
        const QSize size = down ? QSize(52, 64) : QSize(64, 52);
        return pixels(
            size, [step, down](QPainter& p, QSize s, Ink_) { paintGuideArrow(p, s, step, down); });
    }
    if (is("warning64"))
        return ground(QSize(64, 64), paintWarning);
    if (is("drop_pix"))
        return ground(QSize(32, 32), paintDropCard);
    if (is("image_slider_arrow_left") || is("image_slider_arrow_right")) {
        const bool right = is("image_slider_arrow_right");
        return ground(
            QSize(40, 40), [right](QPainter& p, Ink_ ink) { paintSliderArrow(p, ink, right); });
    }
    if (is("preset_toolbar"))
        return ground(QSize(64, 24), paintToolbarGround);
    if (is("switcher_base") || is("switcher_base_focus")) {
        const bool focus = is("switcher_base_focus");
        return ground(QSize(39, 20), [focus](QPainter& p, Ink_) { paintSwitcherBase(p, focus); });
    }
    if (is("transparency_grid"))
        return pixels(QSize(32, 32), [](QPainter& p, QSize s, Ink_) {
            paintChequer(p, s, 8, QColor(204, 204, 204), QColor(150, 150, 150));
        });
    if (is("simple_grid"))
        return pixels(QSize(16, 16), [](QPainter& p, QSize s, Ink_) { paintLineGrid(p, s); });
    if (is("panel_bgnd"))
        return pixels(QSize(32, 32), [](QPainter& p, QSize s, Ink_) { paintPanelGround(p, s); });
    if (is("padding_pat"))
        return pixels(QSize(6, 24), paintPaddingPattern);
    if (is("padding_pat_crown_small"))
        return pixels(QSize(48, 24), [](QPainter& p, QSize s, Ink_) { paintCrownPattern(p, s); });
    if (is("preferences_pane"))
        return pixels(
            QSize(560, 380), [](QPainter& p, QSize s, Ink_) { paintPreferencesPane(p, s); });
    if (is("ox_about_banner"))
        return pixels(QSize(400, 160), [](QPainter& p, QSize s, Ink_) { paintAboutBanner(p, s); });
    if (is("ox_logo"))
        return pixels(QSize(200, 44), [](QPainter& p, QSize s, Ink_) { paintLogo(p, s); });
    if (name.startsWith(QLatin1String("frame_")) || name.contains(QLatin1String("frame_header")))
        return ground(QSize(48, 48), framePaint(name));
    if (name.contains(QLatin1String("grid")) || name.contains(QLatin1String("pat")))
        return pixels(QSize(16, 16), [](QPainter& p, QSize s, Ink_) {
            paintChequer(p, s, 8, QColor(110, 112, 118), QColor(84, 86, 91));
        });
    // A name this table does not know yet: a neutral outlined square, plainly a stand-in.
    return icon([](QPainter& p, Ink_ ink) {
        outline(p, ink.fg, 1.2);
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        fill(p, ink.fg);
        p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
    });
}

// ---------------------------------------------------------------------------------------
// Variants.

enum class Variant { Base, Hover, Pressed, Disabled };

Variant variantOf(const QString& suffix)
{
    if (suffix == QLatin1String("_hover"))
        return Variant::Hover;
    if (suffix == QLatin1String("_pressed"))
        return Variant::Pressed;
    if (suffix == QLatin1String("_disabled"))
        return Variant::Disabled;
    return Variant::Base;
}

/// The variant of a drawn image: lighter, darker or greyed.
QImage applyVariant(const QImage& base, Variant variant, Kind kind)
{
    if (variant == Variant::Base)
        return base;
    QImage image = base.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            int r = qRed(c);
            int g = qGreen(c);
            int b = qBlue(c);
            int a = qAlpha(c);
            if (a == 0)
                continue;
            switch (variant) {
            case Variant::Hover: {
                // Grounds light up less than glyphs: a whole panel turning pale glares.
                const int lift = kind == Kind::Button ? 35 : 12;
                r += (255 - r) * lift / 100;
                g += (255 - g) * lift / 100;
                b += (255 - b) * lift / 100;
                a += (255 - a) / 8;
                break;
            }
            case Variant::Pressed:
                r = r * 72 / 100;
                g = g * 72 / 100;
                b = b * 72 / 100;
                break;
            case Variant::Disabled: {
                // Buttons fade out; grounds (frames, grids, pictures) stay opaque, so that
                // what lies on them still has a ground.
                const int grey = qGray(r, g, b);
                r = g = b = (grey + 118) / 2;
                if (kind == Kind::Button)
                    a = a * 55 / 100;
                break;
            }
            case Variant::Base:
                break;
            }
            line[x] = qRgba(r, g, b, a);
        }
    }
    return image;
}

/// Draws `name`, where the name itself may end in a variant (switcher_toggle_hover,
/// down_arrow_disabled), in "_dark" (dark ink) or in "@16" (a size: 16 pixels square).
QImage drawNamed(const QString& name, Kind* kind)
{
    for (const char* suffix : { "_hover", "_pressed", "_disabled" }) {
        const QLatin1String s(suffix);
        if (name.endsWith(s)) {
            Kind inner = Kind::Button;
            const QImage base = drawNamed(name.chopped(s.size()), &inner);
            *kind = inner;
            return applyVariant(base, variantOf(s), inner);
        }
    }
    QString stem = name;
    const bool dark = stem.endsWith(QLatin1String("_dark"));
    if (dark)
        stem.chop(5);
    // "@16", "@32", ...: the same picture at that many pixels square.
    int side = 0;
    const qsizetype at = stem.lastIndexOf(QLatin1Char('@'));
    if (at > 0) {
        side = stem.mid(at + 1).toInt();
        stem.truncate(at);
    }
    Art art = artFor(stem);
    if (side > 0 && art.kind == Kind::Button)
        art.size = QSize(side, side);
    *kind = art.kind;
    QImage image(art.size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(art.size.width() / art.grid.width(), art.size.height() / art.grid.height());
    const Ink ink = dark ? Ink { kInkDark, QColor(236, 236, 236) } : Ink { kInkLight, kHole };
    art.paint(painter, ink);
    return image;
}

QImage draw(const QString& name, const QString& suffix)
{
    Kind kind = Kind::Button;
    const QImage base = drawNamed(name, &kind);
    // Each pixel as a premultiplied one reads back: a widget that premultiplies the picture
    // (a pixmap, an icon) and compares it with the file then finds exactly the same pixels.
    return applyVariant(base, variantOf(suffix), kind)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <names.txt> <output folder> <qss folder>\n", argv[0]);
        return 2;
    }
    QFile names(QString::fromLocal8Bit(argv[1]));
    if (!names.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!VL::Art::makeImagesFolder(out, argv[2]))
        return 1;
    QSet<QString> files;
    VL::Art::Pictures pictures;
    QTextStream in(&names);
    while (!in.atEnd()) {
        const QString name = in.readLine().trimmed();
        if (name.isEmpty() || name.startsWith(QLatin1Char('#')))
            continue;
        for (const QString& variant : { QString(), QStringLiteral("_hover"),
                 QStringLiteral("_pressed"), QStringLiteral("_disabled") }) {
            const QString file
                = QStringLiteral("images/") + name + variant + QStringLiteral(".png");
            if (files.contains(file))
                continue;
            pictures.emplace_back(file, draw(name, variant));
            files.insert(file);
        }
    }
    // The tree lists the pictures by name, after the two style sheets.
    std::sort(pictures.begin(), pictures.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    const QDir qss(QString::fromLocal8Bit(argv[3]));
    QStringList sheets;
    for (const QString& sheet :
        { QStringLiteral("vantorel.qss"), QStringLiteral("vantorel light.qss") })
        sheets << QStringLiteral("<file alias=\"qss/") + sheet + QStringLiteral("\">")
                + qss.absoluteFilePath(sheet) + QStringLiteral("</file>");
    return VL::Art::writeTree(out, QStringLiteral("style.qrc"), pictures, sheets);
}
