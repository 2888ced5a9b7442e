#include <algorithm>
#include <cmath>

#include "client/idle/map/kelv_map_view.hpp"
#include "client/idle/session/kelv_red_numbers.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_session_scene_parts.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/slider.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_lines.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kKelvMapPresentationArea = "KelvSessionScene";
/// The tab red numbers cost a walk over every asset and tech, so ticks refresh them only this often.
constexpr double kRedNumbersSeconds = 0.3;
/// The green that stands for the player when the account has no colour of its own.
constexpr int kDefaultColorIndex = 7;
constexpr float kInitialZoomMargin = 50;
constexpr float kInitialZoomSeconds = 2;

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    Logging::Log(kKelvMapPresentationArea, fmt::format(format, std::forward<Args>(args)...));
}

std::string MoneyCounterText(double money, double perSecond) {
    std::string text = "￦" + LargeNumberFormatter::FormatNumber(money, true, 2, 1);
    if (perSecond != 0) {
        text += " (" + LargeNumberFormatter::FormatNumber(perSecond, false, 2, 0) + "/sec)";
    }
    return text;
}

std::string ArmiesCounterText(double armies, double perSecond) {
    std::string text = "₳" + LargeNumberFormatter::FormatNumber(armies, true, 2, 1);
    if (perSecond != 0) {
        text += " (" + LargeNumberFormatter::FormatNumber(perSecond, false, 2, 0) + "/sec)";
    }
    return text;
}

/// The bars move in steps finer than a pixel of their width, and only by those, so that a step of the clock that
/// moves nothing on screen draws nothing.
constexpr double kBarSteps = 400;

float BarFraction(double value, double scale) {
    return static_cast<float>(std::floor(value / scale * kBarSteps) / kBarSteps);
}

}  // namespace

std::vector<TerritoryIDType> KelvSessionScene::FrontierTerritories() const {
    return SessionPlayer->BorderingTerritories();
}

std::string KelvSessionScene::MoneyText() const {
    return MoneyCounterText(_impl->ShownMoney, SessionPlayer->Stats.MoneyPerSecond);
}

std::string KelvSessionScene::ArmiesText() const {
    return ArmiesCounterText(_impl->ShownArmies, SessionPlayer->Stats.ArmiesPerSecond);
}

GameColor KelvSessionScene::OurColor() {
    if (const Player* player = SignIn::CurrentPlayerOpt(); player && player->DefaultColor) {
        return *player->DefaultColor;
    }
    return GameColor::FromIndex(kDefaultColorIndex);
}

bool KelvSessionSceneSteps::PowerIsVisible(const KelvSessionScene& scene, std::optional<KelvPowerType> power,
                                           const std::string& location) {
    if (!power) {
        return false;
    }
    const auto found = scene.SessionPlayer->PowerStatus.find(location);
    if (found == scene.SessionPlayer->PowerStatus.end()) {
        return false;
    }
    if (*power == KelvPowerType::MultiLevel) {
        return found->second != KelvPowerClaimStatus::Earned;
    }
    return found->second == KelvPowerClaimStatus::Available || found->second == KelvPowerClaimStatus::NeedsToBeClaimed;
}

bool KelvSessionSceneSteps::ShowDigSite(const KelvSessionScene& scene, const std::optional<KelvDigSite>& digSite,
                                        const std::string& location) {
    return digSite && !scene.Session->DigsStarted.contains(location);
}

