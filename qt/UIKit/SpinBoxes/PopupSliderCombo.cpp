#include "PopupSliderCombo.h"

#include "CustomPopup.h"
#include "GlyphInk.h"
#include "SegmentedButton.h"
#include "SilentControls.h"
#include "SliderUnits.h"
#include "VLPluginMainWndBase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

namespace VL {

namespace {

    constexpr int kDefaultSliderLength = 200;
    // A press on the slider this soon after the pop-up opened starts from the value it
    // opened with.
    constexpr int kReopenPressMs = 300;
    // The slider's inset at each end when there is no main window to ask.
    constexpr int kDefaultSpacing = 5;

    /// The arrow button's sheet showing `image` (with its disabled copy); "%2" is the ink.
    QString arrowStyle(bool fine, const QString& ink)
    {
        return fine ? QStringLiteral("VL--SegmentedButton { padding: 0; padding-right: -2px ; "
                                     "margin: 0 1px; image: url(:/images/zoom_ico_small%1.png); }"
                                     "VL--SegmentedButton:disabled {image: "
                                     "url(:/images/zoom_ico_small%1_disabled.png); }")
                          .arg(ink)
                    : QStringLiteral("VL--SegmentedButton { padding: 0px; margin: 0 1px; "
                                     "image: url(:/images/down_arrow%1.png); }"
                                     "VL--SegmentedButton:disabled {image: "
                                     "url(:/images/down_arrow%1_disabled.png); }")
                          .arg(ink);
    }

    // Copies of pointer events sent to the slider come back through the filter; one at a
    // time, process-wide.
    int g_forwarding = 0;

} // namespace

struct PopupSliderCombo::Private {
    SilentSlider* slider = nullptr;
    int valueAtShow = 0;
    QElapsedTimer shownClock;
    int sliderLength = kDefaultSliderLength;
    bool fineMode = false;
    double fineRange = 0;
    double fineStep = 0;
    double baseValue = 0;
    double basePosition = 0;
    double minimum = 0;
    double maximum = 0;
    // Set from the combo's polish on: before it the ink is a guess (see styleArrow).
    bool arrowInkKnown = false;
};

PopupSliderCombo::PopupSliderCombo(QWidget* parent, int minimum, int maximum)
    : IconComboBox(parent, false)
    , d(new Private)
{
    d->minimum = minimum;
    d->maximum = maximum;
    iconButton()->setEnabled(false);
    iconButton()->hide();
    // Tab goes from value field to value field: the arrow is for the mouse, and a press on it
    // leaves the focus in the field (the slider takes it while the pop-up is open).
    arrowButton()->setFocusPolicy(Qt::NoFocus);

    d->slider = new SilentSlider(Qt::Horizontal);
    d->slider->setObjectName(QStringLiteral("popupSlider"));
    d->slider->setRange(minimum, maximum);
    d->slider->setFixedWidth(d->sliderLength);
    connect(d->slider, &QSlider::valueChanged, this, &PopupSliderCombo::onValueChanged);
    setPopupContent(d->slider);
    d->slider->setStyleSheet(QStringLiteral("QSlider:focus { border: none; }"));

    d->slider->installEventFilter(this);
    popup()->installEventFilter(this);
    setNormalMode();
}

PopupSliderCombo::~PopupSliderCombo() = default;

SilentSlider* PopupSliderCombo::slider() const { return d->slider; }

int PopupSliderCombo::valueAtShow() const { return d->valueAtShow; }

int PopupSliderCombo::sliderLength() const { return d->sliderLength; }

void PopupSliderCombo::setSliderLength(int length)
{
    if (length <= 0)
        return;
    d->sliderLength = length;
    popup()->setFixedWidth(length);
    d->slider->setFixedWidth(length);
}

bool PopupSliderCombo::isFineMode() const { return d->fineMode; }

double PopupSliderCombo::fineRange() const { return d->fineRange; }

double PopupSliderCombo::fineStep() const { return d->fineStep; }

double PopupSliderCombo::baseValue() const { return d->baseValue; }

double PopupSliderCombo::basePosition() const { return d->basePosition; }

void PopupSliderCombo::styleArrow()
{
    // Until the combo is polished its palette is not the sheet's: an arrow sheet set now would
    // be read, images and all, only to be replaced.
    if (!d->arrowInkKnown && !VL_GlyphInkSettled(this))
        return;
    const QString sheet = arrowStyle(d->fineMode, VL_GlyphInk(this));
    if (arrowButton()->styleSheet() != sheet)
        arrowButton()->setStyleSheet(sheet);
}

bool PopupSliderCombo::event(QEvent* event)
{
    // Sent before the style polishes the combo and then its children: the arrow's sheet is
    // read once, in the ink of the palette the combo has from its ground.
    if (event->type() == QEvent::Polish && !d->arrowInkKnown) {
        d->arrowInkKnown = true;
        styleArrow();
    }
    return IconComboBox::event(event);
}

void PopupSliderCombo::changeEvent(QEvent* event)
{
    IconComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleArrow();
}

bool PopupSliderCombo::fineActive() const { return d->fineMode && d->fineRange > 0; }

void PopupSliderCombo::setFineTuning(double range, double step)
{
    if (popup()->isVisible())
        popup()->hide();
    d->fineMode = true;
    d->fineRange = range;
    d->fineStep = step;
    d->slider->setRange(0, step > 0 ? VL_TruncQuotient(range / step) : 0);
    setValue(d->baseValue);
    styleArrow();
    arrowButton()->setToolTip(tr("Fine tuning"));
}

void PopupSliderCombo::setNormalMode()
{
    if (popup()->isVisible())
        popup()->hide();
    d->fineMode = false;
    d->slider->setRange(VL_TruncQuotient(d->minimum), VL_TruncQuotient(d->maximum));
    setValue(d->baseValue);
    styleArrow();
    arrowButton()->setToolTip(QString());
}

void PopupSliderCombo::setValue(int value)
{
    d->baseValue = value;
    d->slider->setValue(value);
}

void PopupSliderCombo::setValue(double value)
{
    d->baseValue = value;
    if (!fineActive()) {
        d->slider->setValue(VL_TruncQuotient(value));
        return;
    }
    d->basePosition
        = VL_FineBasePosition(value, d->minimum, d->maximum, d->slider->maximum(), d->fineStep);
    d->slider->setValue(VL_TruncQuotient(d->basePosition));
}

double PopupSliderCombo::fineValue() const
{
    if (fineActive())
        return d->baseValue - (d->basePosition - d->slider->value()) * d->fineStep;
    return d->slider->value();
}

void PopupSliderCombo::onValueChanged(int position)
{
    emit valueChanged(position);
    emit valueChanged(fineActive() ? fineValue() : double(position));
}

void PopupSliderCombo::showDropDown()
{
    const bool wasVisible = popup()->isVisible();
    const bool leftDown = QApplication::mouseButtons().testFlag(Qt::LeftButton);
    const QPointer<PopupSliderCombo> self(this);
    IconComboBox::showDropDown();
    // The base waits for pending events, which may delete the combo, and ignores a call
    // made while an earlier one waits.
    if (!self || !popup()->isVisible())
        return;
    d->slider->setFocus(Qt::OtherFocusReason);
    d->valueAtShow = d->slider->value();
    d->shownClock.start();
    if (!wasVisible && leftDown)
        grabHandle();
}

void PopupSliderCombo::grabHandle()
{
    const VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    const int margin = window ? window->getParams().spacing : kDefaultSpacing;
    QSlider* slider = d->slider;
    const QPoint centre(VL_SliderHandleX(slider->value(), slider->minimum(), slider->maximum(),
                            slider->width(), margin),
        (slider->height() - 1) / 2);
    const QPoint global = slider->mapToGlobal(centre);
    QCursor::setPos(global);
    const QPointer<PopupSliderCombo> self(this);
    QCoreApplication::processEvents();
    if (!self)
        return;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), QPointF(global), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &press);
    // The press may have paged the slider: back to the opening value, reported if it moved.
    slider->QAbstractSlider::setValue(d->valueAtShow);
}

