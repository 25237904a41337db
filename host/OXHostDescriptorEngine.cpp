/*
 * Serves a plug-in's calls to read and write descriptors through two tables of plain function
 * pointers. The static procedures find the one engine through a file-wide pointer, check the
 * thread there, and look up the token in a map of open readers or open writers. A reader owns a
 * parsed copy of the handle's JSON and steps through it with get-key before a get procedure
 * fetches the value; a writer gathers items until closing turns them into a new handle. The host
 * arms the tables before a selector call, and afterwards poisons them and checks for tokens left
 * open.
 */
#include "OXHostDescriptorEngine.h"

#include "OXHostFailLoudly.h"
#include "OXHostPoison_p.h"

#include <stdexcept>

namespace {

// The procedures have no context argument, so this pointer is how they reach their engine. It is
// set by the constructor and reset by the destructor.
OXHostDescriptorEngine* s_current = nullptr;

// Tokens are numbers, not addresses: the first is 0x30000000, the next 0x30000010. Readers and
// writers draw from the same counter, so a write token given to a read procedure is not found in
// its map.
constexpr uintptr_t kTokenBase = 0x30000000;
constexpr uintptr_t kTokenStep = 16;

} // namespace

OXHostDescriptorEngine::OXHostDescriptorEngine(
    const OXHostCallState& call, OXHostProblems& problems, OXHostMemory& memory)
    : m_call(call)
    , m_problems(problems)
    , m_memory(memory)
    , m_nextToken(kTokenBase)
{
    // Throwing before `s_current` is assigned keeps the existing engine registered; the destructor
    // does not run for an object whose constructor threw.
    if (s_current)
        throw std::logic_error("only one host may exist at a time");
    s_current = this;
    // The tables hold traps from the start, until `arm` is called.
    poison();
}

OXHostDescriptorEngine::~OXHostDescriptorEngine() { s_current = nullptr; }

// Entry point of the procedures: it checks that an engine exists before using it, and checks the
// thread before a token map is touched. `procedure` is the name that appears in the failure
// message.
OXHostDescriptorEngine& OXHostDescriptorEngine::current(const char* procedure)
{
    if (!s_current)
        oxhostFailLoudly(std::string(procedure) + " was called after the host had gone");
    s_current->m_call.requireHostThread(procedure);
    return *s_current;
}

// The lists fill the tables by position, so their order must match the member order of the two
// structs. Entries left off the end would become null.
void OXHostDescriptorEngine::arm()
{
    m_readProcs = { &procOpenRead, &procCloseRead, &procGetKey, &procGetInteger, &procGetCount,
        &procGetFloat, &procGetBoolean, &procGetText };
    m_writeProcs = { &procOpenWrite, &procCloseWrite, &procPutInteger, &procPutCount, &procPutFloat,
        &procPutBoolean, &procPutText };
}

// Must name the same entries as `arm`: one left out here would keep its real procedure between
// selector calls, and a late call would go through instead of hitting the trap.
void OXHostDescriptorEngine::poison()
{
    oxhostPoison<"readDescriptorProcs->openReadDescriptorProc">(m_readProcs.openReadDescriptorProc);
    oxhostPoison<"readDescriptorProcs->closeReadDescriptorProc">(
        m_readProcs.closeReadDescriptorProc);
    oxhostPoison<"readDescriptorProcs->getKeyProc">(m_readProcs.getKeyProc);
    oxhostPoison<"readDescriptorProcs->getIntegerProc">(m_readProcs.getIntegerProc);
    oxhostPoison<"readDescriptorProcs->getCountProc">(m_readProcs.getCountProc);
    oxhostPoison<"readDescriptorProcs->getFloatProc">(m_readProcs.getFloatProc);
    oxhostPoison<"readDescriptorProcs->getBooleanProc">(m_readProcs.getBooleanProc);
    oxhostPoison<"readDescriptorProcs->getTextProc">(m_readProcs.getTextProc);
    oxhostPoison<"writeDescriptorProcs->openWriteDescriptorProc">(
        m_writeProcs.openWriteDescriptorProc);
    oxhostPoison<"writeDescriptorProcs->closeWriteDescriptorProc">(
        m_writeProcs.closeWriteDescriptorProc);
    oxhostPoison<"writeDescriptorProcs->putIntegerProc">(m_writeProcs.putIntegerProc);
    oxhostPoison<"writeDescriptorProcs->putCountProc">(m_writeProcs.putCountProc);
    oxhostPoison<"writeDescriptorProcs->putFloatProc">(m_writeProcs.putFloatProc);
    oxhostPoison<"writeDescriptorProcs->putBooleanProc">(m_writeProcs.putBooleanProc);
    oxhostPoison<"writeDescriptorProcs->putTextProc">(m_writeProcs.putTextProc);
}