std::optional<StructureType> KelvSessionSceneSteps::GetIcon(const KelvCache* cache, const KelvAsset* asset,
                                                            bool showPower, bool hasArena, bool showDigSite,
                                                            bool hasAttack) {
    if (cache) {
        return KelvSessionScene::CacheIconType(*cache);
    }
    if (asset) {
        if (dynamic_cast<const KelvAssetArmyCamp*>(asset)) {
            return StructureType::ArmyCamp;
        }
        if (dynamic_cast<const KelvAssetMine*>(asset)) {
            return StructureType::Mine;
        }
        if (const auto* smelter = dynamic_cast<const KelvAssetSmelterOrCrafter*>(asset)) {
            return smelter->IsSmelter ? StructureType::Smelter : StructureType::Crafter;
        }
        if (dynamic_cast<const KelvAssetMercenaryCamp*>(asset)) {
            return StructureType::MercenaryCamp;
        }
        if (dynamic_cast<const KelvAssetMarket*>(asset)) {
            return StructureType::Market;
        }
        if (dynamic_cast<const KelvAssetHospital*>(asset)) {
            return StructureType::Hospital;
        }
        if (dynamic_cast<const KelvAssetMortar*>(asset)) {
            return StructureType::Mortar;
        }
        throw std::logic_error("Asset " + asset->ToString());
    }
    if (showPower) {
        return StructureType::Power;
    }
    if (hasArena) {
        return StructureType::Arena;
    }
    if (showDigSite) {
        return StructureType::DigSite;
    }
    if (hasAttack) {
        return StructureType::Attack;
    }
    return std::nullopt;
}

void KelvSessionSceneSteps::UpdateTerritoryVM(KelvSessionScene& scene, TerritorySvgObjectVM& territory) {
    const KelvSession& session = *scene.Session;
    const KelvSessionPlayer& us = *scene.SessionPlayer;
    const TerritoryIDType t = territory.TerritoryID;
    const bool ours = us.Owns(t);
    const KelvSessionPlayer* other = nullptr;
    if (session.Players.size() != 1) {
        for (const auto& [id, player] : session.Players) {
            if (id != KelvSession::LocalPlayerID && player->Owns(t)) {
                other = player.get();
            }
        }
    }
    const std::string loc = KelvRewardLocation::FromTerritory(t);
    const bool takenBefore = ours || session.LastOwnedBy.contains(loc);
    const bool visible = ours || !us.IsFogged(t);
    const KelvReward& reward = session.Level().TerritoryReward.at(t);
    const KelvAsset* asset = reward.Asset.get();
    const KelvCache* cache = !takenBefore && reward.Cache ? &*reward.Cache : nullptr;
    const bool hasRecipe = !takenBefore && reward.Recipe;
    const bool arenaOpen = reward.Arena && !session.ArenasCompleted.contains(reward.Arena->ID);
    const bool showPower = visible && PowerIsVisible(scene, reward.Power, loc);

    const GameColor ourColor = KelvSessionScene::OurColor();
    SvgObjectFill fill;
    if (other) {
        fill = SvgObjectFill::FromGameColor(other->OpponentColor(ourColor));
    } else if (ours) {
        fill = SvgObjectFill::FromGameColor(ourColor);
    } else if (visible) {
        const bool affordable = KelvSessionScene::VideoMode() || us.CanConquer(t, false);
        fill = {affordable ? KelvSessionScene::CanAffordColor : KelvSessionScene::CantAffordColor, 0};
    } else {
        fill = {0, SvgObjectFill::kFogTexture};
    }
    territory.SetFill(fill);
    if (!visible) {
        territory.ShowNothing();
        return;
    }

    std::optional<StructureType> icon;
    if (scene._impl->ShowingDraftAt == t && !other && !KelvSessionScene::VideoMode()) {
        icon = StructureType::Draft;
    } else if (us.FieldHospitalOpt && us.FieldHospitalOpt->TerrID == t) {
        icon = StructureType::Hospital;
    } else if (cache && other) {
        icon = std::nullopt;
    } else {
        icon = GetIcon(cache, asset, showPower, arenaOpen, ShowDigSite(scene, reward.DigSite, loc),
                       !takenBefore && reward.Attack.has_value());
    }
    const KelvAssetMortar* ownedMortar = nullptr;
    if (icon == StructureType::Mortar && asset) {
        const auto owned = us.AssetsOwned.find(asset->ID);
        ownedMortar =
            owned == us.AssetsOwned.end() ? nullptr : dynamic_cast<const KelvAssetMortar*>(owned->second.get());
        if (ownedMortar && ownedMortar->IsFullySpent()) {
            icon.reset();
        }
    }
    std::optional<std::string> text;
    if (!ours) {
        text = LargeNumberFormatter::FormatNumber(session.ActualTerritoryCost(t), true, 1);
    } else {
        text = std::string();
    }
    const bool pulse =
        icon == StructureType::Draft || (icon == StructureType::Mortar && ownedMortar && ownedMortar->IsLoaded);
    StructuresPtr structures;
    if (icon || hasRecipe) {
        auto counts = std::make_shared<StructureCounts>();
        if (icon) {
            (*counts)[*icon] = 1;
        }
        if (hasRecipe) {
            (*counts)[StructureType::Recipe] = 1;
        }
        structures = std::move(counts);
    }
    territory.Show(std::move(text), std::nullopt, std::move(structures), pulse);
}

