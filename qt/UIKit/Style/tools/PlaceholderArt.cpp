// Draws the placeholder images of the style's resource tree and writes the tree's .qrc.
//
//   vl_placeholder_art <names.txt> <output folder> <qss folder>
//
// Each name gets "<name>.png" and its "_hover", "_pressed" and "_disabled" variants: a
// rounded tile in a colour taken from the name, lighter on hover, darker when pressed and
// grey when disabled, so that a screenshot shows which image a widget uses. Frame images are
// larger so that their border slices stay inside them; grids are chequered, except the
// highlight backdrop, which is a faint line grid.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

QColor baseColour(const QString& name)
{
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    return QColor::fromHsv(static_cast<uchar>(hash[0]) * 359 / 255, 90, 170);
}

/// The colour of a drawn symbol in one of the four variants, for the dark sheet.
QColor symbolColour(const QString& variant)
{
    if (variant == QLatin1String("_hover"))
        return QColor(240, 240, 240);
    if (variant == QLatin1String("_pressed"))
        return QColor(160, 160, 160);
    if (variant == QLatin1String("_disabled"))
        return QColor(110, 110, 110, 160);
    return QColor(205, 205, 205);
}

/// A symbol on a transparent image, antialiased, in the variant's colour.
template <typename Paint> QImage drawSymbol(QSize size, const QString& variant, Paint paint)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, symbolColour(variant));
    return image;
}

/// A padlock, its shackle closed or lifted open to the right.
QImage drawLock(bool open, const QString& variant)
{
    return drawSymbol(QSize(16, 16), variant, [open](QPainter& painter, const QColor& colour) {
        painter.setPen(QPen(colour, 1.6));
        painter.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        const qreal left = open ? 8.5 : 4.5;
        shackle.moveTo(left, open ? 5.0 : 8.0);
        shackle.lineTo(left, 5.0);
        shackle.arcTo(QRectF(left, 1.5, 7, 7), 180, -180);
        shackle.lineTo(left + 7, 8.0);
        painter.drawPath(shackle);
        painter.setPen(QPen(colour.darker(150), 1));
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
        // The keyhole.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(64, 66, 70));
        painter.drawEllipse(QRectF(7, 9.5, 2, 2));
        painter.drawRect(QRectF(7.5, 11, 1, 2));
    });
}

/// An open eye: the viewfinder panel's emblem.
QImage drawEye(const QString& variant)
{
    return drawSymbol(QSize(18, 12), variant, [](QPainter& painter, const QColor& colour) {
        QPainterPath lids;
        lids.moveTo(1, 6);
        lids.quadTo(9, -3, 17, 6);
        lids.quadTo(9, 15, 1, 6);
        painter.setPen(QPen(colour, 1.3));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(lids);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(9, 6), 3.2, 3.2);
        painter.setBrush(QColor(64, 66, 70));
        painter.drawEllipse(QPointF(9, 6), 1.4, 1.4);
    });
}

/// A small magnifier: the fine-tuning mark of a spin box's arrow.
QImage drawMagnifier(const QString& variant)
{
    return drawSymbol(QSize(11, 11), variant, [](QPainter& painter, const QColor& colour) {
        painter.setPen(QPen(colour, 1.4));
        painter.drawEllipse(QRectF(1, 1, 6, 6));
        painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(6.8, 6.8), QPointF(9.5, 9.5));
    });
}

/// The arrow of a fold: a light triangle pointing right (folded) or down (unfolded).
QImage drawFoldArrow(bool down, const QString& variant)
{
    return drawSymbol(QSize(16, 16), variant, [down](QPainter& painter, const QColor& colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const QPointF right[] = { { 5.5, 3.5 }, { 11.5, 8 }, { 5.5, 12.5 } };
        const QPointF below[] = { { 3.5, 5.5 }, { 12.5, 5.5 }, { 8, 11.5 } };
        painter.drawPolygon(down ? below : right, 3);
    });
}

/// The preferences dialog's backdrop: a dark rounded pane with a lighter rim and a title strip.
QImage drawPreferencesPane()
{
    QImage image(QSize(560, 380), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pane = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient ground(0, 0, 0, image.height());
    ground.setColorAt(0, QColor(66, 69, 74));
    ground.setColorAt(1, QColor(44, 46, 50));
    painter.setPen(QPen(QColor(110, 114, 122), 1));
    painter.setBrush(ground);
    painter.drawRoundedRect(pane, 8, 8);
    painter.setPen(QPen(QColor(255, 255, 255, 30), 1));
    painter.drawLine(QPointF(8, 27.5), QPointF(image.width() - 8, 27.5));
    return image;
}

/// The product's About banner: a deep blue ground with soft light bands and the name
/// "Ondrix" drawn in strokes, so that no font is needed at build time.
QImage drawAboutBanner()
{
    QImage image(QSize(400, 160), QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, image.width(), image.height());
    ground.setColorAt(0, QColor(18, 24, 52));
    ground.setColorAt(1, QColor(40, 58, 110));
    painter.fillRect(image.rect(), ground);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        QPainterPath band;
        band.moveTo(0, 40 + i * 22);
        band.cubicTo(120, 10 + i * 30, 260, 150 - i * 18, 400, 70 + i * 12);
        band.lineTo(400, 74 + i * 12);
        band.cubicTo(260, 156 - i * 18, 120, 16 + i * 30, 0, 46 + i * 22);
        painter.setBrush(QColor(120, 170, 255, 22 + i * 6));
        painter.drawPath(band);
    }
    // The name, on a baseline at y = 70, letters 30 pixels high.
    QPainterPath name;
    name.addEllipse(QRectF(24, 38, 30, 32)); // O
    name.moveTo(66, 70); // n
    name.lineTo(66, 50);
    name.arcTo(QRectF(66, 48, 20, 20), 180, -180);
    name.lineTo(86, 70);
    name.addEllipse(QRectF(96, 49, 20, 21)); // d
    name.moveTo(116, 38);
    name.lineTo(116, 70);
    name.moveTo(128, 70); // r
    name.lineTo(128, 50);
    name.arcTo(QRectF(128, 48, 20, 20), 180, -90);
    name.moveTo(148, 50); // i
    name.lineTo(148, 70);
    name.addEllipse(QRectF(146.5, 40, 3, 3));
    name.moveTo(158, 50); // x
    name.lineTo(176, 70);
    name.moveTo(176, 50);
    name.lineTo(158, 70);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(230, 236, 250), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(name);
    painter.setPen(QPen(QColor(150, 190, 255, 160), 1.5));
    painter.drawLine(QPointF(24, 84), QPointF(176, 84));
    return image;
}

