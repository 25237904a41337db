#pragma once
// What the panels' tests share: the product's settings tree in a command context, a main
// window whose record has an update delay of a few milliseconds (with a view over two
// documents and an execution manager over a product context).

#include "OndrixCmdContext.h"
#include "VLPluginMainWndBase.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QWidget;

namespace VL {
class CmdExecutionManager;
class Settings;
class VLDibDocument;
}

namespace VL::Test {

/// The panels' update delay in the tests, in milliseconds.
inline constexpr int kTestUpdateDelay = 5;

/// The current main window while it lives. Its view shows an original and a processed
/// document of the given source format; its execution manager holds a product context.
/// Forced renders and submissions are counted, not run.
class PanelTestWindow : public VLPluginMainWndBase {
public:
    explicit PanelTestWindow(QImage::Format sourceFormat = QImage::Format_RGB888);
    ~PanelTestWindow() override;

    VLDibView* getView() const override;
    CmdExecutionManager* getExecutionManager() const override;
    /// The manager's context.
    OndrixCmdContext* context() const;
    /// Gives the view new documents whose source has `format`.
    void setSourceFormat(QImage::Format format);
    VLDibDocument* processedDocument() const;

    void executeForced() override { ++forcedRenders; }
    void submitAndExecute() override { ++submissions; }

    int forcedRenders = 0;
    int submissions = 0;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// The product's tree at its defaults, and its groups.
struct ProductTree {
    OndrixCmdContext context;
    Settings* root() const;
    Settings* generator() const;
    /// `index` 0 or 1.
    Settings* curve(int index) const;
    Settings* rendering() const;
};

void setDouble(Settings* node, const char* name, double value);
double doubleOf(const Settings* node, const char* name);

/// Each channel (alpha too) of `actual` within `tolerance` of `expected`'s.
::testing::AssertionResult nearColour(const QColor& actual, const QColor& expected, int tolerance);

/// Success when `make` moved no widget to another parent while it, or a widget inside it, had
/// a sheet of its own or was polished: under the window's sheet such a move polishes all of it
/// again. A widget being made in its parent has none of these yet. The failure names the
/// widgets moved (class and object names).
::testing::AssertionResult noStyledMoves(const std::function<void()>& make);

} // namespace VL::Test
