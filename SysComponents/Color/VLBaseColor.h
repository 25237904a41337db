#pragma once

#include "Color.h"

namespace VL {

/// The `Color` component (kind 7): no data; creation accepts any colour record and keeps
/// nothing of it.
class VLBaseColor : public Color {
public:
    VLBaseColor() = default;
    virtual ~VLBaseColor() = default;

    VLE_SYS_COMPONENT id() const override;
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    SysComponent* clone() const override;
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE toString(char*& text) const override;
    VLE_ERROR_CODE fromString(const char* text) override;
    VLE_ERROR_CODE copy(const Color& other) override;
};

} // namespace VL
