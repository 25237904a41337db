/*
 * Builds the pieces of a status row and keeps its read-out in step with the view. Each builder
 * creates its widgets as children of the frame, keeps those that later calls need in the private
 * record and returns a row or button for the derived frame to place. `updateFrame` compares the
 * view's state with the values it last recorded and rewrites a label only on a difference. It and
 * `showHelpMenu` test for null, since a piece whose builder was not called does not exist. A
 * toggle of the light switch leaves through `highlightToggled` to the window, whose
 * `bkgndColorUpdated` sets the switch in return.
 */
#include "StatusFrame.h"

#include "CachedPixmap.h"
#include "DIBitmap.h"
#include "PixelFormat.h"
#include "StyledTextWidget.h"
#include "Switcher.h"
#include "SysCompAutoPtr.h"
#include "VLApplication.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLDibView.h"
#include "VLPluginMainWndBase.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace VL {

namespace {

    // Takes a bare file name; the resource folder is added here.
    QPixmap image(const char* fileName)
    {
        return VL_LoadCachedPixmap(QStringLiteral(":/images/") + QLatin1String(fileName));
    }

    // The file name doubles as the object name, so a picture can be found among the frame's
    // children by it.
    QLabel* pictureLabel(const char* fileName, QWidget* parent)
    {
        auto* label = new QLabel(parent);
        label->setObjectName(QLatin1String(fileName));
        label->setPixmap(image(fileName));
        return label;
    }

    // The row has no parent: it belongs to the caller until it is added to a layout, while the
    // widgets in it are already the frame's children.
    QHBoxLayout* builderRow()
    {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        return row;
    }

    QToolButton* iconToolButton(const char* fileName, const char* objectName, QWidget* parent)
    {
        auto* button = new QToolButton(parent);
        button->setObjectName(QLatin1String(objectName));
        button->setAutoRaise(true);
        const QPixmap pixmap = image(fileName);
        button->setIcon(QIcon(pixmap));
        // Without this the style's default icon size would decide how large the picture is drawn.
        button->setIconSize(pixmap.size());
        return button;
    }

} // namespace

// The widgets are owned by the frame through Qt's parent chain, so this record only points at
// them. Each pointer stays null until its builder runs.
struct StatusFrame::Private {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    StyledTextWidget* info = nullptr;
    StyledTextWidget* zoom = nullptr;
    // No bitmap is -1 wide or high, so the first valid reference counts as a change.
    int lastWidth = -1;
    int lastHeight = -1;
    // The frame's own clone of the format last described; null until there has been one.
    SysCompAutoPtr<PixelFormat> lastFormat;
    int lastZoomPercent = 0;
    QMenu* helpMenu = nullptr;
    QToolButton* helpButton = nullptr;
    Switcher* highlight = nullptr;
};

StatusFrame::StatusFrame(QWidget* parent)
    : VLFrame(parent)
    , d(std::make_unique<Private>())
{
    setFrameType(Status);
    // The row may stretch sideways but keeps the height of its size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        connect(this, &StatusFrame::highlightToggled, window,
            &VLPluginMainWndBase::updateBackgroundColor);
}

StatusFrame::~StatusFrame() = default;

QHBoxLayout* StatusFrame::createHighlightButton()
{
    // A frame without its record follows the record's default: highlighting on.
    const auto* params = static_cast<const VLPluginMainWndParams*>(companion());
    // The record is read once, for the starting state; later changes arrive by the window's signal
    // connected below.
    d->highlight = new Switcher(this, !params || params->highlightBackground);
    d->highlight->setObjectName(QStringLiteral("highlightSwitch"));
    d->highlight->setShortcut(QKeySequence(Qt::Key_L));
    d->highlight->setToolTip(tr("Click to toggle background lighting (L)"));
    connect(d->highlight, &Switcher::toggled, this, &StatusFrame::toggleHighlight);
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        connect(
            window, &VLPluginMainWndBase::bkgndColorUpdated, d->highlight, &Switcher::setChecked);

    QHBoxLayout* row = builderRow();
    row->addWidget(pictureLabel("lightbulb_off.png", this));
    row->addWidget(d->highlight);
    row->addWidget(pictureLabel("lightbulb_on.png", this));
    return row;
}

