/*
 * Blends two pictures of a widget byte by byte, weighted by how far a clock has run towards the
 * duration. The base record draws nothing, so the blend is the derived class's work.
 */
#include "StyleAnimation.h"

#include <QPainter>
#include <QStyleOption>

#include <cmath>

namespace VL {

void GenericStyleAnimation::paint(QPainter*, const QStyleOption*) { }

void ImageTransitionAnimation::paint(QPainter* painter, const QStyleOption* option)
{
    double fraction = 1.0;
    if (duration <= 0) {
        running = false;
    } else {
        if (!startTime.isValid())
            startTime.start();
        const qint64 elapsed = startTime.elapsed();
        if (elapsed >= duration)
            running = false;
        else
            fraction = static_cast<double>(elapsed) / duration;
    }
    if (startImage.isNull() || endImage.isNull() || startImage.size() != endImage.size())
        return;
    // Halfway, f256 is 128: bytes 100 and 200 give (128 * 200 + 128 * 100) / 256 = 150. Past the
    // duration it is 256 and the end image comes out exactly.
    const int f256 = static_cast<int>(std::lround(fraction * 256));
    if (workImage.size() != startImage.size() || workImage.format() != startImage.format())
        workImage = QImage(startImage.size(), startImage.format());
    if (startImage.depth() == 32 && endImage.format() == startImage.format()) {
        for (int y = 0; y < startImage.height(); ++y) {
            const uchar* s = startImage.constScanLine(y);
            const uchar* e = endImage.constScanLine(y);
            uchar* w = workImage.scanLine(y);
            for (int i = 0; i < startImage.width() * 4; ++i)
                w[i] = static_cast<uchar>((f256 * e[i] + (256 - f256) * s[i]) / 256);
        }
    }
    painter->drawImage(option->rect, workImage);
}

} // namespace VL
