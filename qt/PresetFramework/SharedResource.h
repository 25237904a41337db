#pragma once
// The base of every preset and the process-wide registry that finds a preset by its
// identifier. The application's resource lookup goes through `find`, so that code asking
// for a pattern or gradient by identifier receives the one a preset holds.

#include <QObject>
#include <QUuid>

#include <cstdint>
#include <functional>

class QIODevice;

namespace VL {

class GenericPreset;

/// A resource with an identifier that reads and writes itself. The registry operations are
/// static and may be called from any thread: each holds one process-wide mutex for its whole
/// run. Entries are not owned unless entered as owned; owned entries live until
/// `clearDetachedRegistry`.
class SharedResource : public QObject {
    Q_OBJECT

public:
    /// Null for resources without an identifier.
    virtual QUuid uuid() const;
    /// Reads a document from the device (opened here when it is not open). True when a
    /// document of this class was read and left the resource valid. A device without a
    /// readable document of this class (unparsable, truncated, another kind) gives false and
    /// leaves the resource as it was.
    [[nodiscard]] virtual bool load(QIODevice* device) = 0;
    /// Writes the document; false when the device refused the bytes.
    [[nodiscard]] virtual bool save(QIODevice* device) = 0;
    /// True when the file was written.
    [[nodiscard]] virtual bool saveToFile(const QString& path) = 0;

    /// Enters the preset under its identifier, found before earlier entries with the same
    /// identifier. With `owned` the registry takes the preset over (a preset without
    /// identifier is then destroyed at once). Null or identifier-less presets are not entered.
    static void registerResource(GenericPreset* preset, bool owned);
    /// Removes every entry that holds this very preset, whatever identifier it was entered
    /// under; other presets with its identifier stay. An owned entry is handed back to the
    /// caller, not destroyed: presets unregister themselves while they are destroyed.
    static void unregisterResource(GenericPreset* preset);
    /// The most recently entered preset with the identifier, plain entries before owned
    /// ones; null for a null identifier or when none is registered.
    static GenericPreset* find(const QUuid& id);
    /// Calls `use` with what `find` answers while the registry stays locked. A preset leaves
    /// the registry before it deletes or replaces what it holds, so nothing `use` reads of it
    /// goes meanwhile: this is how another thread may copy from a preset. `use` must not
    /// enter the registry itself.
    static void withFound(const QUuid& id, const std::function<void(GenericPreset*)>& use);
    /// Destroys every owned preset and the owned registry; the next owned entry starts a
    /// new one. Called when the main window goes.
    static void clearDetachedRegistry();

    /// The identifier whose memory image is `bytes`: data1 as a 32-bit and data2, data3 as
    /// 16-bit little-endian values, then the eight bytes of data4. Colour resources carry
    /// their identifiers in this form.
    static QUuid uuidFromMemoryImage(const uint8_t (&bytes)[16]);
    /// The memory image of `id`, the reverse of `uuidFromMemoryImage`.
    static void uuidToMemoryImage(const QUuid& id, uint8_t (&bytes)[16]);

protected:
    SharedResource() = default;
};

} // namespace VL
