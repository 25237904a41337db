#pragma once

#include "VLFrame.h"

#include <memory>

class QHBoxLayout;
class QMenu;
class QPushButton;
class QToolButton;

namespace VL {

class DIBitmap;
class PixelFormat;
class StyledTextWidget;
class Switcher;
class VLDibView;

/// The status frame of the plug-in's main window: background-light switch, image and zoom
/// read-out, Preferences, help with its menu, OK and CANCEL. Each piece comes from a builder
/// that a derived frame calls and arranges; the derived frame sets its companion (the
/// window's record, `VLPluginMainWndParams`) before `createHighlightButton`.
///
/// The pieces act on the main window current when they are built
/// (`VLPluginMainWndBase::instance()`); without one they are built unconnected and their
/// window actions do nothing. GUI thread only.
class StatusFrame : public VLFrame {
    Q_OBJECT

public:
    explicit StatusFrame(QWidget* parent = nullptr);
    ~StatusFrame() override;

    /// Light-off picture, the switch (shortcut L), light-on picture. The switch starts on when
    /// the companion record has the highlight on, or when there is no record.
    QHBoxLayout* createHighlightButton();
    /// Info icon, the information label, zoom icon, the zoom label.
    QHBoxLayout* createInfoArea();
    /// OK (the default button) and CANCEL.
    QHBoxLayout* createOkCancelButtons();
    QToolButton* createPreferencesButton();
    QToolButton* createHelpButton();

    Switcher* highlightSwitch() const;
    StyledTextWidget* infoLabel() const;
    StyledTextWidget* zoomLabel() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;
    QToolButton* helpButton() const;
    QMenu* helpMenu() const;

signals:
    void highlightToggled(bool highlighted);

public slots:
    /// The view's state: the image description and zoom of its original document, rewritten
    /// only when they change; OK is enabled exactly while the window is not `busy`.
    virtual void updateFrame(VL::VLDibView* view, bool busy);
    void toggleHighlight(bool highlighted);
    /// Runs the help menu with its bottom edge on the help button's top-left corner.
    void showHelpMenu();

protected:
    /// The application's bitmap of the host's document, when it holds one: its size, rather
    /// than the original layer's, decides when the description is rewritten. None here.
    virtual const DIBitmap* applicationSourceBitmap() const;
    /// The document's pixel format as the host holds it, when the application knows one: a
    /// new component, which the frame disposes of. The description then names its colour
    /// model and depth, not those of the bitmaps the product renders in (a CMYK document is
    /// rendered in RGB). None here: the reference bitmap's format is described.
    virtual PixelFormat* applicationDocumentFormat() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
