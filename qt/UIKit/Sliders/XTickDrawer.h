#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

namespace VL {

/// The row of tick marks and tick texts under a tick slider, 19 pixels high. The ticks are
/// spread evenly between the left and the right margin (the kit's spacing). Without explicit
/// texts each tick shows its integer share of the range, so five ticks over 0..10 read
/// 0, 2, 5, 7, 10. It lies over the slider's lower edge and lets the pointer through to it.
/// GUI thread only.
class XTickDrawer : public QWidget {
    // A class of its own for style sheets: a plain QWidget would get the sheet's background
    // and cover the slider it overlaps.
    Q_OBJECT

public:
    explicit XTickDrawer(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    void setMinimum(int minimum) { m_minimum = minimum; }
    void setMaximum(int maximum) { m_maximum = maximum; }
    void setTextOptions(bool showMarks, bool shortMarks);
    /// The tick count becomes the number of texts; an empty list brings back the automatic
    /// texts but leaves no tick.
    void setTicks(const QStringList& texts, bool highlightFirst, bool highlightLast);

    int tickCount() const { return m_tickCount; }
    int leftMargin() const { return m_leftMargin; }
    int rightMargin() const { return m_rightMargin; }
    /// Horizontal position of tick i; a single tick sits at the left margin.
    int tickPosition(int i) const;
    /// The text of tick i: the explicit one, or the tick's share of the range.
    QString tickText(int i) const;
    /// Where the text of tick i goes: centred on the tick, then moved inside the widget.
    QRect textBox(int i) const;
    /// Length of the marks: 0 without marks, 2 for short marks, else 4.
    int markLength() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont tickFont() const;

    int m_minimum = 0;
    int m_maximum = 0;
    int m_leftMargin;
    int m_rightMargin;
    int m_tickCount = 5;
    bool m_showMarks = true;
    bool m_shortMarks = false;
    QStringList m_texts;
    bool m_highlightFirst = false;
    bool m_highlightLast = false;
};

} // namespace VL
