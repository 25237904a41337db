#pragma once
// Bringing a settings tree read from a preset file back to the structure of the tree it is
// applied to, so that applying it never replaces nodes the controls hold.

namespace VL {

class Settings;

/// Gives `node` the child counts of `reference` under every id the reference uses,
/// recursively: missing children are cloned from the reference, extra ones removed.
void VL_MatchSettingsStructure(Settings& node, const Settings& reference);

} // namespace VL
