/*
 * Sets three QLabels side by side without margins or gaps, so that they read as one piece of text;
 * as children of the widget they are deleted with it.
 */
#include "SubscriptLabel.h"

#include <QBoxLayout>
#include <QLabel>

namespace VL {

SubscriptLabel::SubscriptLabel(
    const QString& text, const QString& subscript, const QString& suffix, QWidget* parent)
    : QWidget(parent)
    , m_textLabel(new QLabel(text, this))
    , m_subscriptLabel(new QLabel(subscript, this))
    , m_suffixLabel(new QLabel(suffix, this))
{
    // Set on this label alone, so the text and the suffix keep the font they inherit.
    m_subscriptLabel->setStyleSheet(QStringLiteral("QLabel { font-size: 9px }"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(0);
    textColumn->addWidget(m_textLabel);
    row->addLayout(textColumn);
    // The subscript sits on the bottom of the line, below the text's baseline.
    auto* subscriptColumn = new QVBoxLayout;
    subscriptColumn->setContentsMargins(0, 0, 0, 0);
    subscriptColumn->addWidget(m_subscriptLabel, 0, Qt::AlignBottom);
    row->addLayout(subscriptColumn);
    // Added even when the suffix is empty, so text given to suffixLabel() later appears in place.
    row->addWidget(m_suffixLabel);
}

SubscriptLabel::~SubscriptLabel() = default;

} // namespace VL