// Both labels start empty and get their text from `updateFrame`.
QHBoxLayout* StatusFrame::createInfoArea()
{
    d->info = new StyledTextWidget(QString(), this);
    d->info->setObjectName(QStringLiteral("infoLabel"));
    d->zoom = new StyledTextWidget(QString(), this);
    d->zoom->setObjectName(QStringLiteral("zoomLabel"));

    QHBoxLayout* row = builderRow();
    row->addWidget(pictureLabel("info_icon.png", this));
    row->addSpacing(5);
    row->addWidget(d->info);
    row->addSpacing(20);
    row->addWidget(pictureLabel("navi_zoom_ico.png", this));
    row->addWidget(d->zoom);
    return row;
}

QHBoxLayout* StatusFrame::createOkCancelButtons()
{
    d->ok = new QPushButton(QIcon(image("ok.png")), tr(" &OK"), this);
    d->ok->setObjectName(QStringLiteral("okButton"));
    d->ok->setDefault(true);
    // `updateFrame` disables only OK, so CANCEL stays usable while the window is busy.
    d->cancel = new QPushButton(QIcon(image("cancel.png")), tr(" &CANCEL"), this);
    d->cancel->setObjectName(QStringLiteral("cancelButton"));
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance()) {
        connect(d->ok, &QPushButton::clicked, window, &VLPluginMainWndBase::accept);
        connect(d->cancel, &QPushButton::clicked, window, &VLPluginMainWndBase::reject);
    }

    QHBoxLayout* row = builderRow();
    row->addWidget(d->ok);
    row->addWidget(d->cancel);
    return row;
}

QToolButton* StatusFrame::createPreferencesButton()
{
    QToolButton* button = iconToolButton("preferencies.png", "preferencesButton", this);
    button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    button->setToolTip(tr("Preferences (Ctrl+,)"));
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        connect(button, &QToolButton::clicked, window, &VLPluginMainWndBase::showPreferencies);
    return button;
}

// The menu is not attached to the button with `setMenu`: a click goes to `showHelpMenu`, which
// chooses the position itself. The arrow therefore comes from the style sheet.
QToolButton* StatusFrame::createHelpButton()
{
    d->helpButton = iconToolButton("help.png", "helpButton", this);
    d->helpButton->setStyleSheet(QStringLiteral(
        "QToolButton { image: url(:/images/down_arrow.png); image-position: right; }"));
    d->helpButton->setToolTip(tr("Show help menu (Ctrl + F1)"));
    d->helpButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));

    // The menu owns both actions. The window further down only lists them, and Qt takes a deleted
    // action off the widgets it was added to.
    d->helpMenu = new QMenu(this);
    d->helpMenu->setObjectName(QStringLiteral("helpMenu"));
    QAction* help = d->helpMenu->addAction(QIcon(image("help.png")), tr("Help"));
    help->setShortcut(QKeySequence::HelpContents);
    d->helpMenu->addSeparator();
    QAction* about = d->helpMenu->addAction(QIcon(image("about@16.png")),
        tr("About %1").arg(QString::fromUtf8(VL_GetApplication()->getApplicationName())));
    about->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    // With application context the keys work from any window of the program, not just the one that
    // holds the menu.
    for (QAction* action : { help, about })
        action->setShortcutContext(Qt::ApplicationShortcut);
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance()) {
        connect(help, &QAction::triggered, window, &VLPluginMainWndBase::showHelp);
        connect(about, &QAction::triggered, window, &VLPluginMainWndBase::showAboutDlg);
        // Also the window's own actions, so that F1 and Shift+F1 work while the menu is shut.
        window->addAction(help);
        window->addAction(about);
    }
    connect(d->helpButton, &QToolButton::clicked, this, &StatusFrame::showHelpMenu);
    return d->helpButton;
}

