#pragma once
// State-transition records of the framework style: a widget's primitive element painted in
// its previous and its new state, cross-faded while the record runs.

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QPainter;
class QStyleOption;

namespace VL {

/// One running transition of a widget; owned by the style's list.
class GenericStyleAnimation {
public:
    GenericStyleAnimation() = default;
    GenericStyleAnimation(const GenericStyleAnimation&) = delete;
    GenericStyleAnimation& operator=(const GenericStyleAnimation&) = delete;
    virtual ~GenericStyleAnimation() = default;

    /// Draws the record's current picture into the option's rectangle; nothing in the base.
    virtual void paint(QPainter* painter, const QStyleOption* option);

    /// Invalid until the record starts.
    QElapsedTimer startTime;
    /// Null once the widget is deleted.
    QPointer<QWidget> widget;
    QImage startImage;
    QImage endImage;
    QImage workImage;
    bool running = true;
    /// Milliseconds.
    int duration = 0;
};

/// A cross-fade from the start image to the end image over the duration.
class ImageTransitionAnimation : public GenericStyleAnimation {
public:
    /// Blends the images by the elapsed fraction (in 256ths) and draws the blend; ends the
    /// record past the duration. Nothing is drawn while either image is missing.
    void paint(QPainter* painter, const QStyleOption* option) override;
};

} // namespace VL
