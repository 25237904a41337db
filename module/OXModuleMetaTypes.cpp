// Qt keeps every custom meta-type it was told about (the module's queued signal arguments,
// its Q_OBJECT pointer types) as a pointer to a description that lives in the module's own
// data. A host that unloads the module and loads it again would have Qt follow those
// pointers into unmapped memory: at unload the module's types are unregistered.

#include <QMetaType>

#include <dlfcn.h>

namespace {

/// Ids handed out to custom types are consecutive from QMetaType::User; far more than the
/// module and its host register.
constexpr int kCustomTypeIds = 20000;

bool inThisModule(const void* address)
{
    Dl_info mine {};
    Dl_info theirs {};
    return dladdr(reinterpret_cast<const void*>(&inThisModule), &mine) != 0
        && dladdr(address, &theirs) != 0 && theirs.dli_fbase == mine.dli_fbase;
}

struct ModuleMetaTypes {
    ModuleMetaTypes() = default;
    ModuleMetaTypes(const ModuleMetaTypes&) = delete;
    ModuleMetaTypes& operator=(const ModuleMetaTypes&) = delete;
    ~ModuleMetaTypes()
    {
        for (int id = QMetaType::User; id < QMetaType::User + kCustomTypeIds; ++id) {
            if (!QMetaType::isRegistered(id))
                continue;
            QMetaType type(id);
            if (inThisModule(type.iface()))
                QMetaType::unregisterMetaType(type);
        }
    }
};

// Destroyed when the module is unloaded (or at exit), after everything of the module that
// could still use a type.
const ModuleMetaTypes g_metaTypes;

} // namespace
