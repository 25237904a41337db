#pragma once

#include <QWidget>

namespace VL {

/// A filler that shows the small picture ":/images/padding_pat.png" in its middle, once it is
/// more than 10 pixels taller than the picture. GUI thread only.
class PaddingWidget : public QWidget {
    Q_OBJECT
public:
    explicit PaddingWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace VL
