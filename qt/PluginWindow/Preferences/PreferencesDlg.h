#pragma once
// The preferences dialog: a frameless picture with a title, a close button, a column of page
// buttons, the pages the current main window supplies and OK and Cancel. OK ends the dialog
// first and then lets every page apply its values, in page order, before `exec()` returns;
// Cancel, the close button and Escape apply nothing.

#include <QDialog>
#include <QPoint>

class QButtonGroup;
class QDialogButtonBox;
class QStackedWidget;
class QToolButton;

namespace VL {

class VLPluginMainWndBase;

/// The style of the dialog's push buttons (the button box and the pages' reset buttons).
QString VL_DialogButtonStyleSheet();

/// Shows the preferences dialog over `window` (which may be null), runs it modally through the
/// installed `ModalAsker` and destroys it; the main window's `showPreferencies()`.
void VL_ShowPreferences(VLPluginMainWndBase* window);

/// GUI thread only.
class PreferencesDlg : public QDialog {
    Q_OBJECT

public:
    /// Asks the current main window for its title and pages; without one the dialog is empty.
    explicit PreferencesDlg(QWidget* parent);
    ~PreferencesDlg() override;

    QButtonGroup* pageButtons() const { return m_pageButtons; }
    QStackedWidget* pageStack() const { return m_stack; }
    QToolButton* closeButton() const { return m_closeButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

public slots:
    /// Shows the stack page of that index.
    void changePage(int index);
    int exec() override;
    void accept() override;
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QButtonGroup* m_pageButtons;
    QStackedWidget* m_stack;
    QToolButton* m_closeButton;
    QDialogButtonBox* m_buttonBox;
    QPoint m_dragAnchor { -1, -1 }; ///< press position while a drag is under way
};

} // namespace VL
