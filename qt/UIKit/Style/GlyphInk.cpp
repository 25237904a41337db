#include "GlyphInk.h"

#include <QEvent>
#include <QPointer>

#include <utility>

namespace VL {

namespace {

    /// Applies the ink of its widget's ground once it is settled (or the widget is polished)
    /// and then only when it changes, so that a sheet the callback sets, which brings a palette
    /// change of its own, ends there.
    class GlyphInkFollower : public QObject {
    public:
        GlyphInkFollower(QWidget* widget, std::function<void(const QString&)> apply)
            : QObject(widget)
            , m_widget(widget)
            , m_apply(std::move(apply))
        {
            widget->installEventFilter(this);
            watchGround();
            update();
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            if (watched == m_widget && type == QEvent::Polish && !m_applied) {
                // Sent before the style polishes the widget: its sheet is read once, in the
                // ink of a ground polished before it.
                update(true);
            } else if (watched == m_widget
                && (type == QEvent::PaletteChange || type == QEvent::ParentChange
                    || type == QEvent::StyleChange)) {
                if (type == QEvent::ParentChange)
                    watchGround();
                update();
            } else if (watched == m_ground && type == QEvent::PaletteChange) {
                // The ground's own palette, from its first polish, say: a widget polished
                // before its parent hears nothing of it otherwise.
                update();
            }
            return false;
        }

    private:
        void watchGround()
        {
            QWidget* ground = m_widget->parentWidget();
            if (ground == m_ground)
                return;
            if (m_ground)
                m_ground->removeEventFilter(this);
            m_ground = ground;
            if (m_ground)
                m_ground->installEventFilter(this);
        }

        void update(bool polishing = false)
        {
            const QWidget* ground
                = m_widget->parentWidget() != nullptr ? m_widget->parentWidget() : m_widget;
            if (!m_applied && !polishing && !VL_GlyphInkSettled(ground))
                return;
            const QString ink = VL_GlyphInk(ground);
            if (m_applied && ink == m_ink)
                return;
            m_applied = true;
            m_ink = ink;
            m_apply(ink);
        }

        QWidget* m_widget;
        QPointer<QWidget> m_ground;
        std::function<void(const QString&)> m_apply;
        QString m_ink;
        bool m_applied = false;
    };

} // namespace

void VL_FollowGlyphInk(QWidget* widget, std::function<void(const QString& ink)> apply)
{
    new GlyphInkFollower(widget, std::move(apply));
}

} // namespace VL
