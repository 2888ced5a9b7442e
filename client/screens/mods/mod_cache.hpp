#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

/// The server's news of a new version of a mod, named by its time of change in milliseconds since 1970 (absent when
/// the news names none). `fetch` runs unless the table holds that version; while this device uploads the mod itself
/// it waits for the reply, which brings the version, so that the device fetches nothing that it sent.
void NewsOfVersion(ModIDType id, std::optional<std::int64_t> version, std::function<void()> fetch);

/// This device's own upload of a mod, from its request until its reply has been handled.
class OwnUpload {
public:
    explicit OwnUpload(ModIDType id);
    /// Dropped unanswered, as the game closes, it only lets go: nothing is fetched any more.
    ~OwnUpload();
    OwnUpload(const OwnUpload&) = delete;
    OwnUpload& operator=(const OwnUpload&) = delete;

    /// The reply has been handled: news that came meanwhile of a version that the table lacks is fetched now. Only
    /// the first call counts.
    void End();

private:
    /// Whether this was the last upload of the mod under way.
    bool Release() noexcept;

    std::optional<ModIDType> _id;
};

/// Heard by the open games, which swap their copy and reload the mod's client code.
Event<const std::shared_ptr<const Mod>&>& ModUpdated();

/// The stored form of one mod.
std::string Serialize(const Mod& mod);
/// Throws for a document that is damaged in any way.
std::shared_ptr<const Mod> Deserialize(ModIDType id, std::string_view xml);

}  // namespace ModCache
}  // namespace quorvel
