#pragma once
// The command context interface: everything one command run needs.

#include "SysComponent.h"

#include <cstdint>

namespace VL {

class DIBitmap;
class EventListener;
class IOCmdData;
class IODataSpec;
class Settings;
class Size;

/// Command context (kind 22): the command's parameters as a settings tree, the input and
/// output bitmaps, an optional selection mask, the listener, a preview flag and a scale
/// factor. Contexts are built directly by their owners (no factory serves kind 22), set up
/// before a processor starts, and read by the running command.
///
/// Codes: 4 no data (or a saved state that does not match at `afterRun`), 16 a null data
/// or an unusable mask.
class DIBCmdContext : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_DIB_CMD_CONTEXT; }

    /// The identifier of the command this context is for.
    virtual uint32_t getCmdID() const = 0;
    /// Adds the context's parameters to its settings tree.
    virtual void declareParameters() = 0;
    /// Hooks without a role in the framework; derived contexts may use them.
    virtual void customHook() = 0;
    virtual void normalizeParameters() = 0;
    virtual Settings* getSettings() const = 0;
    virtual VLE_ERROR_CODE update() = 0;
    /// Called by a command's `setContext`; a non-zero result refuses the context.
    virtual VLE_ERROR_CODE prepare() = 0;
    /// Not owned; may be null.
    virtual void setListener(EventListener* listener) = 0;
    virtual EventListener* getListener() const = 0;
    virtual IOCmdData* getIOCmdData() const = 0;
    /// A new description of the data's inputs and outputs, or null; the caller disposes it.
    virtual IODataSpec* makeIODataSpec() const = 0;
    virtual int32_t getInputsNum() const = 0;
    virtual int32_t getOutputsNum() const = 0;
    virtual const DIBitmap* getInput(uint32_t index) const = 0;
    virtual DIBitmap* getOutput(uint32_t index) = 0;
    virtual DIBitmap* getOutput(uint32_t index) const = 0;
    virtual bool supportPartialProc() const = 0;
    /// Takes the other data's bitmaps (not owned by either); VLE_BAD_ARGUMENT for null.
    virtual VLE_ERROR_CODE setIOCmdData(const IOCmdData* data) = 0;
    virtual int32_t getReqInputsNum() const = 0;
    virtual int32_t getReqOutputsNum() const = 0;
    /// A grey selection mask, not owned; null removes it. VLE_BAD_ARGUMENT for an invalid or
    /// non-grey mask.
    virtual VLE_ERROR_CODE setMask(const DIBitmap* mask) = 0;
    virtual const DIBitmap* getMask() const = 0;
    /// True when no mask pixel is 0.
    virtual bool isMaskFull() const = 0;
    /// Saves what a masked run needs to give unselected pixels back.
    virtual VLE_ERROR_CODE beforeRun(bool checkInput) = 0;
    /// Gives the pixels outside the mask back.
    virtual VLE_ERROR_CODE afterRun() = 0;
    virtual VLE_ERROR_CODE setPreviewMode(bool preview) = 0;
    virtual bool getPreviewMode() const = 0;
    virtual bool previewModeHint(const Size& size) const = 0;
    virtual void setScaleFactor(double factor) = 0;
    virtual double getScaleFactor() const = 0;

protected:
    DIBCmdContext() = default;
    DIBCmdContext(const DIBCmdContext&) = default;
    DIBCmdContext& operator=(const DIBCmdContext&) = default;
    ~DIBCmdContext() = default;
};

} // namespace VL
