/*
 * Carries values between the host's scripting descriptors and the plug-in's parameters. Bindings
 * are registered first; readScriptingDescriptor then walks the items of the record's descriptor
 * and hands those with a known key to readBinding, while writeScriptingDescriptor sends the
 * registered bindings through writeBinding into a new descriptor. Both use one static registry and
 * the filter record of the current host call, and the type of the bound parameter picks the host
 * procedure. Bindings hold plain pointers to their targets, so the registry must be cleared before
 * those targets are destroyed.
 */
#include "PSScriptingBridge.h"

#include "PSHostCallState.h"
#include "Parameter.h"
#include "Settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace VL {

namespace {

    // Reached from the host thread only, one selector call at a time.
    struct Registry {
        // The map owns the bindings and finds them by key; the vector only borrows them, to keep
        // the registration order that a map sorted by key would lose. The two must change
        // together.
        std::map<uint32_t, std::unique_ptr<ScriptingBinding>> byKey;
        std::vector<ScriptingBinding*> order;
    };

    Registry& registry()
    {
        static Registry r;
        return r;
    }

    const OXHandleProcs* handleProcs()
    {
        // Looked up anew for each use, because the procedures belong to the record of the current
        // host call.
        const FilterRecord* record = hostFilterRecord();
        return record != nullptr ? record->handleProcs : nullptr;
    }

    void disposeHandle(OXHandle handle)
    {
        const OXHandleProcs* procs = handleProcs();
        if (handle != nullptr && procs != nullptr && procs->disposeProc != nullptr)
            procs->disposeProc(handle);
    }

    // The text of the current item. A handle that the host hands over is ours to dispose;
    // `present` is false when it handed over none.
    int16_t getText(OXReadDescriptorToken token, const OXReadDescriptorProcs* procs,
        std::string& text, bool& present)
    {
        present = false;
        if (procs->getTextProc == nullptr)
            return OX_RESULT_DESCRIPTOR_MISSING;
        OXHandle handle = nullptr;
        int16_t code = procs->getTextProc(token, &handle);
        if (code == 0 && handle != nullptr) {
            present = true;
            code = handleToText(handle, text);
        }
        // Reached on success and failure alike, so a handle is not leaked when its text could not
        // be copied out.
        disposeHandle(handle);
        return code;
    }

    // The handle made for the host is ours again once the host has copied it.
    int16_t putText(OXWriteDescriptorToken token, const OXWriteDescriptorProcs* procs, uint32_t key,
        const std::string& text)
    {
        if (procs->putTextProc == nullptr)
            return OX_RESULT_DESCRIPTOR_MISSING;
        OXHandle handle = nullptr;
        int16_t code = textToHandle(text, handle);
        if (code != 0)
            return code;
        code = procs->putTextProc(token, key, handle);
        disposeHandle(handle);
        return code;
    }

    // Converting a double outside float's range is undefined in C++, so readParameter clamps
    // first: a replayed 1e300 becomes about 3.4e38 in a float parameter.
    constexpr double kFloatMax = double(std::numeric_limits<float>::max());

