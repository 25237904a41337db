#include "SharedResource.h"

#include "GenericPreset.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

#include <map>
#include <memory>
#include <vector>

namespace VL {

namespace {

    // std::multimap keeps entries with equal keys in order of insertion, so the most recent
    // one of an identifier is the last of its range.
    using PresetMap = std::multimap<QUuid, GenericPreset*>;

    struct Registry {
        QMutex mutex;
        PresetMap plain;
        std::unique_ptr<PresetMap> owned; ///< absent until the first owned entry
    };

    Registry& registry()
    {
        static Registry r;
        return r;
    }

    GenericPreset* latest(const PresetMap& map, const QUuid& id)
    {
        const auto [first, last] = map.equal_range(id);
        return first == last ? nullptr : std::prev(last)->second;
    }

    /// Removes every entry that holds `preset`, under whatever identifier it was entered:
    /// an identifier that changed since must not leave a dangling entry behind.
    void erasePointer(PresetMap& map, const GenericPreset* preset)
    {
        std::erase_if(map, [preset](const auto& entry) { return entry.second == preset; });
    }

} // namespace

QUuid SharedResource::uuid() const { return QUuid(); }

void SharedResource::registerResource(GenericPreset* preset, bool owned)
{
    if (!preset)
        return;
    const QUuid id = preset->uuid();
    if (id.isNull()) {
        // An owned preset was handed over; nobody else will destroy it.
        if (owned)
            delete preset;
        return;
    }
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!owned) {
        r.plain.emplace(id, preset);
        return;
    }
    if (!r.owned)
        r.owned = std::make_unique<PresetMap>();
    r.owned->emplace(id, preset);
}

void SharedResource::unregisterResource(GenericPreset* preset)
{
    if (!preset)
        return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    erasePointer(r.plain, preset);
    if (r.owned)
        erasePointer(*r.owned, preset);
}

GenericPreset* SharedResource::find(const QUuid& id)
{
    GenericPreset* found = nullptr;
    withFound(id, [&found](GenericPreset* preset) { found = preset; });
    return found;
}

void SharedResource::withFound(const QUuid& id, const std::function<void(GenericPreset*)>& use)
{
    GenericPreset* found = nullptr;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!id.isNull()) {
        found = latest(r.plain, id);
        if (!found && r.owned)
            found = latest(*r.owned, id);
    }
    use(found);
}

void SharedResource::clearDetachedRegistry()
{
    Registry& r = registry();
    std::unique_ptr<PresetMap> owned;
    {
        // Detach the map first: the presets unregister themselves while they are destroyed,
        // which takes the registry's lock and must find no owned entry left.
        QMutexLocker lock(&r.mutex);
        owned = std::move(r.owned);
    }
    if (!owned)
        return;
    std::vector<GenericPreset*> presets;
    presets.reserve(owned->size());
    for (const auto& entry : *owned)
        presets.push_back(entry.second);
    owned.reset();
    for (GenericPreset* preset : presets)
        delete preset;
}

QUuid SharedResource::uuidFromMemoryImage(const uint8_t (&bytes)[16])
{
    return QUuid(qFromLittleEndian<quint32>(bytes), qFromLittleEndian<quint16>(bytes + 4),
        qFromLittleEndian<quint16>(bytes + 6), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12],
        bytes[13], bytes[14], bytes[15]);
}

void SharedResource::uuidToMemoryImage(const QUuid& id, uint8_t (&bytes)[16])
{
    qToLittleEndian<quint32>(id.data1, bytes);
    qToLittleEndian<quint16>(id.data2, bytes + 4);
    qToLittleEndian<quint16>(id.data3, bytes + 6);
    for (int i = 0; i < 8; ++i)
        bytes[8 + i] = id.data4[i];
}

} // namespace VL
