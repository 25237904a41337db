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
/// layers built from a bitmap, a view sharing that bitmap's full-precision buffer. A layer
/// built from a bitmap may put its display image off (`Display::OnFirstUse`) when the image
/// would be a converted copy: a document of one such layer is shown from the bitmap itself,
/// and a large document holds no display copy until several layers must be composited. An
/// image over the bitmap's own pixels costs nothing and is always made at once. Owned by its
/// document; no lock of its own (used under the document's lock or by one thread).
class VLDibLayer {
public:
    /// When a layer built from a bitmap converts it into its display image.
    enum class Display { Now, OnFirstUse };

    VLDibLayer(const QImage& image, const QString& name, QPoint position, int opacity,
        VLDibDocument* owner);
    /// `displayFormat` Format_Invalid picks Format_ARGB32 or Format_RGB888 by the bitmap's alpha.
    VLDibLayer(DIBitmap* bitmap, QImage::Format displayFormat, const QString& name, QPoint position,
        int opacity, VLDibDocument* owner, Display display = Display::Now);
    VLDibLayer(const VLDibLayer&) = delete;
    VLDibLayer& operator=(const VLDibLayer&) = delete;
    virtual ~VLDibLayer();

    /// For a non-null image: the layer's display image becomes a copy with its own buffer.
    [[nodiscard]] bool initFromImage(
        const QImage& image, const QString& name, QPoint position, int opacity);
    /// For a valid bitmap: the source becomes a view of its buffer and the display image is
    /// shown over the same pixels when the formats allow (always at once), else converted, now
    /// or at the first `makeDisplay`.
    [[nodiscard]] bool initFromDib(DIBitmap* bitmap, QImage::Format displayFormat,
        const QString& name, QPoint position, int opacity, Display display = Display::Now);
    /// True while a layer built from a bitmap has put its display image off.
    bool displayPutOff() const;
    /// Makes the display image of a layer that put it off; true when the layer has one.
    bool makeDisplay();
    /// Releases image, bitmap and source; name, position, opacity and visibility go back to
    /// their defaults.
    void clear();

    /// The source when there is one, else the display bitmap.
    DIBitmap* getDib() const;
    /// Null while a layer that puts its display image off has not made it.
    QImage* getImage() const { return m_image.image(); }
    const SharedImage& sharedImage() const { return m_image; }
    bool isValid() const;
    /// The display image's size and format, also before it is made.
    QSize size() const;
    QImage::Format displayFormat() const { return m_displayFormat; }
    /// Copies the source's pixels inside `rect` (document coordinates, QRect's inclusive
    /// edges) into the display image. True at once without a source, without a display image
    /// yet (it is made from the source) or when both share one buffer; false when the rectangle
    /// misses the source or the copy fails.
    [[nodiscard]] bool updateFromSource(const QRect& rect);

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
    QImage::Format m_displayFormat = QImage::Format_Invalid;
};

} // namespace VL
