#include "OXHostPlugin.h"

#include "OXHostFiles.h"

#include <QFileInfo>

#include <dlfcn.h>

OXHostPlugin::~OXHostPlugin() { unload(); }

bool OXHostPlugin::load(const std::string& path, std::string& error)
{
    unload();
    // A name with a slash is the file itself, opened by dlopen: a FIFO would stop it there, a
    // device never end. (A bare name is looked up in the library path, not here.)
    if (path.find('/') != std::string::npos) {
        if (const QString problem = oxhostInputKindProblem(QString::fromStdString(path));
            !problem.isEmpty()) {
            error = "cannot load the plug-in " + path + ": " + problem.toStdString();
            return false;
        }
    }
    // RTLD_LOCAL: the plug-in's symbols stay its own, as they would in a host that loads many.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* dlWhy = dlerror();
        std::string why = dlWhy ? dlWhy : "unknown error";
        const QString file = QString::fromStdString(path);
        // dlopen looks a name without a slash up in the library path only: the file's own
        // problem is asked for where the name is a path.
        if (path.find('/') != std::string::npos) {
            if (const QString problem = oxhostReadProblem(file); !problem.isEmpty())
                why = problem.toStdString();
        } else if (QFileInfo::exists(file)) {
            why += "; a name without a slash is looked up in the library path: ./" + path
                + " names the file in this folder";
        }
        error = "cannot load the plug-in " + path + ": " + why;
        return false;
    }
    void* entry = dlsym(module, OX_PLUGIN_ENTRY_NAME);
    if (!entry) {
        error = "the plug-in " + path + " exports no " OX_PLUGIN_ENTRY_NAME;
        dlclose(module);
        return false;
    }
    m_module = module;
    m_entry = reinterpret_cast<OXPluginMainProc>(entry);
    if (auto init = reinterpret_cast<OXModuleProc>(symbol(OX_PLUGIN_INIT_NAME)))
        init();
    return true;
}

void OXHostPlugin::unload()
{
    if (!m_module)
        return;
    if (auto uninit = reinterpret_cast<OXModuleProc>(symbol(OX_PLUGIN_UNINIT_NAME)))
        uninit();
    dlclose(m_module);
    m_module = nullptr;
    m_entry = nullptr;
}

void* OXHostPlugin::symbol(const char* name) const
{
    return m_module ? dlsym(m_module, name) : nullptr;
}
