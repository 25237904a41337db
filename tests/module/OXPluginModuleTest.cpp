// The plug-in module as a host sees it: loaded with dlopen, called through its exports,
// unloaded with dlclose. The probe twin (the same module with test-only queries) shows what
// the load sequence built; the leak check at the end of the program shows that unloading
// released it.

#include "OXHostInterface.h"
#include "OXModuleProbe.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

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

/// Names of the defined global symbols in a shared object's dynamic symbol table.
std::set<std::string> exportedSymbols(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::set<std::string> names;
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
            names.insert(bytes.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

TEST(OXPluginModuleTest, ExportsItsThreeEntriesAndNothingElse)
{
    const std::set<std::string> expected { "PluginMainDll", "InitModule", "UninitModule" };
    EXPECT_EQ(exportedSymbols(OX_PLUGIN_PATH), expected);
    Module module(OX_PLUGIN_PATH);
    EXPECT_NE(module.symbol<OXPluginMainProc>(OX_PLUGIN_ENTRY_NAME), nullptr);
    EXPECT_NE(module.symbol<OXModuleProc>(OX_PLUGIN_INIT_NAME), nullptr);
    EXPECT_NE(module.symbol<OXModuleProc>(OX_PLUGIN_UNINIT_NAME), nullptr);
    // The framework stays inside: `VL::appInstance()` is not reachable.
    EXPECT_EQ(module.symbol<void*>("_ZN2VL11appInstanceEv"), nullptr);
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
