#pragma once
// Shared pieces of the palette tests: every test program run keeps the per-user store and
// data folders in a temporary home, with the application running; the palette's entries as
// comparable rows; file helpers.

#include "VLPluginMainWndBase.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <ostream>
#include <vector>

namespace VL {
class PalettePreset;
}

namespace VL::Test {

/// A main window without panels: it gives the presets folder, below the temporary home.
class TestMainWnd : public VLPluginMainWndBase {
public:
    TestMainWnd()
        : VLPluginMainWndBase(VLPluginMainWndParams(QSize(1280, 826), QStringLiteral("Ondrix")))
    {
    }
    Settings* getSettings() const override { return nullptr; }
};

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
QByteArray readAll(const QString& path);
/// Writes the bytes, replacing the file; fails the test when it cannot.
void writeAll(const QString& path, const QByteArray& bytes);
/// Loads the file into the palette (`PalettePreset::load` from a file device).
bool loadFile(PalettePreset& palette, const QString& path);

} // namespace VL::Test
