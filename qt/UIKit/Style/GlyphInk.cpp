#include "GlyphInk.h"

#include <QEvent>

#include <utility>

namespace VL {

namespace {

    /// Applies the ink of its widget's ground once at first and then only when it changes, so
    /// that a sheet the callback sets, which brings a palette change of its own, ends there.
    class GlyphInkFollower : public QObject {
    public:
        GlyphInkFollower(QWidget* widget, std::function<void(const QString&)> apply)
            : QObject(widget)
            , m_widget(widget)
            , m_apply(std::move(apply))
        {
            widget->installEventFilter(this);
            update();
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            if (watched == m_widget
                && (type == QEvent::PaletteChange || type == QEvent::ParentChange
                    || type == QEvent::StyleChange))
                update();
            return false;
        }

    private:
        void update()
        {
            const QWidget* ground
                = m_widget->parentWidget() != nullptr ? m_widget->parentWidget() : m_widget;
            const QString ink = VL_GlyphInk(ground);
            if (m_applied && ink == m_ink)
                return;
            m_applied = true;
            m_ink = ink;
            m_apply(ink);
        }

        QWidget* m_widget;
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
