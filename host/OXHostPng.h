#pragma once
// The host's own PNG encoder for the formats its documents are written in: the rows are
// filtered and deflated in stretches on all the cores the process may run on, at a level a
// little below Qt's writer's. The file decodes to the pixels Qt's writer would store, with the
// same depth, colour type and resolution; its bytes do not depend on the number of threads.

#include <QByteArray>
#include <QImage>

#include <optional>

/// The PNG file of `image`: nullopt for a format this encoder does not take (the caller then
/// uses Qt's writer), an empty array when memory ran out. Takes RGB888, RGBA8888, RGBX64,
/// RGBA64, Grayscale8 and Grayscale16. `threads` 0 uses every core the process may run on.
std::optional<QByteArray> oxhostEncodePng(const QImage& image, int threads = 0);
