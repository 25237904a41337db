#pragma once

#include "DIBCmdContext.h"
#include "W_Mutex.h"

#include <cstdint>
#include <vector>

namespace VL {

class DIBitmap;
class Pixel;

/// Base of every command context. Owns its settings tree and its command data (which only
/// points at the bitmaps), and copies of the outputs saved before a masked run. The mutex
/// serialises `setIOCmdData`, `makeIODataSpec`, `setMask`, `beforeRun`, `afterRun` and
/// `cleanup`; the simple getters and setters take no lock. A context is not used again
/// after `cleanup`.
///
/// The mask is an on/off selection: where it is 0 `afterRun` gives the unprocessed pixel
/// back (from input 0 when it can serve as the reference, else from the saved outputs);
/// elsewhere the command's result stays.
class VLBaseCmdContext : public DIBCmdContext {
public:
    VLBaseCmdContext();
    VLBaseCmdContext(const VLBaseCmdContext&) = delete;
    VLBaseCmdContext& operator=(const VLBaseCmdContext&) = delete;
    /// `cleanup`, then releases the rest.
    virtual ~VLBaseCmdContext();

    /// Disposes the settings, the data and the saved outputs, clears listener and mask; 0.
    VLE_ERROR_CODE cleanup() override;

    uint32_t getCmdID() const override;
    void declareParameters() override;
    void customHook() override;
    void normalizeParameters() override;
    Settings* getSettings() const override;
    VLE_ERROR_CODE update() override;
    VLE_ERROR_CODE prepare() override;
    void setListener(EventListener* listener) override;
    EventListener* getListener() const override;
    IOCmdData* getIOCmdData() const override;
    IODataSpec* makeIODataSpec() const override;
    int32_t getInputsNum() const override;
    int32_t getOutputsNum() const override;
    const DIBitmap* getInput(uint32_t index) const override;
    DIBitmap* getOutput(uint32_t index) override;
    DIBitmap* getOutput(uint32_t index) const override;
    bool supportPartialProc() const override;
    VLE_ERROR_CODE setIOCmdData(const IOCmdData* data) override;
    int32_t getReqInputsNum() const override;
    int32_t getReqOutputsNum() const override;
    VLE_ERROR_CODE setMask(const DIBitmap* mask) override;
    const DIBitmap* getMask() const override;
    bool isMaskFull() const override;
    VLE_ERROR_CODE beforeRun(bool checkInput) override;
    VLE_ERROR_CODE afterRun() override;
    VLE_ERROR_CODE setPreviewMode(bool preview) override;
    bool getPreviewMode() const override;
    bool previewModeHint(const Size& size) const override;
    void setScaleFactor(double factor) override;
    double getScaleFactor() const override;

    /// The base context's command id: djb2 of "BaSeCOMmanD".
    static const uint32_t kBaseCmdID;

protected:
    /// Reads the stored user values over the declared defaults, for the constructors of
    /// contexts that load them; without settings or stored values the defaults stay.
    void loadStoredSettings();

private:
    /// Writes the reference pixel wherever the mask is 0 (mutex held).
    VLE_ERROR_CODE restoreUnmasked(const DIBitmap& reference, DIBitmap& output);
    void disposeSavedOutputs();

    mutable W_Mutex m_mutex;
    uint32_t m_cmdID;
    IOCmdData* m_data = nullptr;
    const DIBitmap* m_mask = nullptr;
    bool m_maskFull = true;
    bool m_referenceFromInput = true;
    std::vector<DIBitmap*> m_savedOutputs;
    EventListener* m_listener = nullptr;
    Settings* m_settings = nullptr;
    bool m_previewMode = false;
    double m_scaleFactor = 1.0;
};

} // namespace VL
