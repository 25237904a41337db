#pragma once

#include "HeaderFrame.h"

class QLabel;

namespace VL {

class StyledTextWidget;
class Switcher;

/// The loupe panel's header: an eye, "Viewfinder", a switch and "Loupe"; the switch's state
/// is loupe mode. GUI thread only.
class VFHeader : public HeaderFrame {
    Q_OBJECT

public:
    explicit VFHeader(QWidget* parent = nullptr);
    ~VFHeader() override;

    Switcher* switcher() const { return m_switcher; }
    StyledTextWidget* viewfinderLabel() const { return m_viewfinderLabel; }
    StyledTextWidget* loupeLabel() const { return m_loupeLabel; }

signals:
    /// True for loupe mode.
    void viewFinderToggled(bool loupe);

public slots:
    /// Sets the switch and enables the label of the other mode.
    void updateSwitcher(bool loupe);
    void toggleViewfinder(bool loupe);

private:
    Switcher* m_switcher = nullptr;
    StyledTextWidget* m_viewfinderLabel = nullptr;
    StyledTextWidget* m_loupeLabel = nullptr;
};

} // namespace VL
