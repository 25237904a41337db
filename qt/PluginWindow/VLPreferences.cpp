#include "VLPreferences.h"

#include <QSettings>

#include <algorithm>

namespace VL {

namespace {

    /// Opens "Preferences"/`page` for its lifetime; the store's groups are as they were after.
    class PreferenceGroup {
    public:
        PreferenceGroup(QSettings& store, const QString& page)
            : m_store(store)
        {
            m_store.beginGroup(QStringLiteral("Preferences"));
            m_store.beginGroup(page);
        }
        ~PreferenceGroup()
        {
            m_store.endGroup();
            m_store.endGroup();
        }
        PreferenceGroup(const PreferenceGroup&) = delete;
        PreferenceGroup& operator=(const PreferenceGroup&) = delete;

    private:
        QSettings& m_store;
    };

    /// A stored colour that is no number or lies beyond 32 bits keeps the default: cut to
    /// 32 bits it would be some other colour.
    QRgb opaqueColor(const QSettings& store, const QString& key, QRgb fallback)
    {
        bool ok = false;
        const qlonglong stored = store.value(key, fallback).toLongLong(&ok);
        if (!ok || stored < 0 || stored > qlonglong(0xFFFFFFFFu))
            return fallback | 0xFF000000u;
        return QRgb(stored) | 0xFF000000u;
    }

} // namespace

GeneralPreferences VL_LoadGeneralPreferences(QSettings& store)
{
    const PreferenceGroup group(store, QStringLiteral("General"));
    GeneralPreferences p;
    p.quitByEsc = store.value(QStringLiteral("Quit by pressing Esc"), true).toBool();
    p.showGuidingArrows = store.value(QStringLiteral("Show guiding arrows"), true).toBool();
    p.highQualityOutput = store.value(QStringLiteral("High quality output"), true).toBool();
    return p;
}

GridPreferences VL_LoadGridPreferences(QSettings& store)
{
    const PreferenceGroup group(store, QStringLiteral("Transparency"));
    GridPreferences p;
    p.checkerSize = std::clamp(
        store.value(QStringLiteral("Checker size"), 16).toInt(), kMinCheckerSize, kMaxCheckerSize);
    p.color1 = opaqueColor(store, QStringLiteral("Color1"), kDefaultCheckerColor1);
    p.color2 = opaqueColor(store, QStringLiteral("Color2"), kDefaultCheckerColor2);
    return p;
}

} // namespace VL
