#pragma once

#include <QWidget>

namespace VL {

class StandInPaletteOptions;

/// The drop-down content of a colour picker: the palette panel in a margin of 3 pixels, 300
/// pixels high. It passes the panel's colours on only while it is shown. GUI thread only.
class PaletteWidget : public QWidget {
    Q_OBJECT
public:
    explicit PaletteWidget(QWidget* parent = nullptr);

    StandInPaletteOptions* paletteOptions() const { return m_options; }

signals:
    void colorSelected(const QColor& color);
    void closeButtonClicked();

public slots:
    /// Emits `colorSelected` with the colour while the widget is visible; nothing otherwise.
    void onColorChanged(const QColor& color);

protected:
    /// The panel shows its palette afresh.
    void showEvent(QShowEvent* event) override;

private:
    StandInPaletteOptions* m_options;
};

} // namespace VL
