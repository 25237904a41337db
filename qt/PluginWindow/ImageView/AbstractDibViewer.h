#pragma once

#include <QRectF>

namespace VL {

/// What a renderer needs to know of a view: the part of the document it shows, so that this
/// part can be rendered first.
class AbstractDibViewer {
public:
    virtual ~AbstractDibViewer() = default;
    /// The document rectangle currently shown, in document pixels.
    virtual QRectF viewedArea() const = 0;
};

} // namespace VL
