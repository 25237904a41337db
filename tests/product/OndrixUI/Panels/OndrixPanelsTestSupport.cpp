#include "OndrixPanelsTestSupport.h"

#include "CmdExecutionManager.h"
#include "PanelPresets.h"
#include "PanelUpdateDelay.h"
#include "Parameter.h"
#include "PrivateStoreEnvironment.h"
#include "Settings.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLDibView.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
// One definition for the whole test program, which every source's threads share.
// Qt is not built for ThreadSanitizer: a queued signal's event is allocated on the sending
// thread and freed on the receiving one, and painting an image hands rows to Qt's pooled
// threads, all under Qt's own, unseen locking. Memory calls made inside Qt are left out; the
// code under test stays checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so\ncalled_from_lib:libQt6Gui.so\n"
           "called_from_lib:libQt6Widgets.so\n";
}
#endif

namespace VL::Test {

namespace {

    /// The panels remember folded sections and the viewing quality in the per-user store.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new PrivateStoreEnvironment);

    std::unique_ptr<VLDibDocument> documentOf(QImage::Format format)
    {
        QImage image(QSize(64, 48), format);
        image.fill(QColor(90, 120, 150));
        auto document = std::make_unique<VLDibDocument>();
        EXPECT_TRUE(document->addLayer(
            new VLDibLayer(image, QStringLiteral("layer"), {}, 255, document.get()), true));
        return document;
    }

    VLPluginMainWndParams testRecord()
    {
        VLPluginMainWndParams record(QSize(320, 200), QStringLiteral("Test"));
        record.updateDelay = kTestUpdateDelay;
        return record;
    }

} // namespace

struct PanelTestWindow::Private {
    std::unique_ptr<VLDibDocument> original;
    std::unique_ptr<VLDibDocument> processed;
    VLDibView* view = nullptr;
    std::unique_ptr<CmdExecutionManager> manager;
};

PanelTestWindow::PanelTestWindow(QImage::Format sourceFormat)
    : VLPluginMainWndBase(testRecord())
    , d(std::make_unique<Private>())
{
    d->original = documentOf(sourceFormat);
    d->processed = documentOf(sourceFormat);
    d->view = new VLDibView(d->original.get(), d->processed.get(), this, false);
    setCentralWidget(d->view);
    d->manager = std::make_unique<CmdExecutionManager>(nullptr, new OndrixCmdContext);
    // The panels ask the window's record, as they do under the full window.
    VL_SetPanelUpdateDelaySource([] { return std::optional<int>(kTestUpdateDelay); });
    // The headers' "Panel presets" menus, as the full window registers them.
    VL_RegisterPanelPresets();
}

PanelTestWindow::~PanelTestWindow() { VL_SetPanelUpdateDelaySource({}); }

VLDibView* PanelTestWindow::getView() const { return d->view; }

CmdExecutionManager* PanelTestWindow::getExecutionManager() const { return d->manager.get(); }

OndrixCmdContext* PanelTestWindow::context() const
{
    return dynamic_cast<OndrixCmdContext*>(d->manager->getContext());
}

void PanelTestWindow::setSourceFormat(QImage::Format format)
{
    std::unique_ptr<VLDibDocument> original = documentOf(format);
    std::unique_ptr<VLDibDocument> processed = documentOf(format);
    d->view->setDocuments(original.get(), processed.get());
    // The view has let go of the former documents.
    d->original = std::move(original);
    d->processed = std::move(processed);
}

VLDibDocument* PanelTestWindow::processedDocument() const { return d->processed.get(); }

Settings* ProductTree::root() const { return context.getSettings(); }

Settings* ProductTree::generator() const { return root()->getChild("Generator", 0); }

Settings* ProductTree::curve(int index) const { return generator()->getChild("Curve", index); }

Settings* ProductTree::rendering() const { return root()->getChild("Rendering", 0); }

void setDouble(Settings* node, const char* name, double value)
{
    Parameter* p = node->getParameter(name);
    ASSERT_NE(p, nullptr) << name;
    p->setValue(value);
}

double doubleOf(const Settings* node, const char* name)
{
    const Parameter* p = node->getParameter(name);
    double value = -1;
    if (p)
        p->getValue(value);
    return value;
}

::testing::AssertionResult nearColour(const QColor& actual, const QColor& expected, int tolerance)
{
    const int channels[][2]
        = { { actual.red(), expected.red() }, { actual.green(), expected.green() },
              { actual.blue(), expected.blue() }, { actual.alpha(), expected.alpha() } };
    for (const auto& c : channels)
        if (std::abs(c[0] - c[1]) > tolerance)
            return ::testing::AssertionFailure()
                << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                << expected.name(QColor::HexArgb).toStdString();
    return ::testing::AssertionSuccess();
}

namespace {

    class StyledMoves : public QObject {
    public:
        QStringList moves;

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::ParentChange || !watched->isWidgetType())
                return false;
            auto* widget = static_cast<QWidget*>(watched);
            // A combo box moves its list into its pop-up as it makes the pop-up: Qt's own.
            if (widget->parentWidget() != nullptr
                && widget->parentWidget()->inherits("QComboBoxPrivateContainer"))
                return false;
            const QList<QWidget*> inside = widget->findChildren<QWidget*>();
            if (styled(widget) || std::any_of(inside.begin(), inside.end(), styled))
                moves << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                        + widget->objectName();
            return false;
        }

    private:
        static bool styled(const QWidget* widget)
        {
            return !widget->styleSheet().isEmpty() || widget->testAttribute(Qt::WA_WState_Polished);
        }
    };

} // namespace

::testing::AssertionResult noStyledMoves(const std::function<void()>& make)
{
    StyledMoves filter;
    qApp->installEventFilter(&filter);
    make();
    qApp->removeEventFilter(&filter);
    if (filter.moves.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "moved: " << filter.moves.join(QStringLiteral(", ")).toStdString();
}

} // namespace VL::Test
