#pragma once

#include "SysComponent.h"

namespace VL {

/// The colour component interface. It has no behaviour yet: colours travel as TRgbQuad
/// values; the component only keeps its registry slot.
class Color : public SysComponent {
public:
    virtual VLE_ERROR_CODE copy(const Color& other) = 0;

protected:
    Color() = default;
    Color(const Color&) = default;
    Color& operator=(const Color&) = default;
    ~Color() = default;
};

} // namespace VL
