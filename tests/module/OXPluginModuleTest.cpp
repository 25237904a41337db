// The plug-in module as a host sees it: loaded with dlopen, called through its exports,
// unloaded with dlclose. The probe twin (the same module with test-only queries) shows what
// the load sequence built; the leak check at the end of the program shows that unloading
// released it.

#include "OXHostInterface.h"
#include "OXModuleProbe.h"
#include "TestPaths.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ox_plugin_module_test {

/// A module loaded for one test; unloaded when the holder goes, unless already unloaded.
class Module {
public:
    explicit Module(const char* path)
        : m_path(path)
        , m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE(m_handle, nullptr) << dlerror();
    }
    ~Module() { unload(); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    template <class Proc> Proc symbol(const char* name) const
    {
        return m_handle ? reinterpret_cast<Proc>(dlsym(m_handle, name)) : nullptr;
    }
    void unload()
    {
        if (m_handle) {
            EXPECT_EQ(dlclose(m_handle), 0) << dlerror();
        }
        m_handle = nullptr;
    }
    /// Whether the module is still mapped, without loading it again.
    bool isMapped() const
    {
        void* again = dlopen(m_path, RTLD_NOW | RTLD_NOLOAD);
        if (again)
            dlclose(again);
        return again != nullptr;
    }

private:
    const char* m_path;
    void* m_handle;
};

/// The defined global symbols in a shared object's dynamic symbol table, with their binding.
std::map<std::string, int> exportedSymbols(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::map<std::string, int> names;
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (header.e_shoff + sections.size() * sizeof(Elf64_Shdr) > bytes.size())
        return names;
    std::memcpy(
        sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& strings = sections[section.sh_link];
        for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size;
             offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + section.sh_offset + offset, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || binding == STB_LOCAL)
                continue;
            names[bytes.data() + strings.sh_offset + symbol.st_name] = binding;
        }
    }
    return names;
}

/// Whether a decorated name belongs to namespace VL: its functions, members and variables,
/// and the vtables, type information and thunks of its classes.
bool isFrameworkSymbol(const std::string& name)
{
    std::string rest;
    for (const char* prefix : { "_ZTV", "_ZTI", "_ZTS", "_ZTT", "_ZTC", "_ZTh", "_ZTv", "_Z" }) {
        if (name.rfind(prefix, 0) == 0) {
            rest = name.substr(std::strlen(prefix));
            break;
        }
    }
    // A thunk's offsets come before the name it reaches.
    if (name.rfind("_ZTh", 0) == 0 || name.rfind("_ZTv", 0) == 0)
        rest = rest.substr(std::min(rest.size(), rest.find_first_not_of("0123456789n_")));
    return rest.rfind("N2VL", 0) == 0 || rest.rfind("NK2VL", 0) == 0;
}

TEST(OXPluginModuleTest, ExportsItsEntriesAndTheFrameworksInterfaceOnly)
{
    const std::map<std::string, int> exported = exportedSymbols(OX_PLUGIN_PATH);
    // The C entries, and the framework's classes by their decorated names: the application
    // accessor, the filter registry's lookup, the row filter's vtable and type information.
    for (const char* name : { "PluginMainDll", "InitModule", "UninitModule",
             "_ZN2VL11appInstanceEv", "_ZN2VL13findRowFilterEPKc", "_ZTVN2VL9RowFilterE",
             "_ZTIN2VL9RowFilterE", "_ZN2VL16RowFilterContext6setRowEi" })
        EXPECT_EQ(exported.count(name), 1u) << name;
    for (const auto& [name, binding] : exported) {
        const bool entry
            = name == "PluginMainDll" || name == "InitModule" || name == "UninitModule";
        EXPECT_TRUE(entry || isFrameworkSymbol(name)) << name;
        // Kept in: the product, the Qt kit, test-only entries.
        for (const char* kept : { "Ondrix", "MasterParams", "OXScripting", "VLPluginMainWnd",
                 "VLPresetManager", "VLDibView", "ForTests" })
            EXPECT_EQ(name.find(kept), std::string::npos) << name;
        // A unique symbol would keep the module loaded after dlclose.
        EXPECT_NE(binding, STB_GNU_UNIQUE) << name;
    }
    Module module(OX_PLUGIN_PATH);
    EXPECT_NE(module.symbol<OXPluginMainProc>(OX_PLUGIN_ENTRY_NAME), nullptr);
    EXPECT_NE(module.symbol<OXModuleProc>(OX_PLUGIN_INIT_NAME), nullptr);
    EXPECT_NE(module.symbol<OXModuleProc>(OX_PLUGIN_UNINIT_NAME), nullptr);
    EXPECT_NE(module.symbol<void*>("_ZN2VL13findRowFilterEPKc"), nullptr);
}

