/*
 * Lays out a status strip in three cells and shortens its info text when there is too little room.
 * The base class creates most of the controls; this class arranges them and adds the toggle for
 * the guide arrows. That toggle stores its state as a preference and follows the main window's
 * novice mode where the window has such a signal. The view's `stateChanged` runs the base's
 * `updateFrame`, while paint and tool tip events of the info label pass through `eventFilter`
 * here.
 */
#include "StatusFrameOX.h"

#include "CachedPixmap.h"
#include "ImageButtons.h"
#include "Preferences_General.h"
#include "StyledTextWidget.h"
#include "VLDibView.h"
#include "VLPluginApp.h"
#include "VLPluginMainWnd.h"
#include "VLPluginMainWndBase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

namespace VL {

namespace {

    // The row has no parent yet; the caller must add it to a layout, which then owns it.
    QHBoxLayout* cellRow()
    {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        return row;
    }

    /// `signal` of `sender` to `method` of `receiver` when the sender's class declares that
    /// signal. The product's window declares `noviceModeUpdated(bool)`, a library above this
    /// one; other windows simply lack it.
    void connectWhenDeclared(
        QObject* sender, const char* signal, QObject* receiver, const char* method)
    {
        // Looks in the sender's run-time class, inherited members included, and yields -1 for a
        // missing signal. A connection by signature string would print a warning in that case.
        const QMetaObject* senderMeta = sender->metaObject();
        const int signalIndex
            = senderMeta->indexOfSignal(QMetaObject::normalizedSignature(signal).constData());
        const QMetaObject* receiverMeta = receiver->metaObject();
        const int methodIndex
            = receiverMeta->indexOfMethod(QMetaObject::normalizedSignature(method).constData());
        if (signalIndex < 0 || methodIndex < 0)
            return;
        QObject::connect(
            sender, senderMeta->method(signalIndex), receiver, receiverMeta->method(methodIndex));
    }

} // namespace

StatusFrameOX::StatusFrameOX(QWidget* parent, VLDibView* view, VLPluginMainWndParams* record)
    : StatusFrame(parent)
{
    setCompanion(record);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    // Only the middle column stretches, so extra window width goes there and the right cell keeps
    // to the edge.
    grid->setColumnStretch(1, 1);
    // The first column lines up with the rendering panel below it (260 plus its border).
    grid->setColumnMinimumWidth(0, 271);

    QHBoxLayout* left = cellRow();
    left->addSpacing(24);
    left->addWidget(createPreferencesButton());
    left->addSpacing(16);
    left->addWidget(createHelpButton());
    left->addSpacing(20);
    // Even with factor 0 this space can grow, so it takes up what the buttons leave of the column
    // and keeps the separator at its right end.
    left->addStretch(0);
    VL_AddSeparatorLine(Qt::Vertical, left, 16);

    m_guideArrows = new QToolButton(this);
    m_guideArrows->setObjectName(QStringLiteral("guideArrowsButton"));
    m_guideArrows->setAutoRaise(true);
    m_guideArrows->setCheckable(true);
    const QPixmap arrow = VL_LoadCachedPixmap(QStringLiteral(":/images/guide_arrow_30.png"));
    m_guideArrows->setIcon(QIcon(arrow));
    m_guideArrows->setIconSize(arrow.size());
    m_guideArrows->setToolTip(tr("Show/hide guiding arrows (G)"));
    m_guideArrows->setShortcut(QKeySequence(Qt::Key_G));
    // `toggled`, not `clicked`: a change that comes from the window's signal is stored as well. It
    // fires only on a real change, so setting the same state again does nothing.
    connect(m_guideArrows, &QToolButton::toggled, this, &StatusFrameOX::showGuidePointers);
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        connectWhenDeclared(window, "noviceModeUpdated(bool)", m_guideArrows, "setChecked(bool)");

    QHBoxLayout* middle = cellRow();
    middle->addLayout(createHighlightButton());
    middle->addSpacing(24);
    middle->addWidget(m_guideArrows);
    middle->addStretch(1);
    middle->addStretch(3);
    middle->addLayout(createInfoArea());
    // The description gives way to the buttons in a narrow window: the label may become as
    // narrow as a few characters and then paints its text shortened.
    StyledTextWidget* info = infoLabel();
    info->setMinimumWidth(info->fontMetrics().horizontalAdvance(QStringLiteral("0 x 0\u2026")));
    // `eventFilter` sees the label's events only through this call.
    info->installEventFilter(this);
    VL_AddSeparatorLine(Qt::Vertical, middle, 10);

    QHBoxLayout* right = cellRow();
    right->addLayout(createOkCancelButtons());
    right->addSpacing(10);

    grid->addLayout(left, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addLayout(right, 0, 2);

    if (view)
        connect(view, &VLDibView::stateChanged, this, &StatusFrame::updateFrame);
}

StatusFrameOX::~StatusFrameOX() = default;

const DIBitmap* StatusFrameOX::applicationSourceBitmap() const
{
    // Asked anew on each call and not stored; null when there is no application object.
    const VLPluginApp* app = VL_WindowApplication();
    return app ? app->sourceBitmap() : nullptr;
}

PixelFormat* StatusFrameOX::applicationDocumentFormat() const
{
    const VLPluginApp* app = VL_WindowApplication();
    return app ? app->newDocumentFormat() : nullptr;
}

void StatusFrameOX::showGuidePointers(bool on) { Preferences_General::setShowGuidingArrows(on); }

QString StatusFrameOX::shownInfoText() const
{
    const StyledTextWidget* info = infoLabel();
    if (info == nullptr)
        return {};
    // The margin counts on both sides: a contents width of 120 with a margin of 2 leaves 116. Text
    // that fits comes back unchanged, and `eventFilter` relies on that to tell whether anything
    // was cut.
    const int room = info->contentsRect().width() - 2 * info->margin();
    return info->fontMetrics().elidedText(info->text(), Qt::ElideMiddle, room);
}

bool StatusFrameOX::eventFilter(QObject* watched, QEvent* event)
{
    StyledTextWidget* info = infoLabel();
    // A null label matches no watched object, so the code below can use `info` freely.
    if (watched != info || (event->type() != QEvent::Paint && event->type() != QEvent::ToolTip))
        return StatusFrame::eventFilter(watched, event);
    const QString shown = shownInfoText();
    if (shown == info->text())
        return false; // whole: the label paints it, and shows its own tool tip
    if (event->type() == QEvent::ToolTip) {
        // The tip gives the full text that the label has no room for. Returning true keeps the
        // label from handling the event itself.
        QToolTip::showText(
            static_cast<QHelpEvent*>(event)->globalPos(), info->text().trimmed(), info);
        return true;
    }
    // As the label paints its text, through the style (which embosses it), shortened.
    QPainter painter(info);
    const int margin = info->margin();
    // The rectangle is inset by the same margin that `shownInfoText` subtracts, and the painter
    // starts with the label's font, so the shortened text fits the width it was measured for.
    info->style()->drawItemText(&painter,
        info->contentsRect().adjusted(margin, margin, -margin, -margin),
        QStyle::visualAlignment(info->layoutDirection(), info->alignment()), info->palette(),
        info->isEnabled(), shown, info->foregroundRole());
    // Stops the label's own painting, which would otherwise draw the full text over this one.
    return true;
}

} // namespace VL
