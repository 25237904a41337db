/*
 * Turns a palette into a flat list of comparable rows and prints such a row readably when a
 * comparison fails. A test fills a PalettePreset through loadFile, reads it back with entriesOf
 * and compares the result with rows built by group and color. The sample folder's path is fixed at
 * compile time by a macro.
 */
#include "PaletteTestSupport.h"

#include "ColorPreset.h"
#include "ColorPresetModel.h"
#include "PalettePreset.h"
#include "TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

namespace VL::Test {

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << (entry.group ? "group \"" : "color \"") << entry.name.toStdString() << '"';
    if (!entry.group) {
        *out << " (" << entry.color.red() << ',' << entry.color.green() << ',' << entry.color.blue()
             << ',' << entry.color.alpha() << ')';
    }
}

Entry group(const QString& name) { return { true, name, QColor() }; }

Entry color(const QString& name, int red, int green, int blue, int alpha)
{
    return { false, name, QColor(red, green, blue, alpha) };
}

std::vector<Entry> entriesOf(PalettePreset& palette)
{
    std::vector<Entry> entries;
    ColorPresetModel* model = palette.colorModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto* entry = qobject_cast<const ColorPreset*>(model->preset(row));
        // A row of another type fails the test and is left out, so later entries move up one
        // place.
        if (!entry) {
            ADD_FAILURE() << "row " << row << " holds no colour entry";
            continue;
        }
        entries.push_back({ entry->isGroup(), entry->name(), entry->color() });
    }
    return entries;
}

QString samplesFolder() { return QStringLiteral(VL_PALETTE_SAMPLES); }

bool loadFile(PalettePreset& palette, const QString& path)
{
    QFile file(path);
    return palette.load(&file);
}

} // namespace VL::Test
