#include "PaletteOptions.h"

#include "ColorPreset.h"
#include "ColorPresetModel.h"
#include "ColorPresetView.h"
#include "PaletteDetails.h"
#include "PalettePreset.h"
#include "PalettePresetModel.h"
#include "PaletteSwatches.h"
#include "PaletteSwatchesToolbar.h"
#include "PaletteToolbar.h"
#include "VLApplication.h"

#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtStateMachine/QSignalTransition>
#include <QtStateMachine/QStateMachine>

namespace VL {

namespace {

    /// How far the details reach: they are this many pixels high.
    constexpr int kDetailsHeight = 105;
    /// The swatches reach this far under the swatch toolbar.
    constexpr int kSwatchesUnderlap = 3;
    /// Three large-icon swatches (99 pixels each) side by side, plus 35.
    static_assert(PaletteOptions::kMinimumWidth == 3 * 99 + 35);

} // namespace

PaletteOptions::PaletteOptions(
    QWidget* parent, QStateMachine* machine, PalettePresetModel* palettes, bool compact)
    : AnimatedWidget(parent, machine)
    , m_palettes(palettes)
    , m_compact(compact)
{
    setAnimationDuration(kSlideDuration);
}

PaletteOptions::~PaletteOptions()
{
    for (QState* state : { state1(), state2() })
        if (state)
            state->disconnect(this);
    // The machine and its states may outlive the panel. A slide in progress is run to its
    // end, so that the machine forgets the animations; then the transitions leave their
    // states and go, and the animations with them.
    for (QSignalTransition* transition : { m_showTransition.data(), m_hideTransition.data() }) {
        if (!transition)
            continue;
        for (QAbstractAnimation* animation : transition->animations())
            if (animation->state() != QAbstractAnimation::Stopped)
                animation->setCurrentTime(animation->totalDuration());
        if (QState* source = transition->sourceState())
            source->removeTransition(transition);
        delete transition;
    }
    qDeleteAll(m_showSlide);
    qDeleteAll(m_hideSlide);
}

PalettePresetModel* PaletteOptions::palettes() const { return m_palettes; }

ColorPresetModel* PaletteOptions::colorModel() const
{
    return m_view ? qobject_cast<ColorPresetModel*>(m_view->model()) : nullptr;
}

QString PaletteOptions::importFilter()
{
    Application* app = VL_GetApplication();
    const char* product = app ? app->getOrganizationName() : nullptr;
    // Qt takes the patterns inside the parentheses apart at spaces, and the chooser matches
    // them ignoring case, so "SWATCH.ACO" is offered as well.
    return tr("Supported palette file types (*.plt *.aco *.PspPalette *.gpl);;"
              "%1 color palette (*.plt);;Adobe Photoshop Swatch File (*.aco);;"
              "Corel Paint Shop Pro color palette (*.PspPalette);;GIMP color palette (*.gpl)")
        .arg(QString::fromLocal8Bit(product ? product : ""));
}

void PaletteOptions::createContent()
{
    m_details = new PaletteDetails(this);
    m_toolbar = new PaletteToolbar(m_palettes, this, m_compact);
    m_swatches = new PaletteSwatches(this);
    m_swatchesToolbar = new PaletteSwatchesToolbar(nullptr, this, m_compact);

    QGroupBox* box = m_swatches->groupBox();
    m_view = new ColorPresetView(box, !m_compact);
    // Qt matches a class in a namespace by its name with "--" for "::".
    m_view->setStyleSheet(QStringLiteral(
        "VL--ColorPresetView { background-color: transparent; margin-bottom: 3px; }"));
    m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->addSpacing(8);
    boxColumn->addWidget(m_view);
    m_swatchesToolbar->setView(m_view);
    m_toolbar->setMinimumWidth(kMinimumWidth);

    connect(m_toolbar->combo(), &QComboBox::currentIndexChanged, this,
        &PaletteOptions::onComboActivated);
    if (m_palettes) {
        connect(
            m_palettes, &GenericPresetModel::modelUpdated, this, &PaletteOptions::modelsUpdated);
        connect(
            m_palettes, &GenericPresetModel::currentChanged, this, &PaletteOptions::updateCombo);
    }
    if (m_compact) {
        connect(m_toolbar->closeButton(), &QToolButton::clicked, this,
            &PaletteOptions::closeButtonClicked);
    } else {
        connect(m_toolbar->addButton(), &QToolButton::clicked, this, &PaletteOptions::addPalette);
        connect(
            m_toolbar->importButton(), &QToolButton::clicked, this, &PaletteOptions::importPalette);
        connect(m_toolbar->editButton(), &QToolButton::clicked, this, &PaletteOptions::editPalette);
        connect(
            m_toolbar->deleteButton(), &QToolButton::clicked, this, &PaletteOptions::removePalette);
        connect(m_view, &ColorPresetView::menuActivated_AddGroup, m_swatchesToolbar,
            &PaletteSwatchesToolbar::addGroup);
        connect(m_view, &ColorPresetView::menuActivated_Edit, m_swatchesToolbar,
            &PaletteSwatchesToolbar::editColor);
        connect(m_view, &ColorPresetView::menuActivated_Remove, m_swatchesToolbar,
            &PaletteSwatchesToolbar::removeColor);
    }

    // The details and the swatches are placed by geometry, between the two bars.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_toolbar);
    column->addStretch(1);
    column->addWidget(m_swatchesToolbar);

    m_toolbar->setFocus(Qt::OtherFocusReason);
    setTabOrder(m_toolbar->showDetailsButton(), m_view);
    setTabOrder(m_toolbar->hideDetailsButton(), m_view);
    setTabOrder(m_view, m_swatchesToolbar);

    activatePalette();
    updateToolbar();
}

PaletteOptions::Slide PaletteOptions::makeSlide(QSignalTransition* transition)
{
    Slide slide { new QPropertyAnimation(m_details, "geometry"),
        new QPropertyAnimation(m_swatches, "geometry") };
    for (QPropertyAnimation* animation : slide) {
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setDuration(animationDuration());
        transition->addAnimation(animation);
    }
    return slide;
}

void PaletteOptions::createTransitions()
{
    m_showTransition
        = state1()->addTransition(m_toolbar->showDetailsButton(), &QToolButton::clicked, state2());
    m_hideTransition
        = state2()->addTransition(m_toolbar->hideDetailsButton(), &QToolButton::clicked, state1());
    m_showSlide = makeSlide(m_showTransition);
    m_hideSlide = makeSlide(m_hideTransition);
    // A slide has ended when its target state has all its properties: the machine writes
    // each animation's end value (the place at the size when the slide began) after the
    // animation's finished() handlers, so a re-placement after a resize must wait for that.
    connect(state2(), &QState::propertiesAssigned, this, &PaletteOptions::anim1Finished);
    connect(state1(), &QState::propertiesAssigned, this, &PaletteOptions::anim2Finished);
}

PaletteOptions::Geometry PaletteOptions::stateGeometry(bool detailsShown) const
{
    if (!m_toolbar)
        return {};
    const int b = m_toolbar->geometry().bottom();
    const int right = m_toolbar->width() - 1;
    const int swatchesBottom = height() - m_swatchesToolbar->height() + kSwatchesUnderlap;
    if (detailsShown)
        return { QRect(QPoint(0, b + 1), QPoint(right, b + kDetailsHeight)),
            QRect(QPoint(0, b + kDetailsHeight + 1), QPoint(right, swatchesBottom)) };
    return { QRect(QPoint(0, b - kDetailsHeight), QPoint(right, b - 1)),
        QRect(QPoint(0, b + 1), QPoint(right, swatchesBottom)) };
}

void PaletteOptions::assignStateProperties()
{
    if (!m_toolbar)
        return;
    for (const bool shown : { false, true }) {
        QState* state = shown ? state2() : state1();
        const Geometry g = stateGeometry(shown);
        state->assignProperty(m_details, "geometry", g.details);
        state->assignProperty(m_swatches, "geometry", g.swatches);
    }
}

void PaletteOptions::layoutContent()
{
    if (!m_toolbar)
        return;
    // Before the machine has entered state 1 the parts stand as in state 2.
    const Geometry g = stateGeometry(currentState() != state1());
    m_details->setGeometry(g.details);
    m_swatches->setGeometry(g.swatches);
}

void PaletteOptions::stateEntered(int state)
{
    m_toolbar->detailsButtons()->setCurrentIndex(state == 0 ? 0 : 1);
}

void PaletteOptions::activatePalette()
{
    auto* palette
        = m_palettes ? qobject_cast<PalettePreset*>(m_palettes->currentPreset()) : nullptr;
    if (!palette || !m_view)
        return;
    m_details->setAuthor(palette->author());
    // Plain text: a description from an imported file is not markup.
    m_details->descriptionEditor()->setPlainText(palette->description());

    ColorPresetModel* colors = palette->colorModel();
    ColorPresetModel* shown = colorModel();
    if (colors != shown) {
        QItemSelectionModel* selection = m_view->selectionModel();
        if (shown) {
            shown->setCurrent(QModelIndex(), true);
            shown->disconnect(this);
        }
        if (selection)
            selection->disconnect(this);
        m_view->setModel(colors);
        m_swatchesToolbar->attachModel();
        delete selection;
        connect(
            colors, &GenericPresetModel::currentChanged, this, &PaletteOptions::updateColorPreview);
        connect(colors, &GenericPresetModel::modelUpdated, this, &PaletteOptions::modelsUpdated);
    }
    emit modelsUpdated();
}

void PaletteOptions::showNoPalette()
{
    m_details->setAuthor(QString());
    m_details->descriptionEditor()->clear();
    if (ColorPresetModel* shown = colorModel())
        shown->disconnect(this);
    QItemSelectionModel* selection = m_view->selectionModel();
    m_view->setModel(nullptr);
    delete selection;
    m_swatchesToolbar->countLabel()->clear();
    emit modelsUpdated();
}

void PaletteOptions::followCurrentPalette()
{
    if (!m_palettes)
        return;
    const QModelIndex current = m_palettes->currentIndex();
    {
        const QSignalBlocker blocker(m_toolbar->combo());
        m_toolbar->combo()->setCurrentIndex(current.row());
    }
    if (current.isValid())
        activatePalette();
    else
        showNoPalette();
}

void PaletteOptions::updateCombo(const QModelIndex& index)
{
    m_toolbar->combo()->setCurrentIndex(index.row());
}

void PaletteOptions::onComboActivated(int row)
{
    // -1 comes from a model that empties or is being destroyed: the model's own signals
    // bring the panel up to date, and a dying model must not be called.
    if (row < 0)
        return;
    if (m_palettes)
        m_palettes->setCurrent(row, true);
    activatePalette();
}

void PaletteOptions::updateToolbar()
{
    if (m_compact)
        return;
    const bool current = m_palettes && m_palettes->currentIndex().isValid();
    m_toolbar->editButton()->setEnabled(current);
    m_toolbar->deleteButton()->setEnabled(current);
}

void PaletteOptions::addPalette()
{
    if (m_palettes && m_palettes->createWithDialog(tr("Add palette"), true, this))
        followCurrentPalette();
    updateToolbar();
}

void PaletteOptions::importPalette()
{
    if (m_palettes && m_palettes->importPreset(tr("Import palette"), importFilter(), this)) {
        m_palettes->setModified(true);
        // The imported palette is current; a palette file with a stored number stands where
        // that number puts it, not necessarily last.
        followCurrentPalette();
    }
    updateToolbar();
}

void PaletteOptions::editPalette()
{
    if (m_palettes)
        m_palettes->editCurrentWithDialog(tr("Edit palette info"), true, parentWidget());
    activatePalette();
}

void PaletteOptions::removePalette()
{
    if (m_palettes && m_palettes->removeCurrentConfirmed(tr("Confirm deletion"), parentWidget()))
        followCurrentPalette();
    updateToolbar();
}

void PaletteOptions::updateColorSelection(const QColor& color)
{
    ColorPresetModel* colors = colorModel();
    auto* entry = colors ? qobject_cast<ColorPreset*>(colors->currentPreset()) : nullptr;
    if (!entry || entry->isGroup())
        return;
    const QColor selected = entry->color();
    if (selected.red() != color.red() || selected.green() != color.green()
        || selected.blue() != color.blue())
        colors->setCurrent(QModelIndex(), true);
}

void PaletteOptions::updateColorPreview(const QModelIndex& index)
{
    ColorPresetModel* colors = colorModel();
    if (!colors)
        return;
    auto* entry = qobject_cast<ColorPreset*>(colors->preset(index));
    if (entry && !entry->isGroup())
        emit colorSelected(entry->color(), entry->name());
    m_swatchesToolbar->updateButtons();
}

} // namespace VL
