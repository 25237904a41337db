#pragma once
/* Test-only queries of the probe twin of the plug-in module: the same module with these
 * exports added, so that a test program can look inside after loading it. */

#include "OXHostInterface.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the module's load sequence has built. All zero until the sequence has run. */
typedef struct OXModuleProbeFacts {
    int32_t loaded; /* the module handle is stored: the last step of loading */
    int32_t allocatorInstalled; /* the memory manager allocates through the host allocator */
    int32_t settingsAreQt, mutexIsQt, threadIsQt, timeIsQt; /* what the registry makes */
    int32_t lastError; /* the application's last error */
    size_t hostBlocks, heapBlocks; /* blocks outstanding in the host allocator */
    char shortVersion[16]; /* the application's short version text */
} OXModuleProbeFacts;

typedef void (*OXModuleProbeFactsProc)(OXModuleProbeFacts* facts);
/* Inside a filter call with `record`, allocates `count` framework blocks of 64 bytes through
 * the application's memory manager and keeps them until the module is unloaded; answers how
 * many came from the host. Nothing (-1) before loading. */
typedef int32_t (*OXModuleProbeAllocateProc)(const FilterRecord* record, int32_t count);

/* 0 when the module's row-filter registry knows `name`, else the lookup's error code; -1
 * before loading. */
typedef int32_t (*OXModuleProbeFindRowFilterProc)(const char* name);

/* 0 when a context of the registered filter `name` can be made (it is freed again), else the
 * error code it fails with; -1 before loading. */
typedef int32_t (*OXModuleProbeMakeRowFilterContextProc)(const char* name);

/* Inside a host call with `record`, the module handle that the host's access suite gives for
 * the plug-in reference `pluginRef`; null with the failure's code in `code` (0 on success).
 * Null and -1 before loading. */
typedef void* (*OXModuleProbeModuleHandleProc)(
    FilterRecord* record, const void* pluginRef, int32_t* code);

#define OX_MODULE_PROBE_MODULE_HANDLE "OXModuleProbe_moduleHandleInCall"
#define OX_MODULE_PROBE_FACTS "OXModuleProbe_facts"
#define OX_MODULE_PROBE_MAKE_ROW_FILTER_CONTEXT "OXModuleProbe_makeRowFilterContext"
#define OX_MODULE_PROBE_FIND_ROW_FILTER "OXModuleProbe_findRowFilter"
#define OX_MODULE_PROBE_ALLOCATE "OXModuleProbe_allocateInFilterCall"

#ifdef __cplusplus
}
#endif
