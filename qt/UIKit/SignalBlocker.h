#pragma once

class QObject;

namespace VL {

/// Blocks an object's signals for its own lifetime and then gives the object back the
/// blocked state it had before; a null object is left alone. GUI thread only.
class SignalBlocker {
public:
    explicit SignalBlocker(QObject* object);
    virtual ~SignalBlocker();
    SignalBlocker(const SignalBlocker&) = delete;
    SignalBlocker& operator=(const SignalBlocker&) = delete;

    /// The blocked state the object had before this blocker.
    bool wasBlocked() const { return m_wasBlocked; }

private:
    QObject* m_object;
    bool m_wasBlocked = false;
};

} // namespace VL