bool PopupSliderCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->slider) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::Hide:
            if (QWidget::mouseGrabber() == d->slider)
                d->slider->releaseMouse();
            break;
        case QEvent::MouseButtonPress:
            if (d->shownClock.isValid() && d->shownClock.elapsed() < kReopenPressMs)
                d->slider->QAbstractSlider::setValue(d->valueAtShow);
            break;
        default:
            break;
        }
    } else if (watched == popup()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool overSlider = d->slider->rect().contains(
                d->slider->mapFromGlobal(mouse->globalPosition().toPoint()));
            const bool dragging
                = type == QEvent::MouseButtonRelease || mouse->buttons() & Qt::LeftButton;
            if (!overSlider && dragging && g_forwarding == 0)
                forwardToSlider(mouse);
        }
    }
    return IconComboBox::eventFilter(watched, event);
}

void PopupSliderCombo::forwardToSlider(QMouseEvent* event)
{
    ++g_forwarding;
    const QPointF global = event->globalPosition();
    QMouseEvent copy(event->type(), d->slider->mapFromGlobal(global), global, event->button(),
        event->buttons(), Qt::NoModifier);
    QCoreApplication::sendEvent(d->slider, &copy);
    --g_forwarding;
}

void PopupSliderCombo::resizeEvent(QResizeEvent* event)
{
    arrowButton()->setFixedWidth(event->size().width() - 2);
    IconComboBox::resizeEvent(event);
    popup()->setFixedWidth(d->sliderLength);
}

} // namespace VL
