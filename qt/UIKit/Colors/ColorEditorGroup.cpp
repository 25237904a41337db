/*
 * Shows one colour as RGB spins, HSV spins and a masked hex field, and carries an edit in one of
 * them over to the other two. Each from... slot reads the edited form, rewrites only the others
 * through the show... helpers and then emits both signals, so listeners find the fields already in
 * step. The edited form is left alone, which keeps the user's own numbers and text from being
 * rewritten under the cursor.
 */
#include "ColorEditorGroup.h"

#include "ColorText.h"
#include "SilentControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace VL {

namespace {

    /// The value of two hexadecimal characters; 0 when they do not read.
    int hexPair(const QString& text, int at)
    {
        bool ok = false;
        const int value = text.mid(at, 2).toInt(&ok, 16);
        return ok ? value : 0;
    }

} // namespace

ColorEditorGroup::ColorEditorGroup(QWidget* parent)
    : QWidget(parent)
    , m_hue(new SpinBox255(this))
    , m_saturation(new SpinBox255(this))
    , m_value(new SpinBox255(this))
    , m_red(new SpinBox255(this))
    , m_green(new SpinBox255(this))
    , m_blue(new SpinBox255(this))
    , m_hex(new QLineEdit(this))
{
    // Hue is in degrees; 360 would be 0 again, and QColor::fromHsv accepts nothing above 359.
    m_hue->setRange(0, 359);
    struct Row {
        const char* label;
        SpinBox255* spin;
        // Vertical stretch above the row; the 4 before H sets the HSV rows apart from the RGB
        // rows.
        int stretchBefore;
    };
    const Row rows[] = { { QT_TR_NOOP("&R: "), m_red, 1 }, { QT_TR_NOOP("&G: "), m_green, 1 },
        { QT_TR_NOOP("&B: "), m_blue, 1 }, { QT_TR_NOOP("&H: "), m_hue, 4 },
        { QT_TR_NOOP("&S: "), m_saturation, 1 }, { QT_TR_NOOP("&V: "), m_value, 1 } };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (const Row& row : rows) {
        row.spin->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* label = new QLabel(tr(row.label), this);
        // The buddy is what lets the label's & shortcut move the focus to the spin.
        label->setBuddy(row.spin);
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(label);
        line->addWidget(row.spin);
        layout->addStretch(row.stretchBefore);
        layout->addLayout(line);
    }
    for (SpinBox255* spin : { m_red, m_green, m_blue })
        connect(spin, &QSpinBox::valueChanged, this, &ColorEditorGroup::fromRgb);
    for (SpinBox255* spin : { m_hue, m_saturation, m_value })
        connect(spin, &QSpinBox::valueChanged, this, &ColorEditorGroup::fromHsv);
    // textEdited comes only from the user's typing, not from setText, so showHex does not lead
    // back into fromHex.
    connect(m_hex, &QLineEdit::textEdited, this, &ColorEditorGroup::fromHex);

    m_hex->setInputMask(QStringLiteral("\\#> HH HH HH"));
    m_hex->setText(QStringLiteral("ffffff"));
    m_hex->setCursorPosition(0);
    m_hex->setFixedWidth(80);
    m_hex->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* hexLabel = new QLabel(tr("He&x / Html:"), this);
    hexLabel->setBuddy(m_hex);
    layout->addStretch(4);
    layout->addWidget(hexLabel);
    layout->addWidget(m_hex);

    setQColor(Qt::white);
}

void ColorEditorGroup::showRgb(const QColor& color)
{
    m_red->setValue(color.red());
    m_green->setValue(color.green());
    m_blue->setValue(color.blue());
}

void ColorEditorGroup::showHsv(const QColor& color)
{
    // A grey has no hue and hsvHue() gives -1, which lies below the spin's range.
    m_hue->setValue(color.hsvHue());
    m_saturation->setValue(color.hsvSaturation());
    m_value->setValue(color.value());
}

void ColorEditorGroup::showHex(const QColor& color)
{
    // setText moves the cursor to the end, so its position is put back afterwards.
    const int cursor = m_hex->cursorPosition();
    m_hex->setText(VL_FormatRgbHex(color.rgb()));
    m_hex->setCursorPosition(cursor);
}

void ColorEditorGroup::fromRgb()
{
    const QColor color(m_red->value(), m_green->value(), m_blue->value());
    showHsv(color);
    showHex(color);
    emit rgbChanged(color.red(), color.green(), color.blue());
    // For a grey the reported hue is -1, not the number in the hue spin.
    emit hsvChanged(color.hsvHue(), color.hsvSaturation(), color.value());
}

void ColorEditorGroup::fromHsv()
{
    const QColor color = QColor::fromHsv(m_hue->value(), m_saturation->value(), m_value->value());
    showRgb(color);
    showHex(color);
    emit rgbChanged(color.red(), color.green(), color.blue());
    // Reports the spins' own numbers. With saturation 0 the colour is a grey, whose hue could not
    // be recovered from its RGB values.
    emit hsvChanged(m_hue->value(), m_saturation->value(), m_value->value());
}

void ColorEditorGroup::fromHex()
{
    // The shown text keeps every pair at its place; text() drops blanks.
    const QString text = m_hex->displayText();
    // In "# 12 AB FF" the pairs start at 2, 5 and 8, the last being the size of 10 less 2.
    const QColor color(hexPair(text, 2), hexPair(text, 5), hexPair(text, text.size() - 2));
    showRgb(color);
    showHsv(color);
    emit rgbChanged(color.red(), color.green(), color.blue());
    emit hsvChanged(color.hsvHue(), color.hsvSaturation(), color.value());
}

void ColorEditorGroup::setQColor(const QColor& color)
{
    // HSV is derived from the RGB form here, so a grey given with a hue of its own loses that hue.
    const QColor rgb = color.toRgb();
    showRgb(rgb);
    showHsv(rgb);
    showHex(rgb);
}

void ColorEditorGroup::setHsv(int hue, int saturation, int value)
{
    // QColor::fromHsv gives an invalid colour for arguments out of range, hence the clamping: a
    // hue of 400 becomes 359. -1 stays allowed as the hue of a grey.
    const QColor color = QColor::fromHsv(
        std::clamp(hue, -1, 359), std::clamp(saturation, 0, 255), std::clamp(value, 0, 255));
    showRgb(color);
    m_hue->setValue(hue);
    m_saturation->setValue(saturation);
    m_value->setValue(value);
    showHex(color);
}

} // namespace VL
