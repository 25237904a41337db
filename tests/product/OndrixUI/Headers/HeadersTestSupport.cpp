/*
 * Builds the main window that the header tests run in, on top of a private per-user store
 * registered before the tests start. The window puts a preview view at the bottom of a column,
 * over two separate one-layer documents or none, and takes its settings and undo history from one
 * command context. Widgets under test are inserted above the view. The tool bar is created on
 * first request, and the last pop-up is tracked without owning it.
 */
#include "HeadersTestSupport.h"

#include "AutoQSettings.h"
#include "InfoWidget.h"
#include "OndrixCmdContext.h"
#include "PanelPresets.h"
#include "PrivateStoreEnvironment.h"
#include "ToolBar_Tools.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLDibView.h"
#include "WhatsThisInfo.h"

#include <QImage>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace VL::Test {

namespace {

    /// The guide-arrows button writes a preference into the per-user store.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new PrivateStoreEnvironment);

    std::unique_ptr<VLDibDocument> document()
    {
        QImage image(QSize(160, 120), QImage::Format_RGB888);
        image.fill(QColor(90, 120, 150));
        auto doc = std::make_unique<VLDibDocument>();
        // EXPECT does not stop the helper, so a failed add is reported and the document is still
        // returned.
        EXPECT_TRUE(doc->addLayer(
            new VLDibLayer(image, QStringLiteral("layer"), {}, 255, doc.get()), true));
        return doc;
    }

    // A function, because the base class needs the finished record before any member of the window
    // exists.
    VLPluginMainWndParams record(int headerHeight)
    {
        VLPluginMainWndParams params(QSize(640, 480), QStringLiteral("Test"));
        params.headerHeight = headerHeight;
        return params;
    }

} // namespace

struct HeaderTestWindow::Private {
    std::unique_ptr<VLDibDocument> original;
    std::unique_ptr<VLDibDocument> processed;
    VLDibView* view = nullptr;
    ToolBar_Tools* toolBar = nullptr;
    OndrixCmdContext context;
    // Becomes null by itself when the pop-up is destroyed, so lastInfo never returns a dangling
    // pointer.
    QPointer<InfoWidget> info;
    QVBoxLayout* column = nullptr;
};

HeaderTestWindow::HeaderTestWindow(bool withImage, int headerHeight)
    : VLPluginMainWndBase(record(headerHeight))
    , d(std::make_unique<Private>())
{
    if (withImage) {
        d->original = document();
        d->processed = document();
    }
    auto* central = new QWidget(this);
    d->column = new QVBoxLayout(central);
    d->column->setContentsMargins(0, 0, 0, 0);
    d->column->setSpacing(0);
    d->view = new VLDibView(d->original.get(), d->processed.get(), central, false);
    d->view->setObjectName(QStringLiteral("previewView"));
    // The stretch gives the view the height that the widgets above it leave over.
    d->column->addWidget(d->view, 1);
    setCentralWidget(central);
    getSettingsHistory().init(d->context.getSettings());
    // The panel headers' "Panel presets" menus, as the full window registers them.
    VL_RegisterPanelPresets();
}

// Left to the base class, the view would be deleted only after `d`, and with it the documents, had
// gone.
HeaderTestWindow::~HeaderTestWindow()
{
    // The view goes before the documents it shows.
    delete d->view;
}

VLDibView* HeaderTestWindow::getView() const { return d->view; }

ToolBar_Tools* HeaderTestWindow::getToolBar() const
{
    // Made when first asked for, by the navigation header that places it: a tool bar nobody
    // places would sit over the window's top-left corner.
    if (!d->toolBar) {
        auto* self = const_cast<HeaderTestWindow*>(this);
        d->toolBar = new ToolBar_Tools(Qt::Horizontal, self);
        d->toolBar->setObjectName(QStringLiteral("transparentWidget"));
    }
    return d->toolBar;
}

Settings* HeaderTestWindow::getSettings() const { return d->context.getSettings(); }

void HeaderTestWindow::showWhatsThisInfo(QWidget* trigger, const QString& name)
{
    d->info = VL_ShowWhatsThisInfo(this, trigger, name);
}

InfoWidget* HeaderTestWindow::lastInfo() const { return d->info; }

void HeaderTestWindow::addAboveView(QWidget* widget)
{
    // The view stays last: the first widget goes to index 0, the second to index 1, so they stack
    // in the order of the calls.
    d->column->insertWidget(d->column->count() - 1, widget);
}

bool HeaderTestWindow::showActive()
{
    resize(900, 600);
    show();
    activateWindow();
    // False when the window doesn't become active in time, so callers assert on it.
    return QTest::qWaitForWindowActive(this);
}

void HeaderTestWindow::enableNoviceMode(bool on)
{
    // Recorded before the signal, so a connected slot already finds the call in the list.
    noviceModeCalls.append(on);
    emit noviceModeUpdated(on);
}

QVariant storedGeneralPreference(const QString& key)
{
    AutoQSettings store;
    return store.value(QStringLiteral("Preferences/General/") + key);
}

} // namespace VL::Test
