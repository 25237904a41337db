/*
 * Turns a descriptor into JSON and back, and saves or loads that JSON at a path. Writing walks the
 * items in order and lets the item's type choose the field that becomes "value". Reading checks
 * key, type and value of an entry before appending the item, so a caller gets a complete
 * descriptor, or none and an error text. One table of type names serves both directions.
 */
#include "OXHostDescriptor.h"

#include "OXHostFiles.h"
#include "OXHostInterface.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

struct TypeName {
    uint32_t type;
    const char* name;
};
// A type added here also needs a case in `toJson` and in `fromJson`; without one, writing would
// treat it as text and reading would refuse it.
constexpr TypeName kTypeNames[] = { { OX_DESCRIPTOR_INTEGER, "integer" },
    { OX_DESCRIPTOR_COUNT, "count" }, { OX_DESCRIPTOR_FLOAT, "float" },
    { OX_DESCRIPTOR_BOOLEAN, "boolean" }, { OX_DESCRIPTOR_TEXT, "text" } };

const char* typeName(uint32_t type)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return t.name;
    return nullptr;
}

// Tests the four bytes from the most significant down. Key 5 fails on its first byte, 0, and is
// therefore written as a number.
bool isPrintableKey(uint32_t key)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint32_t c = (key >> shift) & 0xff;
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

// Accepts the two forms `toJson` writes: the text "Invt" packs to 0x496E7674, and a number must be
// whole and fit 32 unsigned bits. A missing key is neither, becomes -1.0 and is refused.
bool readKey(const QJsonValue& value, uint32_t& key)
{
    if (value.isString()) {
        const QByteArray text = value.toString().toLatin1();
        if (text.size() != 4)
            return false;
        key = (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16)
            | (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
        return true;
    }
    const double number = value.toDouble(-1.0);
    if (number < 0.0 || number > 4294967295.0 || number != std::floor(number))
        return false;
    key = uint32_t(number);
    return true;
}

// Both bounds are included; NaN fails the comparisons and so is not whole.
bool isWhole(double v, double lo, double hi) { return v >= lo && v <= hi && v == std::floor(v); }

} // namespace

std::string oxhostKeyText(uint32_t key)
{
    if (!isPrintableKey(key))
        return std::to_string(key);
    return std::string { char(key >> 24), char(key >> 16), char(key >> 8), char(key) };
}

// Of several items with the same key the first one wins. The pointer leads into `items` and is
// good until that vector changes.
const OXHostDescriptorItem* OXHostDescriptor::find(uint32_t key) const
{
    for (const OXHostDescriptorItem& item : items)
        if (item.key == key)
            return &item;
    return nullptr;
}

QByteArray OXHostDescriptor::toJson() const
{
    QJsonArray array;
    for (const OXHostDescriptorItem& item : items) {
        QJsonObject object;
        if (isPrintableKey(item.key))
            object.insert("key", QString::fromLatin1(oxhostKeyText(item.key).c_str()));
        else
            object.insert("key", double(item.key));
        object.insert("type", typeName(item.type));
        switch (item.type) {
        case OX_DESCRIPTOR_INTEGER:
            object.insert("value", item.integer);
            break;
        case OX_DESCRIPTOR_COUNT:
            object.insert("value", double(item.count));
            // A double holds 32-bit unsigned values exactly, so even 4294967295 comes back
            // unchanged.
            break;
        case OX_DESCRIPTOR_FLOAT:
            object.insert("value", item.real);
            break;
        case OX_DESCRIPTOR_BOOLEAN:
            object.insert("value", item.boolean);
            break;
        default:
            // The length is passed along so that a zero byte inside the text does not end it.
            object.insert(
                "value", QString::fromLatin1(item.text.data(), qsizetype(item.text.size())));
            break;
        }
        array.append(object);
    }
    return QJsonDocument(QJsonObject { { "descriptor", array } }).toJson();
}

std::optional<OXHostDescriptor> OXHostDescriptor::fromJson(const QByteArray& json, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        error = QStringLiteral("not a descriptor: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    // A root that is a JSON array gives an empty object here, so it ends in the same error as a
    // missing list.
    const QJsonValue list = doc.object().value("descriptor");
    if (!list.isArray()) {
        error = QStringLiteral("not a descriptor: no \"descriptor\" list");
        return std::nullopt;
    }
    OXHostDescriptor descriptor;
    int index = 0;
    for (const QJsonValue& entry : list.toArray()) {
        const QJsonObject object = entry.toObject();
        OXHostDescriptorItem item;
        const QString type = object.value("type").toString();
        const QJsonValue value = object.value("value");
        bool ok = readKey(object.value("key"), item.key);
        item.type = 0;
        for (const TypeName& t : kTypeNames)
            if (type == QLatin1String(t.name))
                item.type = t.type;
        switch (item.type) {
        case OX_DESCRIPTOR_INTEGER:
            // The fallback 0.5 is not whole, so an absent or non-numeric value is refused instead
            // of passing as 0.
            ok = ok && isWhole(value.toDouble(0.5), -2147483648.0, 2147483647.0);
            item.integer = int32_t(value.toDouble());
            break;
        case OX_DESCRIPTOR_COUNT:
            ok = ok && isWhole(value.toDouble(0.5), 0.0, 4294967295.0);
            item.count = uint32_t(value.toDouble());
            break;
        case OX_DESCRIPTOR_FLOAT:
            ok = ok && value.isDouble();
            item.real = value.toDouble();
            break;
        case OX_DESCRIPTOR_BOOLEAN:
            ok = ok && value.isBool();
            item.boolean = value.toBool();
            break;
        case OX_DESCRIPTOR_TEXT:
            ok = ok && value.isString();
            item.text = value.toString().toLatin1().toStdString();
            break;
        default:
            ok = false;
            break;
        }
        if (!ok) {
            // The index counts from 0: a bad second entry is reported as item 1.
            error = QStringLiteral("not a descriptor: item %1 has a bad key, type or value")
                        .arg(index);
            return std::nullopt;
        }
        descriptor.items.push_back(std::move(item));
        ++index;
    }
    return descriptor;
}

bool OXHostDescriptor::save(const QString& path, QString& error) const
{
    return oxhostWriteFile(path, toJson(), error);
}

std::optional<OXHostDescriptor> OXHostDescriptor::load(const QString& path, QString& error)
{
    QString why;
    const std::optional<QByteArray> json = oxhostReadFile(path, why);
    if (!json) {
        error = QStringLiteral("cannot read %1: %2").arg(path, why);
        return std::nullopt;
    }
    // The file could be read but may still be refused for its content; the message then gives the
    // path and the parser's reason.
    auto descriptor = fromJson(*json, why);
    if (!descriptor)
        error = QStringLiteral("%1: %2").arg(path, why);
    return descriptor;
}
