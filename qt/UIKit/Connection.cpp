/*
 * Adds or removes a signal–slot connection and undoes that on destruction. The base keeps plain
 * pointers to both objects and both signatures and owns none of them; for a `SignalDisabler` they
 * must outlive it, since its destructor may connect through them again.
 */
#include "Connection.h"

#include <QObject>

namespace VL {

Connection::Connection(
    const QObject* sender, const char* signal, const QObject* receiver, const char* method)
    : m_sender(sender)
    , m_receiver(receiver)
    , m_signal(signal)
    , m_method(method)
{
}

Connection::~Connection() = default;

bool Connection::connect()
{
    // The handle lets `disconnectOwn` remove this connection alone, even if the same pair is
    // connected elsewhere too.
    m_own = QObject::connect(m_sender, m_signal, m_receiver, m_method, Qt::AutoConnection);
    m_connected = bool(m_own);
    return m_connected;
}

bool Connection::disconnect()
{
    m_connected = false;
    return QObject::disconnect(m_sender, m_signal, m_receiver, m_method);
}

void Connection::disconnectOwn()
{
    if (m_own)
        QObject::disconnect(m_own);
    m_own = {};
    m_connected = false;
}

SignalDisabler::SignalDisabler(
    const QObject* sender, const char* signal, const QObject* receiver, const char* method)
    : Connection(sender, signal, receiver, method)
    , m_wasConnected(disconnect())
{
}

SignalDisabler::~SignalDisabler()
{
    // A pair that was not connected before stays so.
    if (m_wasConnected)
        connect();
}

ScopedConnection::ScopedConnection(
    const QObject* sender, const char* signal, const QObject* receiver, const char* method)
    : Connection(sender, signal, receiver, method)
{
    connect();
}

ScopedConnection::~ScopedConnection() { disconnectOwn(); }

} // namespace VL
