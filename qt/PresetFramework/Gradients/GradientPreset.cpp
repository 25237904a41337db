/*
 * Keeps one colour gradient as a preset: reads and writes its XML form, holds its registry entry
 * and paints its preview. Reading goes from `readElement` through the recursive `readNodes` into a
 * new default gradient, which `setGradient` then checks, gives a usable id, previews and
 * registers. `assign` passes a copied gradient through the same `setGradient`. The preset's id is
 * the gradient's own, so replacing or deleting the gradient has to go together with leaving the
 * registry, as `clear` does.
 */
#include "GradientPreset.h"

#include "ImageViewPainting.h"
#include "TUid.h"
#include "VLBaseApp.h"
#include "VLColorGradient.h"
#include "VLColorPattern.h"
#include "VLColorTypes.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLSolidColor.h"

#include <QDomElement>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <vector>

namespace VL {

namespace {

    /// Deeper documents are refused: the reader recurses once per level.
    constexpr int kMaxDepth = 64;

    /// A real as "%g" with six significant digits in the C locale.
    QString realText(double value) { return QString::number(value, 'g', 6); }

    /// The text as a real; 0 for a text that does not parse or is not finite.
    double realOf(const QString& text)
    {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value) ? value : 0.0;
    }

    QUuid uuidOf(const uint8_t* bytes)
    {
        uint8_t id[16];
        std::memcpy(id, bytes, 16);
        return SharedResource::uuidFromMemoryImage(id);
    }

    void appendText(
        QDomDocument& document, QDomElement& parent, const QString& tag, const QString& text)
    {
        QDomElement element = document.createElement(tag);
        element.appendChild(document.createTextNode(text));
        parent.appendChild(element);
    }

    /// Element levels below `node` (the node's own counts), stopping once past `limit`.
    int depthBelow(const QDomNode& node, int limit)
    {
        // Counts elements alone: for gradient, stops, stop, color the result is 4, and the text
        // inside color adds nothing.
        int deepest = 0;
        // Walks the tree without recursion, so that a deep document cannot exhaust the stack
        // while it is measured.
        QDomNode n = node;
        int depth = 0;
        while (!n.isNull()) {
            if (n.isElement())
                deepest = std::max(deepest, depth + 1);
            // Ends the walk at the first element past the limit; the result is then limit + 1, not
            // the full depth.
            if (deepest > limit)
                return deepest;
            if (n.hasChildNodes()) {
                n = n.firstChild();
                ++depth;
                continue;
            }
            // Climbs until a node has a next sibling or the start is reached. Stopping at `node`
            // keeps its own siblings out of the count.
            while (!n.isNull() && n != node && n.nextSibling().isNull()) {
                n = n.parentNode();
                --depth;
            }
            if (n.isNull() || n == node)
                break;
            n = n.nextSibling();
        }
        return deepest;
    }

} // namespace

/// A stop being read, with the position its document gave it.
struct GradientPreset::ReadStop {
    std::unique_ptr<GStop> stop = std::make_unique<GStop>();
    // Kept beside the stop because `insertStop` takes the position as an argument of its own.
    double position = 0.0;
};

GradientPreset::GradientPreset(GenericPresetModel* owner)
    : GenericPreset(owner)
{
}

GradientPreset::~GradientPreset()
{
    // A destroyed preset must not stay findable by its id.
    SharedResource::unregisterResource(this);
}

// Reads the id even from a gradient that is not valid; `isValid` therefore tests both.
QUuid GradientPreset::uuid() const { return m_gradient ? uuidOf(m_gradient->uid()) : QUuid(); }

QString GradientPreset::refusedDocumentReason() const
{
    return tr("The file is not a readable gradient document.");
}

void GradientPreset::assign(const GenericPreset& other)
{
    GenericPreset::assign(other);
    const auto* source = qobject_cast<const GradientPreset*>(&other);
    // Another kind of preset, the preset itself or a source without a valid gradient ends here,
    // with just the base members handled.
    if (!source || source == this || !source->gradient())
        return;
    auto* copy = new VLColorGradient(*source->m_gradient);
    // Ownership passes on success alone, so a refused copy is deleted here. A copy whose id the
    // source holds in the registry gets a fresh one.
    if (!setGradient(copy, true))
        delete copy;
}

bool GradientPreset::isValid() const { return gradient() && !uuid().isNull(); }

