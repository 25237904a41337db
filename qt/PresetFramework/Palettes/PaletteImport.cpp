#include "PaletteImport.h"

#include "CS_Lab.h"
#include "ColorPresetModel.h"
#include "PalettePreset.h"
#include "UserFile.h"
#include "VLColorTypes.h"

#include <QColor>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace VL {

namespace {

    /// One colour read from a file, kept until the whole file has been read.
    struct Swatch {
        QColor color;
        QString name;
    };

    QString fileBaseName(const QIODevice* device)
    {
        const auto* file = qobject_cast<const QFileDevice*>(device);
        return file ? QFileInfo(file->fileName()).baseName() : QString();
    }

    ColorPresetModel* colorModelOf(PalettePreset* palette, QString* reason)
    {
        auto* model = palette ? qobject_cast<ColorPresetModel*>(palette->childModel()) : nullptr;
        if (!model && reason)
            *reason = QObject::tr("The palette cannot hold colours.");
        return model;
    }

    bool refuse(QString* reason, const QString& why)
    {
        if (reason)
            *reason = why;
        return false;
    }

    /// At most the bytes `text` takes in a saved palette: UTF-8, with "<", ">" and "&" and
    /// carriage returns escaped.
    qint64 savedTextBytes(const QString& text)
    {
        qint64 bytes = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'&' || u == u'\r')
                bytes += 5;
            else if (u == u'<' || u == u'>')
                bytes += 4;
            else
                bytes += u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
        }
        return bytes;
    }

    /// Counts, as colours are read, what the palette's saved file will take at most, so that
    /// a file whose palette could not be read back once saved is refused as soon as it shows,
    /// before its colours are all held.
    class SavedSize {
    public:
        /// The declaration, the document type, the palette's element and its author, besides
        /// the name and description.
        static constexpr qint64 kFrame = 256;
        /// An ungrouped colour's element, its opaque value and its indentation, without its
        /// name: "    <color>", "        <name></name>", "        <value>rgb = (255,255,255,
        /// 255)</value>", "    </color>" and their line ends.
        static constexpr qint64 kColor = 94;

        explicit SavedSize(qint64 frameText)
            : m_bytes(kFrame + frameText)
        {
        }

        /// False when the colour named `name` takes the file past what the reader reads.
        bool add(const QString& name)
        {
            m_bytes += kColor + savedTextBytes(name);
            return m_bytes <= kMaxUserDocumentBytes;
        }

        static QString tooLarge(qint64 colors)
        {
            return QObject::tr("Saved, the palette would be larger than %1 MiB, more than a "
                               "palette file may hold: its first %2 colours reach that size.")
                .arg(kMaxUserDocumentBytes / (1024 * 1024))
                .arg(colors);
        }

    private:
        qint64 m_bytes;
    };

    /// Appends the colours, then names and describes the palette. A palette without a name
    /// would be discarded: it is refused before anything changes.
    bool commit(ColorPresetModel& model, PalettePreset& palette,
        const std::vector<Swatch>& swatches, const QString& name, const QString& description,
        QString* reason)
    {
        if (name.isEmpty())
            return refuse(reason, QObject::tr("The palette has no name."));
        for (const Swatch& swatch : swatches)
            model.addColor(swatch.color, swatch.name, nullptr);
        palette.setName(name);
        palette.setDescription(description);
        if (model.rowCount() > 0)
            model.setCurrent(QModelIndex(), true);
        if (reason)
            reason->clear();
        return true;
    }

    // Adobe swatch files: big-endian 16-bit words.

    quint16 word(const QByteArray& bytes, int offset)
    {
        return quint16((quint8(bytes[offset]) << 8) | quint8(bytes[offset + 1]));
    }

    double unit(double value) { return std::clamp(value, 0.0, 1.0); }

    /// A Lab axis: raw values from 12800 up stand for negative values.
    double labAxis(quint16 raw)
    {
        return raw <= 12799.60937 ? raw / 100.0 : (raw - 65536.0) / 100.0;
    }

    QColor labColor(quint16 w, quint16 x, quint16 y)
    {
        double lu = 0, au = 0, bu = 0;
        VL_LabToUnit(w / 100.0, labAxis(x), labAxis(y), lu, au, bu);
        TRgbQuad<double> rgb { 0, 0, 0, 1 };
        VL_UnitLabToRgb(lu, au, bu, rgb.r, rgb.g, rgb.b);
        TRgbQuad<unsigned int> out { 0, 0, 0, 255 };
        VL_CastRgbaRealtoFF(rgb, out);
        return QColor(int(out.r), int(out.g), int(out.b));
    }

    /// The colour of one record; false for a colour space the format does not define.
    bool adobeColor(quint16 space, quint16 w, quint16 x, quint16 y, quint16 z, QColor& color)
    {
        constexpr double k16 = 65536.0;
        constexpr double k10000 = 10000.0;
        switch (space) {
        case 0:
            color.setRgbF(float(w / k16), float(x / k16), float(y / k16));
            return true;
        case 1:
            color.setHsvF(float(w / k16), float(x / k16), float(y / k16));
            return true;
        case 2:
            color.setCmykF(
                float(1 - w / k16), float(1 - x / k16), float(1 - y / k16), float(1 - z / k16));
            return true;
        case 7:
            color = labColor(w, x, y);
            return true;
        case 8: {
            // Values above 10000 are out of the format's range; they are held at black.
            const float grey = float(unit(1 - w / k10000));
            color.setRgbF(grey, grey, grey);
            return true;
        }
        case 9:
            color.setCmykF(float(unit(1 - w / k10000)), float(unit(1 - x / k10000)),
                float(unit(1 - y / k10000)), float(unit(1 - z / k10000)));
            return true;
        default:
            return false;
        }
    }

    /// Text bytes as UTF-8, or as Latin-1 when they are not valid UTF-8.
    QString utf8OrLatin1(const QByteArray& bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        return decoder.hasError() ? QString::fromLatin1(bytes) : text;
    }

    QByteArray withoutLineEnd(QByteArray line)
    {
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return line;
    }

    /// A ".gpl" channel: a signed decimal (0 when it is none), 255 when out of range.
    int gimpChannel(const QString& field)
    {
        const int value = field.toInt();
        return value < 0 || value > 255 ? 255 : value;
    }

    /// One ".gpl" colour line: three channels split at runs of white space, then the name
    /// (the rest of the line, inner white space kept).
    Swatch gimpSwatch(const QByteArray& line)
    {
        const qsizetype zero = line.indexOf('\0');
        const QString text = utf8OrLatin1(zero < 0 ? line : line.left(zero));
        int channels[3] = { 0, 0, 0 };
        qsizetype i = 0;
        const qsizetype n = text.size();
        for (int field = 0; field < 3; ++field) {
            while (i < n && text.at(i).isSpace())
                ++i;
            const qsizetype start = i;
            while (i < n && !text.at(i).isSpace())
                ++i;
            if (i > start)
                channels[field] = gimpChannel(text.mid(start, i - start));
        }
        return { QColor(channels[0], channels[1], channels[2]), text.mid(i).trimmed() };
    }

    bool isBlank(const QByteArray& line)
    {
        return std::all_of(line.begin(), line.end(), [](char c) {
            return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
        });
    }

    /// A JASC channel: an unsigned decimal, 0 when it is none (a minus sign included).
    uint jascChannel(const QString& field)
    {
        bool ok = false;
        const uint value = field.toUInt(&ok);
        return ok ? value : 0;
    }

} // namespace

