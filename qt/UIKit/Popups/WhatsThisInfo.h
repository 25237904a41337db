#pragma once

#include <QString>

class QWidget;

namespace VL {

class InfoWidget;

/// Opens the What's-This page `name` (the resource ":/WhatsThisInfo/" + name) beside
/// `trigger`, in one `InfoWidget` per trigger made the first time with `window` as parent
/// and reused afterwards. A page that cannot be read shows "Unable to load resource file:
/// '<name>'". Returns the pop-up, or null without a trigger. For the main window's
/// `showWhatsThisInfo`. GUI thread only.
InfoWidget* VL_ShowWhatsThisInfo(QWidget* window, QWidget* trigger, const QString& name);

} // namespace VL
