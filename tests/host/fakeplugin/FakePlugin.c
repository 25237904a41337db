/*
 * Plays a complete filter plug-in behind PluginMainDll, which branches on the host's selector.
 * Parameters and Prepare make the two handles, Start reads the invert flag and lays out the tile
 * walk, and Finish writes the flag back as a descriptor. Tiles are processed inside Start through
 * advanceState or one per Continue call, and both ways share setTile, processTile and afterTile.
 * Configuration, results and the walk live in file statics, so a test calls FakePluginConfigure
 * first, lets the host run the selectors, then reads the state.
 */
#include "FakePlugin.h"

#include "OXHostInterface.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))
/* Packs the first character into the highest byte, so 'I', 'n', 'v', 't' gives 0x496E7674. The
   casts keep the shift by 24 in unsigned arithmetic. */
#define KEY(a, b, c, d)                                                                            \
    (((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d))

static const uint32_t kKeyInvert = KEY('I', 'n', 'v', 't');
static const uint32_t kKeyInteger = KEY('I', 'n', 't', 'g');
static const uint32_t kKeyCount = KEY('C', 'n', 't', ' ');
static const uint32_t kKeyFloat = KEY('F', 'l', 't', ' ');
static const uint32_t kKeyText = KEY('T', 'e', 'x', 't');
/* Eight bytes before the terminator, with one above 0x7F and two quotes. The space after \xe9 also
   ends the escape, which would otherwise take in any hex digits that follow. */
static const char kExtraText[] = "caf\xe9 \"x\"";

/* The data handle: a tag, then the invert flag that a repeat reuses. */
enum { kDataSize = 16, kParametersSize = 8 };

static FakePluginConfig g_config;
static FakePluginState g_state;
static FilterRecord* g_storedRecord;
static OXAdvanceStateProc g_storedAdvance;

/* The tile walk, kept between Start and the Continue calls. */
static OXRect32 g_area;
/* Corner of the tile the walk stands on. g_tileTop at or past g_area.bottom means that the walk is
   over. */
static int32_t g_tileTop, g_tileLeft;
static OXRect32 g_tile;
/* Whether the host delivered a mask; it is asked for again with every tile, since a served
 * buffer lasts only until the next advanceState. */
static int g_haveMask;
static const void* g_firstMask; /* kept only to show a stale read */

/* Zero and negative settings both give 4, so the divisions in tileCount and tileIndex never see a
   zero side. */
static int32_t tileSide(void) { return g_config.tile > 0 ? g_config.tile : 4; }

EXPORT void FakePluginConfigure(const FakePluginConfig* config)
{
    /* Clearing first is what makes a null config mean all defaults. The struct copy takes only the
       suiteName pointer, so that string must stay alive until Start has used it. */
    memset(&g_config, 0, sizeof g_config);
    if (config)
        g_config = *config;
    /* The tile walk is not reset with the state, because start sets it afresh before the first
       tile. */
    memset(&g_state, 0, sizeof g_state);
    g_storedRecord = NULL;
    g_storedAdvance = NULL;
}

EXPORT const FakePluginState* FakePluginGetState(void) { return &g_state; }

EXPORT void FakePluginUseStoredRecord(int32_t what)
{
    OXBufferID id = NULL;
    if (!g_storedRecord)
        return;
    if (what == 0)
        g_storedRecord->abortProc();
    else if (what == 1)
        g_storedAdvance();
    else
        g_storedRecord->bufferProcs->allocateProc(16, &id);
}

EXPORT void InitModule(void) { }
EXPORT void UninitModule(void) { }

/* Decides between the 32-bit and 16-bit fields. Every helper that reads or writes rectangles asks
   it, so both sides of the exchange use the same set. */
static int wide(const FilterRecord* rec)
{
    return rec->bigDocumentData && rec->bigDocumentData->PluginUsing32BitCoordinates;
}

static OXRect32 filterRect(const FilterRecord* rec)
{
    OXRect32 r;
    if (wide(rec))
        return rec->bigDocumentData->filterRect32;
    r.top = rec->filterRect.top;
    r.left = rec->filterRect.left;
    r.bottom = rec->filterRect.bottom;
    r.right = rec->filterRect.right;
    return r;
}

static OXRect32 imageRect(const FilterRecord* rec)
{
    OXRect32 r = { 0, 0, rec->imageSize.v, rec->imageSize.h };
    if (wide(rec)) {
        r.bottom = rec->bigDocumentData->imageSize32.v;
        r.right = rec->bigDocumentData->imageSize32.h;
    }
    return r;
}

/* Drops the upper bits of each edge, so it fits only coordinates within the int16_t range.
   setRects uses it only when the 32-bit fields are off. */
static OXRect16 narrow(OXRect32 r)
{
    OXRect16 n = { (int16_t)r.top, (int16_t)r.left, (int16_t)r.bottom, (int16_t)r.right };
    return n;
}

static void setRects(FilterRecord* rec, OXRect32 in, OXRect32 out, OXRect32 mask)
{
    if (wide(rec)) {
        rec->bigDocumentData->inRect32 = in;
        rec->bigDocumentData->outRect32 = out;
        rec->bigDocumentData->maskRect32 = mask;
    } else {
        rec->inRect = narrow(in);
        rec->outRect = narrow(out);
        rec->maskRect = narrow(mask);
    }
}

/* Relies on the order of the mode constants: each mode from OX_MODE_GREY16 up counts as 16 bits
   per channel. */
static int deep(const FilterRecord* rec) { return rec->imageMode >= OX_MODE_GREY16; }

/* Index of the last plane, counted from 0. A layer with 3 colour planes and transparency gives 3 -
   1 = 2, and includeAlpha raises that to 3 to take in the transparency plane. */
static int16_t hiPlane(const FilterRecord* rec)
{
    const int colour = rec->inTransparencyMask ? rec->inLayerPlanes : rec->planes;
    return (int16_t)(colour - 1 + (rec->inTransparencyMask && g_config.includeAlpha ? 1 : 0));
}

/* Makes the handles the host does not hold yet; resets their contents when `reset` is set or
 * when one of them was missing. */
static int16_t ensureHandles(FilterRecord* rec, intptr_t* data, int reset)
{
    const OXHandleProcs* h = rec->handleProcs;
    uint8_t* bytes;
    /* One missing handle sets reset for both, so a new handle is never paired with old contents. */
    if (!rec->parameters) {
        rec->parameters = h->newProc(kParametersSize);
        reset = 1;
    }
    if (!*data) {
        *data = (intptr_t)h->newProc(kDataSize);
        reset = 1;
    }
    /* If just one allocation failed, the other handle stays in its place and a later call picks it
       up instead of making it again. */
    if (!rec->parameters || !*data)
        return OX_RESULT_MEMORY;
    if (!reset)
        return OX_RESULT_OK;
    bytes = (uint8_t*)h->lockProc(rec->parameters, 1);
    memset(bytes, 0, kParametersSize);
    h->unlockProc(rec->parameters);
    bytes = (uint8_t*)h->lockProc((OXHandle)*data, 1);
    memset(bytes, 0, kDataSize);
    memcpy(bytes, "FAKE", 4);
    /* Byte 4 holds the invert flag, after the four tag bytes. It starts as 1, so a first run
       without a descriptor inverts. */
    bytes[4] = 1;
    h->unlockProc((OXHandle)*data);
    return OX_RESULT_OK;
}

/* Both depths of a mode share one colour space. RGB and every mode not listed fall to the default. */
static int16_t spaceOfMode(int16_t mode)
{
    switch (mode) {
    case OX_MODE_GREY:
    case OX_MODE_GREY16:
        return OX_SPACE_GREY;
    case OX_MODE_CMYK:
    case OX_MODE_CMYK64:
        return OX_SPACE_CMYK;
    case OX_MODE_LAB:
    case OX_MODE_LAB48:
        return OX_SPACE_LAB;
    default:
        return OX_SPACE_RGB;
    }
}

/* Asks for component 2 of an RGB colour at 255, which is pure blue, in the document's space. The
   service answers in the same block, so the components are saved before the block is used again
   with another infoSize. */
static void convertBlue(FilterRecord* rec)
{
    OXColorServicesInfo info;
    memset(&info, 0, sizeof info);
    info.infoSize = (int32_t)sizeof info;
    info.selector = OX_COLOR_SERVICES_CONVERT;
    info.sourceSpace = OX_SPACE_RGB;
    info.resultSpace = spaceOfMode(rec->imageMode);
    info.colorComponents[2] = 255;
    g_state.colorResult = rec->colorServices(&info);
    memcpy(g_state.colorComponents, info.colorComponents, sizeof info.colorComponents);
    info.infoSize = 12;
    g_state.badSizeResult = rec->colorServices(&info);
}

/* Returns the flag to render with: the descriptor's value if it has one, else the `invert` passed
   in, which start takes from the data handle. */
static int readDescriptor(FilterRecord* rec, int invert)
{
    OXDescriptorParameters* d = rec->descriptorParameters;
    /* The 0 at the end closes the key list. */
    const uint32_t keys[] = { kKeyInvert, kKeyInteger, kKeyCount, kKeyFloat, kKeyText, 0 };
    OXReadDescriptorToken token;
    uint32_t key, type;
    int32_t flags;
    g_state.playInfo = d ? d->playInfo : -1;
    g_state.descriptorRead = 0;
    /* A missing descriptor is normal, not an error: descriptorRead stays 0 and the caller's flag
       stands. */
    if (!d || !d->descriptor || !d->readDescriptorProcs)
        return invert;
    token = d->readDescriptorProcs->openReadDescriptorProc(d->descriptor, keys);
    if (!token)
        return invert;
    g_state.descriptorRead = 1;
    while (d->readDescriptorProcs->getKeyProc(token, &key, &type, &flags)) {
        if (key == kKeyInvert) {
            OXBool value = 0;
            /* A failed read leaves the flag as it was, and any nonzero value is brought down to 1. */
            if (d->readDescriptorProcs->getBooleanProc(token, &value) == 0)
                invert = value != 0;
        } else if (key == kKeyInteger) {
            d->readDescriptorProcs->getIntegerProc(token, &g_state.extraInteger);
        } else if (key == kKeyCount) {
            d->readDescriptorProcs->getCountProc(token, &g_state.extraCount);
        } else if (key == kKeyFloat) {
            d->readDescriptorProcs->getFloatProc(token, &g_state.extraFloat);
        } else if (key == kKeyText) {
            OXHandle text = NULL;
            if (d->readDescriptorProcs->getTextProc(token, &text) == 0 && text) {
                int32_t size = rec->handleProcs->getSizeProc(text);
                const char* bytes = (const char*)rec->handleProcs->lockProc(text, 0);
                /* Leaves room for the terminator in the 32-byte field: a text of 40 bytes is cut
                   to 31 and the zero goes to index 31. */
                if (size >= (int32_t)sizeof g_state.extraText)
                    size = (int32_t)sizeof g_state.extraText - 1;
                memcpy(g_state.extraText, bytes, (size_t)size);
                g_state.extraText[size] = 0;
                rec->handleProcs->unlockProc(text);
                /* The text handle handed out by getTextProc is the reader's to dispose of, once
                   its bytes are copied. */
                rec->handleProcs->disposeProc(text);
            }
        }
    }
    d->readDescriptorProcs->closeReadDescriptorProc(token);
    rec->handleProcs->disposeProc(d->descriptor);
    /* The descriptor was disposed of just above. Clearing the field keeps writeDescriptor from
       disposing of the same handle again at Finish. */
    d->descriptor = NULL;
    return invert;
}

static void writeDescriptor(FilterRecord* rec)
{
    OXDescriptorParameters* d = rec->descriptorParameters;
    OXWriteDescriptorToken token;
    OXHandle written = NULL;
    if (!d || !d->writeDescriptorProcs)
        return;
    token = d->writeDescriptorProcs->openWriteDescriptorProc();
    if (!token)
        return;
    d->writeDescriptorProcs->putBooleanProc(token, kKeyInvert, (OXBool)g_state.invert);
    if (g_config.extraKeys) {
        const double real = 0.1;
        /* The terminator is left out, so the handle's size alone, 8 bytes, tells where the text
           ends. */
        const int32_t length = (int32_t)strlen(kExtraText);
        OXHandle text = rec->handleProcs->newProc(length);
        memcpy(rec->handleProcs->lockProc(text, 0), kExtraText, (size_t)length);
        rec->handleProcs->unlockProc(text);
        d->writeDescriptorProcs->putIntegerProc(token, kKeyInteger, -7);
        /* Above 2147483647, so the value survives only if the count is carried as unsigned 32-bit. */
        d->writeDescriptorProcs->putCountProc(token, kKeyCount, 4000000000u);
        d->writeDescriptorProcs->putFloatProc(token, kKeyFloat, &real);
        d->writeDescriptorProcs->putTextProc(token, kKeyText, text);
        rec->handleProcs->disposeProc(text);
    }
    /* A descriptor still in the record is released before its field is overwritten, or its handle
       would be lost. */
    if (d->descriptor)
        rec->handleProcs->disposeProc(d->descriptor);
    d->writeDescriptorProcs->closeWriteDescriptorProc(token, &written);
    d->descriptor = written;
    d->recordInfo = 0;
}

/* Inverts (or copies) the served tile from inData into outData, through the kept mask when the
 * plug-in masks itself. */
static void processTile(FilterRecord* rec)
{
    const int bps = deep(rec) ? 2 : 1;
    /* Full scale at 16 bits is 32768, not 65535, so a value of 100 inverts to 32668. */
    const uint32_t fullScale = deep(rec) ? 32768u : 255u;
    const int planes = rec->inHiPlane - rec->inLoPlane + 1;
    const int width = g_tile.right - g_tile.left;
    const int height = g_tile.bottom - g_tile.top;
    int x, y, p;
    for (y = 0; y < height; ++y) {
        const uint8_t* in = (const uint8_t*)rec->inData + (size_t)y * (size_t)rec->inRowBytes;
        uint8_t* out = (uint8_t*)rec->outData + (size_t)y * (size_t)rec->outRowBytes;
        for (x = 0; x < width; ++x)
            for (p = 0; p < planes; ++p) {
                /* Planes are interleaved within a pixel. Pixel 2, plane 1 of 3 planes at 2 bytes
                   lies at (2 * 3 + 1) * 2 = 14. */
                const size_t at = ((size_t)x * (size_t)planes + (size_t)p) * (size_t)bps;
                uint32_t v = in[at], result;
                if (bps == 2) {
                    uint16_t w;
                    /* Copied bytewise because nothing promises that a row starts on an address
                       aligned for uint16_t. */
                    memcpy(&w, in + at, 2);
                    v = w;
                }
                result = g_state.invert ? fullScale - v : v;
                if (g_config.selfMask && g_haveMask && rec->maskData) {
                    /* The mask was asked for over the whole image, so it is indexed by image
                       position, while inData and outData begin at the tile. */
                    const uint32_t m = ((const uint8_t*)rec->maskData)[
                        (size_t)(g_tile.top + y) * (size_t)rec->maskRowBytes
                        + (size_t)(g_tile.left + x)];
                    /* Adding 127 rounds to the nearest value. With v = 200, its inverse 55 and m =
                       128 the sum is 25400 + 7040 + 127 = 32567, which gives 127. At 16 bits the
                       largest product, 32768 * 255, still fits in 32 bits. */
                    result = (v * (255 - m) + result * m + 127) / 255;
                }
                if (bps == 2) {
                    const uint16_t w = (uint16_t)result;
                    memcpy(out + at, &w, 2);
                } else {
                    out[at] = (uint8_t)result;
                }
            }
        if (g_config.writePadding && y == 0)
            out[(size_t)width * (size_t)planes * (size_t)bps] = 0;
    }
}

/* Sets the rectangles of the current tile, or empties them past the last tile. Returns 0 when
 * there is no tile left. */
static int setTile(FilterRecord* rec)
{
    const OXRect32 none = { 0, 0, 0, 0 };
    OXRect32 mask = none;
    if (g_tileTop >= g_area.bottom) {
        setRects(rec, none, none, none);
        return 0;
    }
    g_tile.top = g_tileTop;
    g_tile.left = g_tileLeft;
    /* Tiles at the lower and right edges are cut to the area: with side 4 and bottom 10, the tile
       at 8 ends at 10, not 12. */
    g_tile.bottom = g_tileTop + tileSide() < g_area.bottom ? g_tileTop + tileSide() : g_area.bottom;
    g_tile.right = g_tileLeft + tileSide() < g_area.right ? g_tileLeft + tileSide() : g_area.right;
    if (g_haveMask)
        mask = imageRect(rec);
    if (g_config.askOutsideImage) {
        OXRect32 beyond = g_tile;
        beyond.bottom = imageRect(rec).bottom + 1;
        setRects(rec, beyond, g_tile, mask);
    } else {
        setRects(rec, g_tile, g_tile, mask);
    }
    return 1;
}

/* Walks from left to right, then down a row. After the last tile it leaves g_tileTop at or below
   the area's bottom, which is the end mark that setTile, start and resume test. */
static void nextTile(void)
{
    g_tileLeft += tileSide();
    if (g_tileLeft >= g_area.right) {
        g_tileLeft = g_area.left;
        g_tileTop += tileSide();
    }
}

static int32_t tileCount(void)
{
    /* Rounds up so that a cut tile counts as one: 10 pixels with side 4 give (10 + 3) / 4 = 3. */
    const int32_t across = (g_area.right - g_area.left + tileSide() - 1) / tileSide();
    const int32_t down = (g_area.bottom - g_area.top + tileSide() - 1) / tileSide();
    return across * down;
}

/* Number of tiles before the current one. For a 10 by 10 area with side 4, the walk ends at top 12
   and left 0, giving 12 / 4 * 3 + 0 = 9, the full tile count. */
static int32_t tileIndex(void)
{
    const int32_t across = (g_area.right - g_area.left + tileSide() - 1) / tileSide();
    return (g_tileTop - g_area.top) / tileSide() * across + (g_tileLeft - g_area.left) / tileSide();
}

/* After a processed tile: progress, abort, next tile. Returns the result code. */
static int16_t afterTile(FilterRecord* rec)
{
    /* Moving on first makes tileIndex equal to the number of finished tiles, so the last report
       reaches the total. */
    nextTile();
    rec->progressProc(tileIndex() < tileCount() ? tileIndex() : tileCount(), tileCount());
    if (rec->abortProc()) {
        const OXRect32 none = { 0, 0, 0, 0 };
        /* A cancelled run leaves no rectangles behind that still ask for data. */
        setRects(rec, none, none, none);
        return OX_RESULT_USER_CANCELLED;
    }
    return OX_RESULT_OK;
}

static void scratchBuffer(FilterRecord* rec)
{
    const int32_t size = g_config.scratchBytes > 0 ? g_config.scratchBytes : 64;
    OXBufferID id = NULL;
    volatile uint8_t* bytes;
    /* A refused allocation is not an error for the run; Start simply goes on without the buffer. */
    if (rec->bufferProcs->allocateProc(size, &id) != 0)
        return;
    bytes = (volatile uint8_t*)rec->bufferProcs->lockProc(id, 1);
    memset((void*)bytes, 0, (size_t)size);
    g_state.scratchAddress = (uintptr_t)bytes;
    rec->bufferProcs->unlockProc(id);
    if (!g_config.leakBuffer)
        rec->bufferProcs->freeProc(id);
    if (g_config.readStaleScratch)
        g_state.invert += bytes[size / 2];
}

/* What a render thread does while Start waits for it. */
static void* worker(void* argument)
{
    FilterRecord* rec = (FilterRecord*)argument;
    int i;
    /* Any nonzero setting other than 2 takes the allocating loop below. */
    if (g_config.workerThread == 2) {
        rec->progressProc(1, 2);
        return NULL;
    }
    for (i = 0; i < 8; ++i) {
        OXBufferID id = NULL;
        if (rec->bufferProcs->allocateProc(256, &id) != 0)
            continue;
        memset(rec->bufferProcs->lockProc(id, 1), i, 256);
        rec->bufferProcs->unlockProc(id);
        rec->bufferProcs->freeProc(id);
        /* Counts only allocations that worked, and adds up over several Starts. It needs no lock
           because start does nothing but wait in pthread_join meanwhile. */
        ++g_state.workerBuffers;
    }
    return NULL;
}

static int16_t start(FilterRecord* rec, intptr_t* data)
{
    const OXHandleProcs* h = rec->handleProcs;
    const OXRect32 none = { 0, 0, 0, 0 };
    uint8_t* bytes;
    int16_t result = OX_RESULT_OK;

    /* Start makes no handles itself, so Parameters or Prepare must have run successfully before
       it. */
    if (!rec->parameters || !*data)
        return OX_RESULT_BAD_PARAMETERS;
    bytes = (uint8_t*)h->lockProc((OXHandle)*data, 1);
    g_state.invert = readDescriptor(rec, bytes[4]);
    /* Stores the flag that was chosen, so a later run without a descriptor repeats it. */
    bytes[4] = (uint8_t)g_state.invert;
    if (!g_config.leaveLocked)
        h->unlockProc((OXHandle)*data);
    if (g_config.unlockTwice)
        h->unlockProc((OXHandle)*data);
    if (g_config.leakHandle)
        h->newProc(10);
    if (g_config.keepRecord) {
        g_storedRecord = rec;
        g_storedAdvance = rec->advanceState;
    }
    if (g_config.suiteName) {
        const void* suite = NULL;
        g_state.suiteFound
            = rec->sSPBasic->acquireSuite(g_config.suiteName, g_config.suiteVersion, &suite) == 0
            && suite != NULL;
        /* Only a suite that was really acquired is released. */
        if (g_state.suiteFound)
            rec->sSPBasic->releaseSuite(g_config.suiteName, g_config.suiteVersion);
    }
    scratchBuffer(rec);
    if (g_config.workerThread) {
        pthread_t thread;
        if (pthread_create(&thread, NULL, worker, rec) == 0)
            pthread_join(thread, NULL);
    }

    rec->autoMask = (OXBool)!g_config.selfMask;
    rec->inLoPlane = rec->outLoPlane = 0;
    /* Input and output share one plane range, and processTile depends on this: it takes the plane
       count from the input side for both. */
    rec->inHiPlane = rec->outHiPlane = hiPlane(rec);
    g_haveMask = 0;
    g_firstMask = NULL;
    if (g_config.requestMask || g_config.selfMask) {
        /* Empty input and output rectangles make this first call ask for the mask alone. */
        setRects(rec, none, none, imageRect(rec));
        result = rec->advanceState();
        if (result != 0)
            return result;
        /* Without a delivered mask g_haveMask stays 0; setTile then asks for none and processTile
           does no blending. */
        if (rec->haveMask && rec->maskData) {
            g_haveMask = 1;
            g_firstMask = rec->maskData;
        }
    }

    g_area = g_config.wholeImage ? imageRect(rec) : filterRect(rec);
    g_tileTop = g_area.top;
    g_tileLeft = g_area.left;
    if (g_config.useContinue) {
        /* Only sets the rectangles of the first tile. Its pixels are processed by the first
           Continue call, once the host has filled the buffers. */
        setTile(rec);
        return OX_RESULT_OK;
    }
    /* Ends through this condition only when the area has no height; otherwise the test after the
       last tile returns first. */
    while (setTile(rec)) {
        const void* previousInput = rec->inData;
        result = rec->advanceState();
        if (result != 0)
            return result;
        if (g_config.readStaleInput && previousInput)
            g_state.extraInteger += *(const volatile uint8_t*)previousInput;
        if (g_config.readStaleMask && g_firstMask)
            g_state.extraInteger += *(const volatile uint8_t*)g_firstMask;
        processTile(rec);
        result = afterTile(rec);
        if (result != 0)
            return result;
        if (g_tileTop >= g_area.bottom) /* keep the last tile's rectangles for the host */
            return OX_RESULT_OK;
    }
    return OX_RESULT_OK;
}

/* Each call finishes the tile asked for before and asks for the next. With two tiles, Start sets
   the first, the first Continue processes it and sets the second, and the second Continue
   processes that and leaves the rectangles empty. */
static int16_t resume(FilterRecord* rec)
{
    const OXRect32 none = { 0, 0, 0, 0 };
    int16_t result;
    ++g_state.continueCalls;
    if (!g_config.useContinue || g_tileTop >= g_area.bottom) {
        setRects(rec, none, none, none);
        return OX_RESULT_OK;
    }
    processTile(rec);
    result = afterTile(rec);
    if (result != 0)
        return result;
    setTile(rec);
    return OX_RESULT_OK;
}

EXPORT void PluginMainDll(int16_t selector, void* record, intptr_t* data, int16_t* result)
{
    FilterRecord* rec = (FilterRecord*)record;
    /* About passes another record type, so it is handled before any FilterRecord field is touched,
       and *result is left alone. */
    if (selector == OX_SELECTOR_ABOUT) {
        const AboutRecord* about = (const AboutRecord*)record;
        ++g_state.aboutCalls;
        g_state.aboutWindow = about->platformData ? about->platformData->hwnd : -1;
        return;
    }
    /* Selectors outside the range return with nothing changed. The test relies on Parameters being
       the lowest and Finish the highest constant. */
    if (selector < OX_SELECTOR_PARAMETERS || selector > OX_SELECTOR_FINISH)
        return;
    /* Done on every call before the branch, so that wide gives the same answer in all the
       handlers. */
    if (g_config.use32Bit && rec->bigDocumentData)
        rec->bigDocumentData->PluginUsing32BitCoordinates = 1;
    switch (selector) {
    case OX_SELECTOR_PARAMETERS:
        *result = ensureHandles(rec, data, 1);
        convertBlue(rec);
        break;
    case OX_SELECTOR_PREPARE:
        if (g_config.prepareResult != 0) {
            *result = g_config.prepareResult;
            break;
        }
        /* Recorded before the limit below lowers the field, so the test sees the host's own offer. */
        g_state.maxSpaceOffered = rec->maxSpace;
        *result = ensureHandles(rec, data, 0);
        rec->bufferSpace = 0;
        /* Takes at most 1048576 bytes; a smaller offer is left as it is. */
        if (rec->maxSpace > (1 << 20))
            rec->maxSpace = 1 << 20;
        break;
    case OX_SELECTOR_START:
        *result = start(rec, data);
        break;
    case OX_SELECTOR_CONTINUE:
        *result = resume(rec);
        break;
    case OX_SELECTOR_FINISH:
        writeDescriptor(rec);
        if (g_config.advanceInFinish)
            *result = rec->advanceState();
        break;
    default:
        break;
    }
}
