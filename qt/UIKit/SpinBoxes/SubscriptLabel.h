#pragma once

#include <QWidget>

class QLabel;

namespace VL {

/// A label with a small subscript after its text and an optional suffix after that, as in
/// "f" with the subscript "x". GUI thread only.
class SubscriptLabel : public QWidget {
    Q_OBJECT
public:
    SubscriptLabel(const QString& text, const QString& subscript, const QString& suffix,
        QWidget* parent = nullptr);
    ~SubscriptLabel() override;

    QLabel* textLabel() const { return m_textLabel; }
    QLabel* subscriptLabel() const { return m_subscriptLabel; }
    QLabel* suffixLabel() const { return m_suffixLabel; }

private:
    QLabel* m_textLabel;
    QLabel* m_subscriptLabel;
    QLabel* m_suffixLabel;
};

} // namespace VL