OXHandle OXHostDescriptorEngine::makeHandle(const OXHostDescriptor& descriptor)
{
    const QByteArray json = descriptor.toJson();
    return m_memory.newHandle(json.constData(), size_t(json.size()));
}

// Liveness is tested before the bytes are fetched. The parser's message is dropped, so callers
// learn only that there is no descriptor.
std::optional<OXHostDescriptor> OXHostDescriptorEngine::fromHandle(OXHandle handle) const
{
    if (!handle || !m_memory.isLive(handle))
        return std::nullopt;
    const std::vector<uint8_t> bytes = m_memory.handleBytes(handle);
    QString error;
    return OXHostDescriptor::fromJson(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), error);
}

// Adds one problem per open token, so two forgotten readers give two entries. `m_nextToken` is not
// reset, so a token kept from an earlier call does not match one opened later.
void OXHostDescriptorEngine::checkTokensAfterCall(const std::string& selectorName)
{
    for (size_t i = 0; i < m_readTokens.size(); ++i)
        m_problems.add(
            "a descriptor opened for reading was not closed when " + selectorName + " returned");
    for (size_t i = 0; i < m_writeTokens.size(); ++i)
        m_problems.add(
            "a descriptor opened for writing was not closed when " + selectorName + " returned");
    m_readTokens.clear();
    m_writeTokens.clear();
}

OXReadDescriptorToken OXHostDescriptorEngine::procOpenRead(
    OXHandle descriptor, const uint32_t* keyArray)
{
    OXHostDescriptorEngine& self = current("readDescriptorProcs->openReadDescriptorProc");
    // The key array is stored before the handle is examined, so `lastKeyArray` describes this call
    // even when opening fails. A null array leaves the list empty.
    self.m_lastKeyArray.clear();
    for (const uint32_t* key = keyArray; key && *key; ++key)
        self.m_lastKeyArray.push_back(*key);
    std::optional<OXHostDescriptor> items = self.fromHandle(descriptor);
    if (!items) {
        self.m_problems.add("openReadDescriptorProc got a handle that holds no descriptor");
        return nullptr;
    }
    const uintptr_t id = self.m_nextToken;
    self.m_nextToken += kTokenStep;
    // The token takes over the parsed items, so the walk no longer depends on the handle.
    self.m_readTokens.emplace(id, ReadToken { std::move(*items), 0, false });
    return reinterpret_cast<OXReadDescriptorToken>(id);
}

int16_t OXHostDescriptorEngine::procCloseRead(OXReadDescriptorToken token)
{
    OXHostDescriptorEngine& self = current("readDescriptorProcs->closeReadDescriptorProc");
    // `erase` answers how many entries it removed; 0 means the token was never opened or is
    // already closed, as on a second close.
    if (self.m_readTokens.erase(reinterpret_cast<uintptr_t>(token)) == 0) {
        self.m_problems.add("closeReadDescriptorProc got an unknown or closed token");
        return OX_RESULT_BAD_PARAMETERS;
    }
    return OX_RESULT_OK;
}

// Moves to the next item and describes it. With two items, the first two calls succeed and leave
// `next` at 1 and 2; the third answers false and clears `atItem`, after which the get procedures
// answer `kWrongType`. Output pointers may be null.
OXBool OXHostDescriptorEngine::procGetKey(
    OXReadDescriptorToken token, uint32_t* key, uint32_t* type, int32_t* flags)
{
    OXHostDescriptorEngine& self = current("readDescriptorProcs->getKeyProc");
    const auto it = self.m_readTokens.find(reinterpret_cast<uintptr_t>(token));
    if (it == self.m_readTokens.end()) {
        self.m_problems.add("getKeyProc got an unknown or closed token");
        return false;
    }
    ReadToken& read = it->second;
    if (read.next >= read.descriptor.items.size()) {
        read.atItem = false;
        return false;
    }
    // After the increment the current item is at `next - 1`, which is where `currentItem` looks.
    const OXHostDescriptorItem& item = read.descriptor.items[read.next++];
    read.atItem = true;
    if (key)
        *key = item.key;
    if (type)
        *type = item.type;
    if (flags)
        *flags = 0;
    return true;
}

