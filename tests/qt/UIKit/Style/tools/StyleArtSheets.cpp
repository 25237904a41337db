// Draws the contact sheets of the style's images: every listed name with its four variants,
// the small ones (icons) on style_art_icons.png and the large ones on style_art_pictures.png,
// for a person to look over. Run by tests/plugin/endtoend/window_screenshot.sh.
//
//   StyleArtSheets LIST FOLDER   (LIST: resources/style/images.txt)

#include "StyleArtNames.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPainter>

#include <cstdio>

namespace {

using VL::Test::kVariants;
using VL::Test::resource;

/// Draws each name's four images side by side on the window's ground (names ending in "_dark"
/// on a light one), in columns, with the name before them.
QImage contactSheet(const QStringList& names, int cell, int columns)
{
    const int label = 150;
    const int entry = label + 4 * (cell + 6);
    const int rows = (names.size() + columns - 1) / columns;
    QImage sheet(columns * (entry + 16), rows * (cell + 8) + 8, QImage::Format_ARGB32);
    sheet.fill(QColor(64, 66, 70));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (int i = 0; i < names.size(); ++i) {
        const int x0 = (i / rows) * (entry + 16) + 8;
        const int y0 = (i % rows) * (cell + 8) + 8;
        painter.setPen(QColor(210, 210, 210));
        painter.drawText(
            QRect(x0, y0, label - 6, cell), Qt::AlignVCenter | Qt::AlignLeft, names[i]);
        for (int v = 0; v < 4; ++v) {
            const QImage image = resource(names[i] + QLatin1String(kVariants[v]));
            const QRect box(x0 + label + v * (cell + 6), y0, cell, cell);
            if (names[i].endsWith(QLatin1String("_dark")))
                painter.fillRect(box, QColor(200, 200, 196));
            QSize shown = image.size();
            if (shown.width() > cell || shown.height() > cell)
                shown.scale(cell, cell, Qt::KeepAspectRatio);
            QRect target(QPoint(0, 0), shown);
            target.moveCenter(box.center());
            painter.drawImage(target, image);
        }
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: StyleArtSheets LIST FOLDER\n");
        return 2;
    }
    // The style registers the resource tree that holds the images.
    QApplication::setStyle(new VL::VantorelStyle);
    const QStringList names = VL::Test::listedNames(QString::fromLocal8Bit(argv[1]));
    if (names.isEmpty()) {
        std::fprintf(stderr, "StyleArtSheets: no names in %s\n", argv[1]);
        return 1;
    }
    QStringList small;
    QStringList large;
    for (const QString& name : names) {
        const QImage image = resource(name);
        if (image.isNull()) {
            std::fprintf(stderr, "StyleArtSheets: no image %s\n", qPrintable(name));
            return 1;
        }
        (image.width() > 40 || image.height() > 40 ? large : small) << name;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const struct {
        const QStringList& names;
        int cell;
        int columns;
        const char* file;
    } sheets[] = {
        { small, 40, 3, "style_art_icons.png" },
        { large, 200, 1, "style_art_pictures.png" },
    };
    for (const auto& sheet : sheets) {
        const QString path = folder.filePath(QLatin1String(sheet.file));
        if (!contactSheet(sheet.names, sheet.cell, sheet.columns).save(path)) {
            std::fprintf(stderr, "StyleArtSheets: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("StyleArtSheets: wrote %s\n", qPrintable(path));
    }
    return 0;
}
