/*
 * Lays out a title row with a button at its right end and keeps the effect last passed to the
 * slot. The effect is held through a QPointer, so currentEffect() turns null once that object is
 * destroyed.
 */
#include "PresetsTool.h"

#include "EG_Effect.h"
#include "ImageButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace VL {

PresetsTool::PresetsTool(QWidget* parent, const VLPluginMainWndParams&)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("presetsTool"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("Presets"), this));
    header->addStretch();
    m_headerButton = VL_CreateImageToolButton(this, QStringLiteral("move_up.png"),
        tr("Hide the effects panel"), QKeySequence(), false, false);
    header->addWidget(m_headerButton);
    layout->addLayout(header);
    layout->addStretch();
}

void PresetsTool::onEffectSelected(EG_Effect* effect) { m_effect = effect; }

} // namespace VL
