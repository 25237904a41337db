#include "OXHelpPages_p.h"

#include "EmbeddedResourceTree.h"

// The panels' help pages as rcc's binary form, embedded by the build.
extern const unsigned char vl_ondrixpanels_rcc[];

namespace VL {

void VL_RegisterPanelHelpPages() { static const EmbeddedResourceTree pages(vl_ondrixpanels_rcc); }

} // namespace VL
