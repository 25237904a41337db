#pragma once
// What the build-time art tools share (`vl_add_art_tool`): each draws its library's pictures,
// saves them under its output folder's "images" and writes the resource tree's .qrc that
// lists them. Header-only: the tools link nothing but Qt.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace VL::Art {

/// Pictures by their path in the tree ("images/<name>.png"), in the .qrc's order.
using Pictures = std::vector<std::pair<QString, QImage>>;

/// Makes the output folder and its "images" folder; false, said on stderr, when it cannot.
inline bool makeImagesFolder(const QDir& out, const char* shownAs)
{
    if (out.mkpath(QStringLiteral("images")))
        return true;
    std::fprintf(stderr, "cannot make %s/images\n", shownAs);
    return false;
}

/// Saves every picture under `out` as PNG and writes `qrcName` there: the `leading` entries
/// (whole `<file>` elements) first, then the pictures. The tool's exit status: 0, or 1 when
/// a file could not be written (said on stderr for a picture).
inline int writeTree(const QDir& out, const QString& qrcName, const Pictures& pictures,
    const QStringList& leading = {})
{
    for (const auto& [file, image] : pictures) {
        if (!image.save(out.filePath(file))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
            return 1;
        }
    }
    QSaveFile qrc(out.filePath(qrcName));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream rc(&qrc);
    rc << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/\">\n";
    for (const QString& entry : leading)
        rc << "        " << entry << "\n";
    for (const auto& picture : pictures)
        rc << "        <file>" << picture.first << "</file>\n";
    rc << "    </qresource>\n</RCC>\n";
    rc.flush();
    return qrc.commit() ? 0 : 1;
}

/// The whole `main` of a tool whose one argument is the output folder: draws the pictures
/// and writes them with their tree `qrcName`.
inline int folderToolMain(
    int argc, char** argv, const QString& qrcName, const std::function<Pictures()>& draw)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!makeImagesFolder(out, argv[1]))
        return 1;
    return writeTree(out, qrcName, draw());
}

} // namespace VL::Art
