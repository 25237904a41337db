#pragma once

#include <QPointer>
#include <QWidget>

namespace VL {

/// Holds one widget in a horizontal layout without margins; a new widget takes the place of
/// the previous one. GUI thread only.
class WidgetContainer : public QWidget {
    Q_OBJECT

public:
    explicit WidgetContainer(QWidget* parent = nullptr);

    QWidget* widget() const { return m_widget; }
    /// Null is ignored. The previous widget leaves the layout but is not deleted.
    void setWidget(QWidget* widget);

private:
    QPointer<QWidget> m_widget;
};

} // namespace VL
