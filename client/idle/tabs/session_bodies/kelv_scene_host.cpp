/*
 * Answers what the tab bodies and their dialogs ask of the session screen, mostly by passing the
 * call on to the one screen held by reference. Session, player and stack are read from that screen
 * at the moment of the call, so nothing is cached here. Calls that draw on the map do nothing, or
 * return an empty sprite or function, while the screen has no MapRender. Dialogs and the power
 * flow that other code supplies are looked up in run state when they are wanted, and the player
 * gets a popup if the slot is empty. Callbacks that may run later hold a handle, a copied stack or
 * shared data instead of this host.
 */
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"

#include <algorithm>

#include "client/idle/notifications/local_notification_scheduler.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/particles/particle_effects.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/map/view/inspector/map_inspector_arrow.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/snapshots.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Used when a territory is located; BounceTerritories passes the same 0.2 as a literal of its own,
// so the two have to be changed separately.
constexpr float kLocateBounce = 0.2f;

// Kept in run state and not in a host, because there are many hosts, one for each hosted page or
// statistics dialog, and they must find the same openers.
struct HostSlots {
    std::function<void(KelvSessionScene&, int, KelvPowerType, std::function<void()>)> PowerFlow;
    KelvSceneHost::Openers OtherDialogs;
};

bool NotAvailable(StackRef stack) {
    return AlertVM::DoPopup(stack, "This is not available yet.");
}

// A snapshot without a texture becomes an empty sprite, the same answer callers get when there is
// no map, so they have one case to handle. The region goes along with the texture so that the
// snapshot's own part of it is shown.
engine::Sprite SpriteOf(const Snapshot& snapshot) {
    if (!snapshot.Tex) {
        return {};
    }
    return {.Source = snapshot.Tex, .Region = snapshot.UVRect};
}

}  // namespace

// Returns the slot itself, to be assigned by whoever supplies the flow. UsePower reads it at the
// time of the call, so a flow filled in late also reaches hosts that already exist.
std::function<void(KelvSessionScene&, int, KelvPowerType, std::function<void()>)>& KelvSceneHost::PowerFlow() {
    return RunState<HostSlots>().PowerFlow;
}

KelvSceneHost::Openers& KelvSceneHost::OtherDialogs() {
    return RunState<HostSlots>().OtherDialogs;
}

StackRef KelvSceneHost::Stack() const {
    return _scene.Stack();
}
// Dereferenced without a check, so the screen must have its session before a body asks for it.
// Fetch it anew instead of keeping the reference, as the screen can be given another session.
KelvSession& KelvSceneHost::Session() const {
    return *_scene.Session;
}
KelvSessionPlayer& KelvSceneHost::SessionPlayer() const {
    return *_scene.SessionPlayer;
}
Object& KelvSceneHost::GenericContainer() const {
    return _scene.GenericContainer();
}
bool KelvSceneHost::ReadOnly() const {
    return _scene.ReadOnly();
}
bool KelvSceneHost::IsBattle() const {
    return _scene.IsBattle();
}
std::optional<int> KelvSceneHost::PersistInIndex() const {
    return _scene.PersistInIndex;
}
bool KelvSceneHost::TakeAction(const std::string& actionID, const std::function<void()>& action) {
    return _scene.TakeAction(actionID, action);
}
void KelvSceneHost::MarkDirty(const std::string& source) {
    _scene.MarkDirty(source);
}
void KelvSceneHost::ForceSave(const std::string& source) {
    _scene.ForceSave(source);
}
void KelvSceneHost::SaveSessionLocallyIfDirty(const std::string& source) {
    // Without an index there is no local slot to write to. AbortLevel clears the index, and from
    // then on this does nothing for that screen.
    if (_scene.PersistInIndex) {
        KelvLocalStoragePersistence::SaveIfDirty(_scene.Session, *_scene.PersistInIndex, source, false);
    }
}
void KelvSceneHost::CheckRevision(const std::string& source, std::function<void()> upToDate) {
    // The stack is copied here and neither callback captures the host, so an answer that comes
    // late does not reach through a host that has since gone. The revision itself is dropped, and
    // an empty upToDate is allowed.
    const StackRef stack = Stack();
    _scene.CheckRevision(
        [upToDate = std::move(upToDate)](const std::optional<std::string>&) {
            if (upToDate) {
                upToDate();
            }
        },
        [stack, source] { CouldNotConnectDialog::Show(stack, source); }, true);
}
void KelvSceneHost::PlayMoneyAudio() {
    Audio::Play(_scene.MoneyAudio);
}
void KelvSceneHost::MoneyBurst(Object& at) {
    // The burst is made in the generic container and takes just the position from the object, so
    // it does not depend on that object's own place in the layout.
    ParticleEffects::CreateBurst(GenericContainer(), at.Transform().Position(), 1, ParticleEffects::kGold, true, true,
                                 0.2f, 300);
}

