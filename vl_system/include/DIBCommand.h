#pragma once
// The command interface: an image operation run against a DIBCmdContext.

#include "ThreadContext.h"

#include <cstdint>

namespace VL {

class DIBCmdContext;
class IODataSpec;

/// Command component (kind 21), made by a command factory and bound to a context through
/// `create` (from a `CCParams_DIBCommand`) or `setContext`, then run through `run`, usually
/// on a command processor's worker. The context is not owned.
///
/// Codes: 4 busy (`setContext` while running) or not bound (`run`), 21 a context or pixel
/// format the command refuses.
class DIBCommand : public ThreadContext {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_DIB_COMMAND; }

    /// The command's identifier; a context is accepted only with the same identifier.
    virtual uint32_t getCmdID() const = 0;
    /// 0 when the command can run against the context, else 21.
    virtual VLE_ERROR_CODE verifyContext(const DIBCmdContext& context) = 0;
    /// Checks, prepares and binds the context; VLE_NOT_READY while a run is in progress.
    virtual VLE_ERROR_CODE setContext(DIBCmdContext& context) = 0;
    virtual DIBCmdContext* getContext() const = 0;
    /// Whether the command accepts inputs and outputs of this shape.
    virtual bool supportedIODataSpec(const IODataSpec& spec) const = 0;
    /// Reserved query; true in the framework's commands.
    virtual bool reservedQuery() const = 0;

protected:
    DIBCommand() = default;
    DIBCommand(const DIBCommand&) = default;
    DIBCommand& operator=(const DIBCommand&) = default;
    ~DIBCommand() = default;
};

} // namespace VL
