#pragma once
// What the header tests share: a main window with a preview view over two small documents,
// the horizontal tool bar, a settings history over a product context's tree and the product
// window's novice-mode signal; a per-user store of the program's own.

#include "VLPluginMainWndBase.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QWidget;

namespace VL {
class InfoWidget;
class VLDibDocument;
}

namespace VL::Test {

/// The current main window while it lives. `enableNoviceMode` records its argument and
/// announces the mode at once, as the product window does.
class HeaderTestWindow : public VLPluginMainWndBase {
    Q_OBJECT

public:
    /// `withImage` false: the view has no documents.
    explicit HeaderTestWindow(bool withImage = true, int headerHeight = 36);
    ~HeaderTestWindow() override;

    VLDibView* getView() const override;
    ToolBar_Tools* getToolBar() const override;
    Settings* getSettings() const override;
    /// Opens the page as the full window does and keeps the pop-up.
    void showWhatsThisInfo(QWidget* trigger, const QString& name) override;

    /// The last What's-This pop-up opened, or null.
    InfoWidget* lastInfo() const;
    /// The central widget's column: widgets under test go above the view.
    void addAboveView(QWidget* widget);
    /// Shows the window and waits until it is the active one.
    bool showActive();

    QList<bool> noviceModeCalls;

signals:
    void noviceModeUpdated(bool on);

public slots:
    void enableNoviceMode(bool on) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// The per-user value under "Preferences"/"General"; an invalid variant when absent.
QVariant storedGeneralPreference(const QString& key);

/// Shows `widget` under the framework's style and dark sheet, waits until it is exposed and
/// writes its picture into the build folder; false when any step fails.

} // namespace VL::Test
