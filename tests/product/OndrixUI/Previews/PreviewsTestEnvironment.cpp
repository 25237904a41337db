// The program's one QApplication, and what ThreadSanitizer leaves out.

#include "QtTestEnvironment.h"

#if defined(__SANITIZE_THREAD__)
// Qt is not built for ThreadSanitizer: a queued signal's event is allocated on the sending
// thread and freed on the receiving one, and painting an image hands rows to Qt's pooled
// threads, all under Qt's own, unseen locking. Memory calls made inside Qt are left out; the
// code under test stays checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so\ncalled_from_lib:libQt6Gui.so\n"
           "called_from_lib:libQt6Widgets.so\n";
}
#endif

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new VL::Test::QtTestEnvironment);

} // namespace
