/*
 * Reads a palette from a preset document or a foreign palette file and writes it as XML. `load`
 * picks the way by the file's suffix: the preset extension goes to the base load, whose document
 * is checked by `acceptsDocument` and walked by `readXml`, while the other known suffixes go to an
 * importer function. Colours end up in the child model either way, and a refusal is reported
 * through `m_failureReason`, which the const check also writes.
 */
#include "PalettePreset.h"

#include "ColorPresetModel.h"
#include "PaletteImport.h"
#include "UserFile.h"
#include "VLPresetManager.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <algorithm>

namespace VL {

namespace {

    /// Depth of the deepest element below `root` (`root` itself is 1), counted without
    /// recursion and given up as soon as it passes `limit`.
    int elementDepth(const QDomElement& root, int limit)
    {
        // A root without child elements gives 1; with a "color" that holds a "name" below it the
        // result is 3.
        int depth = 1;
        int deepest = 1;
        QDomNode node = root.firstChildElement();
        if (node.isNull())
            return deepest;
        ++depth;
        while (!node.isNull()) {
            deepest = std::max(deepest, depth);
            // With a limit of 64 the walk stops at the first element on level 65 and returns 65.
            if (deepest > limit)
                return deepest;
            const QDomElement child = node.firstChildElement();
            if (!child.isNull()) {
                node = child;
                ++depth;
                continue;
            }
            // Up until an element with a following sibling; stop back at the root.
            while (node != root && node.nextSiblingElement().isNull()) {
                node = node.parentNode();
                --depth;
            }
            // Back at the root, everything below it has been visited; going on would step to the
            // root's own siblings.
            if (node == root)
                break;
            node = node.nextSiblingElement();
        }
        return deepest;
    }

} // namespace

PalettePreset::PalettePreset(GenericPresetModel* owner)
    : GenericPreset(owner)
{
}

bool PalettePreset::load(QIODevice* device)
{
    const auto* file = qobject_cast<QFileDevice*>(device);
    const QString suffix = QFileInfo(file ? file->fileName() : QString()).suffix().toLower();
    if (QLatin1Char('.') + suffix == VLPresetManager::fileExtension(PresetKindPalette)) {
        // The base load gives no reason; `acceptsDocument` replaces this one when the
        // document parsed.
        m_failureReason = tr("The file is not a well-formed XML document.");
        if (GenericPreset::load(device)) {
            m_failureReason.clear();
            return true;
        }
        // The qualified call asks the base for its own reason, since the override returns
        // `m_failureReason`. When both are empty, `acceptsDocument` has cleared the text set
        // above: the document parsed but gave no valid palette.
        if (const QString parseFailure = GenericPreset::failureReason(); !parseFailure.isEmpty())
            m_failureReason = parseFailure;
        else if (m_failureReason.isEmpty())
            m_failureReason = tr("The document names no palette.");
        return false;
    }
    m_failureReason.clear();
    bool (*importer)(PalettePreset*, QIODevice*, QString*) = nullptr;
    if (suffix == u"aco")
        importer = VL_ImportAdobeSwatches;
    else if (suffix == u"psppalette")
        importer = VL_ImportJascPalette;
    else if (suffix == u"gpl")
        importer = VL_ImportGimpPalette;
    if (!importer || !device) {
        m_failureReason = tr("Files of this type cannot be read as palettes.");
        return false;
    }
    // Remembers whether the device is opened here, as only then is it closed again, after success
    // and refusal alike; a device that came open is read from its current position.
    const bool opened = !device->isOpen();
    if (opened) {
        // A file is opened only when it is a regular file no larger than any palette.
        auto* file = qobject_cast<QFile*>(device);
        m_failureReason = file != nullptr
            ? openUserFile(*file)
            : (device->open(QIODevice::ReadOnly) ? QString() : device->errorString());
        if (!m_failureReason.isEmpty())
            return false;
    }
    const bool ok = importer(this, device, &m_failureReason);
    if (opened)
        device->close();
    // An imported palette has no file of its own yet: it gets one in the palettes folder
    // when its model saves it.
    return ok;
}

void PalettePreset::assign(const GenericPreset& other)
{
    if (&other == this)
        return;
    GenericPreset::assign(other);
    // Comes after the base copy, so that the flag ends equal to the other's whatever the copy did
    // to it.
    setModified(other.isModified());
}

void PalettePreset::writeXml(QDomDocument& document, QDomElement& parent)
{
    QDomElement palette = document.createElement(QStringLiteral("palette"));
    if (parent.isNull())
        document.appendChild(palette);
    else
        parent.appendChild(palette);
    palette.setAttribute(QStringLiteral("number"), QString::number(number()));
    palette.setAttribute(QStringLiteral("version"), versionString());
    palette.appendChild(textElement(document, QStringLiteral("name"), name()));
    palette.appendChild(textElement(document, QStringLiteral("author"), author()));
    palette.appendChild(textElement(document, QStringLiteral("description"), description()));
    if (GenericPresetModel* model = childModel())
        model->writeXml(document, palette);
}

GenericPresetModel* PalettePreset::createChildModel() { return new ColorPresetModel(this); }

ColorPresetModel* PalettePreset::colorModel()
{
    // The unchecked cast holds because `createChildModel` makes a `ColorPresetModel`; the two must
    // change together.
    return static_cast<ColorPresetModel*>(childModel());
}

void PalettePreset::readNodes(const QDomNode& first, int depth)
{
    if (depth > kMaxDepth)
        return;
    for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
        const QDomElement element = n.toElement();
        // A node that is no element gets an empty tag, so it matches no branch and its children
        // are walked; a document node thus leads to its root element.
        const QString tag = element.isNull() ? QString() : element.tagName();
        if (tag == u"palette") {
            setNumber(element.attribute(QStringLiteral("number"), QStringLiteral("0")).toInt());
            setFileVersion(
                element.attribute(QStringLiteral("version"), QStringLiteral("0")).toDouble());
        } else if (tag == u"name") {
            setName(element.text());
            continue;
        } else if (tag == u"author") {
            setAuthor(element.text());
            continue;
        } else if (tag == u"description") {
            setDescription(element.text());
            continue;
        } else if (tag == u"color" || tag == u"group") {
            // The model reads the whole element; descending here as well would let a colour's own
            // "name" replace the palette's.
            colorModel()->readPreset(element);
            continue;
        }
        readNodes(n.firstChild(), depth + 1);
    }
}

void PalettePreset::readXml(const QDomNode& node) { readNodes(node, 0); }

bool PalettePreset::acceptsDocument(const QDomElement& root) const
{
    // The root counts as 1, so 64 nested elements pass and 65 are refused.
    if (elementDepth(root, kMaxDepth) > kMaxDepth) {
        m_failureReason = tr("The document is nested deeper than %1 elements.").arg(kMaxDepth);
        return false;
    }
    m_failureReason.clear();
    return true;
}

} // namespace VL
