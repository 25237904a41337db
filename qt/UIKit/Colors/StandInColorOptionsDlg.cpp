/*
 * Keeps a selector, an editor and a preview on one colour. A change in any of them arrives as HSV
 * in `showHsv`, which hands it to the other two and then reports it once for the dialog. HSV is
 * passed on rather than RGB because a grey has no hue in RGB.
 */
#include "StandInColorOptionsDlg.h"

#include "ColorEditorGroup.h"
#include "ColorPreviewWidget.h"
#include "ColorSelectorWidget.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace VL {

StandInColorOptionsDlg::StandInColorOptionsDlg(const QColor& initial, QWidget* parent)
    : AbstractColorDialog(parent)
    , m_selector(new ColorSelectorWidget(initial, true, this))
    , m_editor(new ColorEditorGroup(this))
    , m_preview(new ColorPreviewWidget(this))
{
    setWindowTitle(tr("Select color"));
    // The parts get the initial colour before the connections exist, so setting up the dialog
    // reports no change.
    m_editor->setQColor(initial);
    m_preview->setQColor(initial);
    m_preview->setMinimumHeight(40);

    connect(m_selector, &ColorSelectorWidget::hsvChanged, this,
        [this](int h, int s, int v) { showHsv(m_selector, h, s, v); });
    connect(m_editor, &ColorEditorGroup::hsvChanged, this,
        [this](int h, int s, int v) { showHsv(m_editor, h, s, v); });
    connect(m_preview, &ColorPreviewWidget::colorDropped, this, [this](QRgb rgb) {
        // This constructor ignores the alpha in the `QRgb`, so a dropped colour is opaque.
        const QColor dropped(rgb);
        showHsv(m_preview, dropped.hsvHue(), dropped.hsvSaturation(), dropped.value());
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(m_editor);
    side->addWidget(m_preview);
    auto* row = new QHBoxLayout;
    row->addWidget(m_selector);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void StandInColorOptionsDlg::showHsv(QObject* source, int hue, int saturation, int value)
{
    // The source already shows the colour; setting it again could replace what the user is
    // entering with a rounded value.
    if (source != m_selector)
        m_selector->setHsv(hue, saturation, value);
    if (source != m_editor)
        m_editor->setHsv(hue, saturation, value);
    if (source != m_preview)
        m_preview->setHsv(hue, saturation, value);
    // `fromHsv` takes −1 as "no hue", so a dropped mid-grey arrives as (−1, 0, 128) and is
    // reported as a grey; anything lower is raised to −1.
    emit currentColorChanged(QColor::fromHsv(qMax(hue, -1), saturation, value));
}

} // namespace VL
