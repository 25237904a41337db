/*
 * Folds a content widget under a header whose arrow stack holds the shown state. A click runs from
 * the header's event filter through `activated` to the widget's `toggle`, which hides or shows the
 * content and emits `toggled`; that signal leads back to the header. The round ends because each
 * side ignores a state it already has. With a state key the fold lives in a map shared by key,
 * which `setStateKey` fills from the store and the destructor writes back. The arrows' style
 * sheets wait until the header's palette is settled.
 */
#include "CollapsibleWidget.h"

#include "AutoQSettings.h"
#include "GlyphInk.h"
#include "UIKitStatics.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QStackedWidget>

namespace VL {

namespace {

    /// The kit's map of collapsed states; a map of this module's own while the kit's statics
    /// do not exist, so that folding still works and is remembered for the session.
    QMap<QString, bool>& collapsedStates()
    {
        if (UIKitStatics* statics = UIKitStatics::instance())
            return statics->collapsedStates;
        static QMap<QString, bool> withoutKit;
        return withoutKit;
    }

    QString valueName(const QString& key) { return key + QStringLiteral(" collapsed"); }

} // namespace

// A subclass that uses this constructor makes its arrows in its own: `createArrowStack` can reach
// the virtual `arrowImageName`, and an override does not answer while the base is still being
// built.
CollapsibleWidgetHeader::CollapsibleWidgetHeader(QWidget* parent)
    : QFrame(parent)
{
}

CollapsibleWidgetHeader::CollapsibleWidgetHeader(const QString& expandedText,
    const QString& collapsedText, bool expanded, QWidget* headerWidget, QWidget* parent)
    : QFrame(parent)
    , m_collapsedText(QLatin1Char(' ') + collapsedText)
    , m_expandedText(QLatin1Char(' ') + expandedText)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    createArrowStack(true);
    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_arrowStack, 0);
    if (headerWidget)
        layout->addWidget(headerWidget, 2);
    showState(!expanded);
}

CollapsibleWidgetHeader::~CollapsibleWidgetHeader() = default;

QString CollapsibleWidgetHeader::arrowImageName(bool collapsedArrow) const
{
    return collapsedArrow ? QStringLiteral("right_arrow") : QStringLiteral("down_arrow");
}

bool CollapsibleWidgetHeader::isCollapsed() const
{
    // A header without arrows counts as expanded, so `setWidget` opens the content under it.
    return m_arrowStack && m_arrowStack->currentIndex() == 0;
}

QString CollapsibleWidgetHeader::arrowStyleSheet(bool collapsedArrow, bool highlight) const
{
    // The ink text lands inside the file name: if it were `_x`, the collapsed arrow's hover image
    // would be `right_arrow_x_hover.png`. Without highlight the %2 slot stays empty.
    return QStringLiteral("QLabel { image-position: left; image: url(:/images/%1.png); %2;}"
                          "QLabel:hover, QLabel:focus { image: url(:/images/%1_hover.png); "
                          "color: #e0e0e0; }"
                          "QLabel:disabled { image: url(:/images/%1_disabled.png); }")
        .arg(arrowImageName(collapsedArrow) + VL_GlyphInk(this),
            highlight ? QStringLiteral("background-color: rgba(255, 255, 255, 10%)") : QString());
}

QLabel* CollapsibleWidgetHeader::createArrowLabel(bool collapsedArrow, bool highlight)
{
    // Made in the stack, where it stays: a widget that moves is polished again.
    auto* label = new QLabel(m_arrowStack);
    // Kept on the label so that `styleArrows` can rebuild the same sheet when the ink changes.
    label->setProperty("arrowHighlight", highlight);
    if (m_arrowInkKnown || VL_GlyphInkSettled(this))
        label->setStyleSheet(arrowStyleSheet(collapsedArrow, highlight));
    label->setIndent(16);
    // The space bar reaches a label only while it has the keyboard focus, which tabbing gives it.
    label->setFocusPolicy(Qt::TabFocus);
    label->installEventFilter(this);
    return label;
}

bool CollapsibleWidgetHeader::event(QEvent* event)
{
    // Sent before the style polishes the header and then its children: the arrows' sheets
    // are read once, in the ink of the palette the header has from its ground.
    if (event->type() == QEvent::Polish && !m_arrowInkKnown) {
        m_arrowInkKnown = true;
        styleArrows();
    }
    return QFrame::event(event);
}

