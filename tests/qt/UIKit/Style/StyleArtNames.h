#pragma once
// The style's drawn images as the art tests and the contact sheets read them: the names the
// build draws, from the list beside the style sheets, and each image from the resource tree
// (registered by the style once it is made).

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace VL::Test {

/// Every name's variants, by the suffixes of their images.
inline const char* const kVariants[] = { "", "_hover", "_pressed", "_disabled" };

/// The names listed in `listPath`, without comments and empty lines; none when it cannot be
/// read.
inline QStringList listedNames(const QString& listPath)
{
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList names;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names << line;
    }
    return names;
}

/// The named image of the resource tree, as non-premultiplied ARGB; null when it is missing.
inline QImage resource(const QString& name)
{
    return QImage(QStringLiteral(":/images/") + name + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace VL::Test