BonusLinkLabel KelvSessionSceneSteps::BonusLinkDisplay(const KelvSessionScene& scene, const BonusDetails& bonus) {
    const KelvSession& session = *scene.Session;
    const KelvSessionPlayer& us = *scene.SessionPlayer;
    const auto found = session.Level().BonusReward.find(bonus.ID);
    if (found == session.Level().BonusReward.end()) {
        return {};
    }
    const KelvReward& reward = found->second;
    if (reward.IsEmpty()) {
        const double perSecond = us.ActualBonusMoneyPerSec(bonus.ID);
        if (perSecond == 0) {
            return {};
        }
        return {.Label = LargeNumberFormatter::FormatNumber(perSecond, true, 0)};
    }
    const std::string loc = KelvRewardLocation::FromBonus(bonus.ID);
    std::optional<StructureType> icon =
        GetIcon(reward.Cache ? &*reward.Cache : nullptr, reward.Asset.get(), PowerIsVisible(scene, reward.Power, loc),
                reward.Arena.has_value(), ShowDigSite(scene, reward.DigSite, loc), reward.Attack.has_value());
    const bool open = !std::ranges::all_of(bonus.Territories, [&](TerritoryIDType t) { return us.Owns(t); }) &&
                      !session.LastOwnedBy.contains(loc);
    if (icon == StructureType::Arena && reward.Arena && session.ArenasCompleted.contains(reward.Arena->ID)) {
        icon.reset();
    }
    if (!open && (icon == StructureType::ArmyCache || icon == StructureType::MoneyCache ||
                  icon == StructureType::ResourceCache || icon == StructureType::Attack)) {
        icon.reset();
    }
    return {.Icon = icon, .HasRecipe = open && reward.Recipe != nullptr};
}

std::string KelvSessionScene::BonusTooltip(BonusIDType bonusID, double moneyPerSecond, const KelvReward& reward,
                                           const KelvSessionPlayer* playerOpt) {
    std::vector<std::string> lines;
    if (moneyPerSecond > 0) {
        lines.push_back("￦" + LargeNumberFormatter::FormatNumber(moneyPerSecond, false, 2) + " money per second");
    }
    const std::vector<std::string> held = KelvRewardLines(reward, KelvRewardLocation::FromBonus(bonusID), playerOpt);
    lines.insert(lines.end(), held.begin(), held.end());
    return SharedUtility::JoinStrings(lines, "\n");
}

void KelvSessionScene::UpdateTerritory(TerritoryIDType territoryID) {
    if (!_impl->Map || !_impl->Map->IsLoaded()) {
        return;
    }
    KelvSessionSceneSteps::UpdateTerritoryVM(*this, MapRender->VM().Territory(territoryID));
}

void KelvSessionScene::UpdateAllTerritories() {
    if (!_impl->Map || !_impl->Map->IsLoaded()) {
        return;
    }
    for (TerritorySvgObjectVM* territory : Values(MapRender->VM().Territories())) {
        KelvSessionSceneSteps::UpdateTerritoryVM(*this, *territory);
    }
}

void KelvSessionScene::UpdateBonusLink(BonusIDType bonusID) {
    if (!_impl->Map || !_impl->Map->IsLoaded()) {
        return;
    }
    if (_impl->BonusLinksCache.empty()) {
        for (const auto& link : MapRender->VM().BonusLinks()) {
            _impl->BonusLinksCache[link->BonusID] = link.get();
        }
    }
    const auto found = _impl->BonusLinksCache.find(bonusID);
    if (found != _impl->BonusLinksCache.end()) {
        found->second->SetDisplay(KelvSessionSceneSteps::BonusLinkDisplay(*this, found->second->Bonus()));
    }
}

