#pragma once
/* The host image editor's filter interface as the plug-in and the stand-in host `oxhost` use it:
 * the records the host hands over, the procedures it offers, the selectors, result codes, image
 * modes and colour spaces. C-compatible; fixed-width types only.
 *
 * Rules for the whole header:
 * - Result codes are int16_t (0 = success) unless a procedure says otherwise.
 * - Rectangles are (top, left, bottom, right); bottom and right are exclusive. A rectangle with
 *   bottom <= top or right <= left is empty.
 * - 16-bit samples run 0..32768, 8-bit samples 0..255. Data buffers hold the planes of a pixel
 *   interleaved, from the low plane to the high plane; rows are `rowBytes` apart and may be
 *   padded beyond the pixels.
 * - A handle, a buffer id and a descriptor token are opaque: only the host's procedures may
 *   look inside them.
 * - The filter record is packed to 4 bytes; every other structure is naturally aligned.
 * - Records and procedure tables are valid only during the selector call that handed them over.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define OX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define OX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

typedef uint8_t OXBool;

typedef struct OXHandleOpaque* OXHandle;
typedef struct OXBufferOpaque* OXBufferID;
typedef struct OXReadTokenOpaque* OXReadDescriptorToken;
typedef struct OXWriteTokenOpaque* OXWriteDescriptorToken;

/* Selectors of `PluginMainDll`. */
enum {
    OX_SELECTOR_ABOUT = 0,
    OX_SELECTOR_PARAMETERS = 1,
    OX_SELECTOR_PREPARE = 2,
    OX_SELECTOR_START = 3,
    OX_SELECTOR_CONTINUE = 4,
    OX_SELECTOR_FINISH = 5
};

/* Result codes. */
enum {
    OX_RESULT_OK = 0,
    OX_RESULT_MEMORY = -108,
    OX_RESULT_USER_CANCELLED = -128,
    OX_RESULT_BAD_PARAMETERS = -30100,
    OX_RESULT_BAD_MODE = -30101,
    /* Scripting codes; they stay inside the plug-in. */
    OX_RESULT_DESCRIPTOR_MISSING = -1715,
    OX_RESULT_TEXT_HANDLE = -30900
};

/* Image modes (`imageMode`). */
enum {
    OX_MODE_BITMAP = 0,
    OX_MODE_GREY = 1,
    OX_MODE_INDEXED = 2,
    OX_MODE_RGB = 3,
    OX_MODE_CMYK = 4,
    OX_MODE_HSL = 5,
    OX_MODE_HSB = 6,
    OX_MODE_MULTICHANNEL = 7,
    OX_MODE_DUOTONE = 8,
    OX_MODE_LAB = 9,
    OX_MODE_GREY16 = 10,
    OX_MODE_RGB48 = 11,
    OX_MODE_LAB48 = 12,
    OX_MODE_CMYK64 = 13,
    OX_MODE_DEEP_MULTICHANNEL = 14,
    OX_MODE_DUOTONE16 = 15,
    OX_MODE_RGB96 = 16,
    OX_MODE_GREY32 = 17
};

/* Colour spaces of the colour services. */
enum {
    OX_SPACE_CHOSEN_BY_USER = -1,
    OX_SPACE_RGB = 0,
    OX_SPACE_HSB = 1,
    OX_SPACE_CMYK = 2,
    OX_SPACE_LAB = 3,
    OX_SPACE_GREY = 4,
    OX_SPACE_HSL = 5
};

/* Colour-services selectors. */
enum { OX_COLOR_SERVICES_CONVERT = 1 };

/* `playInfo` values: whether a replay wants the plug-in's dialog. */
enum { OX_PLAY_NO_DIALOG = 0, OX_PLAY_SHOW_DIALOG = 1 };

