/*
 * Creates single-input, single-output data specs and, when keeping, records them for release at
 * destruction.
 */
#include "IODataSpecGenerator.h"

#include "IODataSpec.h"
#include "VLCreate.h"

namespace VL {

IODataSpecGenerator::IODataSpecGenerator(bool keep)
    : m_keep(keep)
{
}

IODataSpecGenerator::~IODataSpecGenerator() { m_made.clear(true); }

IODataSpec* IODataSpecGenerator::generate(const PixelFormat* input, const PixelFormat* output)
{
    IODataSpec* spec = VL_CreateIODataSpec(&input, &output, 1, 1);
    if (m_keep && spec != nullptr) {
        // Until recorded, the spec has no owner, so a throwing addComponent would leak it.
        try {
            m_made.addComponent(spec);
        } catch (...) {
            VL_DisposeComponent(spec);
            throw;
        }
    }
    return spec;
}

} // namespace VL