void KelvSessionScene::UpdateBonusLinks() {
    if (!_impl->Map || !_impl->Map->IsLoaded()) {
        return;
    }
    for (const auto& link : MapRender->VM().BonusLinks()) {
        link->SetDisplay(KelvSessionSceneSteps::BonusLinkDisplay(*this, link->Bonus()));
    }
}

void KelvSessionScene::UpdateLocation(const KelvRewardLocation& location) {
    location.Switch([this](TerritoryIDType t) { UpdateTerritory(t); }, [this](BonusIDType b) { UpdateBonusLink(b); });
}

void KelvSessionScene::LocalColorChanged() {
    UpdateAllTerritories();
}

void KelvSessionSceneSteps::RefreshCounters(KelvSessionScene& scene) {
    Impl& impl = *scene._impl;
    const KelvSessionPlayer& player = *scene.SessionPlayer;
    if (player.Money > impl.MaxMoneySeen) {
        impl.MaxMoneySeen = player.Money * 1.5;
    }
    if (player.Armies > impl.MaxArmiesSeen) {
        impl.MaxArmiesSeen = player.Armies * 1.5;
    }
    // The growth of each step shows at once, so that nothing is drawn between steps; a jump, such as a purchase or
    // a cache, glides.
    if (!impl.MoneyTweener) {
        impl.MoneyTweener = std::make_unique<SliderTweener>(
            scene, *scene.MoneySlider, [&impl](double value) { return BarFraction(value, impl.MaxMoneySeen); },
            [&scene, &impl](double value) {
                impl.ShownMoney = value;
                scene.MoneyLabel->SetText(scene.MoneyText());
            },
            player.Money);
        impl.ArmiesTweener = std::make_unique<SliderTweener>(
            scene, *scene.ArmiesSlider, [&impl](double value) { return BarFraction(value, impl.MaxArmiesSeen); },
            [&scene, &impl](double value) {
                impl.ShownArmies = value;
                scene.ArmiesLabel->SetText(scene.ArmiesText());
            },
            player.Armies);
        // The screen opens on the amounts as they stand.
        impl.MoneyTweener->SetSlider(player.Money);
        impl.ArmiesTweener->SetSlider(player.Armies);
    }
    // The counters follow the amounts at every step of the clock; a jump glides.
    impl.MoneyTweener->SetTo(player.Money);
    impl.ArmiesTweener->SetTo(player.Armies);
}