/* Value types that the descriptor procedures report from `getKeyProc`. */
enum {
    OX_DESCRIPTOR_INTEGER = 1,
    OX_DESCRIPTOR_COUNT = 2,
    OX_DESCRIPTOR_FLOAT = 3,
    OX_DESCRIPTOR_BOOLEAN = 4,
    OX_DESCRIPTOR_TEXT = 5
};

typedef struct OXRect16 {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} OXRect16;

typedef struct OXRect32 {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
} OXRect32;

/* Image size: v is the height (rows), h the width (columns). */
typedef struct OXPoint16 {
    int16_t v;
    int16_t h;
} OXPoint16;

typedef struct OXPoint32 {
    int32_t v;
    int32_t h;
} OXPoint32;

/* First member: the host's window, parent of any dialog the plug-in shows. */
typedef struct OXPlatformData {
    intptr_t hwnd;
} OXPlatformData;

/* Handle procedures. `newProc` gives null when the size cannot be allocated; `lockProc` gives
 * null when the handle cannot be locked; the contents stay put while the handle is locked. */
typedef OXHandle (*OXNewHandleProc)(int32_t size);
typedef void (*OXDisposeHandleProc)(OXHandle handle);
typedef int32_t (*OXGetHandleSizeProc)(OXHandle handle);
typedef void* (*OXLockHandleProc)(OXHandle handle, OXBool moveHigh);
typedef void (*OXUnlockHandleProc)(OXHandle handle);

typedef struct OXHandleProcs {
    OXNewHandleProc newProc;
    OXDisposeHandleProc disposeProc;
    OXGetHandleSizeProc getSizeProc;
    OXLockHandleProc lockProc;
    OXUnlockHandleProc unlockProc;
} OXHandleProcs;

/* Buffer procedures. `allocateProc` answers 0 and a non-null id on success. They may be called
 * from any thread while a selector call is in progress. */
typedef int16_t (*OXAllocateBufferProc)(int32_t size, OXBufferID* bufferID);
typedef void* (*OXLockBufferProc)(OXBufferID bufferID, OXBool moveHigh);
typedef void (*OXUnlockBufferProc)(OXBufferID bufferID);
typedef void (*OXFreeBufferProc)(OXBufferID bufferID);

typedef struct OXBufferProcs {
    OXAllocateBufferProc allocateProc;
    OXLockBufferProc lockProc;
    OXUnlockBufferProc unlockProc;
    OXFreeBufferProc freeProc;
} OXBufferProcs;

/* Descriptor read procedures. The key array ends with 0. `getKeyProc` moves to the next item and
 * answers false at the end; the get procedures read the item it moved to. A text comes back as
 * a new handle that the caller disposes. `closeReadDescriptorProc` answers the token's code. */
typedef OXReadDescriptorToken (*OXOpenReadDescriptorProc)(
    OXHandle descriptor, const uint32_t* keyArray);
typedef int16_t (*OXCloseReadDescriptorProc)(OXReadDescriptorToken token);
typedef OXBool (*OXGetKeyProc)(
    OXReadDescriptorToken token, uint32_t* key, uint32_t* type, int32_t* flags);
typedef int16_t (*OXGetIntegerProc)(OXReadDescriptorToken token, int32_t* value);
typedef int16_t (*OXGetCountProc)(OXReadDescriptorToken token, uint32_t* value);
typedef int16_t (*OXGetFloatProc)(OXReadDescriptorToken token, double* value);
typedef int16_t (*OXGetBooleanProc)(OXReadDescriptorToken token, OXBool* value);
typedef int16_t (*OXGetTextProc)(OXReadDescriptorToken token, OXHandle* value);

typedef struct OXReadDescriptorProcs {
    OXOpenReadDescriptorProc openReadDescriptorProc;
    OXCloseReadDescriptorProc closeReadDescriptorProc;
    OXGetKeyProc getKeyProc;
    OXGetIntegerProc getIntegerProc;
    OXGetCountProc getCountProc;
    OXGetFloatProc getFloatProc;
    OXGetBooleanProc getBooleanProc;
    OXGetTextProc getTextProc;
} OXReadDescriptorProcs;

