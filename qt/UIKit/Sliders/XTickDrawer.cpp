/*
 * Paints a row of evenly spaced marks with a text below each. The setters only store state;
 * painting then works out position, text and text box again for each tick, so nothing derived is
 * kept between paints. The tick count comes from the last list of texts, or is five before one is
 * set. Colours depend on the enabled state and on how light the window colour is.
 */
#include "XTickDrawer.h"

#include "SliderSpacing_p.h"
#include "VLGeometry.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace VL {

namespace {

    constexpr int kHeight = 19;
    constexpr int kFontPixelSize = 10;

    // Light texts on a dark ground, dark ones on a light ground: the drawer reads the
    // window colour its sheet gives it.
    QColor normalColor(bool enabled, bool lightGround)
    {
        const int alpha = enabled ? 196 : 128;
        return lightGround ? QColor(48, 48, 48, alpha) : QColor(205, 205, 205, alpha);
    }

    QColor highlightColor(bool enabled, bool lightGround)
    {
        QColor color = QColor(221, 167, 0).darker(lightGround ? 170 : 120);
        color.setAlpha(enabled ? 255 : 128);
        return color;
    }

} // namespace

XTickDrawer::XTickDrawer(QWidget* parent)
    : QWidget(parent)
    , m_leftMargin(sliderSpacing())
    , m_rightMargin(sliderSpacing())
{
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void XTickDrawer::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void XTickDrawer::setTextOptions(bool showMarks, bool shortMarks)
{
    m_showMarks = showMarks;
    m_shortMarks = shortMarks;
}

void XTickDrawer::setTicks(const QStringList& texts, bool highlightFirst, bool highlightLast)
{
    m_tickCount = int(texts.size());
    m_texts = texts;
    m_highlightFirst = highlightFirst;
    m_highlightLast = highlightLast;
}

int XTickDrawer::markLength() const
{
    if (!m_showMarks)
        return 0;
    return m_shortMarks ? 2 : 4;
}

int XTickDrawer::tickPosition(int i) const
{
    // One tick has no step to divide the width by: it stays at the left margin.
    if (m_tickCount < 2)
        return m_leftMargin;
    // The last pixel column is width - 1. With width 211, margins of 5 and five ticks the step is
    // 200 / 4 = 50, giving 5, 55, 105, 155 and 205.
    const double step = double(width() - 1 - m_leftMargin - m_rightMargin) / (m_tickCount - 1);
    return m_leftMargin + int(std::lround(i * step));
}

QString XTickDrawer::tickText(int i) const
{
    if (!m_texts.isEmpty())
        return i >= 0 && i < m_texts.size() ? m_texts[i] : QString();
    if (m_tickCount < 2)
        return QString::number(m_minimum);
    // Integer arithmetic, truncating: the automatic texts are whole shares of the range.
    const long long range = (long long)m_maximum - m_minimum;
    // Multiplying before dividing keeps the fraction until the end: -5..5 with five ticks reads
    // -5, -3, 0, 2, 5. The range is 64-bit because two ints can lie further apart than an int
    // holds.
    return QString::number(m_minimum + range * i / (m_tickCount - 1));
}

QFont XTickDrawer::tickFont() const
{
    QFont font = this->font();
    font.setPixelSize(kFontPixelSize);
    return font;
}

QRect XTickDrawer::textBox(int i) const
{
    const QSize text = QFontMetrics(tickFont()).size(Qt::TextSingleLine, tickText(i));
    const int x = tickPosition(i);
    // A 20-pixel text on a tick at 5 would start at -5, so it is shifted to start at 0.
    Rect box(x - text.width() / 2, 0, x - text.width() / 2 + text.width(), height());
    box.moveInside(Rect(0, 0, width(), height()));
    return QRect(box.left(), box.top(), box.width(), box.height());
}

void XTickDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(tickFont());
    const bool enabled = isEnabled();
    const bool lightGround = palette().color(QPalette::Window).lightness() >= 128;
    const QPen normal(normalColor(enabled, lightGround));
    const QPen highlight(highlightColor(enabled, lightGround));
    painter.setPen(normal);

    const int markLength = this->markLength();
    const int textHeight = QFontMetrics(painter.font()).height();
    for (int i = 0; i < m_tickCount; ++i) {
        const int x = tickPosition(i);
        if (m_showMarks)
            painter.drawLine(x, 0, x, markLength - 1);
        // Automatic texts are never highlighted; with a single tick either flag is enough.
        const bool highlighted = !m_texts.isEmpty()
            && ((i == 0 && m_highlightFirst) || (i == m_tickCount - 1 && m_highlightLast));
        if (highlighted)
            painter.setPen(highlight);
        // The y given here is the text's baseline, not its top, so only the box's left edge is
        // used.
        painter.drawText(QPoint(textBox(i).left(), textHeight + markLength), tickText(i));
        // The next tick's mark is drawn before its highlight is decided, so the pen must be normal
        // again by then.
        if (highlighted)
            painter.setPen(normal);
    }
}

} // namespace VL