void KelvSceneHost::HighlightArmyCamp(KelvAssetArmyCamp& camp) {
    // This and the other highlight calls go through the tab panel, which holds the pages, and not
    // straight to a body. For a mine the call ends in the mines page and from there in its body's
    // Highlight.
    _scene.Tabs->HighlightArmyCamp(camp);
}
void KelvSceneHost::HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp) {
    _scene.Tabs->HighlightMercenaryCamp(camp);
}
void KelvSceneHost::HighlightHospital(KelvAssetHospital& hospital) {
    _scene.Tabs->HighlightHospital(hospital);
}
void KelvSceneHost::HighlightMine(KelvAssetMine& mine) {
    _scene.Tabs->HighlightMine(mine);
}
void KelvSceneHost::HighlightMarket(KelvAssetMarket& market) {
    _scene.Tabs->HighlightMarket(market);
}
void KelvSceneHost::HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset) {
    _scene.Tabs->HighlightSmelterOrCrafter(asset);
}

bool KelvSceneHost::CanSeeTech(const KelvTech& tech) const {
    return _scene.CanSeeTech(tech);
}

std::size_t KelvSceneHost::NumUndugDigSites() const {
    return _scene.UndugDigSites().size();
}
std::size_t KelvSceneHost::NumUnclaimedPowers() const {
    return _scene.UnclaimedPowers().size();
}
void KelvSceneHost::OpenUndugDigSitesDialog() {
    _scene.OpenUndugDigSitesDialog();
}
void KelvSceneHost::OpenUnclaimedPowersDialog() {
    _scene.OpenUnclaimedPowersDialog();
}

void KelvSceneHost::OpenMortarDialog(KelvAssetMortar& mortar) {
    _scene.OpenMortarDialog(mortar);
}
void KelvSceneHost::OpenArenaDialog(const KelvArena& arena) {
    _scene.OpenArenaDialog(arena);
}
void KelvSceneHost::OpenDigSiteDialog(const KelvDigSite& site, const std::string& location) {
    _scene.OpenDigSiteDialog(site, location);
}
bool KelvSceneHost::ClaimPower(const std::string& location, KelvPowerType power) {
    // The screen claims by reward location and by the power's name, so both arguments are
    // converted here; its answer is passed back unchanged.
    return _scene.ClaimPower(KelvRewardLocation(location), KelvPower::Name(power));
}

std::function<void()> KelvSceneHost::ShowConnectionArrows(TerritoryIDType territory) {
    if (!_scene.MapRender) {
        // A function that does nothing, not an empty one, so the caller can call the result
        // without testing it.
        return [] {};
    }
    const MapDetails& map = Session().Map();
    const TerritoryDetails& from = map.Territories.at(territory);
    // Shared because std::function needs a copyable target and a vector of unique pointers cannot
    // be copied. The returned function keeps the arrows alive; if it is dropped without being
    // called, they are destroyed with the vector and do not fade.
    auto arrows = std::make_shared<std::vector<std::unique_ptr<MapInspectorArrow>>>();
    for (const auto& [to, connection] : from.ConnectedTo) {
        arrows->push_back(
            std::make_unique<MapInspectorArrow>(*_scene.MapRender, from, map.Territories.at(to), connection.Wrap));
    }
    // Fading takes each arrow over and leaves null pointers in the vector. Clearing it afterwards
    // makes a second call find nothing to do.
    return [arrows] {
        for (auto& arrow : *arrows) {
            MapInspectorArrow::FadeOutAndDestroy(std::move(arrow));
        }
        arrows->clear();
    };
}

void KelvSceneHost::BounceTerritories(const std::vector<TerritoryIDType>& territories) {
    if (_scene.MapRender) {
        _scene.MapRender->HighlightTerritories(territories, 0.2f);
    }
}

Sprite KelvSceneHost::TerritorySnapshot(TerritoryIDType territory) const {
    return _scene.MapRender ? SpriteOf(_scene.MapRender->Snapshots().GetFromTerritory(territory)) : Sprite{};
}

