#pragma once
// The generator's parameter records as Qt meta-types: the product's panels and previews pass
// them through signals and slots, also queued, and by name.

#include "MasterParams.h"

#include <QMetaType>

Q_DECLARE_METATYPE(VL::Lissajous1dParams)
Q_DECLARE_METATYPE(VL::GeneratorParams)
Q_DECLARE_METATYPE(VL::MasterParams)

namespace VL {

/// Registers the three records under their qualified names. Idempotent; GUI thread.
void VL_RegisterOXMetaTypes();

} // namespace VL
