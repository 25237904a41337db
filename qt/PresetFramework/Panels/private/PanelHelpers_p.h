#pragma once
// Small pieces the panels' frames share. GUI thread only.

#include "RealTimePreviewManager.h"
#include "VLPluginMainWndBase.h"

#include <QVBoxLayout>

namespace VL {

/// The current main window's thumbnail renderer; null without a window or renderer.
inline RealTimePreviewManager* VL_WindowPreviewManager()
{
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    return window ? window->getPreviewManager() : nullptr;
}

/// A column without margins or spacing, for a frame's single view.
inline QVBoxLayout* VL_MakeFlatColumn()
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace VL
