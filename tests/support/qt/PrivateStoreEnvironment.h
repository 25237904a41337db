#pragma once
// A widget test program's QApplication with a per-user store of its own: a temporary folder
// for both the native and the INI format, so that what the code under test remembers stays
// out of the real store and apart from test programs running side by side.

#include "QtTestEnvironment.h"

namespace VL::Test {

/// Register one per program instead of a plain `QtTestEnvironment`.
class PrivateStoreEnvironment : public QtTestEnvironment {
protected:
    void started() override;
};

} // namespace VL::Test
