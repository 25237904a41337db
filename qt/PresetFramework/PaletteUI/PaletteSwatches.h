#pragma once

#include <QWidget>

class QGroupBox;

namespace VL {

/// The frame of the swatch view: a flat group box pulled up by 18 pixels. The panel puts the
/// view into the group box and places the frame by geometry. GUI thread only.
class PaletteSwatches : public QWidget {
    Q_OBJECT
public:
    explicit PaletteSwatches(QWidget* parent);

    QGroupBox* groupBox() const { return m_box; }

private:
    QGroupBox* m_box;
};

} // namespace VL