bool VL_ImportAdobeSwatches(PalettePreset* palette, QIODevice* device, QString* reason)
{
    ColorPresetModel* model = colorModelOf(palette, reason);
    if (!model || !device)
        return false;
    const QByteArray header = device->read(4);
    if (header.size() < 4)
        return refuse(reason, QObject::tr("The file ends within its header."));
    const quint16 version = word(header, 0);
    const int count = word(header, 2);
    std::vector<Swatch> swatches;
    swatches.reserve(size_t(count));
    const QString name = fileBaseName(device);
    const QString description = QObject::tr("Converted from an Adobe® Photoshop® color library.");
    SavedSize saved(savedTextBytes(name) + savedTextBytes(description));
    for (int i = 0; i < count; ++i) {
        const QByteArray record = device->read(10);
        if (record.size() < 10)
            return refuse(
                reason, QObject::tr("The file ends within colour %1 of %2.").arg(i + 1).arg(count));
        Swatch swatch;
        const quint16 space = word(record, 0);
        if (!adobeColor(space, word(record, 2), word(record, 4), word(record, 6), word(record, 8),
                swatch.color))
            return refuse(reason,
                QObject::tr("Colour %1 uses the unknown colour space %2.").arg(i + 1).arg(space));
        if (version == 2) {
            const QByteArray nameHeader = device->read(4);
            if (nameHeader.size() < 4)
                return refuse(
                    reason, QObject::tr("The file ends within the name of colour %1.").arg(i + 1));
            const int units = word(nameHeader, 2);
            const QByteArray name = device->read(2 * qint64(units));
            if (name.size() < 2 * units)
                return refuse(
                    reason, QObject::tr("The file ends within the name of colour %1.").arg(i + 1));
            // The last code unit is the terminating zero; a length of 0 gives no name.
            if (units > 1) {
                QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
                swatch.name = decoder.decode(name.left(2 * (units - 1)));
            }
        }
        if (!saved.add(swatch.name))
            return refuse(reason, SavedSize::tooLarge(i + 1));
        swatches.push_back(std::move(swatch));
    }
    return commit(*model, *palette, swatches, name, description, reason);
}