Sprite KelvSceneHost::BonusSnapshot(BonusIDType bonus) const {
    // Snapshots are asked for a bonus by its details, not its ID, so the bonus must be on the
    // session's map.
    return _scene.MapRender ? SpriteOf(_scene.MapRender->Snapshots().GetFromBonus(Session().Map().Bonuses.at(bonus)))
                            : Sprite{};
}

void KelvSceneHost::PreCacheSnapshots(std::span<const TerritoryIDType> territories,
                                      std::span<const BonusIDType> bonuses) const {
    if (_scene.MapRender) {
        _scene.MapRender->Snapshots().PreCache(territories, bonuses);
    }
}

// Hands onUse to the flow and never calls it here. With no flow filled in, onUse is dropped, so a
// caller should treat the power as used when onUse runs and not when this returns.
void KelvSceneHost::UsePower(int multiplier, KelvPowerType type, std::function<void()> onUse) {
    // The powers' flow, with its target pickers, lives with the level screen's dialogs, which the app installs.
    if (const auto& flow = PowerFlow()) {
        flow(_scene, multiplier, type, std::move(onUse));
        return;
    }
    AlertVM::DoPopup(Stack(), "This power is not available yet.");
}

void KelvSceneHost::WinLevel() {
    _scene.WinLevel();
}
void KelvSceneHost::OpenIdleTimeDialog(TimeSpan elapsed, double moneyGained, double armiesGained) {
    _scene.OpenIdleTimeDialog(elapsed, moneyGained, armiesGained);
}
void KelvSceneHost::SignupNag() {
    _scene.SignupNag();
}
void KelvSceneHost::StartDraftLocator() {
    _scene.StartDraftLocator();
}
void KelvSceneHost::AbortDraftIndicator() {
    _scene.AbortDraftIndicator();
}
void KelvSceneHost::OpenBattleEndDialog(int finalRank) {
    if (OtherDialogs().BattleEnd) {
        OtherDialogs().BattleEnd(_scene, finalRank);
    } else {
        NotAvailable(Stack());
    }
}

// What the map and the other panels show again after an artifact acted.

void KelvSceneHost::UpdateTerritory(TerritoryIDType terrID) {
    _scene.UpdateTerritory(terrID);
}
void KelvSceneHost::UpdateAllTerritories() {
    _scene.UpdateAllTerritories();
}
void KelvSceneHost::UpdateBonusLinks() {
    _scene.UpdateBonusLinks();
}
void KelvSceneHost::PopCacheBalloon(const KelvCache& cache) {
    _scene.PopCacheBalloon(cache, "");
}
void KelvSceneHost::PopMercenaryBalloon(double armies) {
    _scene.PopMercenaryBalloon(armies);
}
void KelvSceneHost::PopMarketRaidBalloon(const Dictionary<KelvResourceType, double>& taken) {
    _scene.PopMarketRaidBalloon(taken);
}
void KelvSceneHost::PlayTimeWarp() {
    _scene.TimeWarpAnimation();
}
// The field hospital's picker has a slot of its own and any other picker shares the
// select-territory slot. Assigning replaces the handler that was there, and an empty function
// takes it away.
void KelvSceneHost::RouteTerritoryTaps(TerritoryPicker picker, std::function<bool(TerritoryIDType)> tapped) {
    (picker == TerritoryPicker::FieldHospital ? _scene.FieldHospitalTapsOpt : _scene.SelectTerritoryTapsOpt) =
        std::move(tapped);
}
void KelvSceneHost::PickerOpened(Dialog& picker) {
    _scene.PickerOpened(picker);
}
void KelvSceneHost::PlaceBesideTheMap(Dialog& dialog) {
    // At the right on a wide screen, level with the top bar; beneath the top bar on a tall one, where the map's
    // middle, on which the player's territories are brought, stays clear.
    const Object& container = *dialog.Owner().Parent();
    const Rect area = container.RectTransform().ScreenRect();
    // Screen rectangles and layout widths are in different units, so margins are scaled before
    // use. A container 800 units wide that covers 1600 on the screen gives a scale of 2, and a
    // margin of 10 becomes 20. The lower bound of 1 keeps a container that has no width yet from
    // dividing by zero.
    const float scale = area.Width / std::max(1.f, container.RectTransform().Width());
    // An area exactly as wide as it is high counts as tall. Here the dialog's top right corner is
    // put one margin in from the area's top right corner; y grows upwards, which is why the margin
    // is subtracted from YMax.
    if (area.Width > area.Height) {
        dialog.PlaceAt({area.XMax() - Theme::kPageMargin * scale, area.YMax() - Theme::kPageMargin * scale}, {1, 1});
        return;
    }
    const Object* topBar = _scene.Owner().Find("TopBar");
    // Y is the bar's lower edge, so the dialog's top hangs one gap beneath it. If the screen has
    // no top bar, the dialog hangs one page margin below the top of the area instead.
    const float top = topBar ? topBar->RectTransform().ScreenRect().Y - Theme::kItemGap * scale
                             : area.YMax() - Theme::kPageMargin * scale;
    dialog.PlaceAt({area.Center().x, top}, {0.5f, 1});
}