QImage draw(const QString& name, const QString& variant)
{
    if (name == QLatin1String("preferences_pane") && variant.isEmpty())
        return drawPreferencesPane();
    if (name == QLatin1String("ox_about_banner") && variant.isEmpty())
        return drawAboutBanner();
    if (name == QLatin1String("eye"))
        return drawEye(variant);
    if (name == QLatin1String("lock") || name == QLatin1String("unlock"))
        return drawLock(name == QLatin1String("unlock"), variant);
    if (name == QLatin1String("zoom_ico_small"))
        return drawMagnifier(variant);
    if (name == QLatin1String("arrow_expand") || name == QLatin1String("right_arrow"))
        return drawFoldArrow(false, variant);
    if (name == QLatin1String("arrow_collapse"))
        return drawFoldArrow(true, variant);

    const bool frame
        = name.startsWith(QLatin1String("frame_")) || name.contains(QLatin1String("bgnd"));
    const bool grid = name.contains(QLatin1String("grid")) || name.contains(QLatin1String("pat"));
    const QSize size = frame                              ? QSize(48, 48)
        : name.startsWith(QLatin1String("switcher_base")) ? QSize(39, 20)
                                                          : QSize(16, 16);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QColor colour = baseColour(name);
    if (variant == QLatin1String("_hover"))
        colour = colour.lighter(130);
    else if (variant == QLatin1String("_pressed"))
        colour = colour.darker(140);
    else if (variant == QLatin1String("_disabled"))
        colour = QColor(qGray(colour.rgb()), qGray(colour.rgb()), qGray(colour.rgb()), 140);
    if (name == QLatin1String("simple_grid")) {
        // The backdrop of a highlighted panel: faint light lines every 8 pixels.
        const QColor line(255, 255, 255, variant == QLatin1String("_disabled") ? 12 : 24);
        for (int i = 0; i < size.width(); i += 8) {
            painter.fillRect(i, 0, 1, size.height(), line);
            painter.fillRect(0, i, size.width(), 1, line);
        }
        return image;
    }
    if (name.startsWith(QLatin1String("down_arrow"))) {
        // The drop-down arrow: a small light triangle pointing down on a clear ground.
        QColor ink(205, 205, 205);
        if (variant == QLatin1String("_hover") || name.endsWith(QLatin1String("_hover")))
            ink = QColor(240, 240, 240);
        else if (variant == QLatin1String("_pressed"))
            ink = QColor(160, 160, 160);
        if (variant == QLatin1String("_disabled") || name.endsWith(QLatin1String("_disabled")))
            ink = QColor(120, 120, 120, 200);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        const QPointF arrow[] = { { 3.5, 6 }, { 12.5, 6 }, { 8, 11 } };
        painter.drawPolygon(arrow, 3);
        return image;
    }
    if (grid) {
        for (int y = 0; y < size.height(); y += 8)
            for (int x = 0; x < size.width(); x += 8)
                painter.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? colour : colour.lighter(150));
        return image;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (frame) {
        // A dark panel with a lighter rim: the style sheets slice it into a border image.
        painter.setPen(QPen(colour.lighter(140), 1));
        painter.setBrush(QColor(58, 60, 64));
        painter.drawRoundedRect(QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        return image;
    }
    painter.setPen(QPen(colour.darker(160), 1));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(image.rect()).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    // A mark that tells the names apart even at one colour: a diagonal per name length.
    painter.setPen(QPen(Qt::white, 1.5));
    const int w = size.width();
    const int h = size.height();
    if (name.size() % 2)
        painter.drawLine(QPointF(4, h - 4), QPointF(w - 4, 4));
    else
        painter.drawEllipse(QRectF(w / 2.0 - 3, h / 2.0 - 3, 6, 6));
    return image;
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
    if (!out.mkpath(QStringLiteral("images"))) {
        std::fprintf(stderr, "cannot make %s/images\n", argv[2]);
        return 1;
    }
    QSet<QString> files;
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
            if (!draw(name, variant).save(out.filePath(file))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
                return 1;
            }
            files.insert(file);
        }
    }
    QStringList sorted(files.begin(), files.end());
    sorted.sort();
    const QDir qss(QString::fromLocal8Bit(argv[3]));
    QSaveFile qrc(out.filePath(QStringLiteral("style.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream rc(&qrc);
    rc << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/\">\n";
    for (const QString& sheet :
        { QStringLiteral("vantorel.qss"), QStringLiteral("vantorel light.qss") })
        rc << "        <file alias=\"qss/" << sheet << "\">" << qss.absoluteFilePath(sheet)
           << "</file>\n";
    for (const QString& file : sorted)
        rc << "        <file>" << file << "</file>\n";
    rc << "    </qresource>\n</RCC>\n";
    rc.flush();
    return qrc.commit() ? 0 : 1;
}