void KelvSessionScene::UpdateAfterTick(const std::string& source) {
    Impl& impl = *_impl;
    if (!IsBattle()) {
        KelvPlayer* current = KelvPlayerVM::CurrentOrNull();
        if (current && current != &SessionPlayer->Player()) {
            Log("KelvPlayerVM mismatch, updating player to match KelvPlayerVM.Current");
            SessionPlayer->PostDeserialize(*Session, *current, KelvSession::LocalPlayerID);
        }
    }
    KelvSessionSceneSteps::RefreshCounters(*this);
    // Showing a territory changes no ownership, so the player's kept list stays as it is walked.
    for (const TerritoryIDType t : SessionPlayer->BorderingTerritories()) {
        UpdateTerritory(t);
    }
    if (!impl.SinceRedNumbersFromTick || impl.SinceRedNumbersFromTick->Elapsed().TotalSeconds() > kRedNumbersSeconds) {
        impl.SinceRedNumbersFromTick = Stopwatch();
        RedNumbers->Refresh();
    }
    if (impl.MercenaryCampDialog && DialogHooks().RefreshMercenaryCamp) {
        DialogHooks().RefreshMercenaryCamp(*impl.MercenaryCampDialog);
    }
    if (impl.MortarDialog && DialogHooks().RefreshMortar) {
        DialogHooks().RefreshMortar(*impl.MortarDialog);
    }
    if (impl.DigSiteDialog && DialogHooks().RefreshDigSite) {
        DialogHooks().RefreshDigSite(*impl.DigSiteDialog);
    }
    if (impl.VictoryDialog) {
        impl.VictoryDialog->RefreshStats();
    }
    for (const ObjectRef* hover : {&impl.MoneyHoverDialog, &impl.ArmiesHoverDialog}) {
        if (*hover && DialogHooks().RefreshHover) {
            DialogHooks().RefreshHover(**hover);
        }
    }
    const bool showsSimTime = IsBattle() || Session->ChallengeLevelID.has_value();
    SimTimeElapsedLabel->Owner().SetActive(showsSimTime);
    if (showsSimTime) {
        SimTimeElapsedLabel->SetText(SharedUtility::BootTimeShortFriendlyString(
            TimeSpan::FromSeconds(Session->Age - Session->TotalWarp), true, false));
    }
    const int left = static_cast<int>(Session->Map().Territories.size() - SessionPlayer->TerritoriesOwned().size());
    const bool findRule =
        left >= 1 && left <= 5 && !ReadOnly() && Session->LevelID && Session->LevelID->GetValue() >= 4;
    FindTerritoriesBtn->Owner().SetActive(findRule || (DebugBodyOpt && DebugBodyOpt->ShowFindTerritories()));
    if (PersistInIndex) {
        KelvLocalStoragePersistence::SaveIfDirty(Session, *PersistInIndex, "UpdateAfterTick", false);
        if (!impl.CheckingRevision) {
            // The periodic upload also asks whether a battle is open, which the battle indicator offers.
            KelvPersistence::CheckPeriodicSave(Session, *PersistInIndex, KelvRevisionTracker::AllRevTokens(),
                                               GiftHandler(), ShouldCheckBattles(), source);
        }
    }
    if (const std::optional<TerritoryIDType> draft = SessionPlayer->DraftAvailableAt();
        draft && impl.ShowingDraftAt != draft) {
        const std::optional<TerritoryIDType> previous = impl.ShowingDraftAt;
        impl.ShowingDraftAt = draft;
        UpdateTerritory(*draft);
        if (previous) {
            UpdateTerritory(*previous);
        }
    }
    const auto& coinWheel = DialogHooks().CoinWheelOffered;
    CoinWheelBtn->Owner().SetActive(!ReadOnly() && !IsBattle() && coinWheel && coinWheel() && Session->LevelID &&
                                    Session->LevelID->GetValue() > 1);
    const auto& adWatch = DialogHooks().AdWatchOffered;
    ArmyCampProductionBtn->Owner().SetActive(adWatch && adWatch(*this));
    const auto& dailyBonus = DialogHooks().DailyBonusAvailable;
    DailyBonusBtn->Owner().SetActive(!ReadOnly() && !IsBattle() && !Recording() && dailyBonus && dailyBonus(*this));
    if (IAPBody) {
        IAPBody->Tick();
    }
    if (APBody) {
        APBody->Tick();
    }
    if (impl.Tutorial) {
        impl.Tutorial->Tick();
    }
}

void KelvSessionSceneSteps::RefreshBodies(KelvSessionScene& scene) {
    for (const Handle<KelvTabBody>* body : {&scene.ArmyCampsBody, &scene.MinesBody, &scene.OreTabBody,
                                            &scene.ItemsTabBody, &scene.SmeltersAndCraftersBody, &scene.TechTreeBody}) {
        if (*body) {
            (*body)->Refresh();
        }
    }
}

