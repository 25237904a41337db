#pragma once

#include <QFrame>

namespace VL {

/// The kit's framed panel: the style sheet draws it by its `frameType` (banner, status,
/// header, panel; `Custom` gets no frame rule). The type is an int property because style
/// sheets compare enum-typed properties by key name only, never by number.
/// The companion is a pointer a subclass keeps for itself (the window record, for the
/// status and viewfinder frames); the frame neither reads nor owns it.
class VLFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int frameType READ frameType WRITE setFrameType)

public:
    enum FrameType { Banner = 0, Status = 1, Header = 2, Panel = 3, Custom = 4 };
    Q_ENUM(FrameType)

    /// A `Panel` frame, expanding both ways, without companion.
    explicit VLFrame(QWidget* parent = nullptr);

    int frameType() const { return m_frameType; }
    /// A new type drops what the style found for the old one: the rules a sheet matched
    /// (already while QFrame was built, for its frame width) are found again, and the frame
    /// width follows them.
    void setFrameType(int type);

    void* companion() const { return m_companion; }
    void setCompanion(void* companion) { m_companion = companion; }

private:
    int m_frameType = Panel;
    void* m_companion = nullptr;
};

} // namespace VL
