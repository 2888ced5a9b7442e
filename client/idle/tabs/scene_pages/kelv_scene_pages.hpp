#pragma once

namespace quorvel {

class KelvPanelHost;
class KelvSessionScene;

namespace KelvScenePages {

/// Registers the army camps and advancements tabs with the session screen and fills the screen's hooks for the
/// mercenary camp, dig site, field hospital and select-territory dialogs.
void Install();

/// What the tabs and their dialogs see of the screen; made once per screen and kept with it.
KelvPanelHost& HostOf(KelvSessionScene& scene);

}  // namespace KelvScenePages
}  // namespace quorvel
