#pragma once
// The list views the preset manager makes for each kind: palettes, patterns, gradients and
// galleries.

#include "GenericPresetView.h"

namespace VL {

class PalettePresetView : public GenericPresetView {
    Q_OBJECT

public:
    explicit PalettePresetView(QWidget* parent = nullptr);
};

/// Thumbnails of patterns, renamed with F2 or a double click on the current item. The
/// preview mode and zoom are shared by every pattern view and remembered in the settings.
class PatternPresetView : public GenericPresetView {
    Q_OBJECT

public:
    PatternPresetView(QWidget* parent, bool withMenu);
    ~PatternPresetView() override;

    QSize sizeHint() const override;
    void setPreviewMode(int mode) override;
    void restorePreviewMode() override;

    /// 0 fitted previews, 1 actual size.
    static int previewZoom() { return s_previewZoom; }
    /// The class-wide mode, as the next view starts in it.
    static int classPreviewMode() { return s_previewMode; }
    /// Forgets what was read, so that the next view reads the settings again.
    static void resetViewSettings();

signals:
    void menuActivated_Load();
    void menuActivated_Import();
    void menuActivated_Edit();
    void menuActivated_Remove();
    void previewZoomChanged();

public slots:
    void renamePattern();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    static void loadViewSettings();
    static void saveViewSettings();

    static int s_previewMode;
    static int s_previewZoom;
    static bool s_settingsUnread;
};

class GradientPresetView : public GenericPresetView {
    Q_OBJECT

public:
    GradientPresetView(QWidget* parent, bool withMenu, int rows, int columns);
    ~GradientPresetView() override;

    QSize sizeHint() const override;
    void setPreviewMode(int mode) override;
    void restorePreviewMode() override;
    void setModel(QAbstractItemModel* model) override;

    static int classPreviewMode() { return s_previewMode; }
    static void resetViewSettings();

signals:
    void menuActivated_Load();
    void menuActivated_Import();
    void menuActivated_Edit();
    void menuActivated_Remove();

public slots:
    void renameGradient();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    static void loadViewSettings();
    static void saveViewSettings();

    int m_rows;
    int m_columns;
    static int s_previewMode;
    static bool s_settingsUnread;
};

/// The galleries: presets dropped on a gallery go into it.
class EffectView : public GenericPresetView {
    Q_OBJECT

public:
    explicit EffectView(QWidget* parent = nullptr);

signals:
    void menuActivated_Add();
    void menuActivated_Edit();
    void menuActivated_Remove();
    void menuActivated_MoveUp();
    void menuActivated_MoveDown();
};

} // namespace VL