/* Descriptor write procedures. `putTextProc` copies the handle's bytes; the caller keeps and
 * disposes the handle. `closeWriteDescriptorProc` gives the new descriptor as a handle. */
typedef OXWriteDescriptorToken (*OXOpenWriteDescriptorProc)(void);
typedef int16_t (*OXCloseWriteDescriptorProc)(OXWriteDescriptorToken token, OXHandle* descriptor);
typedef int16_t (*OXPutIntegerProc)(OXWriteDescriptorToken token, uint32_t key, int32_t value);
typedef int16_t (*OXPutCountProc)(OXWriteDescriptorToken token, uint32_t key, uint32_t value);
typedef int16_t (*OXPutFloatProc)(OXWriteDescriptorToken token, uint32_t key, const double* value);
typedef int16_t (*OXPutBooleanProc)(OXWriteDescriptorToken token, uint32_t key, OXBool value);
typedef int16_t (*OXPutTextProc)(OXWriteDescriptorToken token, uint32_t key, OXHandle value);

typedef struct OXWriteDescriptorProcs {
    OXOpenWriteDescriptorProc openWriteDescriptorProc;
    OXCloseWriteDescriptorProc closeWriteDescriptorProc;
    OXPutIntegerProc putIntegerProc;
    OXPutCountProc putCountProc;
    OXPutFloatProc putFloatProc;
    OXPutBooleanProc putBooleanProc;
    OXPutTextProc putTextProc;
} OXWriteDescriptorProcs;

/* Scripting: `playInfo` says whether a replay wants the dialog (1) or not (0); `descriptor` is
 * the recorded descriptor at Start (the plug-in disposes it after reading) and the new one at
 * Finish; the plug-in writes 0 into `recordInfo`. */
typedef struct OXDescriptorParameters {
    int32_t playInfo;
    int32_t recordInfo;
    OXHandle descriptor;
    OXReadDescriptorProcs* readDescriptorProcs;
    OXWriteDescriptorProcs* writeDescriptorProcs;
} OXDescriptorParameters;

/* Colour services. `infoSize` must be sizeof(OXColorServicesInfo) (56); with selector
 * OX_COLOR_SERVICES_CONVERT the four components (8-bit values) are converted in place from
 * `sourceSpace` to `resultSpace`. Fields not named here are 0. */
typedef struct OXColorServicesInfo {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    int16_t colorComponents[4];
    void* reserved[4];
} OXColorServicesInfo;

/* Basic suite: `acquireSuite` answers 0 and the suite, or non-zero and null when the host has
 * no such suite; every acquired suite is released once. */
typedef int32_t (*OXAcquireSuiteProc)(const char* name, int32_t version, const void** suite);
typedef int32_t (*OXReleaseSuiteProc)(const char* name, int32_t version);

typedef struct OXBasicSuite {
    OXAcquireSuiteProc acquireSuite;
    OXReleaseSuiteProc releaseSuite;
} OXBasicSuite;

/* The access suite, reached through the basic suite by the name and version below: the access
 * of the plug-in that the host's reference names, then the platform's module handles behind an
 * access. Both answer 0 on success. `resourceAccess` is the module that holds the plug-in's
 * resources when that is another one, else null. */
typedef struct OXPlatformAccessInfo {
    void* defaultAccess;
    void* resourceAccess;
} OXPlatformAccessInfo;

typedef int32_t (*OXGetPluginAccessProc)(const void* plugin, const void** access);
typedef int32_t (*OXGetAccessInfoProc)(const void* access, OXPlatformAccessInfo* info);

typedef struct OXAccessSuite {
    OXGetPluginAccessProc getPluginAccess;
    OXGetAccessInfoProc getAccessInfo;
} OXAccessSuite;

