#pragma once
// Damaged copies of sample files for the readers' fuzz tests: truncations at the format
// boundaries and at seeded random lengths, and seeded flips of one to four bits (half of them
// inside the first 64 bytes, where the headers are). The same file always gives the same
// copies, so a failure can be replayed by its label.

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

} // namespace VL::Test
