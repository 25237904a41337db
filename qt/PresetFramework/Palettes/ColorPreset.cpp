/*
 * Keeps a palette entry's colour in a parameter object and converts it to and from XML and QColor.
 * Reading walks the nodes and stores straight into the entry and its parameter, while writing uses
 * the parameter's text form. The parameter can be null when it could not be created, so each use
 * tests for that: color() then gives an invalid colour, setColor() does nothing, and no colour
 * element is written.
 */
#include "ColorPreset.h"

#include "PalettePreset.h"
#include "Parameter.h"
#include "VLColorTypes.h"
#include "VLCreate.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>

namespace VL {

namespace {

    const QString kGroup = QStringLiteral("group");
    const QString kColor = QStringLiteral("color");
    const QString kName = QStringLiteral("name");
    const QString kValue = QStringLiteral("value");

    Parameter* newColorParameter()
    {
        Parameter* parameter = VL_CreateParameter();
        if (!parameter)
            return nullptr;
        parameter->setName("rgb");
        const TRgbQuad<unsigned int> none { 0, 0, 0, 0 };
        // Both values of the parameter start as (0,0,0,0); the rest of the entry's code reads and
        // writes the one chosen by false.
        parameter->setValue(none, true);
        parameter->setValue(none, false);
        return parameter;
    }

} // namespace

ColorPreset::ColorPreset(GenericPresetModel* owner)
    : GenericPreset(owner)
    , m_color(newColorParameter())
{
}

// Goes through setParameter() so that the parameter is given back with VL_DisposeComponent() and
// not deleted directly.
ColorPreset::~ColorPreset() { setParameter(nullptr); }

void ColorPreset::setParameter(Parameter* parameter)
{
    // Without this test, setting the parameter already held would dispose of it while m_color
    // still points to it.
    if (parameter == m_color)
        return;
    Parameter* old = std::exchange(m_color, parameter);
    if (old)
        VL_DisposeComponent(old);
}

void ColorPreset::assign(const GenericPreset& other)
{
    if (&other == this)
        return;
    GenericPreset::assign(other);
    if (const auto* entry = qobject_cast<const ColorPreset*>(&other)) {
        // A clone, because each entry disposes of its own parameter and two entries must not share
        // one.
        setParameter(entry->m_color ? entry->m_color->clone() : newColorParameter());
        m_group = entry->m_group;
    }
}

bool ColorPreset::isValid() const { return !m_group || GenericPreset::isValid(); }

void ColorPreset::writeXml(QDomDocument& document, QDomElement& parent)
{
    QDomElement element;
    if (m_group) {
        element = document.createElement(kGroup);
        element.appendChild(textElement(document, kName, name()));
    } else {
        char* text = nullptr;
        const bool ok = m_color && m_color->toString(text) == VLE_SUCCESS && text;
        const QString value = ok ? QString::fromLatin1(text) : QString();
        // The array from toString() belongs to the caller and has been copied into value by now.
        // Deleting null does nothing, so the failure case passes through here too.
        delete[] text;
        if (!ok)
            return;
        element = document.createElement(kColor);
        element.appendChild(textElement(document, kName, name()));
        element.appendChild(textElement(document, kValue, value));
    }
    if (parent.isNull())
        document.appendChild(element);
    else
        parent.appendChild(element);
}

bool ColorPreset::captureSettings() { return true; }

namespace {

    /// The entry's walk: true once a "group" or "color" element was read, which ends it.
    bool readEntry(ColorPreset& entry, Parameter* color, const QDomNode& first, int depth)
    {
        // Deeper documents never reach the entries: the palette refuses them first.
        if (depth > PalettePreset::kMaxDepth)
            return true;
        // Goes through the siblings in order and looks inside unknown elements before moving on.
        // An entry found at any depth makes each level return true, so a second entry further on
        // is not read.
        for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
            const QDomElement element = n.toElement();
            const QString tag = element.isNull() ? QString() : element.tagName();
            if (tag == kGroup || tag == kColor) {
                entry.setGroup(tag == kGroup);
                // Reads the element's children into the same entry: for a color element, its name
                // and value are found here, one level deeper. The result does not matter, because
                // this element ends the walk either way.
                readEntry(entry, color, n.firstChild(), depth + 1);
                return true;
            }
            if (tag == kName) {
                entry.setName(element.text());
            } else if (tag == kValue) {
                if (!color)
                    continue;
                const QByteArray text = element.text().toLatin1();
                // A colour text that does not parse leaves the default colour.
                VL_IgnoreError(color->fromString(text.constData()),
                    "a colour text that does not parse leaves the default colour");
                // The palette's channels are 8-bit: a larger number read from a file would
                // make an invalid colour.
                TRgbQuad<unsigned int> value { 0, 0, 0, 0 };
                // Reads the parsed colour back to limit it: a channel of 300 becomes 255, one of
                // 128 stays.
                color->getValue(value, false);
                for (unsigned int* channel : { &value.r, &value.g, &value.b, &value.a })
                    *channel = std::min(*channel, 255u);
                color->setValue(value, false);
            } else if (readEntry(entry, color, n.firstChild(), depth + 1)) {
                return true;
            }
        }
        // No entry among these nodes or below them, so the caller goes on with its next sibling.
        return false;
    }

} // namespace

void ColorPreset::readXml(const QDomNode& node) { readEntry(*this, m_color, node, 0); }

QColor ColorPreset::color() const
{
    if (m_group || !m_color)
        return QColor();
    TRgbQuad<unsigned int> value { 0, 0, 0, 0 };
    m_color->getValue(value, false);
    // Limited while still unsigned, so that a huge value cannot turn negative in the conversion to
    // int.
    const auto channel = [](unsigned int v) { return int(std::min(v, 255u)); };
    return QColor(channel(value.r), channel(value.g), channel(value.b), channel(value.a));
}

void ColorPreset::setColor(const QColor& color)
{
    if (!m_color)
        return;
    // Converts colours held in another form, such as HSV, to RGB first. The alpha is not taken
    // over: (10,20,30,40) is stored as (10,20,30,255), and an invalid colour as opaque black.
    const QColor rgb = color.toRgb();
    const TRgbQuad<unsigned int> value { unsigned(rgb.red()), unsigned(rgb.green()),
        unsigned(rgb.blue()), 255u };
    m_color->setValue(value, false);
}

} // namespace VL