const OXHostDescriptorItem* OXHostDescriptorEngine::currentItem(
    OXReadDescriptorToken token, uint32_t type, const char* procedure, int16_t& result)
{
    const auto it = m_readTokens.find(reinterpret_cast<uintptr_t>(token));
    if (it == m_readTokens.end()) {
        m_problems.add(std::string(procedure) + " got an unknown or closed token");
        result = OX_RESULT_BAD_PARAMETERS;
        return nullptr;
    }
    const ReadToken& read = it->second;
    // `atItem` has to be tested first: before the first get-key `next` is 0 and `next - 1` would
    // wrap round. A mismatch does not move the walk, so the same item can still be fetched with
    // the matching procedure.
    if (!read.atItem || read.descriptor.items[read.next - 1].type != type) {
        result = kWrongType;
        return nullptr;
    }
    result = OX_RESULT_OK;
    return &read.descriptor.items[read.next - 1];
}

template <typename T, typename Read>
int16_t OXHostDescriptorEngine::getValue(
    OXReadDescriptorToken token, const char* procedure, uint32_t type, T* value, Read read)
{
    OXHostDescriptorEngine& self = current(procedure);
    int16_t result;
    // `currentItem` sets `result` on every path. When it returns null, `*value` is left untouched.
    const auto* item = self.currentItem(token, type, procedure, result);
    if (item && value)
        *value = read(*item);
    return result;
}

int16_t OXHostDescriptorEngine::procGetInteger(OXReadDescriptorToken token, int32_t* value)
{
    return getValue(token, "readDescriptorProcs->getIntegerProc", OX_DESCRIPTOR_INTEGER, value,
        [](const OXHostDescriptorItem& item) { return item.integer; });
}

int16_t OXHostDescriptorEngine::procGetCount(OXReadDescriptorToken token, uint32_t* value)
{
    return getValue(token, "readDescriptorProcs->getCountProc", OX_DESCRIPTOR_COUNT, value,
        [](const OXHostDescriptorItem& item) { return item.count; });
}

int16_t OXHostDescriptorEngine::procGetFloat(OXReadDescriptorToken token, double* value)
{
    return getValue(token, "readDescriptorProcs->getFloatProc", OX_DESCRIPTOR_FLOAT, value,
        [](const OXHostDescriptorItem& item) { return item.real; });
}

int16_t OXHostDescriptorEngine::procGetBoolean(OXReadDescriptorToken token, OXBool* value)
{
    return getValue(token, "readDescriptorProcs->getBooleanProc", OX_DESCRIPTOR_BOOLEAN, value,
        [](const OXHostDescriptorItem& item) { return OXBool(item.boolean ? 1 : 0); });
}

// Does not go through `getValue` because the value is a new handle, whose allocation can fail
// after the item was found. Each successful call makes another handle.
int16_t OXHostDescriptorEngine::procGetText(OXReadDescriptorToken token, OXHandle* value)
{
    OXHostDescriptorEngine& self = current("readDescriptorProcs->getTextProc");
    int16_t result;
    const auto* item
        = self.currentItem(token, OX_DESCRIPTOR_TEXT, "readDescriptorProcs->getTextProc", result);
    if (!item || !value)
        return result;
    *value = self.m_memory.newHandle(item->text.data(), item->text.size());
    return int16_t(*value ? OX_RESULT_OK : OX_RESULT_MEMORY);
}

OXWriteDescriptorToken OXHostDescriptorEngine::procOpenWrite()
{
    OXHostDescriptorEngine& self = current("writeDescriptorProcs->openWriteDescriptorProc");
    const uintptr_t id = self.m_nextToken;
    self.m_nextToken += kTokenStep;
    self.m_writeTokens.emplace(id, OXHostDescriptor {});
    return reinterpret_cast<OXWriteDescriptorToken>(id);
}

// The pointer leads into the map. Opening other tokens does not move it, but erasing this token
// ends its life.
OXHostDescriptor* OXHostDescriptorEngine::writeTarget(
    OXWriteDescriptorToken token, const char* procedure)
{
    const auto it = m_writeTokens.find(reinterpret_cast<uintptr_t>(token));
    if (it != m_writeTokens.end())
        return &it->second;
    m_problems.add(std::string(procedure) + " got an unknown or closed token");
    return nullptr;
}