void CollapsibleWidgetHeader::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Until the header is polished its palette is not the sheet's: arrow sheets set now would
    // be read, images and all, only to be replaced.
    if (event->type() == QEvent::PaletteChange && (m_arrowInkKnown || VL_GlyphInkSettled(this)))
        styleArrows();
}

void CollapsibleWidgetHeader::styleArrows()
{
    for (const bool collapsed : { true, false }) {
        QLabel* label = arrowLabel(collapsed);
        if (label == nullptr)
            continue;
        const QString sheet
            = arrowStyleSheet(collapsed, label->property("arrowHighlight").toBool());
        if (label->styleSheet() != sheet)
            label->setStyleSheet(sheet);
    }
}

void CollapsibleWidgetHeader::createArrowStack(bool highlight)
{
    m_arrowStack = new QStackedWidget(this);
    m_arrowStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_collapsedArrow = createArrowLabel(true, highlight);
    m_expandedArrow = createArrowLabel(false, highlight);
    // The page order carries the state: `isCollapsed` tests for index 0 and `showState` picks 0 or
    // 1, so swapped pages would show the wrong arrow for each state.
    m_arrowStack->addWidget(m_collapsedArrow);
    m_arrowStack->addWidget(m_expandedArrow);
}

void CollapsibleWidgetHeader::registerClickWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    m_clickWidgets.append(widget);
}

void CollapsibleWidgetHeader::showState(bool collapsed)
{
    if (m_arrowStack)
        m_arrowStack->setCurrentIndex(collapsed ? 0 : 1);
    const QString& text = collapsed ? m_collapsedText : m_expandedText;
    // Both labels get the current text, so whichever page is shown carries the right title.
    // Nothing is signalled here.
    for (QLabel* label : { m_collapsedArrow, m_expandedArrow })
        if (label)
            label->setText(text);
}

void CollapsibleWidgetHeader::toggle(bool collapsed)
{
    // Ends the round trip of a click: the event filter has already shown the state when `toggled`
    // arrives here, so nothing is emitted again.
    if (isCollapsed() == collapsed)
        return;
    showState(collapsed);
    emit activated(collapsed);
}

bool CollapsibleWidgetHeader::eventFilter(QObject* watched, QEvent* event)
{
    const bool click = event->type() == QEvent::MouseButtonRelease
        || (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
    if (click && isEnabled() && m_arrowStack) {
        const bool ours = watched == m_collapsedArrow || watched == m_expandedArrow
            || m_clickWidgets.contains(static_cast<QWidget*>(watched));
        if (ours) {
            const bool collapsed = !isCollapsed();
            // The state is shown before it is announced; otherwise `toggled` would come back to
            // `toggle`, find the old state and emit `activated` a second time.
            showState(collapsed);
            emit activated(collapsed);
        }
    }
    // The base returns false, so the watched widget still receives the event.
    return QFrame::eventFilter(watched, event);
}

CollapsibleWidget::CollapsibleWidget(
    const QString& title, bool expanded, QWidget* headerWidget, QWidget* parent)
    : QWidget(parent)
    , m_animation(new SlideAnimation(this))
    , m_header(new CollapsibleWidgetHeader(title, title, expanded, headerWidget, this))
{
    connectParts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
}

CollapsibleWidget::CollapsibleWidget(CollapsibleWidgetHeader* header, QWidget* parent)
    : QWidget(parent)
    , m_animation(new SlideAnimation(this))
    , m_header(header)
{
    connectParts();
}

CollapsibleWidget::~CollapsibleWidget()
{
    if (!m_hasStateKey || m_stateKey.isEmpty())
        return;
    AutoQSettings store;
    // The value comes from the map and not from the content, so two widgets with one key both
    // write the latest fold of either.
    store.setValue(valueName(m_stateKey), collapsedStates().value(m_stateKey, false));
}

void CollapsibleWidget::connectParts()
{
    if (m_header)
        connectHeader();
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        &CollapsibleWidget::slideAnimation_Update);
    connect(m_animation, &QAbstractAnimation::finished, this,
        &CollapsibleWidget::slideAnimation_Finish);
}

void CollapsibleWidget::connectHeader()
{
    connect(this, &CollapsibleWidget::toggled, m_header, &CollapsibleWidgetHeader::toggle);
    connect(m_header, &CollapsibleWidgetHeader::activated, this, &CollapsibleWidget::toggle);
}

