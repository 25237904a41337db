#pragma once
// Damaged copies of sample files for the readers' fuzz tests: truncations at the format
// boundaries and at seeded random lengths, and seeded flips of one to four bits (half of them
// inside the first 64 bytes, where the headers are). The same file always gives the same
// copies, so a failure can be replayed by its label. XML documents also get hostile copies:
// what once crashed or held up their readers.

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <random>
#include <vector>

namespace VL::Test {

struct Mutant {
    QString label;
    QByteArray bytes;
    /// The copy must be refused, whatever else a reader takes.
    bool refused = false;
};

inline std::vector<Mutant> mutantsOf(
    const QString& name, const QByteArray& original, int truncations, int flips)
{
    std::vector<Mutant> out;
    std::mt19937 random(uint32_t(qHash(name, 0x5eed)));
    const qsizetype size = original.size();
    std::vector<qsizetype> lengths
        = { 0, 1, 3, 4, 23, 24, 25, 28, 29, 51, 52, 53, 56, 57, size / 2, size - 1 };
    for (int i = 0; i < truncations && size > 1; ++i)
        lengths.push_back(qsizetype(random() % uint32_t(size)));
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    for (const qsizetype length : lengths) {
        if (length >= 0 && length < size)
            out.push_back({ QStringLiteral("cut at %1").arg(length), original.left(length) });
    }
    for (int i = 0; i < flips && size > 0; ++i) {
        QByteArray bytes = original;
        QString label = QStringLiteral("flips");
        const int count = 1 + int(random() % 4);
        for (int k = 0; k < count; ++k) {
            const qsizetype span = (i % 2 == 0) ? std::min<qsizetype>(size, 64) : size;
            const qsizetype at = qsizetype(random() % uint32_t(span));
            const int bit = int(random() % 8);
            bytes[at] = char(bytes[at] ^ (1 << bit));
            label += QStringLiteral(" %1.%2").arg(at).arg(bit);
        }
        out.push_back({ label, bytes });
    }
    return out;
}

/// The index of the ">" ending the root element's start tag; -1 without one.
inline qsizetype rootTagEnd(const QByteArray& document)
{
    for (qsizetype i = document.indexOf('<'); i >= 0 && i + 1 < document.size();
         i = document.indexOf('<', i + 1)) {
        if (document.at(i + 1) != '?' && document.at(i + 1) != '!')
            return document.indexOf('>', i);
    }
    return -1;
}

/// Hostile copies of an XML document: an undeclared namespace prefix ahead of nesting past the
/// readers' limit (the depth check once stopped at the prefix), an attribute flood on the root
/// (65 attributes, one more than the readers take; they once compared them in quadratic time) and
/// an entity of 4 000 characters declared and used 50 times; all refused. An undeclared prefix
/// alone is read as before.
inline std::vector<Mutant> hostileMutantsOf(const QByteArray& document)
{
    std::vector<Mutant> out;
    const qsizetype end = rootTagEnd(document);
    if (end < 0 || document.at(end - 1) == '/')
        return out;
    const qsizetype rootStart = document.lastIndexOf('<', end);
    const auto inside = [&](const QByteArray& content) {
        QByteArray bytes = document;
        return bytes.insert(end + 1, content);
    };
    out.push_back({ QStringLiteral("undeclared prefix before 70 levels"),
        inside("<x:y/>" + QByteArray("<settings key=\"0\">").repeated(70)
            + QByteArray("</settings>").repeated(70)),
        true });
    out.push_back({ QStringLiteral("undeclared prefixes alone"), inside("<x:y a:b=\"1\"/>") });
    QByteArray flood = document;
    for (int i = 64; i >= 0; --i)
        flood.insert(end, " f" + QByteArray::number(i) + "=\"\"");
    out.push_back({ QStringLiteral("65 attributes"), flood, true });
    const QByteArray entity
        = "<!DOCTYPE VANTOREL_PRESET [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>\n";
    QByteArray expanded = inside(QByteArray("&e;").repeated(50));
    const qsizetype type = expanded.indexOf("<!DOCTYPE");
    if (type >= 0 && type < rootStart)
        expanded.replace(type, expanded.indexOf('>', type) + 1 - type, entity);
    else
        expanded.insert(rootStart, entity);
    out.push_back({ QStringLiteral("entity of 4000 characters used 50 times"), expanded, true });
    return out;
}

} // namespace VL::Test
