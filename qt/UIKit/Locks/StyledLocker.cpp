#include "StyledLocker.h"

#include "ImageButtons.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPalette>
#include <QStackedWidget>
#include <QToolButton>

namespace VL {

namespace {

    constexpr int kLockedPage = 0;
    constexpr int kUnlockedPage = 1;
    // The bracket leaves this many rows free at each end of the contents rectangle.
    constexpr int kBracketInset = 15;
    // The open bracket's break, in pixels.
    constexpr int kBreak = 11;
    // The bracket's share of the text colour against the ground's: clearly drawn, lighter
    // than the labels beside it.
    constexpr float kBracketInk = 0.65F;

} // namespace

struct StyledLocker::Private {
    QToolButton* lockButton;
    QToolButton* unlockButton;
    QStackedWidget* buttonStack;
};

StyledLocker::StyledLocker(QWidget* parent)
    : QWidget(parent)
    , d(new Private { nullptr, nullptr, new QStackedWidget(this) })
{
    // Light padlocks on the dark sheet, dark ones on a light ground; made in the stack, where
    // they stay (a widget that moves is polished again).
    d->lockButton = VL_CreateInkImageToolButton(d->buttonStack, QStringLiteral("lock.png"),
        tr("Click to unlock controls"), QKeySequence(), false, false);
    d->unlockButton = VL_CreateInkImageToolButton(d->buttonStack, QStringLiteral("unlock.png"),
        tr("Click to lock controls"), QKeySequence(), false, false);
    d->lockButton->setObjectName(QStringLiteral("lockButton"));
    d->unlockButton->setObjectName(QStringLiteral("unlockButton"));
    d->buttonStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    d->buttonStack->insertWidget(kLockedPage, d->lockButton);
    d->buttonStack->insertWidget(kUnlockedPage, d->unlockButton);
    d->buttonStack->setCurrentIndex(kLockedPage);
    connect(d->lockButton, &QToolButton::clicked, this, &StyledLocker::unlock);
    connect(d->unlockButton, &QToolButton::clicked, this, &StyledLocker::lock);

    // The first 3 pixels are the bracket's; the stack overlaps the right edge by one.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(3);
    layout->addStretch(0);
    layout->addWidget(d->buttonStack);
    layout->addSpacing(-1);
}

StyledLocker::~StyledLocker() = default;

bool StyledLocker::isLocked() const { return d->buttonStack->currentIndex() == kLockedPage; }

void StyledLocker::setLockToolTip(const QString& text) { d->lockButton->setToolTip(text); }

void StyledLocker::setUnlockToolTip(const QString& text) { d->unlockButton->setToolTip(text); }

QColor StyledLocker::bracketColor() const
{
    const QColor ink = palette().color(QPalette::WindowText).toRgb();
    const QColor ground = palette().color(QPalette::Window).toRgb();
    const auto mix = [](float a, float b) { return b + (a - b) * kBracketInk; };
    return QColor::fromRgbF(mix(ink.redF(), ground.redF()), mix(ink.greenF(), ground.greenF()),
        mix(ink.blueF(), ground.blueF()));
}

void StyledLocker::lock() { setLocked(true); }

void StyledLocker::unlock() { setLocked(false); }

void StyledLocker::setLocked(bool locked)
{
    d->buttonStack->setCurrentIndex(locked ? kLockedPage : kUnlockedPage);
    repaint();
    emit toggled(locked);
}

void StyledLocker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(bracketColor());
    painter.setBrush(Qt::NoBrush);
    const QRect r = contentsRect();
    const int l = r.left();
    const int t = r.top();
    const int b = r.bottom();
    if (isLocked()) {
        // The stroke of a rectangle covers one pixel more than its inclusive corners: x
        // runs from l - 1 to l + 2 and y from t + 15 to b - 15, as the open form's.
        painter.drawRect(
            QRect(QPoint(l - 1, t + kBracketInset), QPoint(l + 1, b - kBracketInset - 1)));
        return;
    }
    const int x0 = l - 1;
    const int x1 = l + 2;
    const int y0 = t + kBracketInset;
    const int y1 = b - kBracketInset;
    const int g = (y1 - y0 - kBreak) / 2;
    painter.drawLine(x0, y0, x1, y0);
    painter.drawLine(x1, y0, x1, y0 + g);
    painter.drawLine(x0, y1, x1, y1);
    painter.drawLine(x1, y1, x1, y1 - g);
}

} // namespace VL
