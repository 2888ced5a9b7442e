#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

namespace engine {
class Object;
}
class KelvAssetArmyCamp;
class KelvAssetHospital;
class KelvAssetMercenaryCamp;
class KelvAssetMine;
class KelvPlayer;
class KelvSession;
class KelvSessionPlayer;
struct KelvCache;

/// What the Idle tab bodies and their dialogs need of the session screen that holds them. The session screen fills
/// it; tests and the gallery fill it with a session of their own.
class KelvPanelRoot {
public:
    virtual ~KelvPanelRoot() = default;

    virtual StackRef Stack() const = 0;
    virtual KelvSession& Session() const = 0;
    /// The human player of the session.
    virtual KelvSessionPlayer& SessionPlayer() const = 0;
    /// The lasting player behind the session player.
    KelvPlayer& Player() const;
    /// A session with several players, watched rather than played.
    virtual bool ReadOnly() const = 0;
    virtual bool IsBattle() const = 0;
    /// Where the screen's dialogs go.
    virtual engine::Object& GenericContainer() const = 0;
    /// The slot of the session on the device, when it is kept there.
    virtual std::optional<int> PersistInIndex() const = 0;

    /// Runs a player action on the session: refused on a read-only screen, held back in a battle while no action is
    /// allowed, and the session is marked changed under the action's name.
    virtual void TakeAction(const std::string& actionID, const std::function<void()>& action) = 0;
    /// Sends the session to the server now, as after a purchase.
    virtual void ForceSave(const std::string& source) = 0;

    // What the map and the other panels show again after an artifact acted.
    virtual void UpdateTerritory(TerritoryIDType terrID) = 0;
    virtual void UpdateAllTerritories() = 0;
    virtual void UpdateBonusLinks() = 0;
    virtual void PopCacheBalloon(const KelvCache& cache) = 0;
    virtual void PopMercenaryBalloon(double armies) = 0;
    virtual void PopMarketRaidBalloon(const Dictionary<KelvResourceType, double>& taken) = 0;
    virtual void PlayTimeWarp() = 0;
    virtual void HighlightArmyCamp(KelvAssetArmyCamp& camp) = 0;
    virtual void HighlightMine(KelvAssetMine& mine) = 0;
    virtual void HighlightHospital(KelvAssetHospital& hospital) = 0;
    /// Routes the map's territory taps to a dialog while it is open; it answers whether it took the tap. An empty
    /// function ends that.
    virtual void RouteTerritoryTaps(std::function<bool(TerritoryIDType)> tapped) = 0;
    /// Points the map at a territory: a short bounce and the locator.
    virtual void LocateTerritory(TerritoryIDType terrID) = 0;
    /// The advancements tab shows the artifacts again, and reloads an open artifacts dialog when asked.
    virtual void RefreshArtifacts(bool alsoRefreshChildDialogs) = 0;
    /// After a dig began at a dig site: the balloon that points to the advancements tab, and the site on the map.
    virtual void DigStarted(const std::string& location) = 0;
    /// The breakdown of every modifier of the session player.
    virtual void OpenModifierBreakdown() = 0;
    /// Opens the purchase dialog of a mercenary camp, closing the one opened before.
    virtual void OpenMercenaryCamp(KelvAssetMercenaryCamp& camp) = 0;
    /// Whether the Supercamp shows: not in battles, read-only sessions or on levels without its data.
    virtual bool ShowSuperCamp() const = 0;
    /// Moves the lasting player's artifact cooldowns, upgrades and dig on with the server's time.
    virtual void TickPlayer() = 0;
    /// Opens the abandon dialog under the header; once the player confirms, sends the session to the server,
    /// deletes it from the device and leaves the screen.
    virtual void AbortLevel(const std::string& header) = 0;
    virtual void OpenLevelStats() = 0;
    /// The tech tree's tab shows or hides what the statistics advancement governs.
    virtual void RefreshTechTreeVisibility() = 0;
    /// Stores the session on the device if it changed.
    virtual void SaveSessionLocallyIfDirty(const std::string& source) = 0;
    /// Asks the server whether this device holds the newest save, then runs `upToDate`; else tells the player.
    virtual void CheckRevision(const std::string& source, std::function<void()> upToDate) = 0;
};

}  // namespace quorvel
