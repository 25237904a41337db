/*
 * Shows a colour as three tinted number pairs and a hex line, either set directly or read from an
 * attached picker. The constructor builds five name and value labels, indexed alike: 0 to 2 are
 * the channels, 3 stays hidden and 4 is the hex line. A picker's change signal leads through
 * onColorChanged to setColor, which rewrites both texts and style sheets.
 */
#include "ColorInfoLabel.h"

#include "ColorHolder.h"
#include "ColorPickerCombo.h"
#include "ColorText.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace VL {

namespace {

    /// The values' colour comes from the application's sheet ("QLabel#colorInfoValue"), so
    /// that it suits the sheet's ground.
    const QString kValueStyle = QStringLiteral("QLabel { font-weight: normal; }");

} // namespace

ColorInfoLabel::ColorInfoLabel(const QColor& color, int spec, QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 5; ++i) {
        m_names[i] = new QLabel(this);
        m_values[i] = new QLabel(this);
        m_values[i]->setObjectName(QStringLiteral("colorInfoValue"));
        m_values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[i]->setStyleSheet(kValueStyle);
        if (i < 4) {
            // Each pair takes three grid columns: name, value and an 8-pixel gap. Pair 1, for
            // example, has its name in column 3, its value in 4 and the gap in 5.
            grid->addWidget(m_names[i], 0, 3 * i, Qt::AlignCenter);
            grid->addWidget(m_values[i], 0, 3 * i + 1, Qt::AlignCenter);
            grid->setColumnMinimumWidth(3 * i + 2, 8);
        }
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_names[4]);
    row->addWidget(m_values[4]);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(grid);
    layout->addLayout(row);
    fitPairWidths();
    setColor(color, spec);
}

void ColorInfoLabel::fitPairWidths()
{
    // At least the widths the pairs were designed with.
    int nameWidth = 10;
    int valueWidth = 20;
    for (int i = 0; i < 4; ++i) {
        const QFontMetrics names = m_names[i]->fontMetrics();
        for (const char* name : { "R:", "G:", "B:" })
            nameWidth = std::max(nameWidth, names.horizontalAdvance(QLatin1String(name)) + 1);
        // Measures the widest text possible, not the current one, so it works before any colour is
        // set. If "255" is 24 pixels wide the result is 26; at 15 it would be 17, and the minimum
        // of 20 holds.
        valueWidth = std::max(valueWidth,
            m_values[i]->fontMetrics().horizontalAdvance(QStringLiteral("255")) + 2);
    }
    for (int i = 0; i < 4; ++i) {
        m_names[i]->setFixedWidth(nameWidth);
        m_values[i]->setFixedWidth(valueWidth);
    }
}

void ColorInfoLabel::showEvent(QShowEvent* event)
{
    fitPairWidths();
    QWidget::showEvent(event);
}

void ColorInfoLabel::setColorPicker(ColorPickerCombo* picker)
{
    if (!picker)
        return;
    // Without this the former picker would go on triggering updates, and attaching the same picker
    // twice would connect it twice. If the former picker was destroyed, the pointer is null and
    // its connections are gone already.
    if (m_picker)
        disconnect(m_picker, nullptr, this, nullptr);
    m_picker = picker;
    connect(picker, &ColorPickerCombo::colorChanged, this, &ColorInfoLabel::onColorChanged);
    onColorChanged();
}

void ColorInfoLabel::onColorChanged()
{
    if (m_picker)
        setColor(m_picker->colorHolder()->color(), QColor::Rgb);
}

void ColorInfoLabel::setColor(const QColor& color, int spec)
{
    if (spec == QColor::Invalid)
        return;
    // The labels show red, green and blue whatever the spec, since QColor's channel getters
    // convert back to RGB.
    const QColor c = color.convertTo(static_cast<QColor::Spec>(spec));
    const QString names[] = { QStringLiteral("R:"), QStringLiteral("G:"), QStringLiteral("B:"),
        QString(), tr("Hex / Html:") };
    const int values[] = { c.red(), c.green(), c.blue() };
    for (int i = 0; i < 5; ++i)
        m_names[i]->setText(names[i]);
    for (int i = 0; i < 3; ++i)
        m_values[i]->setText(QStringLiteral("%1").arg(values[i]));
    m_names[3]->hide();
    m_values[3]->hide();
    // VL_FormatRgbHex gives the digits without the sign; ColorEditorGroup puts the same text into
    // its masked field.
    m_values[4]->setText(QLatin1Char('#') + VL_FormatRgbHex(c.rgb()));

    const QString tints[]
        = { QStringLiteral("255,0,0"), QStringLiteral("0,255,0"), QStringLiteral("0,0,255") };
    for (int i = 0; i < 3; ++i) {
        // For the first pair this gives rgba(255,0,0,15%), a faint red.
        const QString tint
            = QStringLiteral("QLabel { background-color: rgba(%1,15%); }").arg(tints[i]);
        m_names[i]->setStyleSheet(tint);
        // setStyleSheet replaces the label's whole sheet, so the normal font weight has to be
        // given again along with the tint.
        m_values[i]->setStyleSheet(kValueStyle + tint);
    }
}

} // namespace VL
