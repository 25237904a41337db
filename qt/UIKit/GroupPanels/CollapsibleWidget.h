#pragma once
// A widget with a clickable header line (an arrow and a title) above a content widget that is
// shown or hidden. The folded state can be remembered per state key in the per-user store
// (value name: key + " collapsed"), through the kit's map of collapsed states.

#include <QFrame>
#include <QList>
#include <QString>
#include <QVariantAnimation>

class QHBoxLayout;
class QLabel;
class QStackedWidget;

namespace VL {

/// The header line: an arrow stack (page 0 the collapsed-state arrow, page 1 the
/// expanded-state arrow) and the texts for both states. A release of a mouse button or a
/// space-bar press on an arrow label or a registered click widget folds or unfolds.
class CollapsibleWidgetHeader : public QFrame {
    Q_OBJECT

public:
    /// No arrows, empty texts and no stack.
    explicit CollapsibleWidgetHeader(QWidget* parent);
    CollapsibleWidgetHeader(const QString& expandedText, const QString& collapsedText,
        bool expanded, QWidget* headerWidget, QWidget* parent);
    ~CollapsibleWidgetHeader() override;

    virtual QString arrowImageName(bool collapsedArrow) const;

    /// True when there is an arrow stack showing page 0.
    bool isCollapsed() const;
    QStackedWidget* arrowStack() const { return m_arrowStack; }
    QLabel* arrowLabel(bool collapsedArrow) const
    {
        return collapsedArrow ? m_collapsedArrow : m_expandedArrow;
    }
    /// Clicks on `widget` fold or unfold too; null is ignored.
    void registerClickWidget(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    /// True: collapsed.
    void activated(bool collapsed);

public slots:
    void toggle(bool collapsed);

protected:
    /// The arrows get their sheets as the header is polished, in its ground's ink.
    bool event(QEvent* event) override;
    /// A new palette (a new application sheet) may change the arrows' ink.
    void changeEvent(QEvent* event) override;
    /// Makes the arrow stack with both arrow labels in it: page 0 the collapsed-state arrow,
    /// page 1 the expanded-state arrow.
    void createArrowStack(bool highlight);
    /// Shows the page and text of that state on the stack and labels that exist.
    void showState(bool collapsed);

    QLabel* m_expandedArrow = nullptr;
    QLabel* m_collapsedArrow = nullptr;
    QString m_collapsedText;
    QString m_expandedText;
    QStackedWidget* m_arrowStack = nullptr;
    QList<QWidget*> m_clickWidgets;

private:
    QString arrowStyleSheet(bool collapsedArrow, bool highlight) const;
    /// A label in the arrow stack showing the arrow image of that state, with its hover and
    /// disabled variants, in the ink of the header's ground.
    QLabel* createArrowLabel(bool collapsedArrow, bool highlight);
    /// Gives each arrow label the sheet of the header's ink, when it differs.
    void styleArrows();

    bool m_arrowInkKnown = false;
};

/// A header over a content widget that folding shows and hides directly.
class CollapsibleWidget : public QWidget {
    Q_OBJECT

public:
    /// Kept for a sliding fold; no widget turns it on, so folding shows and hides directly.
    class SlideAnimation : public QVariantAnimation {
    public:
        explicit SlideAnimation(QObject* parent)
            : QVariantAnimation(parent)
        {
            setEasingCurve(QEasingCurve::InOutQuad);
        }

    protected:
        void updateCurrentValue(const QVariant&) override { }
    };

    /// A header with `title` for both states over a vertical layout.
    CollapsibleWidget(const QString& title, bool expanded, QWidget* headerWidget, QWidget* parent);
    /// A ready header (may be null); no layout.
    CollapsibleWidget(CollapsibleWidgetHeader* header, QWidget* parent);
    /// Writes the remembered state when a state key is set.
    ~CollapsibleWidget() override;

    virtual int paddingWidth() const;
    virtual int contentSpacing() const;

    /// Only the first call has an effect: the content goes into a row under the header and
    /// its visibility follows the header's state.
    void setWidget(QWidget* content, bool padded = true, int paddingWidth = -1);
    QWidget* widget() const { return m_content; }
    CollapsibleWidgetHeader* collapsibleHeader() const { return m_header; }
    /// Reads the remembered state of `key` (default `defaultCollapsed`) and applies it.
    void setStateKey(const QString& key, bool defaultCollapsed);

signals:
    /// True: collapsed.
    void toggled(bool collapsed);

public slots:
    void toggle(bool collapsed);
    void slideAnimation_Update();
    void slideAnimation_Finish();

protected:
    void collapse(bool notify);
    void expand(bool notify);
    /// For a widget made without a header: `header`, made in this widget, folds and unfolds it.
    void setHeader(CollapsibleWidgetHeader* header);

private:
    /// The map entry of the state key, when one is set.
    void rememberState(bool collapsed);
    void connectParts();
    void connectHeader();

    QWidget* m_content = nullptr;
    SlideAnimation* m_animation = nullptr;
    bool m_animated = false;
    int m_paddingWidth = 14;
    CollapsibleWidgetHeader* m_header = nullptr;
    QHBoxLayout* m_contentRow = nullptr;
    bool m_hasStateKey = false;
    QString m_stateKey;
};

} // namespace VL
