#pragma once
// The read side of the preferences kept in the per-user store (through `AutoQSettings`),
// group "Preferences", then "General" or "Transparency". Values that are absent or out of
// range read as the defaults the preferences dialog starts from.

#include "GridPreferences.h"

class QSettings;

namespace VL {

/// "Preferences"/"General": each flag true when absent.
struct GeneralPreferences {
    bool quitByEsc = true;
    bool showGuidingArrows = true;
    bool highQualityOutput = true;
};

/// The first checker colour scheme, "Light Grey": the colours of an absent preference.
inline constexpr const char* kDefaultCheckerSchemeName = "Light Grey";
inline constexpr QRgb kDefaultCheckerColor1 = 0xFFFFFFFF;
inline constexpr QRgb kDefaultCheckerColor2 = 0xFFC0C0C0;

/// Smallest and largest checker size in pixels.
inline constexpr int kMinCheckerSize = 4;
inline constexpr int kMaxCheckerSize = 32;

/// Reads "Quit by pressing Esc", "Show guiding arrows" and "High quality output".
GeneralPreferences VL_LoadGeneralPreferences(QSettings& store);
/// Reads "Checker size" (16 when absent, then limited to 4..32) and "Color1"/"Color2"
/// (QRgb values; alpha forced to 255).
GridPreferences VL_LoadGridPreferences(QSettings& store);

} // namespace VL
