#include "CmdProgressDlg.h"

namespace VL {

namespace {

    constexpr int kWidth = 400;

} // namespace

CmdProgressDlg::CmdProgressDlg(const QString& label, QWidget* parent)
    : QProgressDialog(parent, Qt::FramelessWindowHint)
{
    setLabelText(label);
    setModal(true);
    // Without a cancel button the progress dialog has no Escape shortcut of its own either:
    // Escape reaches `reject` through the dialog's key handling.
    setCancelButton(nullptr);
    setFixedWidth(kWidth);
}

CmdProgressDlg::~CmdProgressDlg() = default;

void CmdProgressDlg::accept() { }

void CmdProgressDlg::reject() { emit rejected(); }

} // namespace VL
