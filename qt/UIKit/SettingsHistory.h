#pragma once
// Undo and redo memory of one bound value: a ring of 33 snapshots. Each submission writes
// the slot below the current one (indices wrap modulo 33); undo moves up to older
// snapshots, redo down to newer ones. The number of undos made, (current - newest) mod 33,
// stays below `steps`, the count of meaningful snapshots (at most 33).
//
// T is a framework settings tree (cloned, copied and compared through its virtual operations,
// snapshots given back through the application) or a plain record with `==` and copy
// assignment (`GridPreferences`).

#include "MutexLocker.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "W_Mutex.h"

#include <algorithm>
#include <array>
#include <memory>

namespace VL {

/// How a history keeps snapshots of a plain record.
template <class T> struct SettingsHistorySnapshots {
    using Pointer = std::unique_ptr<T>;
    static Pointer snapshot(const T& value) { return std::make_unique<T>(value); }
    static bool held(const Pointer& p) { return p != nullptr; }
    static void copy(T& target, const T& source) { target = source; }
    static bool equal(const T& a, const T& b) { return a == b; }
};

/// Settings trees: clones from the application, copied by `copy`, compared with settings
/// equality that tells disabled trees apart.
template <> struct SettingsHistorySnapshots<Settings> {
    using Pointer = SysCompAutoPtr<Settings>;
    static Pointer snapshot(const Settings& value) { return value.clone(); }
    static bool held(const Pointer& p) { return !p.isNull(); }
    static void copy(Settings& target, const Settings& source) { target.copy(source); }
    static bool equal(const Settings& a, const Settings& b) { return a.isEqual(b, false); }
};

/// Undo and redo over a value that the owner binds with `init` and keeps alive while bound.
/// Every operation holds the history's mutex (made through the application on first use).
/// Used from the GUI thread.
template <class T> class SettingsHistory {
public:
    static constexpr int kSlots = 33;

    SettingsHistory() = default;
    SettingsHistory(const SettingsHistory&) = delete;
    SettingsHistory& operator=(const SettingsHistory&) = delete;

    /// Binds `value` (not owned) and fills every slot with a snapshot of it; nothing to undo
    /// or redo afterwards.
    void init(T* value)
    {
        MutexLocker lock(m_mutex);
        m_bound = value;
        m_filled = 0;
        for (int i = 0; i < kSlots; ++i) {
            m_slots[i] = value ? Snapshots::snapshot(*value) : Pointer();
            // The filled slots are the leading ones; a snapshot that could not be made ends them.
            if (Snapshots::held(m_slots[i]) && m_filled == i)
                ++m_filled;
        }
        m_current = 0;
        m_newest = 0;
        m_steps = 1;
    }

    /// Records the bound value when it differs from the current snapshot; the undone
    /// snapshots are dropped, and once the ring is full the oldest is overwritten.
    void submitSettings()
    {
        MutexLocker lock(m_mutex);
        if (m_suspended || !m_bound || m_filled == 0)
            return;
        if (Snapshots::equal(*m_bound, *slot(m_current)))
            return;
        const int dropped = wrap(m_current - m_newest);
        m_current = wrap(m_current - 1);
        m_newest = m_current;
        m_steps = std::min(m_steps - dropped + 1, kSlots);
        Snapshots::copy(*slot(m_current), *m_bound);
    }

    bool canUndo() const
    {
        MutexLocker lock(m_mutex);
        return wrap(m_current - m_newest) < m_steps - 1;
    }

    bool canRedo() const
    {
        MutexLocker lock(m_mutex);
        return m_current != m_newest;
    }

    /// True when the bound value was replaced by the next older snapshot.
    bool undoSettings()
    {
        MutexLocker lock(m_mutex);
        if (!m_bound || wrap(m_current - m_newest) >= m_steps - 1)
            return false;
        const int i = wrap(m_current + 1);
        if (!Snapshots::held(m_slots[i]))
            return false;
        Snapshots::copy(*m_bound, *slot(i));
        m_current = i;
        return true;
    }

    /// True when the bound value was replaced by the next newer snapshot.
    bool redoSettings()
    {
        MutexLocker lock(m_mutex);
        if (!m_bound || m_current == m_newest)
            return false;
        const int i = wrap(m_current - 1);
        Snapshots::copy(*m_bound, *slot(i));
        m_current = i;
        return true;
    }

    /// The value bound by `init` (null before); undo and redo copy snapshots into it.
    T* boundValue() const
    {
        MutexLocker lock(m_mutex);
        return m_bound;
    }

    /// While suspended, submissions are ignored.
    void setSuspended(bool suspended)
    {
        MutexLocker lock(m_mutex);
        m_suspended = suspended;
    }
    bool isSuspended() const
    {
        MutexLocker lock(m_mutex);
        return m_suspended;
    }

private:
    using Snapshots = SettingsHistorySnapshots<T>;
    using Pointer = typename Snapshots::Pointer;

    static int wrap(int i) { return ((i % kSlots) + kSlots) % kSlots; }

    /// Indices below 0 read slot 0, indices at or past the filled count the last filled slot.
    T* slot(int i) const
    {
        const int at = std::clamp(i, 0, m_filled - 1);
        return &*m_slots[at];
    }

    std::array<Pointer, kSlots> m_slots;
    int m_filled = 0;
    int m_current = 0;
    int m_newest = 0;
    int m_steps = 1;
    T* m_bound = nullptr;
    bool m_suspended = false;
    mutable W_Mutex m_mutex;
};

} // namespace VL
