#pragma once
// Shared pieces of the palette tests: the palette's entries as comparable rows and the
// loading of files. The temporary home, the application, the test window and the file
// helpers are the preset tests' (PresetTestSupport.h).

#include "PresetTestSupport.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <ostream>
#include <vector>

namespace VL {
class PalettePreset;
}

namespace VL::Test {

/// One entry of a palette as the tests compare it.
struct Entry {
    bool group = false;
    QString name;
    QColor color; ///< invalid for a group

    bool operator==(const Entry& other) const = default;
};
void PrintTo(const Entry& entry, std::ostream* out);

Entry group(const QString& name);
Entry color(const QString& name, int red, int green, int blue, int alpha = 255);

/// The palette's entries in list order.
std::vector<Entry> entriesOf(PalettePreset& palette);

QString samplesFolder();
/// Loads the file into the palette (`PalettePreset::load` from a file device).
bool loadFile(PalettePreset& palette, const QString& path);

} // namespace VL::Test