int16_t OXHostDescriptorEngine::procCloseWrite(OXWriteDescriptorToken token, OXHandle* descriptor)
{
    OXHostDescriptorEngine& self = current("writeDescriptorProcs->closeWriteDescriptorProc");
    OXHostDescriptor* target
        = self.writeTarget(token, "writeDescriptorProcs->closeWriteDescriptorProc");
    if (!target)
        return OX_RESULT_BAD_PARAMETERS;
    // The handle is made before the token is erased, because `target` points into the erased
    // entry.
    const OXHandle handle = self.makeHandle(*target);
    self.m_writeTokens.erase(reinterpret_cast<uintptr_t>(token));
    // With nowhere to put the handle it is disposed of again, so that it does not leak. The token
    // is closed in this case too, and also when making the handle failed.
    if (!descriptor) {
        self.m_memory.disposeHandle(handle);
        return OX_RESULT_BAD_PARAMETERS;
    }
    *descriptor = handle;
    return int16_t(handle ? OX_RESULT_OK : OX_RESULT_MEMORY);
}

// Appends without looking for the key, so putting the same key twice keeps both items in order;
// `OXHostDescriptor::find` then returns the first.
template <typename Write>
int16_t OXHostDescriptorEngine::putValue(
    OXWriteDescriptorToken token, const char* procedure, uint32_t key, uint32_t type, Write write)
{
    OXHostDescriptorEngine& self = current(procedure);
    OXHostDescriptor* target = self.writeTarget(token, procedure);
    if (!target)
        return OX_RESULT_BAD_PARAMETERS;
    OXHostDescriptorItem item;
    item.key = key;
    item.type = type;
    write(item);
    target->items.push_back(std::move(item));
    return OX_RESULT_OK;
}

int16_t OXHostDescriptorEngine::procPutInteger(
    OXWriteDescriptorToken token, uint32_t key, int32_t value)
{
    return putValue(token, "writeDescriptorProcs->putIntegerProc", key, OX_DESCRIPTOR_INTEGER,
        [&](OXHostDescriptorItem& item) { item.integer = value; });
}

int16_t OXHostDescriptorEngine::procPutCount(
    OXWriteDescriptorToken token, uint32_t key, uint32_t value)
{
    return putValue(token, "writeDescriptorProcs->putCountProc", key, OX_DESCRIPTOR_COUNT,
        [&](OXHostDescriptorItem& item) { item.count = value; });
}

int16_t OXHostDescriptorEngine::procPutFloat(
    OXWriteDescriptorToken token, uint32_t key, const double* value)
{
    if (!value) {
        // Called for its checks alone, so that a null value does not bypass the test for a living
        // host and the right thread.
        current("writeDescriptorProcs->putFloatProc");
        return OX_RESULT_BAD_PARAMETERS;
    }
    return putValue(token, "writeDescriptorProcs->putFloatProc", key, OX_DESCRIPTOR_FLOAT,
        [&](OXHostDescriptorItem& item) { item.real = *value; });
}

int16_t OXHostDescriptorEngine::procPutBoolean(
    OXWriteDescriptorToken token, uint32_t key, OXBool value)
{
    // Any non-zero value is stored as true, so a 2 put here is read back as 1.
    return putValue(token, "writeDescriptorProcs->putBooleanProc", key, OX_DESCRIPTOR_BOOLEAN,
        [&](OXHostDescriptorItem& item) { item.boolean = value != 0; });
}

int16_t OXHostDescriptorEngine::procPutText(
    OXWriteDescriptorToken token, uint32_t key, OXHandle value)
{
    const char* procedure = "writeDescriptorProcs->putTextProc";
    OXHostDescriptorEngine& self = current(procedure);
    if (!self.m_memory.isLive(value)) {
        self.m_problems.add(std::string(procedure) + " got an unknown or disposed handle");
        return OX_RESULT_BAD_PARAMETERS;
    }
    // The bytes are copied at once, so later changes to the handle do not alter the recorded text.
    // The handle is checked before the token; with both bad, only the handle is reported.
    const std::vector<uint8_t> bytes = self.m_memory.handleBytes(value);
    return putValue(token, procedure, key, OX_DESCRIPTOR_TEXT,
        [&](OXHostDescriptorItem& item) { item.text.assign(bytes.begin(), bytes.end()); });
}
