#include "CentralWidget.h"

#include "BannerFrameOX.h"
#include "BannerLogoFrameOX.h"
#include "ControlsHeaderOX.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "Controls_OX_Rendering.h"
#include "DynSettingsAccessor.h"
#include "EffectsPanel.h"
#include "GroupWidget.h"
#include "NaviHeaderOX.h"
#include "OXControlRows.h"
#include "Settings.h"
#include "StatusFrameOX.h"
#include "VLDibView.h"
#include "VLPluginMainWndBase.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QPixmap>
#include <QScrollArea>
#include <QStateMachine>
#include <QStyle>
#include <QToolButton>

namespace VL {

namespace {

    /// The spacing at both ends of the banner, side-panel and status rows and at the right end
    /// of the middle row: the product's panels run from edge to edge.
    constexpr int kSideMargin = 0;
    /// A compact header is this much lower than the window's header height.
    constexpr int kCompactHeaderReduction = 12;

    constexpr int kGeneratorWidth = 520;
    constexpr int kGeneratorHeaderWidth = 286;
    constexpr int kRightColumnWidth = 260;
    constexpr int kWorkingAreaHeight = 131;
    /// Neighbouring columns overlap by this much.
    constexpr int kColumnOverlap = 7;
    /// The navigation header starts this far right of its column's left end.
    constexpr int kNaviIndent = 2;

    /// A box layout without margins; without spacing unless `styleSpacing` keeps the style's.
    QBoxLayout* bareLayout(QBoxLayout::Direction direction, bool styleSpacing = false)
    {
        auto* layout = new QBoxLayout(direction);
        layout->setContentsMargins(0, 0, 0, 0);
        if (!styleSpacing)
            layout->setSpacing(0);
        return layout;
    }