const QString& GradientPreset::name() const
{
    const QString& own = GenericPreset::name();
    if (!own.isEmpty())
        return own;
    // The method returns a reference, so the translated text needs a member to live in; each call
    // on an unnamed preset sets it again.
    m_displayName = tr("Custom");
    return m_displayName;
}

void GradientPreset::setName(const QString& name)
{
    GenericPreset::setName(name);
    // The UTF-8 bytes live until the end of this statement, so the pointer is good for the call
    // alone.
    if (m_gradient)
        m_gradient->setName(name.toUtf8().constData());
}

void GradientPreset::readElement(const QDomElement& element)
{
    clear();
    // Must exist before `readXml`, since `readNodes` returns at once without a gradient.
    m_gradient = std::make_unique<VLColorGradient>();
    readXml(element);
    // A gradient read invalid leaves the preset invalid, which its loader checks.
    (void)setGradient(m_gradient.get(), true);
    // Comes last so that it also covers whatever the steps above did to the modified state.
    setModified(false);
}

void GradientPreset::readXml(const QDomNode& node) { readNodes(node, nullptr, 0); }

bool GradientPreset::acceptsDocument(const QDomElement& root) const
{
    return depthBelow(root, kMaxDepth) <= kMaxDepth;
}

// Reads `first` and its following siblings, descending by recursion. `current` is the stop being
// filled and is null outside a stop, where color and pattern elements are ignored.
void GradientPreset::readNodes(const QDomNode& first, ReadStop* current, int depth)
{
    // The root is read at depth 0, so element level 64 is read at depth 63 and the call for
    // anything below it returns here. This matches the limit in `acceptsDocument`.
    if (depth >= kMaxDepth || !m_gradient)
        return;
    std::vector<ReadStop> kept;
    bool heldStop = false;
    for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) {
            readNodes(n.firstChild(), nullptr, depth + 1);
            continue;
        }
        const QDomElement e = n.toElement();
        const QString tag = e.tagName();
        // Fetched again for each element, because a color or pattern element before it may have
        // given the stop its source. Elements that need a source are ignored when they come
        // earlier, so `writeXml` writes the source first.
        RgbPattern_u32* source = current ? current->stop->source() : nullptr;
        auto* pattern = VL_SourceCast<VLColorPattern>(source);
        if (tag == u"gradient") {
            setNumber(e.attribute(QStringLiteral("number"), QStringLiteral("0")).toInt());
            setFileVersion(realOf(e.attribute(QStringLiteral("version"), QStringLiteral("0"))));
            readNodes(e.firstChild(), nullptr, depth + 1);
            // Siblings after the gradient element are not read.
            break;
        } else if (tag == u"name") {
            setName(e.text());
        } else if (tag == u"uuid") {
            uint8_t id[16];
            // Malformed text parses to a null id, which `setGradient` later replaces when it
            // assigns ids.
            SharedResource::uuidToMemoryImage(QUuid::fromString(e.text()), id);
            m_gradient->setUid(id);
        } else if (tag == u"sharpness") {
            m_gradient->setSharpness(realOf(e.text()));
        } else if (tag == u"inverted") {
            m_gradient->setInverted(e.text().toInt() != 0);
        } else if (tag == u"stop") {
            ReadStop read;
            // The children fill this local `read`, so nothing reaches the gradient until the whole
            // sibling list has been read.
            readNodes(e.firstChild(), &read, depth + 1);
            heldStop = true;
            // A stop without a source, such as one whose pattern was not found, is dropped. Of
            // three stops with one dropped, two remain and still replace the defaults.
            if (read.stop->source())
                kept.push_back(std::move(read));
            continue;
        } else if (tag == u"color") {
            if (current) {
                // Empty parts are skipped, so "0.5,,1" yields two parts and sets no colour, while
                // "1,x,0" yields three and reads the middle one as 0.
                const QStringList parts = e.text().split(u',', Qt::SkipEmptyParts);
                if (parts.size() == 3) {
                    VLSolidColor color(8);
                    color.setColor(
                        RgbQuad_f64 { realOf(parts[0]), realOf(parts[1]), realOf(parts[2]), 1.0 });
                    current->stop->setSource(color);
                }
            }
            continue;
        } else if (tag == u"pattern") {
            if (current) {
                TUid<16> id;
                SharedResource::uuidToMemoryImage(QUuid::fromString(e.text()), id.bytes);
                VLBaseApp* app = appInstance();
                const auto* found = VL_SourceCast<VLColorPattern>(
                    app ? static_cast<RgbPattern_u32*>(app->Sys_GetResource(id)) : nullptr);
                // Without an application object, or when the id finds no pattern, the stop's
                // source stays as it was.
                if (found)
                    current->stop->setSource(*found);
            }
            continue;
        } else if (tag == u"scale") {
            if (pattern)
                pattern->setScale(realOf(e.text()));
        } else if (tag == u"smooth") {
            if (pattern)
                pattern->setSmooth(e.text().toInt() != 0);
        } else if (tag == u"opacity") {
            if (source)
                source->setOpacity(realOf(e.text()));
            continue;
        } else if (tag == u"position") {
            if (source)
                current->position = realOf(e.text());
            continue;
        } else if (tag == u"midpoint") {
            if (source)
                current->stop->setMidpoint(realOf(e.text()));
            continue;
        } else {
            // Container elements such as stops arrive here. Passing null means that elements
            // nested under an unknown tag inside a stop do not change that stop.
            readNodes(e.firstChild(), nullptr, depth + 1);
            continue;
        }
        readNodes(e.firstChild(), current, depth + 1);
    }
    // Most levels hold no stop element and must leave the gradient's stops alone.
    if (!heldStop)
        return;
    if (kept.size() >= 2) {
        // The defaults are cleared once at least two replacements are at hand; `release` hands
        // each stop over, and the table is rebuilt once after the last.
        m_gradient->clearStops();
        for (ReadStop& read : kept)
            m_gradient->insertStop(read.stop.release(), read.position, false);
        m_gradient->rebuildLUT();
    } else {
        // Too few usable stops: the default stops stay and the gradient takes a new id.
        const uint8_t zero[16] = {};
        m_gradient->setUid(zero);
        SharedResource::unregisterResource(this);
    }
}

