#pragma once

#include "shared/foundation/core/event.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class Mod;

/// Gives the layers below the shell what they need to know of the tabs, and takes the server's pushed notices to them.
namespace VMShared {

void Init();

/// A mod in development has a new version.
Event<const Mod&>& ModUpdated();
/// Asks the server to say so, once in a run for each mod.
void SubscribeToDevModUpdates(const Mod& mod);

/// The debug menu's choice of the developer's server, which lasts until it is taken back.
bool IsDevServer();
void SetIsDevServer(bool isDevServer);
void RestoreDevServer();

}  // namespace VMShared

}  // namespace quorvel
