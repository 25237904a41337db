#pragma once
// Scoped changes of one string-based connection (signatures as SIGNAL() and SLOT() give
// them): `SignalDisabler` takes a connection away for its lifetime, `ScopedConnection` adds
// one. Each puts back what it found: a disabler reconnects only a connection that it
// removed, a scoped connection removes only the connection that it made. GUI thread only.

#include <QMetaObject>

class QObject;

namespace VL {

/// One connection between a sender's signal and a receiver's method.
class Connection {
public:
    Connection(
        const QObject* sender, const char* signal, const QObject* receiver, const char* method);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isConnected() const { return m_connected; }

protected:
    /// Adds the connection (automatic type); false when Qt refuses it.
    bool connect();
    /// Removes every connection of this pair; false when there was none.
    bool disconnect();
    /// Removes only the connection that `connect` made.
    void disconnectOwn();

    const QObject* m_sender;
    const QObject* m_receiver;
    const char* m_signal;
    const char* m_method;
    bool m_connected = false;

private:
    QMetaObject::Connection m_own;
};

/// Disconnects the pair for its lifetime; reconnects it at the end when it was connected.
class SignalDisabler : public Connection {
public:
    SignalDisabler(
        const QObject* sender, const char* signal, const QObject* receiver, const char* method);
    ~SignalDisabler() override;

private:
    bool m_wasConnected;
};

/// Connects the pair for its lifetime and removes that connection at the end.
class ScopedConnection : public Connection {
public:
    ScopedConnection(
        const QObject* sender, const char* signal, const QObject* receiver, const char* method);
    ~ScopedConnection() override;
};

} // namespace VL