TEST(OXPluginModuleTest, UnloadingUnmapsTheModule)
{
    Module module(OX_PLUGIN_PATH);
    module.symbol<OXModuleProc>(OX_PLUGIN_INIT_NAME)();
    ASSERT_TRUE(module.isMapped());
    module.symbol<OXModuleProc>(OX_PLUGIN_UNINIT_NAME)();
    module.unload();
    // Nothing pins it: no thread, no unique symbol, no reference left behind.
    EXPECT_FALSE(module.isMapped());
}

/// A compiled-in resource's text; null when the resource does not exist.
QString resourceText(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(OXPluginModuleTest, TheKitsResourceTreeIsReadableFromLoadToUnload)
{
    const char* const paths[]
        = { ":/qss/default.qss", ":/qss/coffee.qss", ":/qss/weird.qss", ":/stylesheeteditor.ui" };
    for (const char* path : paths)
        EXPECT_FALSE(QFile::exists(QString::fromLatin1(path))) << path;
    Module module(OX_PLUGIN_PATH);
    module.symbol<OXModuleProc>(OX_PLUGIN_INIT_NAME)();
    // No window was ever opened, nor a QApplication made.
    EXPECT_EQ(resourceText(":/qss/default.qss"), QStringLiteral("/* empty stylesheet */"));
    for (const char* path : paths)
        EXPECT_FALSE(resourceText(path).isEmpty()) << path;
    module.unload();
    ASSERT_FALSE(module.isMapped());
    // Gone with the module: nothing points into its unmapped data.
    for (const char* path : paths)
        EXPECT_FALSE(QFile::exists(QString::fromLatin1(path))) << path;
}

OXModuleProbeFacts factsOf(const Module& probe)
{
    OXModuleProbeFacts facts {};
    auto query = probe.symbol<OXModuleProbeFactsProc>(OX_MODULE_PROBE_FACTS);
    EXPECT_NE(query, nullptr);
    if (query)
        query(&facts);
    return facts;
}

TEST(OXPluginModuleTest, TheFirstEntryCallRunsTheLoadSequence)
{
    struct Case {
        const char* name;
        const char* firstEntry;
    };
    for (const Case& c : { Case { "host calls InitModule", OX_PLUGIN_INIT_NAME },
             Case { "host calls PluginMainDll first", OX_PLUGIN_ENTRY_NAME } }) {
        SCOPED_TRACE(c.name);
        Module probe(OX_PROBE_PATH);
        EXPECT_EQ(factsOf(probe).loaded, 0);
        if (std::strcmp(c.firstEntry, OX_PLUGIN_INIT_NAME) == 0) {
            probe.symbol<OXModuleProc>(c.firstEntry)();
        } else {
            // Continue needs nothing of the host but its record.
            FilterRecord record {};
            intptr_t data = 0;
            int16_t result = 0;
            probe.symbol<OXPluginMainProc>(c.firstEntry)(
                OX_SELECTOR_CONTINUE, &record, &data, &result);
        }
        const OXModuleProbeFacts facts = factsOf(probe);
        EXPECT_EQ(facts.loaded, 1);
        EXPECT_EQ(facts.allocatorInstalled, 1);
        // The Qt-backed factories replaced the framework's settings factory.
        EXPECT_EQ(facts.settingsAreQt, 1);
        EXPECT_EQ(facts.mutexIsQt, 1);
        EXPECT_EQ(facts.threadIsQt, 1);
        EXPECT_EQ(facts.timeIsQt, 1);
        EXPECT_EQ(facts.lastError, 0);
        // No host record during loading: nothing came from host buffers.
        EXPECT_EQ(facts.hostBlocks, 0u);
        EXPECT_STREQ(facts.shortVersion, "1.1");
    }
}

TEST(OXPluginModuleTest, LoadingRegistersTheBuiltInRowFilters)
{
    Module probe(OX_PROBE_PATH);
    auto find = probe.symbol<OXModuleProbeFindRowFilterProc>(OX_MODULE_PROBE_FIND_ROW_FILTER);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find("Copy"), -1);
    probe.symbol<OXModuleProc>(OX_PLUGIN_INIT_NAME)();
    for (const char* name : { "Copy", "Format Converter", "Channel Splitter", "Channel Combiner",
             "Box Blur", "Gaussian Blur", "Gaussian blur priv", "Negative" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find(name), 0);
    }
    // A complete filter class that is deliberately never registered.
    EXPECT_EQ(find("Brightness/Contrast"), 22);
    EXPECT_EQ(factsOf(probe).lastError, 0);
}

