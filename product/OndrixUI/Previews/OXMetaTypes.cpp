/*
 * Makes the three records known to Qt under the qualified spelling that string-based signatures
 * use.
 */
#include "OXMetaTypes.h"

namespace VL {

void VL_RegisterOXMetaTypes()
{
    qRegisterMetaType<VL::Lissajous1dParams>("VL::Lissajous1dParams");
    qRegisterMetaType<VL::GeneratorParams>("VL::GeneratorParams");
    qRegisterMetaType<VL::MasterParams>("VL::MasterParams");
}

} // namespace VL
