#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "shared/foundation/core/event.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class Mod;

/// Gives the layers below the shell what they need to know of the tabs, and takes the server's pushed notices to them.
namespace VMShared {

void Init();

/// A mod in development has a new version.
Event<const Mod&>& ModUpdated();
/// Decides whether the server's news of a new version of a mod is fetched: it is given the mod, the version that the
/// news names (milliseconds since 1970 of the mod's change, absent when it names none) and the fetch, which it runs
/// at once, later or never. Without it every piece of news is fetched.
using ModNewsFilter = std::function<void(ModIDType, std::optional<std::int64_t> version, std::function<void()> fetch)>;
ModNewsFilter& ModNews();
/// Asks the server to say so, once in a run for each mod.
void SubscribeToDevModUpdates(const Mod& mod);

/// The debug menu's choice of the developer's server, which lasts until it is taken back.
bool IsDevServer();
void SetIsDevServer(bool isDevServer);
void RestoreDevServer();

}  // namespace VMShared

}  // namespace quorvel