TEST(OXPluginModuleTest, LoadingRegistersTheEffectFiltersWithoutGrainData)
{
    Module probe(OX_PROBE_PATH);
    auto find = probe.symbol<OXModuleProbeFindRowFilterProc>(OX_MODULE_PROBE_FIND_ROW_FILTER);
    auto make = probe.symbol<OXModuleProbeMakeRowFilterContextProc>(
        OX_MODULE_PROBE_MAKE_ROW_FILTER_CONTEXT);
    ASSERT_NE(find, nullptr);
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make("Black&White"), -1);
    probe.symbol<OXModuleProc>(OX_PLUGIN_INIT_NAME)();
    for (const char* name : { "Film Grain", "Film Grain Generator", "Black&White", "Color mapping",
             "Glow effect", "Glow effect priv", "Vignetting" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find(name), 0);
    }
    // The module supplies no "film grain data": no film grain context can be made, and the
    // next attempt fails alike.
    EXPECT_EQ(make("Film Grain"), 2);
    EXPECT_EQ(make("Film Grain"), 2);
    EXPECT_EQ(make("Black&White"), 0);
    EXPECT_EQ(make("Vignetting"), 0);
}

/// The host's suites for the holder tests: an access suite served through the basic suite
/// while a call is in progress; a call after that reaches a host whose tables have gone, and
/// is counted as late.
struct SuiteHost {
    static inline bool inCall = false;
    static inline int acquired = 0;
    static inline int released = 0;
    static inline int lateCalls = 0;
    static inline int32_t refuseWith = 0;
    static inline int pluginRef = 0;
    static inline int module = 0;
    static int32_t acquire(const char* name, int32_t version, const void** suite)
    {
        lateCalls += inCall ? 0 : 1;
        *suite = nullptr;
        if (refuseWith != 0 || std::strcmp(name, "SP Access Suite") != 0 || version != 3)
            return refuseWith != 0 ? refuseWith : -1;
        ++acquired;
        static const OXAccessSuite access { &SuiteHost::pluginAccess, &SuiteHost::accessInfo };
        *suite = &access;
        return 0;
    }
    static int32_t release(const char*, int32_t)
    {
        lateCalls += inCall ? 0 : 1;
        ++released;
        return 0;
    }
    static int32_t pluginAccess(const void* plugin, const void** result)
    {
        *result = plugin;
        return plugin == &pluginRef ? 0 : -1;
    }
    static int32_t accessInfo(const void*, OXPlatformAccessInfo* info)
    {
        *info = { &module, nullptr };
        return 0;
    }
};

