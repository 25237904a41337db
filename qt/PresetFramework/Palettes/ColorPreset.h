#pragma once
// One entry of a palette: a colour group's header or a named colour. A colour belongs to the
// group whose header precedes it most closely in the palette's list.
//
// Elements: a header is "group" holding "name"; a colour is "color" holding "name" and
// "value", the colour parameter's text form "rgb = (r,g,b,a)" with channels 0 to 255.

#include "GenericPreset.h"

#include <QColor>

namespace VL {

class Parameter;

/// Held by a `ColorPresetModel` (which owns it) and listed again, not owned, by the palette's
/// `ColorGroupModel` when it is a header. Owns its colour parameter and gives it back through
/// the application. GUI thread only.
class ColorPreset : public GenericPreset {
    Q_OBJECT

public:
    /// A colour (not a group) with the colour (0,0,0,0) and no name.
    explicit ColorPreset(GenericPresetModel* owner);
    ~ColorPreset() override;

    /// The base copy, then a clone of the other entry's colour and its group flag.
    void assign(const GenericPreset& other) override;
    /// A group needs a title; a colour is valid also without a name.
    bool isValid() const override;
    /// A "group" or "color" element under `parent` (the document when `parent` is null);
    /// nothing for a colour whose text cannot be made.
    void writeXml(QDomDocument& document, QDomElement& parent) override;
    /// Always true: every update of a colour entry counts as a change.
    bool captureSettings() override;
    /// Reads the "group" or "color" element at `node` (or the first of its following
    /// siblings that is one) and stops after it.
    void readXml(const QDomNode& node) override;

    /// Invalid for a group; for a colour its red, green, blue and alpha.
    QColor color() const;
    /// Stores the colour's 8-bit red, green and blue with alpha 255. Does not mark the entry
    /// modified.
    void setColor(const QColor& color);
    bool isGroup() const { return m_group; }
    void setGroup(bool group) { m_group = group; }

private:
    /// Replaces the colour parameter; the old one is given back.
    void setParameter(Parameter* parameter);

    bool m_group = false;
    Parameter* m_color = nullptr;
};

} // namespace VL