    /// The descendant group of the window's settings with that key, or null.
    Settings* windowGroup(VLPluginMainWndBase* window, const char* key)
    {
        Settings* settings = window != nullptr ? window->getSettings() : nullptr;
        return settings != nullptr ? settings->findChild(key) : nullptr;
    }

} // namespace

CentralWidget::CentralWidget(QWidget* parent)
    : QWidget(parent)
    , m_window(VLPluginMainWndBase::instance())
{
    VLPluginMainWndParams* params = m_window != nullptr ? &m_window->getParams() : nullptr;
    const int headerHeight = params != nullptr ? params->headerHeight : 36;
    m_headerHeight = headerHeight;
    VLDibView* view = m_window != nullptr ? m_window->getView() : nullptr;

    m_banner = new BannerFrameOX(this, params);

    QBoxLayout* middleRow = bareLayout(QBoxLayout::LeftToRight, true);
    // The widgets that overlap their neighbours, bottom to top: raised in this order once the
    // layout holds them all.
    QWidget* overlapping[5] = {};
    if (view != nullptr) {
        // The view column: the navigation header lies over the banner strip.
        QBoxLayout* viewColumn = bareLayout(QBoxLayout::TopToBottom);
        viewColumn->addSpacing(-headerHeight);
        auto* navi = new NaviHeaderOX(this);
        navi->setFixedHeight(headerHeight);
        QBoxLayout* naviRow = bareLayout(QBoxLayout::LeftToRight, true);
        naviRow->addSpacing(kNaviIndent);
        naviRow->addWidget(navi);
        viewColumn->addLayout(naviRow);
        viewColumn->addSpacing(-4);
        viewColumn->addWidget(view);

        // Each panel is made in its box, which makes its widgets once in their final parents:
        // a widget moved to another parent is polished again with all the widgets inside it.
        m_workingAreaRow = bareLayout(QBoxLayout::LeftToRight, true);
        m_workingAreaBox = panelBox(
            QString(), QPixmap(),
            [this](QWidget* parent) { return m_workingArea = createWorkingAreaPanel(parent); }, "",
            QString(), 0, kWorkingAreaHeight, false, false);
        m_workingAreaRow->addWidget(m_workingAreaBox);
        // A window narrower than all three columns takes the shortage from the view column
        // alone: the generator and rendering columns keep their widths, so that their
        // headers and the guide arrows stay where they belong and neighbours overlap by
        // `kColumnOverlap` only. Where the view column gets too narrow for them, the header
        // takes two rows and the working-area box spans the rendering column too
        // (`fitViewColumn`).
        navi->setSizePolicy(QSizePolicy::Ignored, navi->sizePolicy().verticalPolicy());
        m_workingAreaBox->setSizePolicy(
            QSizePolicy::Ignored, m_workingAreaBox->sizePolicy().verticalPolicy());
        viewColumn->addLayout(m_workingAreaRow);
        m_navi = navi;
        m_viewColumn = viewColumn;

        QWidget* generatorBox = panelBox(
            QString(), QPixmap(),
            [this](QWidget* parent) { return m_generator = createGeneratorPanel(parent); }, "",
            QString(), kGeneratorWidth, 0, false, false);
        // The generator header sits at the right end of the generator column's top.
        auto* generatorAccessor = new DynSettingsAccessor(m_generator, "Generator");
        generatorAccessor->setWhatsThisPage(QStringLiteral("generator settings.html"));
        auto* generatorHeader = new ControlsHeaderOX(
            tr("Generator settings"), QPixmap(), generatorAccessor, true, m_generator);
        generatorHeader->setFixedSize(kGeneratorHeaderWidth, headerHeight);
        // The title starts clear of the first guide arrow. Qt 6 names the class with its
        // namespace.
        generatorHeader->setStyleSheet(
            QStringLiteral("VL--ControlsHeaderOX { padding-left: 30px; padding-right: 1px; }"));

        QBoxLayout* generatorColumn = bareLayout(QBoxLayout::TopToBottom);
        generatorColumn->addSpacing(-1);
        auto* line = new QFrame(this);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("QFrame { background-color: #906010; margin: 0 4px; }"));
        generatorColumn->addWidget(line);
        generatorColumn->addSpacing(-headerHeight);
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(generatorHeader, 0, 1, Qt::AlignRight);
        grid->addWidget(generatorBox, 1, 0, 1, 2);
        generatorColumn->addLayout(grid);

        // The view and rendering columns over a row that is empty while the working-area
        // box fits the view column.
        QBoxLayout* rightColumns = bareLayout(QBoxLayout::LeftToRight, true);
        rightColumns->addLayout(viewColumn);
        rightColumns->addSpacing(-kColumnOverlap);
        m_spanRow = bareLayout(QBoxLayout::LeftToRight);
        QBoxLayout* rightBlock = bareLayout(QBoxLayout::TopToBottom, true);
        rightBlock->addLayout(rightColumns);
        rightBlock->addLayout(m_spanRow);

        middleRow->addLayout(generatorColumn);
        middleRow->addSpacing(-kColumnOverlap);
        middleRow->addLayout(rightBlock);

        auto* logo = new BannerLogoFrameOX(this, nullptr, headerHeight);
        logo->setFixedSize(kRightColumnWidth, logo->sizeHint().height() + headerHeight);

        QBoxLayout* renderingColumn = bareLayout(QBoxLayout::TopToBottom);
        renderingColumn->addSpacing(-headerHeight);
        m_renderingBox = panelBox(
            tr("Rendering settings"), QPixmap(QStringLiteral(":/images/rendering_icon.png")),
            [this](QWidget* parent) { return m_rendering = createRenderingPanel(parent); },
            "Rendering", QStringLiteral("rendering settings.html"), kRightColumnWidth, 0, true,
            false);
        renderingColumn->addWidget(m_renderingBox);

        connect(m_generator, &Controls_OX_Generator::generatorParamsUpdated, m_workingArea,
            &Controls_OX_Grid::onGeneratorParamsUpdated);
        // The generator panel showed its settings before anything listened: the working-area
        // preview starts from them, not from the generator's defaults.
        m_generator->updateGeneratorParams();
        for (BaseControlsDlg* panel :
            std::initializer_list<BaseControlsDlg*> { m_generator, m_workingArea, m_rendering })
            connect(
                panel, &BaseControlsDlg::controlsUpdated, this, &CentralWidget::onControlsUpdated);

        renderingColumn->addWidget(logo);
        renderingColumn->addSpacing(-headerHeight);
        renderingColumn->addSpacing(1);
        rightColumns->addLayout(renderingColumn);
        middleRow->addSpacing(kSideMargin);
        overlapping[0] = generatorHeader;
        overlapping[1] = generatorBox;
        overlapping[2] = view;
        overlapping[3] = m_workingAreaBox;
        overlapping[4] = m_renderingBox;
    } else {
        middleRow->addStretch(1);
    }

