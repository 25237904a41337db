#pragma once
// Host scripting: the registry that binds four-character host keys to parameters (or to the
// enabled flag of a settings group), the reading of a replayed descriptor into the bound
// parameters at Start and the writing of every bound value into a new descriptor at Finish.
//
// Rules for the whole header:
// - Everything runs on the host's thread inside a selector call and reaches the host through
//   the host-call state (PSHostCallState.h).
// - Results are host codes: 0 success; OX_RESULT_DESCRIPTOR_MISSING (-1715) for a missing
//   argument, a binding without target, a type the descriptor does not carry, a text parameter
//   without text or a colour text that does not parse; OX_RESULT_TEXT_HANDLE (-30900) when a
//   text cannot go into or out of a handle; any other value is a host procedure's answer. The
//   selector handlers keep these codes from the host.
// - Values go to and come from the parameters' current values, never their defaults, except
//   that a real that is not finite is read as the parameter's default and is never written: the
//   default is written for it, or nothing without a finite default.
// - Text handles: a handle that `getTextProc` hands over and a handle made for `putTextProc`
//   are disposed here; a handle the caller passes in stays the caller's.

#include "OXHostInterface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VL {

class Parameter;
class Settings;

/// One key bound to a parameter's value or to a settings group's enabled flag; exactly one
/// target is set. The key is a four-character code, first character in the most significant
/// byte.
struct ScriptingBinding {
    ScriptingBinding(uint32_t key, Parameter* parameter)
        : key(key)
        , parameter(parameter)
    {
    }
    ScriptingBinding(uint32_t key, Settings* group)
        : key(key)
        , group(group)
    {
    }

    uint32_t key = 0;
    Parameter* parameter = nullptr;
    Settings* group = nullptr;
};

/// Most keys the registry holds.
constexpr int kMaxScriptingKeys = 128;

/// Takes the binding over. A key already registered is replaced in place: its old binding is
/// deleted and the new one takes its position in the registration order. A new key beyond
/// `kMaxScriptingKeys`, or a null binding, is dropped.
void registerScriptingBinding(std::unique_ptr<ScriptingBinding> binding);
/// Deletes every binding.
void clearScriptingBindings();

/// Reads the record's descriptor into the bound parameters, then disposes the descriptor and
/// clears it from the record. `showDialog` becomes the data block's show-dialog flag, or,
/// when the host opened a descriptor (or gave none to open), whether `playInfo` asks for the
/// dialog. Keys without binding are skipped; the first failed read ends reading.
int16_t readScriptingDescriptor(bool* showDialog);
/// Writes every binding, in registration order, into a new descriptor that replaces the
/// record's; sets `recordInfo` to 0. Nothing is written without write procedures.
int16_t writeScriptingDescriptor();

/// Reads the current descriptor item into the binding's target.
int16_t readBinding(const ScriptingBinding* binding, OXReadDescriptorToken token,
    const OXReadDescriptorProcs* procs);
/// Puts the binding's value under its key.
int16_t writeBinding(const ScriptingBinding* binding, OXWriteDescriptorToken token,
    const OXWriteDescriptorProcs* procs);

/// A new host handle holding exactly the text's bytes (no terminator); the caller disposes it.
/// An empty text gives OX_RESULT_TEXT_HANDLE and a null handle.
int16_t textToHandle(const std::string& text, OXHandle& handle);
/// The handle's bytes as text; the handle stays the caller's.
int16_t handleToText(OXHandle handle, std::string& text);

} // namespace VL
