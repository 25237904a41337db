#pragma once
// Which copy of a kit glyph suits a widget's ground. The glyphs are drawn light, for the dark
// sheet; each one a light ground shows has a dark-ink copy named with "_dark".

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace VL {

/// "_dark" while an application sheet gives `widget` a light window colour, empty otherwise:
/// without a sheet the glyphs stay as drawn. Widgets that name glyphs in their own sheets ask
/// again on a palette change, which a new application sheet brings.
inline QString VL_GlyphInk(const QWidget* widget)
{
    const auto* application = qobject_cast<const QApplication*>(QCoreApplication::instance());
    const bool sheet = application != nullptr && !application->styleSheet().isEmpty();
    const bool lightGround = widget->palette().color(QPalette::Window).lightness() >= 128;
    return sheet && lightGround ? QStringLiteral("_dark") : QString();
}

} // namespace VL
