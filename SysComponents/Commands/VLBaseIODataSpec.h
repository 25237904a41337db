#pragma once

#include "IODataSpec.h"
#include "W_Mutex.h"

#include <cstdint>

namespace VL {

/// The framework's data spec (kind 19): two counts and 32 code slots per side,
/// kept as one block that `clone`, `assign` and `equals` copy and compare whole.
class VLBaseIODataSpec : public IODataSpec {
public:
    static constexpr uint32_t kSlots = 32;
    /// Largest count a data spec records.
    static constexpr uint32_t kMaxCount = kSlots - 1;

    VLBaseIODataSpec() = default;
    VLBaseIODataSpec(const VLBaseIODataSpec&) = delete;
    VLBaseIODataSpec& operator=(const VLBaseIODataSpec&) = delete;

    /// From a `CCParams_IODataSpec`; a failure leaves the data spec empty.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    IODataSpec* clone() const override;
    /// Zeroes the counts and codes.
    VLE_ERROR_CODE cleanup() override;

    /// VLE_BAD_ARGUMENT when the other is not a VLBaseIODataSpec.
    VLE_ERROR_CODE assign(const IODataSpec& other) override;
    bool isEqual(const IODataSpec& other) const override;
    /// False when the other is not a VLBaseIODataSpec.
    bool equals(const IODataSpec& other) const override;
    int32_t getCount(bool input) const override;
    VLE_ERROR_CODE setCount(bool input, uint32_t count) override;
    VLE_ERROR_CODE getFormat(bool input, int32_t index, PixelFormat& out) const override;
    PixelFormat* getFormat(bool input, int32_t index) const override;
    VLE_ERROR_CODE setFormat(bool input, int32_t index, const PixelFormat& format) override;

    virtual ~VLBaseIODataSpec() = default;

private:
    struct Block {
        uint16_t inputCount = 0;
        uint16_t outputCount = 0;
        uint16_t inputCodes[kSlots] = {};
        uint16_t outputCodes[kSlots] = {};
    };

    /// The block under this data spec's lock.
    Block snapshot() const;

    mutable W_Mutex m_mutex;
    Block m_block;
};

} // namespace VL