TEST(OXPluginModuleTest, AHeldSuiteStaysUntilUnloadWhichForgetsItWithoutCallingTheHost)
{
    struct Case {
        const char* name;
        bool basicSuite;
        int32_t refuseWith;
        int32_t expectedCode;
        int expectedAcquires;
    };
    const Case cases[] = {
        { "the host serves the access suite", true, 0, 0, 1 },
        { "the host has no basic suite", false, 0, 4, 0 },
        { "the host refuses the suite", true, -30100, -30100, 0 },
    };
    OXBasicSuite basic { &SuiteHost::acquire, &SuiteHost::release };
    // Each case twice: loading and unloading again in the same process starts afresh.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SuiteHost::acquired = SuiteHost::released = SuiteHost::lateCalls = 0;
            SuiteHost::refuseWith = c.refuseWith;
            FilterRecord record {};
            record.sSPBasic = c.basicSuite ? &basic : nullptr;
            Module probe(OX_PROBE_PATH);
            auto handleOf
                = probe.symbol<OXModuleProbeModuleHandleProc>(OX_MODULE_PROBE_MODULE_HANDLE);
            ASSERT_NE(handleOf, nullptr);
            probe.symbol<OXModuleProc>(OX_PLUGIN_INIT_NAME)();
            for (int call = 0; call < 2; ++call) {
                int32_t code = 1;
                SuiteHost::inCall = true;
                void* handle = handleOf(&record, &SuiteHost::pluginRef, &code);
                SuiteHost::inCall = false;
                EXPECT_EQ(code, c.expectedCode);
                EXPECT_EQ(handle, c.expectedCode == 0 ? &SuiteHost::module : nullptr);
            }
            // Acquired once and held across calls.
            EXPECT_EQ(SuiteHost::acquired, c.expectedAcquires);
            probe.unload();
            EXPECT_FALSE(probe.isMapped());
            EXPECT_EQ(SuiteHost::released, 0);
            EXPECT_EQ(SuiteHost::lateCalls, 0);
        }
    }
}

/// A host's buffer procedures for the exit test: they record every call, and keep the
/// buffers, which stay the host's.
struct ExitHost {
    static inline std::map<uintptr_t, std::unique_ptr<unsigned char[]>> buffers;
    static inline uintptr_t next = 1;
    static inline int calls = 0;
    static int16_t allocate(int32_t size, OXBufferID* id)
    {
        ++calls;
        buffers[next] = std::make_unique<unsigned char[]>(size_t(size));
        *id = reinterpret_cast<OXBufferID>(next++);
        return 0;
    }
    static void* lock(OXBufferID id, OXBool)
    {
        ++calls;
        return buffers.at(reinterpret_cast<uintptr_t>(id)).get();
    }
    static void unlock(OXBufferID) { ++calls; }
    static void free(OXBufferID id)
    {
        ++calls;
        buffers.erase(reinterpret_cast<uintptr_t>(id));
    }
};

TEST(OXPluginModuleTest, UnloadingFreesHeapBlocksAndLeavesHostBuffersToTheHost)
{
    OXBufferProcs procs { &ExitHost::allocate, &ExitHost::lock, &ExitHost::unlock,
        &ExitHost::free };
    FilterRecord record {};
    record.bufferProcs = &procs;
    {
        Module probe(OX_PROBE_PATH);
        probe.symbol<OXModuleProc>(OX_PLUGIN_INIT_NAME)();
        auto allocate = probe.symbol<OXModuleProbeAllocateProc>(OX_MODULE_PROBE_ALLOCATE);
        ASSERT_NE(allocate, nullptr);
        EXPECT_EQ(allocate(&record, 3), 3);
        // A record without buffer procedures: heap blocks, which unloading must free.
        const FilterRecord bare {};
        const size_t heapBefore = factsOf(probe).heapBlocks;
        EXPECT_EQ(allocate(&bare, 2), 0);
        const OXModuleProbeFacts facts = factsOf(probe);
        EXPECT_EQ(facts.hostBlocks, 3u);
        EXPECT_EQ(facts.heapBlocks, heapBefore + 2);
        const int callsAfterTheCall = ExitHost::calls;
        probe.unload();
        EXPECT_FALSE(probe.isMapped());
        // The filter call had returned: the blocks are left to the host.
        EXPECT_EQ(ExitHost::calls, callsAfterTheCall);
        EXPECT_EQ(ExitHost::buffers.size(), 3u);
    }
    ExitHost::buffers.clear();
}

} // namespace
