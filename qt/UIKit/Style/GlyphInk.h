#pragma once
// Which copy of a kit glyph suits a widget's ground. The glyphs are drawn light, for the dark
// sheet; each one a light ground shows has a dark-ink copy named with "_dark".

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <functional>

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

/// Whether `ground`'s ink is settled: not while an application sheet is set and the ground is
/// not polished yet, its palette then not being the one the sheet will give it. A glyph sheet
/// set on a widget before then is read, images and all, at the widget's polish only to be
/// replaced by the sheet of the ground's real ink.
inline bool VL_GlyphInkSettled(const QWidget* ground)
{
    const auto* application = qobject_cast<const QApplication*>(QCoreApplication::instance());
    return application == nullptr || application->styleSheet().isEmpty()
        || ground->testAttribute(Qt::WA_WState_Polished);
}

/// `imageName` in `ink`, the ink going before the first dot: ("lock.png", "_dark") gives
/// "lock_dark.png"; an empty ink gives the name itself.
inline QString VL_InkedImageName(const QString& imageName, const QString& ink)
{
    const qsizetype dot = imageName.indexOf(QLatin1Char('.'));
    return dot < 0 ? imageName + ink : imageName.left(dot) + ink + imageName.mid(dot);
}

/// Calls `apply` with the glyph ink of `widget`'s ground now, or, while that ink is not
/// settled, when the ground's palette changes or at the latest as `widget` is polished; then
/// again whenever a palette, parent or style change of the widget, or a palette change of the
/// ground itself, brings that ground another ink. The ground is the parent's, so that
/// a sheet `apply` gives the widget itself does not decide its own ink; a widget without a
/// parent is its own ground. The follower is a child of `widget`. GUI thread only.
void VL_FollowGlyphInk(QWidget* widget, std::function<void(const QString& ink)> apply);

} // namespace VL
