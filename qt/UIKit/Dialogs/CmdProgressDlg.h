#pragma once

#include <QProgressDialog>

namespace VL {

/// The frameless modal progress dialog shown while a command renders. It has no cancel
/// button: Escape only emits `rejected()` and leaves the dialog on screen until its owner
/// resets it, so that the owner decides how a cancel ends. It keeps the progress dialog's own
/// rules for when it appears and closes. GUI thread only.
class CmdProgressDlg : public QProgressDialog {
    Q_OBJECT

public:
    explicit CmdProgressDlg(const QString& label, QWidget* parent = nullptr);
    ~CmdProgressDlg() override;

public slots:
    /// Does nothing: the dialog closes when its owner resets it.
    void accept() override;
    /// Emits `rejected()` without closing the dialog.
    void reject() override;
};

} // namespace VL