    int16_t readParameter(
        Parameter& p, OXReadDescriptorToken token, const OXReadDescriptorProcs* procs)
    {
        constexpr int16_t kMissing = OX_RESULT_DESCRIPTOR_MISSING;
        const VLE_PARAMETER_TYPE type = p.getType();
        // Stays the result when the host lacks the procedure for the type; otherwise the
        // procedure's own code replaces it, and the parameter is touched only when that code is 0.
        int16_t code = kMissing;
        switch (type) {
        case VLPT_INT: {
            int32_t v = 0;
            if (procs->getIntegerProc != nullptr && (code = procs->getIntegerProc(token, &v)) == 0)
                p.setValue(int(v));
            return code;
        }
        case VLPT_UINT: {
            uint32_t v = 0;
            if (procs->getCountProc != nullptr && (code = procs->getCountProc(token, &v)) == 0)
                p.setValue((unsigned int)v);
            return code;
        }
        case VLPT_FLOAT:
        case VLPT_DOUBLE: {
            double v = 0.0;
            if (procs->getFloatProc == nullptr || (code = procs->getFloatProc(token, &v)) != 0)
                return code;
            // A recorded "nan" or infinity is no value: the parameter takes its default.
            if (!std::isfinite(v))
                p.resetToDefault();
            else if (type == VLPT_FLOAT)
                p.setValue(float(std::clamp(v, -kFloatMax, kFloatMax)));
            else
                p.setValue(v);
            return 0;
        }
        case VLPT_BOOL: {
            OXBool v = 0;
            if (procs->getBooleanProc != nullptr && (code = procs->getBooleanProc(token, &v)) == 0)
                p.setValue(v != 0);
            return code;
        }
        case VLPT_STRING:
        case VLPT_COLOR:
        case VLPT_RCOLOR: {
            std::string text;
            bool present = false;
            code = getText(token, procs, text, present);
            // Success without a handle leaves the parameter as it was and still returns 0, so the
            // caller goes on to the next key.
            if (code != 0 || !present)
                return code;
            if (type == VLPT_STRING) {
                p.setValue(text.c_str());
                return 0;
            }
            // A damaged colour text leaves the colour as it was.
            return p.fromString(text.c_str()) == VLE_SUCCESS ? int16_t(0) : kMissing;
        }
        default:
            return kMissing;
        }
    }

    int16_t writeParameter(const Parameter& p, uint32_t key, OXWriteDescriptorToken token,
        const OXWriteDescriptorProcs* procs)
    {
        constexpr int16_t kMissing = OX_RESULT_DESCRIPTOR_MISSING;
        const VLE_PARAMETER_TYPE type = p.getType();
        switch (type) {
        case VLPT_INT: {
            int v = 0;
            p.getValue(v);
            return procs->putIntegerProc != nullptr ? procs->putIntegerProc(token, key, v)
                                                    : kMissing;
        }
        case VLPT_UINT: {
            unsigned int v = 0;
            p.getValue(v);
            return procs->putCountProc != nullptr ? procs->putCountProc(token, key, v) : kMissing;
        }
        case VLPT_FLOAT:
        case VLPT_DOUBLE: {
            double v = 0.0;
            double fallback = std::numeric_limits<double>::quiet_NaN(); // no default: none
            if (type == VLPT_FLOAT) {
                float f = 0.0f;
                p.getValue(f);
                v = f;
                // Should this call leave f alone, the fallback equals the current value. That
                // matters only when the current value is not finite, and then the fallback is not
                // finite either and nothing is written.
                p.getValue(f, true);
                fallback = f;
            } else {
                p.getValue(v);
                p.getValue(fallback, true);
            }
            // Nothing that is not finite goes into a descriptor: the default stands for it.
            if (!std::isfinite(v)) {
                if (!std::isfinite(fallback))
                    return kMissing;
                v = fallback;
            }
            return procs->putFloatProc != nullptr ? procs->putFloatProc(token, key, &v) : kMissing;
        }
        case VLPT_BOOL: {
            bool v = false;
            p.getValue(v);
            return procs->putBooleanProc != nullptr ? procs->putBooleanProc(token, key, v ? 1 : 0)
                                                    : kMissing;
        }
        case VLPT_STRING: {
            const char* text = nullptr;
            p.getValue(text);
            // textToHandle refuses an empty text, so it is reported as a missing value before any
            // handle is made.
            if (text == nullptr || *text == '\0')
                return kMissing;
            return putText(token, procs, key, text);
        }
        case VLPT_COLOR:
        case VLPT_RCOLOR: {
            char* text = nullptr;
            if (p.toString(text) != VLE_SUCCESS || text == nullptr) {
                // The array belongs to this method even if toString failed after making it;
                // delete[] on null does nothing.
                delete[] text;
                return kMissing;
            }
            const std::string copy(text);
            delete[] text;
            return putText(token, procs, key, copy);
        }
        default:
            return kMissing;
        }
    }

} // namespace

