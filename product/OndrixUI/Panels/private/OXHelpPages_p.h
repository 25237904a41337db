#pragma once
// The What's-This pages of the product's panels (":/WhatsThisInfo/" + "curve settings.html",
// "generator settings.html", "working area settings.html", "rendering settings.html").

namespace VL {

/// Registers the pages' resource tree on the first call; it stays registered until the
/// library unloads. Every panel calls this when it is made, so that the Info button of its
/// own header, or of the header the central widget puts over it, finds its page. GUI thread.
void VL_RegisterPanelHelpPages();

} // namespace VL
