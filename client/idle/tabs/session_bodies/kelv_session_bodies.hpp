#pragma once

namespace quorvel {

class KelvSessionScene;

namespace KelvSessionBodies {

/// Registers the mines, ore, items, smelters, tech tree, powers, inspect and debug bodies with the tab panel.
void Register();
/// The statistics of the screen's level and of every level, as the advancements tab's button opens them.
void OpenLevelStats(KelvSessionScene& scene);

}  // namespace KelvSessionBodies
}  // namespace quorvel
