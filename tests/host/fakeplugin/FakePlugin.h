#pragma once
/* A fake filter plug-in for the host's tests: it inverts the colour planes it is given (or copies
 * them when its one scripting key "Invt" says false), asks for its rectangles in square tiles,
 * records and replays that key, converts blue through the colour services at Parameters, and
 * frees what it allocates. Each fault switch makes it break
 * one rule of the interface on purpose. Written in C to prove the interface header is C. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FakePluginConfig {
    int32_t tile; /* tile side in pixels; 0 means 4 */
    int32_t useContinue; /* 1: one tile per Continue call instead of advanceState inside Start */
    int32_t selfMask; /* clear autoMask, ask for the mask and blend through it itself */
    int32_t requestMask; /* ask for the whole image's mask once, before the tiles */
    int32_t includeAlpha; /* invert the transparency plane too */
    int32_t use32Bit; /* set PluginUsing32BitCoordinates when the host offers it */
    int32_t extraKeys; /* also write and read one key of every other descriptor type */
    int32_t wholeImage; /* tile the whole image instead of filterRect */
    const char* suiteName; /* acquire (and release) this suite at Start when not null */
    int32_t suiteVersion;
    /* Faults. */
    int32_t leakHandle; /* a handle made at Start is never disposed */
    int32_t leakBuffer; /* the scratch buffer of Start is never freed */
    int32_t leaveLocked; /* the data handle stays locked after Start */
    int32_t unlockTwice; /* the data handle is unlocked once more than locked at Start */
    int32_t writePadding; /* one byte past the pixels of the first row of each output tile */
    int32_t readStaleInput; /* reads the previous tile's input after asking for the next */
    int32_t readStaleMask; /* keeps the first mask served and reads it after later calls */
    int32_t advanceInFinish; /* calls advanceState during Finish */
    int32_t askOutsideImage; /* asks for an input rectangle one pixel beyond the image */
    int32_t keepRecord; /* remembers the Start record for FakePluginUseStoredRecord */
    int32_t workerThread; /* at Start, a second thread 1: allocates and frees buffers, 2: calls
                             progressProc */
    int16_t prepareResult; /* answered by Prepare instead of preparing, when not 0 */
    int32_t scratchBytes; /* the size of Start's scratch buffer; 0 means 64 */
    int32_t readStaleScratch; /* reads the scratch buffer of Start after freeing it */
} FakePluginConfig;

typedef struct FakePluginState {
    int32_t invert; /* the value the last Start rendered with */
    int32_t playInfo; /* playInfo seen at the last Start */
    int32_t descriptorRead; /* 1 when the last Start read a descriptor */
    int32_t extraInteger;
    uint32_t extraCount;
    double extraFloat;
    char extraText[32];
    int32_t suiteFound; /* 1 when the configured suite was acquired */
    int32_t maxSpaceOffered; /* maxSpace as the last Prepare found it */
    int32_t aboutCalls;
    intptr_t aboutWindow; /* platformData->hwnd seen by About */
    int32_t continueCalls;
    int32_t workerBuffers; /* buffers the worker thread allocated and freed */
    int16_t colorResult; /* colorServices' answer for blue at the last Parameters */
    int16_t colorComponents[4]; /* blue in the document's colour space */
    int16_t badSizeResult; /* colorServices' answer for a block with a wrong size */
    uintptr_t scratchAddress; /* where the scratch buffer of the last Start lay */
} FakePluginState;

/* Resets the state and takes a copy of the configuration (null: the defaults, all 0). */
void FakePluginConfigure(const FakePluginConfig* config);
const FakePluginState* FakePluginGetState(void);
/* Uses the record kept at Start after its call returned: 0 calls its abortProc, 1 calls the
 * advanceState pointer copied during Start, 2 allocates through its bufferProcs table. */
void FakePluginUseStoredRecord(int32_t what);

#ifdef __cplusplus
}
#endif
