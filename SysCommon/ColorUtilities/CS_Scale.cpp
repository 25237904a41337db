#include "CS_Scale.h"

#include "CS_Depth_p.h"

namespace VL {

namespace {

    struct ClampTable {
        uint8_t entries[512];

        ClampTable()
        {
            for (int i = 0; i < 512; ++i) {
                const int v = i - 128;
                entries[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
        }
    };

    // A function-local static: built once by whichever thread gets here first, including a
    // conversion that runs before start-up has built the tables.
    const ClampTable& theClampTable()
    {
        static const ClampTable table;
        return table;
    }

} // namespace

const uint8_t* cs::clampTable() { return theClampTable().entries; }

uint8_t VL_ClampFF(int32_t i) { return cs::clampFF(cs::clampTable(), i); }

void initClampTable() { theClampTable(); }

void VL_InitColorSpaceTables()
{
    initClampTable();
    initYCbCrTables();
}

} // namespace VL
