#pragma once
// A widget test's scope under the framework's look: a given style (the framework's, which
// registers the style resources) and the dark sheet ":/qss/vantorel.qss" on the application.

class QString;
class QStyle;
class QWidget;

namespace VL::Test {

/// Installs `style` (the application takes it) and the dark sheet; at the end of the scope
/// the sheet is cleared and Fusion comes back.
class DarkSheetScope {
public:
    explicit DarkSheetScope(QStyle* style);
    ~DarkSheetScope();
    DarkSheetScope(const DarkSheetScope&) = delete;
    DarkSheetScope& operator=(const DarkSheetScope&) = delete;
};

/// Within such a scope over `style`: shows `widget`, waits until it is exposed and writes its
/// picture to `path` (a test's `screenshotPath`); false when any step fails.
bool saveDarkScreenshot(QStyle* style, QWidget* widget, const QString& path);

} // namespace VL::Test
