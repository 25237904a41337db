#include "Switcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

namespace VL {

namespace {

    constexpr int kFullSlideMs = 200;

    bool isForwarded(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TabletMove:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }

} // namespace

Switcher::Switcher(QWidget* parent, bool checked)
    : QSlider(Qt::Horizontal, parent)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed, QSizePolicy::Slider));
    setFocusPolicy(Qt::FocusPolicy(style()->styleHint(QStyle::SH_Button_FocusPolicy)));
    setRange(0, 100);

    // A hidden child: it goes with the switch, wherever the switch is moved or deleted.
    m_stateButton = new QPushButton(this);
    m_stateButton->setCheckable(true);
    m_stateButton->hide();
    connect(m_stateButton, &QPushButton::toggled, this, &Switcher::doSwitch);
    installEventFilter(this);

    m_slideAnimation = new QPropertyAnimation(this, QByteArrayLiteral("value"), this);
    connect(m_slideAnimation, &QPropertyAnimation::finished, this, &Switcher::animFinished);

    if (checked) {
        setValue(maximum());
        m_stateButton->setChecked(true);
    }
}

Switcher::~Switcher() = default;

QPushButton* Switcher::stateButton() const { return m_stateButton; }

bool Switcher::isChecked() const { return m_stateButton && m_stateButton->isChecked(); }

QKeySequence Switcher::shortcut() const { return m_shortcut ? m_shortcut->key() : QKeySequence(); }

void Switcher::toggle()
{
    if (m_stateButton)
        m_stateButton->toggle();
}

void Switcher::setChecked(bool checked)
{
    if (m_stateButton && checked != m_stateButton->isChecked())
        m_stateButton->setChecked(checked);
}

void Switcher::setShortcut(const QKeySequence& keys)
{
    delete m_shortcut;
    m_shortcut = nullptr;
    if (keys.isEmpty())
        return;
    m_shortcut = new QShortcut(keys, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_shortcut, &QShortcut::activated, this, &Switcher::toggle);
}

void Switcher::doSwitch(bool checked)
{
    if (m_slideAnimation->state() == QAbstractAnimation::Running)
        m_slideAnimation->stop();
    const int distance = checked ? maximum() - value() : value() - minimum();
    const int duration = distance * kFullSlideMs / (maximum() - minimum());
    if (duration == 0)
        return;
    m_slideAnimation->setDuration(duration);
    m_slideAnimation->setStartValue(value());
    m_slideAnimation->setEndValue(checked ? maximum() : minimum());
    m_slideAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_slideAnimation->start();
}

void Switcher::animFinished() { emit toggled(isChecked()); }

bool Switcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this || !m_stateButton || !isForwarded(event->type()))
        return QSlider::eventFilter(watched, event);
    // What the button ignores (a key it has no use for, a move with no button down) Qt passes
    // on to its parent, this switch: ignored here too, it goes on upwards, not back to the
    // button.
    if (m_forwarding) {
        event->ignore();
        return true;
    }
    const QPointer<Switcher> self(this);
    m_forwarding = true;
    // Sent from code, the event reaches the button as non-spontaneous input of its own.
    QCoreApplication::sendEvent(m_stateButton, event);
    if (!self)
        return true;
    m_forwarding = false;
    // Passed on as far as it went already: the switch's own delivery ends here.
    event->accept();
    return true;
}

void Switcher::resizeEvent(QResizeEvent* event)
{
    QSlider::resizeEvent(event);
    if (m_stateButton)
        m_stateButton->setGeometry(rect());
}

void Switcher::showEvent(QShowEvent* event)
{
    QSlider::showEvent(event);
    if (m_stateButton)
        m_stateButton->setGeometry(rect());
}

} // namespace VL