void registerScriptingBinding(std::unique_ptr<ScriptingBinding> binding)
{
    if (!binding)
        return;
    Registry& r = registry();
    const auto it = r.byKey.find(binding->key);
    if (it != r.byKey.end()) {
        // A repeated key replaces the earlier binding everywhere, so that Finish writes the key
        // once and clearing deletes every binding.
        for (ScriptingBinding*& slot : r.order)
            if (slot == it->second.get())
                slot = binding.get();
        // This assignment deletes the old binding, so the slots had to be compared with its
        // address and redirected beforehand.
        it->second = std::move(binding);
        return;
    }
    // Keeps the key array in readScriptingDescriptor from overflowing. The test comes after the
    // repeated-key case, so a full registry still accepts replacements.
    if (r.byKey.size() >= size_t(kMaxScriptingKeys))
        return;
    r.order.push_back(binding.get());
    const uint32_t key = binding->key;
    r.byKey.emplace(key, std::move(binding));
}

void clearScriptingBindings()
{
    Registry& r = registry();
    // The borrowed pointers go before the bindings they point to.
    r.order.clear();
    r.byKey.clear();
}

int16_t readScriptingDescriptor(bool* showDialog)
{
    const Registry& r = registry();
    // The keys are passed to the host as a list closed by 0. The extra element holds that 0 in a
    // full registry, where count reaches 128 and the 0 lands at index 128.
    uint32_t keys[kMaxScriptingKeys + 1] = {};
    size_t count = 0;
    for (const ScriptingBinding* b : r.order)
        keys[count++] = b->key;
    keys[count] = 0;

    if (showDialog == nullptr)
        return OX_RESULT_DESCRIPTOR_MISSING;
    // Without a locked data block the preliminary answer is false. It stands when the checks below
    // find no descriptor to read or a needed procedure absent.
    const uint8_t* dataBlock = hostCallState().dataBlock;
    *showDialog = dataBlock != nullptr && dataBlock[kShowDialogOffset] != 0;

    FilterRecord* record = hostFilterRecord();
    OXDescriptorParameters* params = record != nullptr ? record->descriptorParameters : nullptr;
    const OXReadDescriptorProcs* procs = params != nullptr ? params->readDescriptorProcs : nullptr;
    if (procs == nullptr || params->descriptor == nullptr
        || procs->openReadDescriptorProc == nullptr || procs->getKeyProc == nullptr
        || procs->closeReadDescriptorProc == nullptr)
        return 0;

    OXReadDescriptorToken token = procs->openReadDescriptorProc(params->descriptor, keys);
    if (token == nullptr) {
        *showDialog = params->playInfo == OX_PLAY_SHOW_DIALOG;
        return 0;
    }
    uint32_t key = 0;
    uint32_t type = 0;
    int32_t flags = 0;
    while (procs->getKeyProc(token, &key, &type, &flags)) {
        const auto it = r.byKey.find(key);
        if (it == r.byKey.end())
            continue;
        // Parameters read before the failure keep their new values, and the token is still closed
        // after the break.
        if (readBinding(it->second.get(), token, procs) != 0)
            break;
    }
    // The token is closed before the descriptor it reads from is disposed, and the record's
    // pointer is then nulled so that no disposed handle stays there. The closing code becomes the
    // result; the code of a failed readBinding is dropped.
    const int16_t code = procs->closeReadDescriptorProc(token);
    disposeHandle(params->descriptor);
    params->descriptor = nullptr;
    *showDialog = params->playInfo == OX_PLAY_SHOW_DIALOG;
    return code;
}

int16_t writeScriptingDescriptor()
{
    FilterRecord* record = hostFilterRecord();
    OXDescriptorParameters* params = record != nullptr ? record->descriptorParameters : nullptr;
    const OXWriteDescriptorProcs* procs
        = params != nullptr ? params->writeDescriptorProcs : nullptr;
    // A host without write procedures is no error, but a set that cannot open and close a
    // descriptor is.
    if (procs == nullptr)
        return 0;
    if (procs->openWriteDescriptorProc == nullptr || procs->closeWriteDescriptorProc == nullptr)
        return OX_RESULT_DESCRIPTOR_MISSING;
    OXWriteDescriptorToken token = procs->openWriteDescriptorProc();
    if (token == nullptr)
        return OX_RESULT_DESCRIPTOR_MISSING;
    // The result of writeBinding is ignored, so a value that cannot be written, such as an empty
    // text, is left out and the following keys still go in.
    for (const ScriptingBinding* b : registry().order)
        writeBinding(b, token, procs);

    // The old descriptor is given up only after a new one was opened, so the early returns above
    // leave the record unchanged. If closing yields no handle, the record ends up with null.
    disposeHandle(params->descriptor);
    params->descriptor = nullptr;
    OXHandle written = nullptr;
    procs->closeWriteDescriptorProc(token, &written);
    params->descriptor = written;
    params->recordInfo = 0;
    return 0;
}

