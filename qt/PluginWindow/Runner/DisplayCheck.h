#pragma once
// Whether Qt's window-system platform can be started in this process. Qt ends the whole
// process when none of the platforms it tries can open its display, and this process is the
// host's, beside the user's unsaved work: the runner asks first.

#include <QByteArray>
#include <QList>
#include <QString>

namespace VL {

/// The platforms Qt tries, in order, with their options: QT_QPA_PLATFORM's, by default xcb
/// then wayland.
QList<QByteArray> VL_DisplayPlatforms();

/// Empty when one of the platforms Qt would try (QT_QPA_PLATFORM, by default xcb then
/// wayland) can be started: an X server that accepts this process's connection, a Wayland
/// socket that accepts one, or a platform that needs no display (offscreen, minimal...).
/// Otherwise why not, for the user.
[[nodiscard]] QString VL_DisplayProblem();

} // namespace VL