void KelvSceneHost::LocateTerritory(TerritoryIDType terrID) {
    if (!_scene.MapRender) {
        return;
    }
    // The indicator takes a point on the map and not an ID, so the territory's middle point is
    // looked up first.
    const TerritoryDetails& details = Session().Map().Territory(terrID);
    _scene.MapRender->HighlightTerritories({terrID}, kLocateBounce);
    _scene.MapRender->BeginLocatorIndicator(
        {static_cast<float>(details.MiddlePointX), static_cast<float>(details.MiddlePointY)});
}

// Artifacts and camps.

void KelvSceneHost::RefreshArtifacts(bool alsoRefreshChildDialogs) {
    if (_scene.APBody) {
        // APBody is the page in the tab panel and the artifacts are shown by a body inside it, so
        // the body is searched for by type. Either may be absent, and then there is nothing to
        // refresh.
        if (auto* body = _scene.APBody->Owner().GetInChildren<KelvTabBodyAP>()) {
            body->RefreshArtifacts(alsoRefreshChildDialogs);
        }
    }
}
// Does not start the dig; it brings the screen up to date once one has begun, so the session must
// already hold the dig. The cache of undug sites is cleared because the site just started no
// longer belongs in it.
void KelvSceneHost::DigStarted(const std::string& location) {
    _scene.UpdateLocation(KelvRewardLocation(location));
    _scene.ClearUndugDigCache();
    LocalNotificationScheduler::Refresh();
    _scene.PopDigStartedBalloon();
}
void KelvSceneHost::OpenModifierBreakdown() {
    if (OtherDialogs().ModifierBreakdown) {
        OtherDialogs().ModifierBreakdown(_scene);
    } else {
        NotAvailable(Stack());
    }
}
void KelvSceneHost::OpenMercenaryCamp(KelvAssetMercenaryCamp& camp) {
    _scene.OpenMercenaryCamp(camp);
}
bool KelvSceneHost::ShowSuperCamp() const {
    return _scene.ShowSuperCamp(false);
}
void KelvSceneHost::TickPlayer() {
    _scene.TickPlayer();
}
void KelvSceneHost::AbortLevel(const std::string& header) {
    const auto& abandon = KelvUtility::GetScenes().Abandon;
    if (!abandon) {
        NotAvailable(Stack());
        return;
    }
    // The player confirms later, when the screen may already be closed, so the callback holds a
    // handle and gives up if it has emptied.
    Handle<KelvSessionScene> scene(_scene);
    abandon(Stack(), header, _scene.Session, true, [scene] {
        if (!scene) {
            return;
        }
        // The order matters. The session is saved while its index still stands, then the local
        // copy is deleted, since a save after the delete could bring the copy back. The index is
        // reset so that later local saves skip the slot, and the screen is popped last because the
        // steps before it still use it.
        scene->ForceSave("AbortLevel");
        if (scene->PersistInIndex) {
            KelvLocalStoragePersistence::Delete(*scene->PersistInIndex);
        }
        scene->PersistInIndex.reset();
        scene->Stack().Pop();
    });
}
void KelvSceneHost::OpenLevelStats() {
    if (OtherDialogs().LevelStats) {
        OtherDialogs().LevelStats(_scene);
    } else {
        NotAvailable(Stack());
    }
}
void KelvSceneHost::RefreshTechTreeVisibility() {
    // Empty when the screen has no tech tree tab; otherwise the page passes the call on to its
    // body.
    if (_scene.TechTreeBody) {
        _scene.TechTreeBody->RefreshVisibility();
    }
}

}  // namespace quorvel
