#pragma once

#include <functional>

namespace quorvel {

class KelvPanelRoot;
class KelvSessionScene;

namespace KelvScenePages {

/// Registers the army camps and advancements tabs with the session screen and fills the screen's hooks for the
/// mercenary camp, dig site, field hospital and select-territory dialogs.
void Install();

/// What the tabs and their dialogs see of the screen; made once per screen and kept with it.
KelvPanelRoot& RootOf(KelvSessionScene& scene);

/// Dialogs that other folders make; unfilled, the player is told they are not available.
struct Openers {
    std::function<void(KelvSessionScene&)> ModifierBreakdown;
    std::function<void(KelvSessionScene&)> LevelStats;
};
Openers& OtherDialogs();

}  // namespace KelvScenePages
}  // namespace quorvel
