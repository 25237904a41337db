#pragma once
// The bitmaps a command works on: ordered lists of inputs and outputs that the data points
// at but does not own.
//
// Codes: VLE_BAD_ARGUMENT for counts outside 0..31 at creation, null bitmaps, indices past the end
// and bitmaps that a data spec cannot describe; VLE_NOT_IMPLEMENTED when a list already holds 32
// bitmaps.

#include "SysComponent.h"

#include <cstdint>

namespace VL {

class DIBitmap;
class IODataSpec;

/// The `IOCmdData` component interface (kind 20). Filled by one thread before a command
/// runs and only read while it runs; creation, `assign` and `fillDataSpec` take the data's
/// mutex, the other operations take no lock.
class IOCmdData : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_IO_CMD_DATA; }
    IOCmdData* clone() const override = 0;

    /// Replaces both lists with the other's.
    virtual VLE_ERROR_CODE assign(const IOCmdData& other) = 0;
    /// Null past the end.
    virtual const DIBitmap* getInput(uint32_t index) const = 0;
    virtual const DIBitmap* getOutput(uint32_t index) const = 0;
    virtual DIBitmap* getOutput(uint32_t index) = 0;
    virtual VLE_ERROR_CODE addInput(const DIBitmap* bitmap) = 0;
    virtual VLE_ERROR_CODE addOutput(DIBitmap* bitmap) = 0;
    /// Replaces entry `index`; `index` equal to the count appends.
    virtual VLE_ERROR_CODE setInput(uint32_t index, const DIBitmap* bitmap) = 0;
    virtual VLE_ERROR_CODE setOutput(uint32_t index, DIBitmap* bitmap) = 0;
    virtual int32_t getCount(bool input) const = 0;
    /// Describes the bitmaps in `spec`: their counts and pixel-format codes. 16, with
    /// `spec` left empty, when a side holds 32 bitmaps or a bitmap has no coded format.
    virtual VLE_ERROR_CODE fillDataSpec(IODataSpec& spec) const = 0;
    /// A new data spec filled by `fillDataSpec`, null when that fails; the caller
    /// disposes it.
    virtual IODataSpec* makeDataSpec() const = 0;

protected:
    IOCmdData() = default;
    IOCmdData(const IOCmdData&) = default;
    IOCmdData& operator=(const IOCmdData&) = default;
    ~IOCmdData() = default;
};

} // namespace VL
