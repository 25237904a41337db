/*
 * Walks two settings trees side by side and adjusts the children of the first to those of the
 * second. Nodes present in both are kept and descended into; identifiers that only the first tree
 * uses are left alone.
 */
#include "SettingsStructure.h"

#include "Settings.h"
#include "VLBaseApp.h"

#include <set>

namespace VL {

void VL_MatchSettingsStructure(Settings& node, const Settings& reference)
{
    // Siblings may share an identifier; the set makes each one handled once.
    std::set<int> ids;
    for (const Settings* c = reference.getNextChild(nullptr); c; c = reference.getNextChild(c))
        ids.insert(c->getId());
    for (const int id : ids) {
        const int wanted = reference.getChildCount(id);
        while (node.getChildCount(id) > wanted) {
            // With 5 children and 3 wanted, index 3 is removed twice. A refused removal leaves the
            // count unchanged, so the loop must stop.
            if (node.removeChild(id, wanted) != VLE_SUCCESS)
                break;
        }
        for (int i = 0; i < wanted; ++i) {
            const Settings* model = reference.getChild(id, i);
            Settings* own = node.getChild(id, i);
            if (own) {
                VL_MatchSettingsStructure(*own, *model);
                continue;
            }
            Settings* clone = model->clone();
            if (!clone)
                break;
            if (node.addChild(id, model->getKey(), clone) != VLE_SUCCESS) {
                // A clone that was not added still belongs to this function.
                VL_IgnoreError(appInstance()->dispose(clone),
                    "a stopped application has nothing left to give back to");
                break;
            }
        }
    }
}

} // namespace VL
