#pragma once
// The host's descriptor procedures for recording and replaying a plug-in's parameters. A
// descriptor travels as a handle whose bytes are the descriptor's JSON (OXHostDescriptor.h). A
// read token walks the items of a descriptor in their order; a write token collects items and
// closes into a new descriptor handle. Tokens are opaque numbers; a token still open when its
// selector call returns, an unknown token and a get of the wrong type are reported.
//
// Only the host's thread may call the procedures, and only during a selector call; between
// calls their table entries are traps.

#include "OXHostCallState.h"
#include "OXHostDescriptor.h"
#include "OXHostInterface.h"
#include "OXHostMemory.h"
#include "OXHostProblems.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

/// The descriptor procedures of one host. Owned by `OXHost`; at most one exists at a time.
class OXHostDescriptorEngine {
public:
    /// The code a get procedure answers for an item of another type, or before the first
    /// get-key / after the last one.
    static constexpr int16_t kWrongType = -1;

    OXHostDescriptorEngine(
        const OXHostCallState& call, OXHostProblems& problems, OXHostMemory& memory);
    ~OXHostDescriptorEngine();
    OXHostDescriptorEngine(const OXHostDescriptorEngine&) = delete;
    OXHostDescriptorEngine& operator=(const OXHostDescriptorEngine&) = delete;

    OXReadDescriptorProcs* readProcs() { return &m_readProcs; }
    OXWriteDescriptorProcs* writeProcs() { return &m_writeProcs; }
    void arm();
    void poison();

    /// A new handle holding the descriptor.
    OXHandle makeHandle(const OXHostDescriptor& descriptor);
    /// The descriptor a handle holds; nullopt for a handle that is not live or holds none.
    std::optional<OXHostDescriptor> fromHandle(OXHandle handle) const;

    /// Problems for tokens still open after a selector call; the tokens are dropped.
    void checkTokensAfterCall(const std::string& selectorName);
    /// The key array of the last open-for-reading, without its terminating 0.
    const std::vector<uint32_t>& lastKeyArray() const { return m_lastKeyArray; }

private:
    struct ReadToken {
        OXHostDescriptor descriptor;
        size_t next = 0; ///< index of the item after the current one
        bool atItem = false;
    };

    static OXHostDescriptorEngine& current(const char* procedure);
    static OXReadDescriptorToken procOpenRead(OXHandle descriptor, const uint32_t* keyArray);
    static int16_t procCloseRead(OXReadDescriptorToken token);
    static OXBool procGetKey(
        OXReadDescriptorToken token, uint32_t* key, uint32_t* type, int32_t* flags);
    static int16_t procGetInteger(OXReadDescriptorToken token, int32_t* value);
    static int16_t procGetCount(OXReadDescriptorToken token, uint32_t* value);
    static int16_t procGetFloat(OXReadDescriptorToken token, double* value);
    static int16_t procGetBoolean(OXReadDescriptorToken token, OXBool* value);
    static int16_t procGetText(OXReadDescriptorToken token, OXHandle* value);
    static OXWriteDescriptorToken procOpenWrite();
    static int16_t procCloseWrite(OXWriteDescriptorToken token, OXHandle* descriptor);
    static int16_t procPutInteger(OXWriteDescriptorToken token, uint32_t key, int32_t value);
    static int16_t procPutCount(OXWriteDescriptorToken token, uint32_t key, uint32_t value);
    static int16_t procPutFloat(OXWriteDescriptorToken token, uint32_t key, const double* value);
    static int16_t procPutBoolean(OXWriteDescriptorToken token, uint32_t key, OXBool value);
    static int16_t procPutText(OXWriteDescriptorToken token, uint32_t key, OXHandle value);

    /// The current item of a read token with the given type, or null (the code in `result`).
    const OXHostDescriptorItem* currentItem(
        OXReadDescriptorToken token, uint32_t type, const char* procedure, int16_t& result);
    OXHostDescriptor* writeTarget(OXWriteDescriptorToken token, const char* procedure);
    /// A get procedure: `read` takes the value out of the current item of `type`.
    template <typename T, typename Read>
    static int16_t getValue(
        OXReadDescriptorToken token, const char* procedure, uint32_t type, T* value, Read read);
    /// A put procedure: `write` stores the value into a new item of `type`.
    template <typename Write>
    static int16_t putValue(OXWriteDescriptorToken token, const char* procedure, uint32_t key,
        uint32_t type, Write write);

    const OXHostCallState& m_call;
    OXHostProblems& m_problems;
    OXHostMemory& m_memory;
    std::map<uintptr_t, ReadToken> m_readTokens;
    std::map<uintptr_t, OXHostDescriptor> m_writeTokens;
    uintptr_t m_nextToken;
    std::vector<uint32_t> m_lastKeyArray;
    OXReadDescriptorProcs m_readProcs {};
    OXWriteDescriptorProcs m_writeProcs {};
};