void CollapsibleWidget::setHeader(CollapsibleWidgetHeader* header)
{
    if (m_header || !header)
        return;
    m_header = header;
    connectHeader();
}

int CollapsibleWidget::paddingWidth() const { return m_paddingWidth; }

int CollapsibleWidget::contentSpacing() const { return 3; }

void CollapsibleWidget::setWidget(QWidget* content, bool padded, int paddingWidth)
{
    if (m_content || !content)
        return;
    m_content = content;
    // Widths below 1 fall back to 14: the default -1 gives 14, while 20 stays 20.
    m_paddingWidth = paddingWidth < 1 ? 14 : paddingWidth;

    m_contentRow = new QHBoxLayout;
    m_contentRow->setContentsMargins(0, 0, 0, 0);
    // The virtual getter has the last word: an override that returns 0 leaves out the padding
    // frame even when `padded` is true.
    const int padding = this->paddingWidth();
    if (padded && padding != 0) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("paddingFrame"));
        frame->setStyleSheet(QStringLiteral("QFrame { min-width: %1px; }").arg(padding));
        m_contentRow->addWidget(frame);
    }
    m_contentRow->addWidget(content);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->addSpacing(contentSpacing());
        column->addLayout(m_contentRow);
        // The stretch takes the free height, so the header stays at the top while the content is
        // hidden.
        column->addStretch();
    } else {
        // Without a column the row still needs an owner.
        m_contentRow->setParent(this);
    }

    // "Visible" is the content's own flag, not its window's: a group built collapsed before
    // its window is shown never shows content under a collapsed arrow.
    const bool collapsed = m_header && m_header->isCollapsed();
    if (collapsed && !content->isHidden())
        collapse(true);
    else if (!collapsed && content->isHidden())
        expand(true);
}

void CollapsibleWidget::setStateKey(const QString& key, bool defaultCollapsed)
{
    if (key.isEmpty())
        return;
    m_stateKey = key;
    m_hasStateKey = true;
    {
        AutoQSettings store;
        // The stored value replaces whatever the map held for this key. The block ends the store's
        // life before `toggled` runs any slots.
        collapsedStates()[key] = store.value(valueName(key), defaultCollapsed).toBool();
    }
    const bool collapsed = collapsedStates().value(key);
    // An open content that is not hidden stays as it is: showing one that only waits for its
    // window would polish it and lay it out now, ahead of the window's sheet.
    if (m_content && (collapsed || m_content->isHidden()))
        m_content->setVisible(!collapsed);
    // Moves the header's arrow as well. The `activated` it answers with finds the content already
    // as wanted, or no content yet; in that case a later `setWidget` follows the arrow.
    emit toggled(collapsed);
    rememberState(collapsed);
}

void CollapsibleWidget::toggle(bool collapsed)
{
    if (!m_content)
        return;
    if (collapsed && !m_content->isHidden())
        collapse(true);
    else if (!collapsed && m_content->isHidden())
        expand(true);
}

void CollapsibleWidget::collapse(bool notify)
{
    if (!m_content)
        return;
    // Hidden first, because both branches below reach the header, whose `activated` can call
    // `toggle` again: with the content still showing, that would start a second `collapse`.
    m_content->hide();
    // `toggled` moves the header through its connection. Without notification the header is moved
    // directly and listeners of `toggled` hear nothing.
    if (notify)
        emit toggled(true);
    else if (m_header)
        m_header->toggle(true);
    rememberState(true);
}

void CollapsibleWidget::expand(bool notify)
{
    if (!m_content)
        return;
    // Shown before the header is told, for the same reason as in `collapse`.
    m_content->show();
    if (notify)
        emit toggled(false);
    else if (m_header)
        m_header->toggle(false);
    rememberState(false);
}

void CollapsibleWidget::rememberState(bool collapsed)
{
    if (m_hasStateKey)
        collapsedStates()[m_stateKey] = collapsed;
}

void CollapsibleWidget::slideAnimation_Update()
{
    // Takes the animated value as this widget's geometry, so the animation has to run between
    // QRect values.
    setGeometry(m_animation->currentValue().toRect());
}

void CollapsibleWidget::slideAnimation_Finish() { updateGeometry(); }

} // namespace VL
