#pragma once
// Binding of one widget to one named parameter of a settings node. Transfers move values of
// the parameter types 0..6 (int, long long, unsigned int, unsigned long long, float, double,
// bool) and the colours 12 (8-bit) and 13 (real); any other parameter type, a missing
// parameter or a widget of an unknown kind leaves both sides as they are.

#include <QByteArray>

#include <memory>

class QObject;

namespace VL {

class AbstractGuiDataAdapter;
class Settings;

/// Copies a parameter into its widget and back. Made by a settings panel, which keeps and
/// deletes it; the widget is not owned and must outlive every transfer. GUI thread only.
class GuiSyncUnit {
public:
    /// Takes ownership of `adapter` (may be null); the adapter converts values of types
    /// 0..6, never colours. With `blockSignals`, the widget emits nothing while it is set
    /// from the parameter.
    GuiSyncUnit(QObject* widget, const char* parameterName,
        AbstractGuiDataAdapter* adapter = nullptr, bool blockSignals = true);
    ~GuiSyncUnit();
    GuiSyncUnit(const GuiSyncUnit&) = delete;
    GuiSyncUnit& operator=(const GuiSyncUnit&) = delete;

    QObject* widget() const { return m_widget; }
    const QByteArray& parameterName() const { return m_parameterName; }

    /// Parameter to widget; false when nothing was transferred.
    bool updateWidget(const Settings* node);
    /// Widget to parameter; false when nothing was transferred.
    bool updateParameter(Settings* node);

private:
    QObject* m_widget;
    QByteArray m_parameterName;
    std::unique_ptr<AbstractGuiDataAdapter> m_adapter;
    bool m_blockSignals;
};

} // namespace VL
