#pragma once
// The "General" preferences page: quit by Esc, the guide arrows and the highest-quality
// rendering on OK, applied to the main window's record and the per-user store by `accept()`.

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace VL {

struct VLPluginMainWndParams;

/// GUI thread only.
class Preferences_General : public QWidget {
    Q_OBJECT

public:
    /// The boxes start from the current window's record (or the stored preferences).
    explicit Preferences_General(QWidget* parent = nullptr);
    ~Preferences_General() override;

    /// Fills the record's three flags from the store (each true when absent).
    static void loadPreferences(VLPluginMainWndParams& record);
    /// Stores the flag in the current window's record and in the store, and switches the
    /// window's guide arrows at once; without a window only the store changes.
    static void setShowGuidingArrows(bool show);

    QCheckBox* quitByEscBox() const { return m_quitByEsc; }
    QCheckBox* guidingArrowsBox() const { return m_guidingArrows; }
    QCheckBox* highQualityBox() const { return m_highQuality; }
    QPushButton* resetButton() const { return m_reset; }

public slots:
    void accept();
    /// Checks all three boxes; nothing is applied before OK.
    void reset();

private:
    QCheckBox* m_quitByEsc;
    QCheckBox* m_guidingArrows;
    QCheckBox* m_highQuality;
    QPushButton* m_reset;
};

} // namespace VL
