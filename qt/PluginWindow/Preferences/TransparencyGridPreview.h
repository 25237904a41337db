#pragma once

#include "CheckerTile.h"

#include <QWidget>

namespace VL {

/// A live sample of the transparency checker. Sizes are limited to 4..32 pixels and the
/// colours are made opaque. GUI thread only.
class TransparencyGridPreview : public QWidget {
    Q_OBJECT

public:
    /// Starts from the current window's record (or the stored preferences).
    explicit TransparencyGridPreview(QWidget* parent = nullptr);
    ~TransparencyGridPreview() override;

    void setGrid(int size, QRgb color1, QRgb color2);
    const CheckerTile& tile() const { return m_tile; }

public slots:
    void setCheckerSize(int size);
    void setColor1(QRgb rgb);
    void setColor2(QRgb rgb);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CheckerTile m_tile;
};

} // namespace VL
