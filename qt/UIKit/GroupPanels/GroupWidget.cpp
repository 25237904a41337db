/*
 * Builds the header line and the content frame of a settings group and ties the header to a
 * settings node. The check box writes the node's enabled flag through the accessor's holder, and
 * `settingsUpdated` brings the flag back to the box with its signals blocked, so the two do not
 * chase each other. The group sets its header first, then lays header and frame in one column and
 * passes the header's signals on as its own. Rows added later go into the frame's vertical layout,
 * which folding hides as a whole.
 */
#include "GroupWidget.h"

#include "DynSettingsAccessor.h"
#include "ImageButtons.h"
#include "PanelPresetMenuFactory.h"
#include "Settings.h"
#include "SettingsHolder.h"
#include "SignalBlocker.h"
#include "StyledTextWidget.h"
#include "VLPluginMainWndBase.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

namespace VL {

GroupWidgetHeader::GroupWidgetHeader(const QString& title, const QPixmap& icon,
    DynSettingsAccessor* accessor, bool lightIcons, bool hasCheckBox, bool hasArrow,
    bool hasReset, bool hasInfo, bool hasClose, QWidget* parent)
    : CollapsibleWidgetHeader(parent)
    , m_accessor(accessor)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QLabel* iconLabel = nullptr;
    if (!icon.isNull()) {
        iconLabel = new QLabel(this);
        iconLabel->setPixmap(icon);
    }
    if (hasArrow) {
        // Called from this constructor and not the base's, so the arrows take their names from
        // this class's `arrowImageName`.
        createArrowStack(false);
        // The first page added became the current one, which would read as collapsed; a group
        // starts open.
        showState(false);
    }
    m_title = new StyledTextWidget(title, this);
    m_title->lightText = !lightIcons;
    // A click on the title folds like one on the arrow; without an arrow stack the event filter
    // ignores it.
    registerClickWidget(m_title);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    if (iconLabel) {
        layout->addSpacing(8);
        layout->addWidget(iconLabel);
        layout->addSpacing(8);
    }
    if (m_arrowStack) {
        layout->addSpacing(2);
        layout->addWidget(m_arrowStack);
        layout->addSpacing(2);
    }
    const bool leading = iconLabel || m_arrowStack;
    // Indents the first widget when neither icon nor arrow has brought its own spacing.
    if (!leading)
        layout->addSpacing(8);
    if (hasCheckBox) {
        m_checkBox = new QCheckBox(this);
        connect(m_checkBox, &QCheckBox::toggled, this, &GroupWidgetHeader::enableSettings);
        layout->addWidget(m_checkBox);
    }
    layout->addWidget(m_title);
    layout->addStretch();

    if (accessor) {
        m_updateConnection = connect(
            accessor, &DynSettingsAccessor::settingsUpdated, this, &GroupWidgetHeader::updateHeader);
        m_presetsButton = addImageButton(QStringLiteral("list_small"), lightIcons, tr("Panel presets"));
        // Appended to the sheet the button already has, so its own rules stay and only the menu
        // arrow's image goes.
        m_presetsButton->setStyleSheet(m_presetsButton->styleSheet()
            + QStringLiteral("QToolButton::menu-indicator, QToolButton::menu-indicator:pressed, "
                             "QToolButton::menu-indicator:open, QToolButton::menu-indicator:hover "
                             "{ image: none; }"));
        m_presetsButton->setMenu(VL_CreatePanelPresetMenu(accessor, m_presetsButton));
        m_presetsButton->setPopupMode(QToolButton::InstantPopup);
    }
    if (hasReset) {
        layout->addSpacing(-5);
        m_resetButton = addImageButton(QStringLiteral("reset"), lightIcons, tr("Reset to defaults"));
        // With an accessor the click goes straight to it and `resetButtonClicked` stays silent.
        // The connection is kept so that `setAccessor` can replace it.
        if (accessor)
            m_resetConnection = connect(m_resetButton, &QToolButton::clicked, accessor,
                &DynSettingsAccessor::resetSettings);
        else
            m_resetConnection = connect(m_resetButton, &QToolButton::clicked, this,
                &GroupWidgetHeader::resetButtonClicked);
    }
    if (hasInfo) {
        layout->addSpacing(-3);
        m_infoButton = addImageButton(QStringLiteral("info_icon_small"), lightIcons, tr("Info"));
        connect(m_infoButton, &QToolButton::clicked, this, &GroupWidgetHeader::showWhatsThis);
    }
    if (hasClose) {
        layout->addSpacing(-4);
        m_closeButton = addImageButton(QStringLiteral("close"), lightIcons, tr("Close"));
        connect(m_closeButton, &QToolButton::clicked, this, &GroupWidgetHeader::closeButtonClicked);
    }
    if (accessor)
        updateHeader();
}