void KelvSessionSceneSteps::CheckStartInitialZoom(KelvSessionScene& scene) {
    Impl& impl = *scene._impl;
    if (KelvSessionScene::VideoMode() || impl.StartedInitialZoomTimer) {
        return;
    }
    if (scene.Session->Age > 5 || scene.Session->IsMultiPlayer()) {
        return;
    }
    // A level that opens beneath another screen flies over its territories once it is the one shown.
    if (!Utility::IsActive(scene.Stack(), scene.Owner())) {
        TimerVM::Delay("CheckStartInitialZoom Inactive-DontPauseTests", 100,
                       scene.Bind([&scene] { CheckStartInitialZoom(scene); }));
        return;
    }
    Log("Starting initial zoom timer");
    impl.StartedInitialZoomTimer = true;
    TimerVM::Delay("CheckStartInitialZoom", 600, scene.Bind([&scene] {
        // The map is disposed as the screen goes, a moment before the screen's timers end.
        if (!scene.MapRender || scene.MapRender->VM().IsDisposed()) {
            return;
        }
        const auto& owned = scene.SessionPlayer->TerritoriesOwned();
        if (owned.empty()) {
            Log("Aborting initial zoom since we have no territories");
            return;
        }
        const MapDetails& map = scene.Session->Map();
        std::vector<PointVM> points;
        std::vector<TerritoryIDType> ids;
        for (const TerritoryIDType t : owned) {
            points.push_back(map.Territories.at(t).MiddlePoint());
            ids.push_back(t);
        }
        const RectangleVM rect = RectangleVM::EncapsulatePoints(points, kInitialZoomMargin);
        Log("Starting initial zoom of {} territories, rect={},{},{},{}", ids.size(), rect.Left, rect.Top, rect.Right,
            rect.Bottom);
        scene.MapRender->VM().HighlightTerritories(ids, kInitialZoomSeconds);
        scene.MapRender->MapCamera().AnimateTo(
            rect,
            quorvel::MapCamera::FlightOptions{.AnimateEvenIfAlreadyOnScreen = true, .Seconds = kInitialZoomSeconds});
    }));
}

}  // namespace quorvel

namespace quorvel {

void KelvSessionScene::ResetToSession(std::shared_ptr<KelvSession> session) {
    Log("ResetToSession called, ourID={} newID={}", Session->ID.ToString(), session->ID.ToString());
    Assert::Fatal(!IsDestroyed(), "disposed");
    Assert::Fatal(!IsBattle(), "ResetToSession Battle");
    Assert::Fatal(!ReadOnly(), "ResetToSession ReadOnly");
    if (!Session->ID.GetValue().empty()) {
        if (session->ID.GetValue().empty()) {
            session->ID = Session->ID;
        } else {
            Assert::Fatal(session->ID == Session->ID, "ResetToSession called on diff ID");
        }
    }
    if (!session->MapPtr() || !session->LevelPtr()) {
        Log("map or level are null, doing a PostDeserialize");
        session->PostDeserialize(Session->LevelPtr(), Session->MapPtr(), KelvPlayerVM::Current());
        Assert::Fatal(session->MapPtr() != nullptr, "session.Map is null");
        Assert::Fatal(session->LevelPtr() != nullptr, "session.Level is null");
    }
    _impl->ShowingDraftAt.reset();
    ++_impl->SessionRevision;
    Session = std::move(session);
    SessionPlayer = &Session->SP();
    KelvSessionSceneSteps::StartSession(*this);
    if (PersistInIndex) {
        KelvLocalStoragePersistence::SessionResumed(Session, *PersistInIndex);
    }
    UpdateAllTerritories();
    UpdateBonusLinks();
    for (const Handle<KelvTabBody>* body :
         {&ArmyCampsBody, &MinesBody, &OreTabBody, &ItemsTabBody, &SmeltersAndCraftersBody, &TechTreeBody, &APBody}) {
        if (*body) {
            (*body)->ResetToSession();
        }
    }
    // The copy brought from another device may own what this one did not, and its tabs show now rather than once
    // the level is opened again.
    if (Tabs) {
        Tabs->RefreshVisibility();
    }
    if (IAPBody) {
        IAPBody->Refresh();
    }
    if (_impl->DisplayedVictoryDialog && SessionPlayer->TerritoriesOwned().size() < Session->Map().Territories.size()) {
        _impl->DisplayedVictoryDialog = false;
        if (_impl->VictoryDialog) {
            _impl->VictoryDialog->CloseDialog();
            _impl->VictoryDialog = {};
        }
    }
}

}  // namespace quorvel
