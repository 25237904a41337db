#pragma once
// A widget test's scope under the framework's look: a given style (the framework's, which
// registers the style resources) and the dark sheet ":/qss/vantorel.qss" on the application.

class QStyle;

namespace VL::Test {

/// Installs `style` (the application takes it) and the dark sheet; at the end of the scope
/// the sheet is cleared and Fusion comes back. A null `style` keeps the application's own: only
/// the sheet comes and goes.
class DarkSheetScope {
public:
    explicit DarkSheetScope(QStyle* style);
    ~DarkSheetScope();
    DarkSheetScope(const DarkSheetScope&) = delete;
    DarkSheetScope& operator=(const DarkSheetScope&) = delete;

private:
    bool m_styled;
};

} // namespace VL::Test