GroupWidgetHeader::~GroupWidgetHeader() = default;

QToolButton* GroupWidgetHeader::addImageButton(
    const QString& image, bool lightIcons, const QString& toolTip)
{
    // For example, `reset` becomes `reset.png` with light icons and `reset_dark.png` without.
    const QString name = image + (lightIcons ? QString() : QStringLiteral("_dark"))
        + QStringLiteral(".png");
    QToolButton* button
        = VL_CreateImageToolButton(this, name, toolTip, QKeySequence(), false, false);
    // The row layout must already be installed; buttons line up in the order they are made.
    static_cast<QBoxLayout*>(layout())->addWidget(button);
    return button;
}

QString GroupWidgetHeader::arrowImageName(bool collapsedArrow) const
{
    return collapsedArrow ? QStringLiteral("arrow_expand") : QStringLiteral("arrow_collapse");
}

void GroupWidgetHeader::setAccessor(DynSettingsAccessor* accessor)
{
    if (!accessor)
        return;
    if (m_checkBox)
        disconnect(m_checkBox, &QCheckBox::toggled, this, &GroupWidgetHeader::enableSettings);
    // Left in place, the old connection would make each click reset the former accessor too, or
    // emit `resetButtonClicked` as well. Disconnecting an empty connection does nothing, so a
    // header without a reset button passes here too.
    disconnect(m_resetConnection);
    disconnect(m_updateConnection);

    m_accessor = accessor;
    if (m_checkBox)
        connect(m_checkBox, &QCheckBox::toggled, this, &GroupWidgetHeader::enableSettings);
    if (m_resetButton)
        m_resetConnection = connect(
            m_resetButton, &QToolButton::clicked, accessor, &DynSettingsAccessor::resetSettings);
    m_updateConnection = connect(
        accessor, &DynSettingsAccessor::settingsUpdated, this, &GroupWidgetHeader::updateHeader);
    // A header built without an accessor has no presets button and does not gain one here.
    if (m_presetsButton)
        if (auto* menu = qobject_cast<AbstractPanelPresetMenu*>(m_presetsButton->menu()))
            menu->setSettingsAccessor(accessor);
    updateHeader();
}

void GroupWidgetHeader::enableSettings(bool on)
{
    // Without an accessor or holder only the signal is left. It follows the call to the holder, so
    // listeners hear of the change afterwards.
    if (m_accessor && m_accessor->holder())
        m_accessor->holder()->enableSettings(QLatin1String(m_accessor->nodeName()), on);
    emit checkStateChanged(on);
}

void GroupWidgetHeader::updateHeader()
{
    if (!m_accessor || !m_checkBox || !m_accessor->holder())
        return;
    if (const Settings* node
        = m_accessor->holder()->getSettings(QLatin1String(m_accessor->nodeName()))) {
        // Showing the flag is not a change of it.
        SignalBlocker blocker(m_checkBox);
        // Unblocked, this would run `enableSettings` through `toggled`, writing the flag back and
        // emitting `checkStateChanged`.
        m_checkBox->setChecked(node->isEnabled());
    }
}

void GroupWidgetHeader::showWhatsThis()
{
    if (m_accessor)
        if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
            window->showWhatsThisInfo(m_infoButton, m_accessor->whatsThisPage());
    // Sent in every case, also without an accessor or main window.
    emit whatsThisButtonClicked();
}

void GroupWidgetHeader::setButtonsEnabled(bool presets, bool reset)
{
    if (m_presetsButton)
        m_presetsButton->setEnabled(presets);
    if (m_resetButton)
        m_resetButton->setEnabled(reset);
}