#define OX_ACCESS_SUITE_NAME "SP Access Suite"
#define OX_ACCESS_SUITE_VERSION 3

/* The 32-bit coordinates. The plug-in sets `PluginUsing32BitCoordinates` to 1 in every call;
 * the host then takes the rectangles from the 32-bit fields. */
typedef struct BigDocumentStruct {
    int32_t PluginUsing32BitCoordinates;
    OXPoint32 imageSize32;
    OXRect32 filterRect32;
    OXRect32 inRect32;
    OXRect32 outRect32;
    OXRect32 maskRect32;
} BigDocumentStruct;

typedef int16_t (*OXAdvanceStateProc)(void);
typedef void (*OXProgressProc)(int32_t done, int32_t total);
typedef OXBool (*OXAbortProc)(void);
typedef int16_t (*OXColorServicesProc)(OXColorServicesInfo* info);

#pragma pack(push, 4)

/* The filter record: one per filter run, handed to every selector but About. Host-written
 * fields come first, then the fields the plug-in writes. Pointers sit at multiples of 8 so
 * that they stay naturally aligned inside the packed record. */
typedef struct FilterRecord {
    /* Offered by the host. */
    OXAdvanceStateProc advanceState;
    OXProgressProc progressProc;
    OXAbortProc abortProc;
    OXColorServicesProc colorServices;
    OXHandleProcs* handleProcs;
    OXBufferProcs* bufferProcs;
    OXDescriptorParameters* descriptorParameters;
    OXBasicSuite* sSPBasic;
    BigDocumentStruct* bigDocumentData;
    OXPlatformData* platformData;

    /* Data served by `advanceState` (null for an empty rectangle). */
    void* inData;
    void* outData;
    void* maskData;
    int32_t inRowBytes;
    int32_t outRowBytes;
    int32_t maskRowBytes;

    /* The document. */
    int16_t imageMode;
    int16_t planes;
    OXPoint16 imageSize;
    OXRect16 filterRect;
    int16_t inLayerPlanes;
    int16_t inTransparencyMask;
    OXBool isFloating;
    OXBool haveMask;
    uint8_t backColor[4];

    /* Memory: the host offers `maxSpace` bytes; Prepare may lower it and states `bufferSpace`. */
    int32_t maxSpace;
    int32_t bufferSpace;

    /* Written by the plug-in. */
    OXHandle parameters;
    OXRect16 inRect;
    OXRect16 outRect;
    OXRect16 maskRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    int16_t outLoPlane;
    int16_t outHiPlane;
    OXBool autoMask;
} FilterRecord;

#pragma pack(pop)

/* The record of the About selector. */
typedef struct AboutRecord {
    OXPlatformData* platformData;
    OXBasicSuite* sSPBasic;
} AboutRecord;

/* The plug-in's entry: selector, record (`FilterRecord*`, or `AboutRecord*` for About), the
 * pointer-sized data the host keeps for the plug-in between calls, and the result code. */
typedef void (*OXPluginMainProc)(int16_t selector, void* record, intptr_t* data, int16_t* result);
typedef void (*OXModuleProc)(void);

#define OX_PLUGIN_ENTRY_NAME "PluginMainDll"
#define OX_PLUGIN_INIT_NAME "InitModule"
#define OX_PLUGIN_UNINIT_NAME "UninitModule"

OX_STATIC_ASSERT(sizeof(OXColorServicesInfo) == 56 || sizeof(void*) != 8,
    "the colour-services block is 56 bytes on 64-bit platforms");
OX_STATIC_ASSERT(offsetof(FilterRecord, parameters) % sizeof(void*) == 0,
    "pointers of the filter record stay naturally aligned");
OX_STATIC_ASSERT(offsetof(FilterRecord, inData) % sizeof(void*) == 0,
    "pointers of the filter record stay naturally aligned");

#ifdef __cplusplus
}
#endif
