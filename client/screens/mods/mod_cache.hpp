#pragma once

#include <memory>
#include <string>

#include "engine/scene/event.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class Mod;

/// The device's own copies of the mods that the player develops, which single-player games run from the table of
/// local mods. Mods that live in a repository stay in memory only: the server holds their code.
namespace ModCache {

inline constexpr auto kKeyPrefix = "ModCache_";

/// Loads the stored copies once. A copy already in the table is kept; a damaged one is skipped with a warning.
void CheckInit();
/// Writes every development mod of the table under its key, except those deleted in this run.
void Persist();
/// Forgets the stored copy for good. The mod stays usable in this run's games until the application restarts.
void ModDeleted(ModIDType id);
/// Installs a new version in the table and in storage, and tells the open games. A version that the table already
/// holds changes nothing, so that an upload reloads the mod once on the device that sent it.
void UpdatedMod(std::shared_ptr<const Mod> refreshedMod);
/// `UpdatedMod` with a version that the server sent, which keeps the folder that this device reloads the mod from:
/// the server never holds it.
void FetchedMod(Mod fetched);

/// Heard by the open games, which swap their copy and reload the mod's client code.
Event<const std::shared_ptr<const Mod>&>& ModUpdated();

/// The stored form of one mod.
std::string Serialize(const Mod& mod);
/// Throws for a document that is damaged in any way.
std::shared_ptr<const Mod> Deserialize(ModIDType id, std::string_view xml);

}  // namespace ModCache
}  // namespace quorvel
