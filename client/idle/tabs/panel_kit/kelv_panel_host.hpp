#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/graphics/texture.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/model/standing/territory_standing.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

namespace engine {
class Object;
}
class Dialog;
class KelvAssetArmyCamp;
class KelvAssetHospital;
class KelvAssetMarket;
class KelvAssetMercenaryCamp;
class KelvAssetMine;
class KelvAssetMortar;
class KelvAssetSmelterOrCrafter;
class KelvPlayer;
class KelvSession;
class KelvSessionPlayer;
class KelvTabBodyIAP;
class KelvTabBodyInspect;
class KelvTabBodyResources;
class KelvTabBodyTechTree;
struct KelvArena;
struct KelvCache;
struct KelvDigSite;
struct KelvTech;

/// What every tab body of the Idle session screen, and the dialogs that they open, ask of the screen that holds
/// them. The session screen fills it; tests and the gallery fill it with a session of their own.
/// The dialogs that pick a territory on the map, in the order in which they are asked to take a tap.
enum class TerritoryPicker { FieldHospital, SelectTerritory };

class KelvPanelHost {
public:
    virtual ~KelvPanelHost() = default;

    virtual StackRef Stack() const = 0;
    virtual KelvSession& Session() const = 0;
    /// The human player of the session.
    virtual KelvSessionPlayer& SessionPlayer() const = 0;
    /// The lasting player behind the session player.
    KelvPlayer& Player() const;
    /// Where dialogs and tooltips go.
    virtual engine::Object& GenericContainer() const = 0;

    /// A session with several players, or one watched.
    virtual bool ReadOnly() const = 0;
    virtual bool IsBattle() const = 0;
    /// The local save slot of the session, when it has one.
    virtual std::optional<int> PersistInIndex() const = 0;

    /// Runs a player's action on the session and marks the session changed under the action's name; false, with
    /// nothing run, on a read-only screen or in a battle that allows no action now.
    virtual bool TakeAction(const std::string& actionID, const std::function<void()>& action) = 0;
    virtual void MarkDirty(const std::string& source) = 0;
    /// Sends the session to the server now, as after a purchase.
    virtual void ForceSave(const std::string& source) = 0;
    /// Stores the session on the device if it changed.
    virtual void SaveSessionLocallyIfDirty(const std::string& source) = 0;
    /// Asks the server whether this device holds the newest save, then runs `upToDate`; else tells the player.
    virtual void CheckRevision(const std::string& source, std::function<void()> upToDate) = 0;

    /// The sound of money gained.
    virtual void PlayMoneyAudio() = 0;
    /// A short burst of yellow particles over a control, as a sale or a purchase makes.
    virtual void MoneyBurst(engine::Object& at) = 0;

    // Opening a tab at one of its rows.
    virtual void HighlightArmyCamp(KelvAssetArmyCamp& camp) = 0;
    virtual void HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp) = 0;
    virtual void HighlightHospital(KelvAssetHospital& hospital) = 0;
    virtual void HighlightMine(KelvAssetMine& mine) = 0;
    virtual void HighlightMarket(KelvAssetMarket& market) = 0;
    virtual void HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset) = 0;

    // What the map and the other panels show again after an artifact acted.
    virtual void UpdateTerritory(TerritoryIDType terrID) = 0;
    virtual void UpdateAllTerritories() = 0;
    virtual void UpdateBonusLinks() = 0;
    virtual void PopCacheBalloon(const KelvCache& cache) = 0;
    virtual void PopMercenaryBalloon(double armies) = 0;
    virtual void PopMarketRaidBalloon(const Dictionary<KelvResourceType, double>& taken) = 0;
    virtual void PlayTimeWarp() = 0;
    /// Routes the map's territory taps to a picking dialog while it is open; it answers whether it took the tap. An
    /// empty function ends that for that picker alone.
    virtual void RouteTerritoryTaps(TerritoryPicker picker, std::function<bool(TerritoryIDType)> tapped) = 0;
    /// Puts a window that is used along with the map, before it opens, where the map's middle stays in sight; where
    /// there is no map it opens in the middle.
    virtual void PlaceBesideTheMap(Dialog&) {}
    /// A dialog that picks a territory on the map opens, which puts away one of another kind that was open before.
    virtual void PickerOpened(Dialog&) {}
    /// Points the map at a territory: a short bounce and the locator.
    virtual void LocateTerritory(TerritoryIDType terrID) = 0;

    // Artifacts and camps.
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

    /// Prerequisites owned, or the Statistics advancement at 4 or more.
    virtual bool CanSeeTech(const KelvTech& tech) const;
    static std::string CacheName(const KelvCache& cache);
    static StructureType CacheIconType(const KelvCache& cache);

    // Reward locations.
    virtual std::size_t NumUndugDigSites() const = 0;
    virtual std::size_t NumUnclaimedPowers() const = 0;
    virtual void OpenUndugDigSitesDialog() = 0;
    virtual void OpenUnclaimedPowersDialog() = 0;
    virtual void OpenMortarDialog(KelvAssetMortar& mortar) = 0;
    virtual void OpenArenaDialog(const KelvArena& arena) = 0;
    virtual void OpenDigSiteDialog(const KelvDigSite& site, const std::string& location) = 0;
    virtual bool ClaimPower(const std::string& location, KelvPowerType power) = 0;
    /// Draws arrows on the map from a territory to each of its neighbours; the returned action takes them away.
    virtual std::function<void()> ShowConnectionArrows(TerritoryIDType territory) = 0;
    /// Bounces the territories on the map for a moment.
    virtual void BounceTerritories(const std::vector<TerritoryIDType>& territories) = 0;
    /// Pictures of a territory or a bonus as the map draws them; none where the screen has no map.
    virtual engine::Sprite TerritorySnapshot(TerritoryIDType) const { return {}; }
    virtual engine::Sprite BonusSnapshot(BonusIDType) const { return {}; }
    /// Draws in one go the pictures that a list is about to ask for one by one.
    virtual void PreCacheSnapshots(std::span<const TerritoryIDType> /*territories*/,
                                   std::span<const BonusIDType> /*bonuses*/) const {}

    // Powers.
    /// Asks for a target where the power needs one and applies it; `onUse` runs once it is applied.
    virtual void UsePower(int multiplier, KelvPowerType type, std::function<void()> onUse) = 0;

    // The developers' page.
    virtual void WinLevel() = 0;
    virtual void OpenIdleTimeDialog(TimeSpan elapsed, double moneyGained, double armiesGained) = 0;
    virtual void SignupNag() = 0;
    virtual void StartDraftLocator() = 0;
    virtual void AbortDraftIndicator() = 0;
    virtual void OpenBattleEndDialog(int finalRank) = 0;

    // The other bodies, for the few that call one another.
    virtual KelvTabBodyResources* ItemsTabBody() const = 0;
    virtual KelvTabBodyIAP* IAPBody() const = 0;
};

}  // namespace quorvel
