#pragma once
// A scripting descriptor as the host keeps it: key-value items in the order they were written.
// The host records a descriptor from the plug-in at Finish and hands one back at a replay; on
// disk (and inside descriptor handles) it is JSON:
//   {"descriptor": [{"key": "Invt", "type": "boolean", "value": true}, ...]}
// A key of four printable ASCII characters is written as text, any other key as a number; a text
// value is written as Latin-1 so that every byte survives.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// One item; `type` is one of the OX_DESCRIPTOR_... value types and says which field holds the
/// value.
struct OXHostDescriptorItem {
    uint32_t key = 0;
    uint32_t type = 0;
    int32_t integer = 0;
    uint32_t count = 0;
    double real = 0.0;
    bool boolean = false;
    std::string text;

    bool operator==(const OXHostDescriptorItem&) const = default;
};

/// A descriptor value. Plain value type.
struct OXHostDescriptor {
    std::vector<OXHostDescriptorItem> items;

    const OXHostDescriptorItem* find(uint32_t key) const;
    QByteArray toJson() const;
    static std::optional<OXHostDescriptor> fromJson(const QByteArray& json, QString& error);
    /// Written as OXHostFiles.h says: a failure leaves no file behind.
    [[nodiscard]] bool save(const QString& path, QString& error) const;
    static std::optional<OXHostDescriptor> load(const QString& path, QString& error);

    bool operator==(const OXHostDescriptor&) const = default;
};

/// The key of a four-character code, first character in the most significant byte.
constexpr uint32_t oxhostKey(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}
/// The four characters of a key, or its number in decimal when one of them is not printable.
std::string oxhostKeyText(uint32_t key);
