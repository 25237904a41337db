// Installs the built-in row filters in the start-up of the test application, before the
// first test builds it. The test application cannot do this itself: it serves framework tests
// that do not link the filter libraries.
#include "BuiltInRowFilters.h"
#include "VLStartup.h"

namespace {

const bool installed
    = (VL::VL_SetBuiltInRowFilterRegistration(&VL::VL_RegisterBuiltInRowFilters), true);

} // namespace