// This and the accessors below return null until the matching builder has run.
Switcher* StatusFrame::highlightSwitch() const { return d->highlight; }
StyledTextWidget* StatusFrame::infoLabel() const { return d->info; }
StyledTextWidget* StatusFrame::zoomLabel() const { return d->zoom; }
QPushButton* StatusFrame::okButton() const { return d->ok; }
QPushButton* StatusFrame::cancelButton() const { return d->cancel; }
QToolButton* StatusFrame::helpButton() const { return d->helpButton; }
QMenu* StatusFrame::helpMenu() const { return d->helpMenu; }

// Null makes `updateFrame` measure the original document's active layer instead.
const DIBitmap* StatusFrame::applicationSourceBitmap() const { return nullptr; }

PixelFormat* StatusFrame::applicationDocumentFormat() const { return nullptr; }

// Without a view or an original document the labels keep their last text, and only OK is brought
// up to date.
void StatusFrame::updateFrame(VLDibView* view, bool busy)
{
    VLDibDocument* original = view ? view->getDocument(true) : nullptr;
    if (original) {
        const DIBitmap* reference = applicationSourceBitmap();
        // An invalid application bitmap counts as none. If there is no active layer either, the
        // reference is null and the description is left as it is.
        if (!reference || !reference->isValid()) {
            const VLDibLayer* layer = original->activeLayer();
            reference = layer ? layer->getDib() : nullptr;
        }
        // Holds the new component for this block and disposes of it at the end; `format` below
        // only borrows from it or from the reference bitmap.
        const SysCompAutoPtr<PixelFormat> documentFormat(applicationDocumentFormat());
        const PixelFormat* format = documentFormat;
        if (!format && reference)
            format = reference->getPixelFormat();
        if (reference && format) {
            const int width = reference->width();
            const int height = reference->height();
            // Going from 800 x 600 to 800 x 601 rewrites the text; a second call with the same
            // size and format does not. The null test must stay ahead of `equals`, which is called
            // through that pointer.
            if (width != d->lastWidth || height != d->lastHeight || d->lastFormat.isNull()
                || !d->lastFormat->equals(*format, false)) {
                // Recorded even when there is no information label, so one built after this stays
                // empty until the size or format changes. Call `createInfoArea` before the first
                // update.
                d->lastWidth = width;
                d->lastHeight = height;
                if (d->lastFormat.isNull())
                    d->lastFormat = format->clone();
                else
                    VL_CannotFail(
                        d->lastFormat->copy(*format), "a valid format's own parameters create");
                // The application's format is passed, which may be null, not the fallback taken
                // from the reference bitmap.
                if (d->info)
                    d->info->setText(
                        QStringLiteral("  ") + original->describeImage(documentFormat));
            }
        }
        // Adding 0.5 before the cut rounds to the nearest percent: a zoom of 0.666 gives 67.1 and
        // shows 67, while 0.333 gives 33.8 and shows 33.
        const int percent = int(view->currentZoom() * 100 + 0.5);
        if (percent != d->lastZoomPercent) {
            d->lastZoomPercent = percent;
            if (d->zoom)
                d->zoom->setText(QStringLiteral("  %1%").arg(percent, 0, 10));
        }
        // A fixed width keeps the row from shifting when the text grows, as from 99% to 100%.
        if (d->zoom)
            d->zoom->setFixedWidth(50);
    }
    // Outside the document block, so OK follows `busy` even when there is no view.
    if (d->ok)
        d->ok->setEnabled(!busy);
}

void StatusFrame::toggleHighlight(bool highlighted) { emit highlightToggled(highlighted); }

void StatusFrame::showHelpMenu()
{
    if (!d->helpButton || !d->helpMenu)
        return;
    // The menu's height is taken from its size hint because it may not have been laid out yet.
    // With the button's top at y = 900 and a hint of 80, the menu opens at y = 820. `exec` returns
    // only once the menu has closed.
    const QPoint corner = d->helpButton->mapToGlobal(QPoint(0, 0));
    d->helpMenu->exec(corner - QPoint(0, d->helpMenu->sizeHint().height()));
}

} // namespace VL
