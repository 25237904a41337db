#pragma once

#include <QWidget>

namespace VL {

class AbstractPalettePanel;

/// The drop-down content of a colour picker: the palette panel from the installed factory
/// (`VL_SetPalettePanelFactory`) in a margin of 3 pixels, 300 pixels high; without a factory
/// it holds no panel. It passes the panel's colours on only while it is shown. GUI thread
/// only.
class PaletteWidget : public QWidget {
    Q_OBJECT
public:
    explicit PaletteWidget(QWidget* parent = nullptr);

    /// Null without a factory.
    AbstractPalettePanel* paletteOptions() const { return m_options; }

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
    AbstractPalettePanel* m_options;
};

} // namespace VL