    m_machine = new QStateMachine(parent);
    m_sidePanel = new EffectsPanel(this, m_machine);
    m_sidePanel->setupStates();
    // The side panel stays open: nothing offers to hide it.
    if (QToolButton* hide = m_sidePanel->presetsHeaderButton())
        hide->hide();

    m_statusFrame = new StatusFrameOX(this, view, params);

    QBoxLayout* bannerRow = bareLayout(QBoxLayout::LeftToRight, true);
    bannerRow->addSpacing(kSideMargin);
    bannerRow->addWidget(m_banner);
    bannerRow->addSpacing(kSideMargin + 5);
    QBoxLayout* sideRow = bareLayout(QBoxLayout::LeftToRight, true);
    sideRow->addSpacing(kSideMargin);
    sideRow->addWidget(m_sidePanel);
    sideRow->addSpacing(kSideMargin);
    QBoxLayout* statusRow = bareLayout(QBoxLayout::LeftToRight, true);
    statusRow->addSpacing(kSideMargin);
    statusRow->addWidget(m_statusFrame);
    statusRow->addSpacing(kSideMargin);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bannerRow);
    layout->addLayout(middleRow);
    layout->addSpacing(-1);
    layout->addLayout(sideRow);
    layout->addSpacing(-4);
    layout->addLayout(statusRow);
    layout->addSpacing(-4);
    for (QWidget* widget : overlapping)
        if (widget != nullptr)
            widget->raise();

    m_machine->start();
}

CentralWidget::~CentralWidget() = default;

void CentralWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitViewColumn();
}

void CentralWidget::fitViewColumn()
{
    if (m_viewColumn == nullptr)
        return;
    // The layout has already given the columns their new widths; the view column's does not
    // depend on what it holds, as the header and the box ignore their own widths.
    const int width = m_viewColumn->geometry().width();
    const bool twoRows = width < m_navi->singleRowWidth();
    const bool span = width < m_workingAreaBox->minimumSizeHint().width();
    if (twoRows == m_navi->isTwoRows() && span == (m_spanRow->indexOf(m_workingAreaBox) >= 0))
        return;
    m_navi->setTwoRows(twoRows);
    m_navi->setFixedHeight(twoRows ? 2 * m_headerHeight : m_headerHeight);
    // In two rows the controls have room to keep clear of the neighbouring columns, which
    // overlap the header's ends.
    m_navi->setContentsMargins(
        twoRows ? QMargins(kColumnOverlap - kNaviIndent, 0, kColumnOverlap, 0) : QMargins());
    QBoxLayout* from = span ? m_workingAreaRow : m_spanRow;
    QBoxLayout* to = span ? m_spanRow : m_workingAreaRow;
    if (from->indexOf(m_workingAreaBox) >= 0) {
        from->removeWidget(m_workingAreaBox);
        to->addWidget(m_workingAreaBox);
        // Spanning, the box lies over the logo's lower margin; below the view it lies where
        // the layout first put it, over the generator column and under the rendering column
        // where the columns overlap.
        if (span)
            m_workingAreaBox->raise();
        else
            m_workingAreaBox->stackUnder(m_renderingBox);
    }
}

void CentralWidget::onControlsUpdated()
{
    if (m_sidePanel != nullptr)
        m_sidePanel->onControlsUpdated();
}