GroupWidget::GroupWidget(const QString& title, const QPixmap& icon, DynSettingsAccessor* accessor,
    bool hasCheckBox, bool hasArrow, bool hasReset, bool hasInfo, bool hasClose, QWidget* parent)
    : CollapsibleWidget(nullptr, parent)
{
    // The header is made in the group, where it stays: a widget that moves is polished again
    // with every widget inside it.
    setHeader(new GroupWidgetHeader(
        title, icon, accessor, true, hasCheckBox, hasArrow, hasReset, hasInfo, hasClose, this));
    // The header has to be set by now: `buildContent` puts it into the column and wires its
    // signals, and `setWidget` reads its fold state.
    buildContent(accessor, hasCheckBox);
}

GroupWidget::GroupWidget(QWidget* parent)
    : CollapsibleWidget(nullptr, parent)
{
    buildContent(nullptr, false);
}

// With 0, `setWidget` makes no padding frame, although `buildContent` asks for padding.
int GroupWidget::paddingWidth() const { return 0; }

int GroupWidget::contentSpacing() const { return 0; }

GroupWidgetHeader* GroupWidget::header() const
{
    return qobject_cast<GroupWidgetHeader*>(collapsibleHeader());
}

void GroupWidget::buildContent(DynSettingsAccessor* accessor, bool hasCheckBox)
{
    m_contentFrame = new QFrame(this);
    m_contentFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Made before `setWidget`, which adds the content row only to a vertical layout it finds on
    // the widget.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (collapsibleHeader())
        column->addWidget(collapsibleHeader());
    setWidget(m_contentFrame, true, -1);

    if (GroupWidgetHeader* header = this->header()) {
        if (hasCheckBox) {
            connect(header, &GroupWidgetHeader::checkStateChanged, this,
                &GroupWidget::checkStateChanged);
            emit checkStateChanged(isChecked());
        }
        if (!accessor)
            connect(header, &GroupWidgetHeader::resetButtonClicked, this,
                &GroupWidget::resetButtonClicked);
        connect(header, &GroupWidgetHeader::whatsThisButtonClicked, this,
            &GroupWidget::whatsThisButtonClicked);
        connect(header, &GroupWidgetHeader::closeButtonClicked, this,
            &GroupWidget::closeButtonClicked);
    }

    auto* contents = new QVBoxLayout(m_contentFrame);
    contents->setContentsMargins(8, 8, 8, 8);
    contents->setSpacing(12);
    // With the margin of 8 the first row starts at least 12 pixels below the frame's top; after
    // `setContentsMargin(0)` these 4 remain.
    contents->addSpacing(4);
    contents->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

void GroupWidget::setChecked(bool checked, bool silent)
{
    QCheckBox* box = header() ? header()->checkBox() : nullptr;
    if (!box)
        return;
    if (silent) {
        // Silent covers the node too: with `toggled` blocked, neither `enableSettings` nor
        // `checkStateChanged` follows.
        SignalBlocker blocker(box);
        box->setChecked(checked);
    } else {
        // Runs `enableSettings` and so reaches the node's flag, but only when the state differs,
        // since Qt emits `toggled` on a change alone.
        box->setChecked(checked);
    }
}

bool GroupWidget::isChecked() const
{
    QCheckBox* box = header() ? header()->checkBox() : nullptr;
    return box ? box->isChecked() : true;
}

void GroupWidget::setContentsMargin(int margin)
{
    m_contentFrame->layout()->setContentsMargins(margin, margin, margin, margin);
}

void GroupWidget::addWidget(QWidget* widget) { m_contentFrame->layout()->addWidget(widget); }

void GroupWidget::addLayout(QLayout* layout)
{
    // The cast relies on the vertical layout that `buildContent` gives the frame; a plain QLayout
    // offers no `addLayout`.
    static_cast<QVBoxLayout*>(m_contentFrame->layout())->addLayout(layout);
}

void GroupWidget::addSpacing(int spacing)
{
    static_cast<QVBoxLayout*>(m_contentFrame->layout())->addSpacing(spacing);
}

} // namespace VL