// Appends the root to the document itself; the parent argument is not used.
void GradientPreset::writeXml(QDomDocument& document, QDomElement&)
{
    if (!m_gradient)
        return;
    QDomElement root = document.createElement(QStringLiteral("gradient"));
    root.setAttribute(QStringLiteral("number"), number());
    root.setAttribute(QStringLiteral("version"), versionString());
    // `name()` gives the display name, so an unnamed preset is written as "Custom".
    appendText(document, root, QStringLiteral("name"), name());
    appendText(document, root, QStringLiteral("uuid"), uuid().toString());
    appendText(document, root, QStringLiteral("sharpness"), realText(m_gradient->sharpness()));
    appendText(document, root, QStringLiteral("inverted"),
        m_gradient->isInverted() ? QStringLiteral("1") : QStringLiteral("0"));

    QDomElement stops = document.createElement(QStringLiteral("stops"));
    // Counts written stops, so the numbers run 0, 1, 2 without gaps even when a stop is skipped.
    // From here on this local hides the `number()` method.
    int number = 0;
    for (const GStop* stop = m_gradient->nextStop(nullptr); stop;
         stop = m_gradient->nextStop(stop)) {
        const RgbPattern_u32* source = stop->source();
        const auto* solid = VL_SourceCast<VLSolidColor>(source);
        const auto* pattern = VL_SourceCast<VLColorPattern>(source);
        if (!solid && !pattern)
            continue;
        QDomElement element = document.createElement(QStringLiteral("stop"));
        element.setAttribute(QStringLiteral("number"), number++);
        if (solid) {
            const RgbQuad_f64 c = solid->colorReal();
            // Six significant digits: a third is written as 0.333333, so a value read back may
            // differ slightly.
            appendText(document, element, QStringLiteral("color"),
                QStringLiteral("%1,%2,%3").arg(realText(c.r), realText(c.g), realText(c.b)));
        } else {
            appendText(
                document, element, QStringLiteral("pattern"), uuidOf(pattern->uid()).toString());
            // Follows the pattern's id because the reader applies scale and smooth to a pattern
            // the stop already has.
            appendText(document, element, QStringLiteral("scale"), realText(pattern->scale()));
            appendText(document, element, QStringLiteral("smooth"),
                pattern->isSmooth() ? QStringLiteral("1") : QStringLiteral("0"));
        }
        appendText(document, element, QStringLiteral("opacity"), realText(source->opacity()));
        appendText(document, element, QStringLiteral("position"), realText(stop->position()));
        appendText(document, element, QStringLiteral("midpoint"), realText(stop->midpoint()));
        stops.appendChild(element);
    }
    // Without stops the element is left out, and reading such a document keeps the default stops.
    if (number > 0)
        root.appendChild(stops);
    document.appendChild(root);
}

