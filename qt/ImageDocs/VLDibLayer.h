#pragma once

#include "SharedImage.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace VL {

class DIBitmap;
class VLDibDocument;

/// One layer of an image document: an 8-bit display image with the bitmap over it and, for
/// layers built from a bitmap, a view sharing that bitmap's full-precision buffer. Owned by
/// its document; no lock of its own (used under the document's lock or by one thread).
class VLDibLayer {
public:
    VLDibLayer(const QImage& image, const QString& name, QPoint position, int opacity,
        VLDibDocument* owner);
    /// `displayFormat` Format_Invalid picks Format_ARGB32 or Format_RGB888 by the bitmap's alpha.
    VLDibLayer(DIBitmap* bitmap, QImage::Format displayFormat, const QString& name, QPoint position,
        int opacity, VLDibDocument* owner);
    VLDibLayer(const VLDibLayer&) = delete;
    VLDibLayer& operator=(const VLDibLayer&) = delete;
    virtual ~VLDibLayer();

    /// For a non-null image: the layer's display image becomes a copy with its own buffer.
    bool initFromImage(const QImage& image, const QString& name, QPoint position, int opacity);
    /// For a valid bitmap: the source becomes a view of its buffer and the display image is
    /// shown over the same pixels when the formats allow, else converted.
    bool initFromDib(DIBitmap* bitmap, QImage::Format displayFormat, const QString& name,
        QPoint position, int opacity);
    /// Releases image, bitmap and source; name, position, opacity and visibility go back to
    /// their defaults.
    void clear();

    /// The source when there is one, else the display bitmap.
    DIBitmap* getDib() const;
    QImage* getImage() const { return m_image.image(); }
    const SharedImage& sharedImage() const { return m_image; }
    bool isValid() const;
    /// Copies the source's pixels inside `rect` (document coordinates, QRect's inclusive
    /// edges) into the display image. True at once without a source or when both share one
    /// buffer; false when the rectangle misses the source or the copy fails.
    bool updateFromSource(const QRect& rect);

    VLDibDocument* owner() const { return m_owner; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QPoint position() const { return m_position; }
    void setPosition(QPoint position) { m_position = position; }
    /// 0..255.
    int opacity() const { return m_opacity; }
    void setOpacity(int opacity) { m_opacity = opacity; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

private:
    void takeAttributes(const QString& name, QPoint position, int opacity);

    VLDibDocument* m_owner;
    QString m_name;
    QPoint m_position;
    int m_opacity = 255;
    bool m_visible = true;
    DIBitmap* m_source = nullptr;
    SharedImage m_image { false };
};

} // namespace VL
