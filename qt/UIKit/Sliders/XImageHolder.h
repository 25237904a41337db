#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

namespace VL {

class XAbstractImageDrawer;

/// The picture strip of an image slider: its drawer paints the whole strip into an image of
/// the widget's size, shown as a half-transparent grey silhouette while the widget is
/// disabled. It lies over the slider's upper edge and lets the pointer through to it. GUI
/// thread only.
class XImageHolder : public QWidget {
    // A class of its own for style sheets: a plain QWidget would get the sheet's background
    // and cover the slider it overlaps.
    Q_OBJECT

public:
    explicit XImageHolder(QWidget* parent = nullptr);
    ~XImageHolder() override;

    XAbstractImageDrawer* drawer() const { return m_drawer.get(); }
    /// Takes ownership (the previous drawer is deleted); null leaves the strip unpainted.
    void setDrawer(XAbstractImageDrawer* drawer);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<XAbstractImageDrawer> m_drawer;
    QImage m_image;
};

} // namespace VL
