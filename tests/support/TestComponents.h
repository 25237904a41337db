#pragma once
// Small components, records and factories for tests of the component model: they count
// what happens to them so that tests can see which objects were made, cleaned up, pooled
// and destroyed.

#include "Mutex.h"
#include "SysComponent.h"
#include "SysComponentFactory.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace VL::Test {

/// What happened to the objects of one test component class.
struct ComponentCounters {
    int constructed = 0;
    int destroyed = 0;
    int creates = 0;
    int cleanups = 0;
};

/// A component of kind KIND; TAG makes distinct classes of one kind. `createResult` is
/// what `create` answers.
template <int32_t KIND, int TAG = 0> class TestComponent : public SysComponent {
public:
    TestComponent() { ++counters.constructed; }
    virtual ~TestComponent() { ++counters.destroyed; }
    VLE_SYS_COMPONENT id() const override { return static_cast<VLE_SYS_COMPONENT>(KIND); }
    VLE_ERROR_CODE create(const ComponentCreationParams&) override
    {
        ++counters.creates;
        return createResult;
    }
    VLE_ERROR_CODE cleanup() override
    {
        ++counters.cleanups;
        return VLE_SUCCESS;
    }

    static void reset()
    {
        counters = {};
        createResult = VLE_SUCCESS;
    }

    static inline ComponentCounters counters {};
    static inline VLE_ERROR_CODE createResult = VLE_SUCCESS;
};

/// A creation record naming any kind, valid or not.
class TestParams : public ComponentCreationParams {
public:
    explicit TestParams(int32_t kind)
        : m_kind(kind)
    {
    }
    VLE_SYS_COMPONENT id() const override { return static_cast<VLE_SYS_COMPONENT>(m_kind); }

private:
    int32_t m_kind;
};

/// Mutex component over std::mutex that counts how many of its kind are held right now.
class CountingMutex : public Mutex {
public:
    void lock() override
    {
        m_mutex.lock();
        ++held;
    }
    bool tryLock() override
    {
        if (!m_mutex.try_lock())
            return false;
        ++held;
        return true;
    }
    void unlock() override
    {
        --held;
        m_mutex.unlock();
    }
    virtual ~CountingMutex() = default;

    static inline std::atomic<int> held { 0 };

private:
    std::mutex m_mutex;
};

/// A factory that hands out components it makes with new and records the order in which
/// factories are destroyed. Objects are deleted when the factory is.
template <class T> class RecordingFactory : public SysComponentFactory {
public:
    RecordingFactory(int32_t kind, std::vector<int32_t>* deletions = nullptr, bool internal = false)
        : m_kind(kind)
        , m_deletions(deletions)
        , m_internal(internal)
    {
    }
    ~RecordingFactory() override
    {
        for (T* object : m_objects)
            delete object;
        if (m_deletions != nullptr)
            m_deletions->push_back(m_kind);
    }
    VLE_SYS_COMPONENT id() const override { return static_cast<VLE_SYS_COMPONENT>(m_kind); }
    SysComponent* instantiate(const ComponentCreationParams* params) const override
    {
        ++instantiations;
        if (params == nullptr)
            ++nullRecords;
        heldWhileInstantiating = CountingMutex::held.load();
        m_objects.push_back(new T);
        return m_objects.back();
    }
    void dispose(SysComponent* component) const override
    {
        disposed.push_back(component);
        if (disposalSink != nullptr)
            disposalSink->push_back(component);
    }
    void clearCache() const override { ++clears; }
    uint64_t getCacheSize() const override { return m_objects.empty() ? 0 : 1; }
    bool internalOnly() const override { return m_internal; }
    bool ownsComponent(const SysComponent* component) const override
    {
        for (const T* object : m_objects)
            if (object == component)
                return true;
        return false;
    }

    mutable int instantiations = 0;
    mutable int nullRecords = 0;
    mutable int clears = 0;
    mutable int heldWhileInstantiating = 0;
    mutable std::vector<SysComponent*> disposed;
    /// Also receives the disposals, for tests that outlive the factory.
    std::vector<SysComponent*>* disposalSink = nullptr;

private:
    int32_t m_kind;
    std::vector<int32_t>* m_deletions;
    bool m_internal;
    mutable std::vector<T*> m_objects;
};

} // namespace VL::Test
