#include "PrivateStoreEnvironment.h"

#include <QSettings>
#include <QTemporaryDir>

namespace VL::Test {

void PrivateStoreEnvironment::started()
{
    // Lives until the program ends: the last test's store is still written after it.
    static QTemporaryDir store;
    ASSERT_TRUE(store.isValid());
    for (QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, store.path());
}

} // namespace VL::Test