void GradientPreset::clear()
{
    GenericPreset::clear();
    // Done while the gradient, and with it `uuid()`, still exists.
    SharedResource::unregisterResource(this);
    m_gradient.reset();
}

VLColorGradient* GradientPreset::gradient() const
{
    // Hides a gradient that is held but not valid, such as one left by a failed read.
    return m_gradient && m_gradient->isValid() ? m_gradient.get() : nullptr;
}

bool GradientPreset::setGradient(VLColorGradient* gradient, bool assignId)
{
    // Tested before anything changes, so a refused gradient leaves the preset as it was and stays
    // with the caller.
    if (!gradient || !gradient->isValid())
        return false;
    // Passing the held gradient skips this branch; `clear` would delete the very object being set.
    if (gradient != m_gradient.get()) {
        clear();
        m_gradient.reset(gradient);
        // Calls the base directly, since this class's `setName` would write the name back into the
        // gradient it came from.
        GenericPreset::setName(QString::fromUtf8(gradient->name()));
    }
    if (assignId) {
        const GenericPreset* holder = SharedResource::find(uuid());
        // A preset that already holds its id in the registry finds itself and keeps the id.
        if (uuid().isNull() || (holder && holder != this)) {
            uint8_t id[16];
            SharedResource::uuidToMemoryImage(QUuid::createUuid(), id);
            gradient->setUid(id);
        }
    }
    updatePreview(QSize(64, 64));
    if (assignId) {
        // Entered once, under the id it has now.
        SharedResource::unregisterResource(this);
        SharedResource::registerResource(this, false);
    }
    return true;
}

void GradientPreset::updatePreview(const QSize& size)
{
    if (!gradient() || size.width() < 1 || size.height() < 1)
        return;
    // The new image starts with undefined pixels, which is fine because `paintGradientImage`
    // writes each of them.
    QImage image(size, QImage::Format_ARGB32);
    paintGradientImage(*m_gradient, image);
    auto* document = new VLDibDocument();
    // Cannot fail: a layer over an image of at least 1 x 1 is valid.
    (void)document->addLayer(
        new VLDibLayer(image, QStringLiteral("untitled"), QPoint(0, 0), 255, document), true);
    setPreview(document);
}

void paintGradientImage(VLColorGradient& gradient, QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    if (image.isNull() || width < 1 || height < 1)
        return;
    // RGB32 has no alpha, so the gradient is painted into an ARGB32 image first and laid over the
    // checker tile, where transparency shows. The inner call takes the per-pixel path, so this
    // recurses once.
    if (image.format() == QImage::Format_RGB32) {
        QImage over(width, height, QImage::Format_ARGB32);
        paintGradientImage(gradient, over);
        QPainter painter(&image);
        VL_FillSmallCheckerRect(&painter, image.rect());
        painter.drawImage(0, 0, over);
        return;
    }
    for (int y = 0; y < height; ++y) {
        // Each row restarts the gradient at its left edge, and `next` follows each pixel, so the
        // gradient's own place moves along with `x`.
        gradient.setStartPosition(TPoint2D<int>(0, y));
        for (int x = 0; x < width; ++x) {
            // Dividing by width - 1 puts the last column exactly on 1: at width 64, x = 63 gives
            // 63 / 63. A width of 1 would divide by zero and uses 0.
            const double position = width > 1 ? double(x) / (width - 1) : 0.0;
            TRgbQuad<unsigned int> c = gradient.colorAtPosition(position);
            gradient.next();
            // Other bit depths are converted first, because `QColor` takes components from 0 to
            // 255.
            if (gradient.bitDepth() != 8) {
                TRgbQuad<unsigned int> eight {};
                c = VL_CastRgba8000toFF(c, eight);
            }
            const QColor color(int(c.r), int(c.g), int(c.b), int(c.a));
            // `setPixel` stores the straight ARGB value as it is; for other formats
            // `setPixelColor` converts the colour to the image's own.
            if (image.format() == QImage::Format_ARGB32)
                image.setPixel(x, y, color.rgba());
            else
                image.setPixelColor(x, y, color);
        }
    }
}

} // namespace VL
