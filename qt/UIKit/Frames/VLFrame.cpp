#include "VLFrame.h"

namespace VL {

VLFrame::VLFrame(QWidget* parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

} // namespace VL
