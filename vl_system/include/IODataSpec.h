#pragma once
// The shape of a command's inputs and outputs: how many there are and the pixel format of
// each, as 16-bit pixel-format codes. Commands and filters compare it with what they
// support before they accept a context.
//
// Codes: VLE_BAD_ARGUMENT for counts outside 0..31, invalid or code-less (indexed) formats and
// indices outside 0..count-1; VLE_NOT_READY when a stored code does not decode (a slot never set).

#include "SysComponent.h"

#include <cstdint>

namespace VL {

class PixelFormat;

/// The `IODataSpec` component interface (kind 19). Creation, assignment and format access
/// are serialised by the data spec's mutex; counts are read without a lock.
class IODataSpec : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_IO_DATA_SPEC; }
    IODataSpec* clone() const override = 0;

    /// Copies the counts and every stored code, also those beyond the counts.
    virtual VLE_ERROR_CODE assign(const IODataSpec& other) = 0;
    /// Same as `equals`.
    virtual bool isEqual(const IODataSpec& other) const = 0;
    /// Counts and all stored codes equal, also those beyond the counts.
    virtual bool equals(const IODataSpec& other) const = 0;
    virtual int32_t getCount(bool input) const = 0;
    /// VLE_BAD_ARGUMENT for 32 or more; stored codes are left as they are.
    virtual VLE_ERROR_CODE setCount(bool input, uint32_t count) = 0;
    /// Sets `out` from the code of slot `index`.
    virtual VLE_ERROR_CODE getFormat(bool input, int32_t index, PixelFormat& out) const = 0;
    /// A new pixel format for slot `index`, null on failure; the caller disposes it.
    virtual PixelFormat* getFormat(bool input, int32_t index) const = 0;
    virtual VLE_ERROR_CODE setFormat(bool input, int32_t index, const PixelFormat& format) = 0;

protected:
    IODataSpec() = default;
    IODataSpec(const IODataSpec&) = default;
    IODataSpec& operator=(const IODataSpec&) = default;
    ~IODataSpec() = default;
};

} // namespace VL