void CentralWidget::wirePanel(BaseControlsDlg* panel)
{
    if (m_window == nullptr)
        return;
    connect(m_window, &VLPluginMainWndBase::commandSettingsUpdated, panel,
        &BaseControlsDlg::updateControls);
    connect(
        panel, &BaseControlsDlg::controlsUpdated, m_window, &VLPluginMainWndBase::submitAndExecute);
}

Controls_OX_Generator* CentralWidget::createGeneratorPanel(QWidget* parent)
{
    auto* panel = new Controls_OX_Generator(windowGroup(m_window, "Generator"), parent);
    wirePanel(panel);
    return panel;
}

Controls_OX_Grid* CentralWidget::createWorkingAreaPanel(QWidget* parent)
{
    auto* panel = new Controls_OX_Grid(windowGroup(m_window, "Working area"), parent);
    wirePanel(panel);
    return panel;
}

Controls_OX_Rendering* CentralWidget::createRenderingPanel(QWidget* parent)
{
    auto* panel = new Controls_OX_Rendering(windowGroup(m_window, "Rendering"), parent);
    wirePanel(panel);
    return panel;
}

QWidget* CentralWidget::panelBox(const QString& title, const QPixmap& icon,
    const std::function<BaseControlsDlg*(QWidget* parent)>& makePanel, const char* nodeName,
    const QString& whatsThisPage, int fixedWidth, int fixedHeight, bool scrollable, bool compact)
{
    // Made from the outside in, each widget in its final parent: a widget that moves to another
    // parent has its style sheet, and those of all the widgets inside it, applied again.
    QWidget* outer = title.isEmpty() ? nullptr : new QWidget(this);
    auto* body = new QWidget(outer != nullptr ? outer : this);
    body->setObjectName(QStringLiteral("controlsDialog"));
    QBoxLayout* bodyLayout = bareLayout(QBoxLayout::TopToBottom);
    body->setLayout(bodyLayout);
    BaseControlsDlg* panel = nullptr;
    if (scrollable) {
        auto* scroll = new QScrollArea(body);
        panel = makePanel(scroll->viewport());
        scroll->setWidget(panel);
        // The scroll area turns on the autofill of a panel that was polished while it was
        // built; polished once more, the panel leaves its ground to the sheet, as elsewhere.
        panel->style()->unpolish(panel);
        panel->style()->polish(panel);
        scroll->setWidgetResizable(true);
        scroll->setObjectName(QStringLiteral("transparentWidget"));
        // A window too low for the panel scrolls it; the panel keeps its width beside the bar.
        VL_SideMarginsGiveWayToVerticalBar(
            scroll, panel->findChildren<GroupWidget*>(QString(), Qt::FindDirectChildrenOnly));
        bodyLayout->addWidget(scroll);
    } else {
        panel = makePanel(body);
        QBoxLayout* row = bareLayout(QBoxLayout::LeftToRight);
        bodyLayout->addLayout(row);
        row->addSpacing(4);
        row->addWidget(panel);
        row->addSpacing(4);
    }

    ControlsHeaderOX* header = nullptr;
    if (outer != nullptr) {
        auto* accessor = new DynSettingsAccessor(panel, nodeName);
        accessor->setWhatsThisPage(whatsThisPage);
        header = new ControlsHeaderOX(title, icon, accessor, true, outer);
        // Under the body, as when it was made first.
        header->stackUnder(body);
        const int height
            = m_window != nullptr ? m_window->getParams().headerHeight : header->height();
        header->setFixedHeight(compact ? height - kCompactHeaderReduction : height);
    }

    QWidget* box = outer != nullptr ? outer : body;
    if (fixedWidth > 0)
        box->setFixedWidth(fixedWidth);
    if (fixedHeight > 0)
        box->setFixedHeight(fixedHeight);
    if (outer == nullptr)
        return body;
    QBoxLayout* outerLayout = bareLayout(QBoxLayout::TopToBottom);
    outer->setLayout(outerLayout);
    outerLayout->addWidget(header);
    outerLayout->addSpacing(0);
    outerLayout->addWidget(body);
    return outer;
}

} // namespace VL
