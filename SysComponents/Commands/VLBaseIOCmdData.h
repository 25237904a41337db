#pragma once

#include "IOCmdData.h"
#include "W_Mutex.h"

#include <cstdint>

namespace VL {

/// The framework's command data (kind 20): up to 32 input and 32 output bitmaps, held in
/// fixed lists so that filling the data allocates nothing.
class VLBaseIOCmdData : public IOCmdData {
public:
    static constexpr uint32_t kMaxItems = 32;
    /// Largest count a creation record may give.
    static constexpr int32_t kMaxCreateCount = 31;

    VLBaseIOCmdData() = default;
    VLBaseIOCmdData(const VLBaseIOCmdData&) = delete;
    VLBaseIOCmdData& operator=(const VLBaseIOCmdData&) = delete;

    /// From a `CCParams_IOCmdData`; a failure leaves both lists empty.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    IOCmdData* clone() const override;
    /// Empties both lists.
    VLE_ERROR_CODE cleanup() override;

    /// VLE_BAD_ARGUMENT when the other is not a VLBaseIOCmdData.
    VLE_ERROR_CODE assign(const IOCmdData& other) override;
    const DIBitmap* getInput(uint32_t index) const override;
    const DIBitmap* getOutput(uint32_t index) const override;
    DIBitmap* getOutput(uint32_t index) override;
    VLE_ERROR_CODE addInput(const DIBitmap* bitmap) override;
    VLE_ERROR_CODE addOutput(DIBitmap* bitmap) override;
    VLE_ERROR_CODE setInput(uint32_t index, const DIBitmap* bitmap) override;
    VLE_ERROR_CODE setOutput(uint32_t index, DIBitmap* bitmap) override;
    int32_t getCount(bool input) const override;
    VLE_ERROR_CODE fillDataSpec(IODataSpec& spec) const override;
    IODataSpec* makeDataSpec() const override;

    virtual ~VLBaseIOCmdData() = default;

private:
    void clearLists();

    mutable W_Mutex m_mutex;
    const DIBitmap* m_inputs[kMaxItems] = {};
    DIBitmap* m_outputs[kMaxItems] = {};
    uint32_t m_inputCount = 0;
    uint32_t m_outputCount = 0;
};

} // namespace VL
