#pragma once
// What the programs that run the built library through the stand-in host share: its per-user
// store emptied, and the built-in canvas as a host document.

#include "OXHost.h"

#include <QSettings>

/// Empties the library's per-user store (the program runs in a scratch home).
inline void clearPluginStore()
{
    QSettings store(QSettings::UserScope, "Ondrix", "Ondrix");
    store.clear();
    store.sync();
}

/// The built-in canvas's look: light grey (230), RGB at 8 bits, which the default preset's
/// artwork (deep blue with light blue strands) covers completely.
inline OXHostDocument greyCanvas(int width, int height)
{
    OXHostDocument doc(OXHostMode::Rgb, 8, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < 3; ++p)
                doc.setSample(x, y, p, 230);
    return doc;
}
