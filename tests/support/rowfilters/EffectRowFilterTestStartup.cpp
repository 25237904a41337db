// Installs the effect filters in the row-filter hook of the test application, before the first
// test builds it, as the plug-in's application registers them in its own hook.
#include "EffectRowFilters.h"
#include "VLTestApp.h"

namespace {

const bool installed
    = (VL::Test::VLTestApp::setExternalRowFilterRegistration(&VL::VL_RegisterEffectRowFilters),
        true);

} // namespace
