#pragma once

namespace quorvel::KelvSessionBodies {

/// Registers the mines, ore, items, smelters, tech tree, powers, inspect and debug bodies with the tab panel.
void Register();

}  // namespace quorvel::KelvSessionBodies