int16_t readBinding(const ScriptingBinding* binding, OXReadDescriptorToken token,
    const OXReadDescriptorProcs* procs)
{
    if (binding == nullptr || procs == nullptr)
        return OX_RESULT_DESCRIPTOR_MISSING;
    // The group is tested first: its flag travels as a boolean, while a parameter goes by its own
    // type.
    if (binding->group != nullptr) {
        if (procs->getBooleanProc == nullptr)
            return OX_RESULT_DESCRIPTOR_MISSING;
        OXBool enabled = 0;
        const int16_t code = procs->getBooleanProc(token, &enabled);
        // A failed read leaves the group's flag as it was.
        if (code == 0)
            binding->group->setEnabled(enabled != 0);
        return code;
    }
    if (binding->parameter == nullptr)
        return OX_RESULT_DESCRIPTOR_MISSING;
    return readParameter(*binding->parameter, token, procs);
}

int16_t writeBinding(const ScriptingBinding* binding, OXWriteDescriptorToken token,
    const OXWriteDescriptorProcs* procs)
{
    if (binding == nullptr || procs == nullptr)
        return OX_RESULT_DESCRIPTOR_MISSING;
    if (binding->group != nullptr) {
        if (procs->putBooleanProc == nullptr)
            return OX_RESULT_DESCRIPTOR_MISSING;
        return procs->putBooleanProc(token, binding->key, binding->group->isEnabled() ? 1 : 0);
    }
    if (binding->parameter == nullptr)
        return OX_RESULT_DESCRIPTOR_MISSING;
    return writeParameter(*binding->parameter, binding->key, token, procs);
}

int16_t textToHandle(const std::string& text, OXHandle& handle)
{
    handle = nullptr;
    const OXHandleProcs* procs = handleProcs();
    if (text.empty() || text.size() > size_t(INT32_MAX) || procs == nullptr
        || procs->newProc == nullptr || procs->lockProc == nullptr)
        return OX_RESULT_TEXT_HANDLE;
    // The size limit above keeps this cast to a signed 32-bit size from overflowing; the text
    // "abc" asks for 3 bytes.
    OXHandle made = procs->newProc(int32_t(text.size()));
    if (made == nullptr)
        return OX_RESULT_TEXT_HANDLE;
    void* bytes = procs->lockProc(made, 0);
    if (bytes == nullptr) {
        // The caller has not received this handle yet, so it must be disposed here.
        disposeHandle(made);
        return OX_RESULT_TEXT_HANDLE;
    }
    text.copy(static_cast<char*>(bytes), text.size());
    if (procs->unlockProc != nullptr)
        procs->unlockProc(made);
    // Handed over only once the bytes are in, so after a failure the caller holds null and has
    // nothing to dispose.
    handle = made;
    return 0;
}

int16_t handleToText(OXHandle handle, std::string& text)
{
    text.clear();
    const OXHandleProcs* procs = handleProcs();
    if (handle == nullptr || procs == nullptr || procs->getSizeProc == nullptr
        || procs->lockProc == nullptr)
        return OX_RESULT_TEXT_HANDLE;
    const int32_t size = procs->getSizeProc(handle);
    // Refusing negative sizes as well as 0 keeps the cast to size_t below from turning one into a
    // huge length.
    if (size <= 0)
        return OX_RESULT_TEXT_HANDLE;
    const void* bytes = procs->lockProc(handle, 0);
    if (bytes == nullptr)
        return OX_RESULT_TEXT_HANDLE;
    // Copied by explicit length, since the bytes need not end in a terminator, and before
    // unlocking, after which the block may move.
    text.assign(static_cast<const char*>(bytes), size_t(size));
    if (procs->unlockProc != nullptr)
        procs->unlockProc(handle);
    return 0;
}

} // namespace VL
