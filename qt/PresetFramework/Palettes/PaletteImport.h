#pragma once
// Readers of foreign palette files into a new palette: Adobe swatch files (".aco"), GIMP
// palettes (".gpl") and JASC palettes (".PspPalette"). There are no writers: an imported
// palette is saved as a ".plt".
//
// Each reader takes the palette and the open device positioned at its start and reads the
// whole file before it changes the palette. On success it appends every colour, opaque and
// ungrouped, in file order (`ColorPresetModel::addColor`), then sets the palette's name and
// its description, leaves no current entry and returns true. On failure it returns false
// with the palette untouched and says why in `reason` (when given). A palette whose child
// model is no `ColorPresetModel` is refused, and so is a file that gives no palette name.
//
// Names taken from the file name are its base name without the folder and without
// everything from its first dot on: "Summer.old.aco" gives "Summer".

#include <QString>

class QIODevice;

namespace VL {

class PalettePreset;

/// Versions 1 and 2 (with names) of Adobe's swatch format; colour spaces RGB, HSB, CMYK,
/// Lab, grey and wide CMYK.
bool VL_ImportAdobeSwatches(PalettePreset* palette, QIODevice* device, QString* reason = nullptr);
/// "GIMP Palette" text files; the name is the "Name: " line's, else the file name's.
bool VL_ImportGimpPalette(PalettePreset* palette, QIODevice* device, QString* reason = nullptr);
/// "JASC-PAL" text files with CR LF line ends, colours as "r g b" lines.
bool VL_ImportJascPalette(PalettePreset* palette, QIODevice* device, QString* reason = nullptr);

} // namespace VL
