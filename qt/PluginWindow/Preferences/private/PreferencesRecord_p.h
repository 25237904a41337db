#pragma once
// What the pages read and write: the current main window's record, or without a window a
// record with the defaults and the stored preferences, which only the store outlives.

#include "VLPluginMainWndParams.h"

#include <QSettings>

namespace VL {

/// A copy of the current window's record, or a fresh record read from the store.
VLPluginMainWndParams VL_PreferenceRecord();

/// Opens "Preferences"/`page` in `store` for its lifetime.
class PreferenceWriteGroup {
public:
    PreferenceWriteGroup(QSettings& store, const QString& page);
    ~PreferenceWriteGroup();
    PreferenceWriteGroup(const PreferenceWriteGroup&) = delete;
    PreferenceWriteGroup& operator=(const PreferenceWriteGroup&) = delete;

private:
    QSettings& m_store;
};

} // namespace VL