bool VL_ImportGimpPalette(PalettePreset* palette, QIODevice* device, QString* reason)
{
    ColorPresetModel* model = colorModelOf(palette, reason);
    if (!model || !device)
        return false;
    // Lines are read in pieces of at most 1024 bytes; a longer line counts as several.
    constexpr qint64 kPiece = 1024;
    if (!device->readLine(kPiece).startsWith("GIMP Palette"))
        return refuse(reason, QObject::tr("The file does not begin with \"GIMP Palette\"."));
    const QString endsInHeader = QObject::tr("The file ends within its header lines.");
    QByteArray line = device->readLine(kPiece);
    if (line.isEmpty())
        return refuse(reason, endsInHeader);
    QString name = fileBaseName(device);
    if (line.startsWith("Name: ")) {
        name = utf8OrLatin1(withoutLineEnd(line.mid(6))).trimmed();
        line = device->readLine(kPiece);
        if (line.isEmpty())
            return refuse(reason, endsInHeader);
        if (line.startsWith("Columns: ")) {
            line = device->readLine(kPiece);
            if (line.isEmpty())
                return refuse(reason, endsInHeader);
        }
    }
    const QString description = QObject::tr("Converted from a GIMP color palette.");
    SavedSize saved(savedTextBytes(name) + savedTextBytes(description));
    std::vector<Swatch> swatches;
    for (; !line.isEmpty(); line = device->readLine(kPiece)) {
        if (line.startsWith('#') || isBlank(line))
            continue;
        Swatch swatch = gimpSwatch(line);
        if (!saved.add(swatch.name))
            return refuse(reason, SavedSize::tooLarge(qint64(swatches.size()) + 1));
        swatches.push_back(std::move(swatch));
    }
    return commit(*model, *palette, swatches, name, description, reason);
}

bool VL_ImportJascPalette(PalettePreset* palette, QIODevice* device, QString* reason)
{
    ColorPresetModel* model = colorModelOf(palette, reason);
    if (!model || !device)
        return false;
    if (!device->read(16).startsWith("JASC-PAL"))
        return refuse(reason, QObject::tr("The file does not begin with \"JASC-PAL\"."));
    QByteArray rest = device->read(4096);
    if (const qsizetype zero = rest.indexOf('\0'); zero >= 0)
        rest.truncate(zero);
    // Bare line feeds do not end lines: such a file holds fewer lines than its count.
    const QStringList pieces
        = QString::fromLatin1(rest).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const int count = pieces.isEmpty() ? 0 : pieces.first().toInt();
    if (count == 0)
        return refuse(reason, QObject::tr("The file names no colours."));
    if (count > 0 && pieces.size() - 1 < count)
        return refuse(reason,
            QObject::tr("The file holds fewer colour lines than the %1 it names (lines must end "
                        "with CR LF).")
                .arg(count));
    const QString name = fileBaseName(device);
    const QString description
        = QObject::tr("Converted from a Corel® PaintShop® Pro color palette.");
    SavedSize saved(savedTextBytes(name) + savedTextBytes(description));
    std::vector<Swatch> swatches;
    for (int i = 1; i <= count; ++i) {
        const QStringList fields = pieces.at(i).split(QLatin1Char(' '));
        if (fields.size() != 3)
            continue;
        const uint red = jascChannel(fields.at(0));
        const uint green = jascChannel(fields.at(1));
        const uint blue = jascChannel(fields.at(2));
        // A channel above 255 makes an invalid colour, which enters as black.
        const bool valid = red <= 255 && green <= 255 && blue <= 255;
        if (!saved.add(QString()))
            return refuse(reason, SavedSize::tooLarge(i));
        swatches.push_back({ valid ? QColor(int(red), int(green), int(blue)) : QColor(), {} });
    }
    return commit(*model, *palette, swatches, name, description, reason);
}

} // namespace VL
