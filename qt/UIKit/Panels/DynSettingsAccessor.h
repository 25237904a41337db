#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace VL {

class SettingsHolder;
class Settings;

/// Lets a group header reset, update and enable one named node of a settings holder without
/// knowing the holder's class: its slots forward to the holder with the node's name, and the
/// holder's `settingsUpdated()` comes out as its own. A child of the holder. GUI thread only.
class DynSettingsAccessor : public QObject {
    Q_OBJECT

public:
    /// An empty or null `nodeName` names the holder's root.
    DynSettingsAccessor(SettingsHolder* holder, const char* nodeName);
    ~DynSettingsAccessor() override;

    SettingsHolder* holder() const { return m_holder; }
    const QByteArray& nodeName() const { return m_nodeName; }
    /// File name of the group's help page under ":/WhatsThisInfo/"; empty until assigned.
    QString whatsThisPage() const { return m_whatsThisPage; }
    void setWhatsThisPage(const QString& page) { m_whatsThisPage = page; }

signals:
    void settingsUpdated();

public slots:
    void updateSettings(const VL::Settings* source);
    void resetSettings();
    void enableSettings(bool on);

private:
    SettingsHolder* m_holder;
    QByteArray m_nodeName;
    QString m_whatsThisPage;
};

} // namespace VL
