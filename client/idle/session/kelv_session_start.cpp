/*
 * Takes a session screen from a loaded map to a running level and connects the session's events to
 * the screen. EndInitialLoad prepares the territories and bonus links, calls StartSession, brings
 * the display up to date once, and then starts the ticking routine and a slower poll, which both
 * run their steps through StepOrStop. StartSession sets callbacks that reach the screen through a
 * handle, because the session can outlive the screen. After that the map is revealed, Loaded is
 * set and the waiting continuation runs, in this order.
 */
#include "client/idle/map/kelv_map_view.hpp"
#include "client/idle/maps_cache/kelv_maps_cache_manager.hpp"
#include "client/idle/session/kelv_red_numbers.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_session_scene_parts.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/input/input_system.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {
namespace {

constexpr auto kKelvSessionStartArea = "KelvSessionScene";
/// In a battle a player drafts at most this often.
constexpr double kBattleDraftSeconds = 20;

// The threshold is inclusive: an item priced at exactly 1e6 earns the first achievement of the
// table.
struct CraftAchievement {
    double AtLeast;
    AchievementEnum Achievement;
};

// The size must equal the number of rows. A spare entry would be filled with zeros, and its
// threshold of 0 would be met by any price of zero or more.
constexpr std::array<CraftAchievement, 7> kCraftAchievements = {{
    {1e6, AchievementEnum::KelvCraftItemWorth1M},
    {1e7, AchievementEnum::KelvCraftItemWorth10M},
    {1e8, AchievementEnum::KelvCraftItemWorth100M},
    {1e9, AchievementEnum::KelvCraftItemWorth1B},
    {1e10, AchievementEnum::KelvCraftItemWorth10B},
    {1e11, AchievementEnum::KelvCraftItemWorth100B},
    {1e12, AchievementEnum::KelvCraftItemWorth1T},
}};

/// The session's steps, each after the wait that the one before left, until a step ends them. The routine ends with
/// the screen, before the screen is gone.
Routine TickSteps(KelvSessionScene* scene) {
    // The wait comes before the step, so the first tick runs one wait after the start;
    // EndInitialLoad has refreshed the display itself by then. NextTick is asked anew on each
    // round, so the length of the wait can change while the level runs.
    do {
        co_yield scene->NextTick();
    } while (scene->StepOrStop(&KelvSessionScene::Tick));
}

}  // namespace

// Expects the map's view models, the session and its player to be in place already. It is meant to
// run once per screen: a second run would register the click listeners again and start another
// ticking routine.
void KelvSessionSceneSteps::EndInitialLoad(KelvSessionScene& scene) {
    Impl& impl = *scene._impl;
    MapRenderVM& vm = scene.MapRender->VM();
    const MapDetails& map = scene.Session->Map();
    for (TerritorySvgObjectVM* territory : Values(vm.Territories())) {
        UpdateTerritoryVM(scene, *territory);
        territory->SetStrokeColor(StandingManager::StrokeColor(map.Territories.at(territory->TerritoryID), map));
        // The ID is captured by value because the loop's pointer moves on; the click is handled
        // here and goes no further.
        territory->RegisterMouseClickListener([&scene, id = territory->TerritoryID](VMEventArgs& args) {
            args.StopPropagation = true;
            scene.TerritoryClicked(id);
        });
    }
    for (const auto& link : vm.BonusLinks()) {
        const BonusIDType id = link->BonusID;
        // Evaluated when the tooltip asks for its line, so the money per second is the player's
        // current figure. A bonus for which the level has no reward gets an empty line.
        link->OverrideBonusLinkTooltipLine2Opt = [&scene](const BonusDetails& bonus) {
            const auto reward = scene.Session->Level().BonusReward.find(bonus.ID);
            return reward == scene.Session->Level().BonusReward.end()
                       ? std::string()
                       : KelvSessionScene::BonusTooltip(bonus.ID, scene.SessionPlayer->ActualBonusMoneyPerSec(bonus.ID),
                                                        reward->second, scene.SessionPlayer);
        };
        link->RegisterMouseClickListener([&scene, id](VMEventArgs& args) {
            args.StopPropagation = true;
            scene.BonusLinkClicked(scene.Session->Map().Bonuses.at(id));
        });
    }
    // The callbacks must be set before the revision check and the first tick, or what the session
    // reports during those would reach nobody.
    StartSession(scene);
    scene.CheckRevision({}, {}, false);
    // The dialog hooks are optional, and an unset one skips its step. This check is also left out
    // for a session that is only being viewed and for a battle.
    if (const auto& check = KelvSessionScene::DialogHooks().MultiDeviceCheck;
        check && !scene.ReadOnly() && !scene.IsBattle()) {
        check(scene);
    }
    if (const auto& arenas = KelvSessionScene::DialogHooks().ArenaInit) {
        arenas(scene);
    }
    scene.UpdateAfterTick("EndInitialLoad");
    scene.RedNumbers->Refresh();
    // Both settings are in place before the ticking routine starts, so no step runs with their
    // earlier values.
    scene._tickLength = KelvSessionScene::ConfiguredTickLength(scene.Session->IsMultiPlayer());
    scene._restsBetweenSeconds = !DebugWords::After("TickSpeed_");
    MyCoroutines::StartCo(scene, TickSteps(&scene));
    PmqExtenz::StartPoll(scene, 20, [&scene] { return scene.StepOrStop(&KelvSessionScene::Interval20Sec); });
    // Tutorial stays null while recording and in battles, so code that uses it has to allow for
    // that.
    if (!KelvSessionScene::Recording() && !scene.IsBattle()) {
        impl.Tutorial = std::make_unique<KelvTutorial>(scene);
    }
    // Owning exactly one territory stands for a level just begun: reopening level 2 with two or
    // more territories shows no introduction, and neither does a challenge level.
    if (scene.Session->LevelID && scene.Session->LevelID->GetValue() == 2 && !scene.Session->ChallengeLevelID &&
        !scene.IsBattle() && scene.SessionPlayer->TerritoriesOwned().size() == 1) {
        scene.LevelTwoIntroduction();
    }
    vm.RevealMap();
    impl.Map->ZoomToFit();
    CheckStartInitialZoom(scene);
    if (scene.PersistInIndex) {
        KelvLocalStoragePersistence::SetActiveIndex(*scene.PersistInIndex);
    }
    // Set before the continuation below is called, so that whatever it does finds the screen
    // loaded.
    impl.Loaded = true;
    KelvMapsCacheManager::CheckRefreshCache(scene.Session->Map().ID);
    scene.Tabs->RefreshReserveSpace();
    if (impl.Cont) {
        // Moved out and cleared before the call, so the continuation runs at most once, and a new
        // one stored during the call is not wiped afterwards.
        const auto cont = std::move(impl.Cont);
        impl.Cont = {};
        cont(scene.GetScene());
    }
    const std::optional<KelvLevelIDType>& levelID = scene.Session->LevelID;
    if (!scene.IsBattle() && !scene.ReadOnly() && !KelvSessionScene::Recording() && scene.PersistInIndex && levelID &&
        levelID->GetValue() != 1 && scene.TopRightPlaceholder) {
        // Trying the 3D map opens this level again, drawn the new way.
        const engine::Handle<KelvSessionScene> alive(scene);
        // The callback can come long after this screen has closed, so it checks both the handle
        // and that the object still belongs to a scene. The swap passes on the same session and
        // save index, so the level continues where it was.
        Try3dDialog::CheckShow(
            scene.Stack(), scene.Session->Map(), *scene.TopRightPlaceholder, scene.GenericContainer(), [alive] {
                if (alive && alive->GetScene()) {
                    KelvSessionScene& shown = *alive.Get();
                    StackOf(shown.Stack())
                        .Swap(shown.GetScene(), std::make_shared<KelvSessionSceneInfo>(shown.Stack(), shown.Session,
                                                                                       shown.PersistInIndex));
                }
            });
    }
}

// Assigning replaces the callbacks of an earlier screen, which matters when a swap hands the same
// session to a new one. Capturing the scene by reference here would leave the session with a
// dangling reference once the screen is gone.
void KelvSessionSceneSteps::StartSession(KelvSessionScene& scene) {
    KelvSession& session = *scene.Session;
    const engine::Handle<KelvSessionScene> alive(scene);
    // False also when the screen is gone, so a callback that has passed this test may dereference
    // the handle without testing it again.
    auto ours = [alive](PlayerIDType player) { return alive && player == KelvSession::LocalPlayerID; };
    session.DraftOpt = [alive, ours](PlayerIDType player, double armies, TerritoryIDType, bool isAutomatic) {
        if (!ours(player)) {
            return;
        }
        KelvSessionScene& at = *alive.Get();
        at.AbortDraftIndicator();
        // Copied and cleared first, so that UpdateTerritory already finds no draft showing there.
        if (const std::optional<TerritoryIDType> showing = at._impl->ShowingDraftAt) {
            at._impl->ShowingDraftAt.reset();
            at.UpdateTerritory(*showing);
        }
        // A draft by hand floats up from the pointer; an automatic one from the middle of the screen.
        const engine::Rect screen = at.GenericContainer().RectTransform().ScreenRect();
        at.DoDraftAnimation(armies, isAutomatic ? screen.Center() : engine::Input().MousePosition());
        if (at.IsBattle()) {
            // Automatic drafts count as well as those by hand: either restarts the wait that
            // OverrideReadyForDraftOpt measures below.
            at._impl->LastDraftedInBattleUtc = TimeZk::UtcNow();
        }
    };
    session.AssetUpgradedOpt = [alive, ours](PlayerIDType player, KelvAsset&) {
        if (ours(player)) {
            alive->UpdateAfterTick("AssetUpgraded");
            alive->RedNumbers->Refresh();
        }
    };
    // Conquests are passed on without the filter for the local player; the same holds for
    // purchased techs and automatic actions, where the player's ID goes along.
    session.TerritoryConqueredOpt = [alive](const std::vector<KelvConquerData>& conquered, bool automatic) {
        if (alive) {
            alive->TerritoryConqueredEvent(conquered, automatic);
        }
    };
    session.TechPurchasedOpt = [alive](PlayerIDType player, const KelvTech& tech) {
        if (alive) {
            alive->TechPurchased(player, tech);
        }
    };
    session.ItemCraftedOpt = [alive, ours](PlayerIDType player, KelvResourceType item, double quantity) {
        if (!ours(player) || quantity < 1 || alive->Session->ChallengeLevelID || alive->IsBattle() ||
            KelvSessionScene::Recording()) {
            return;
        }
        // The quantity is not multiplied in: crafting 5 of an item priced at 400,000 reaches
        // nothing, although together they are worth 2,000,000.
        const double price = alive->SessionPlayer->ActualSellPrice(item, false);
        std::vector<AchievementEnum> reached;
        // All thresholds up to the price are collected, not just the highest: a price of 2.5e8
        // yields the 1M, 10M and 100M achievements. Ones earned before are handed over again.
        for (const CraftAchievement& entry : kCraftAchievements) {
            if (price >= entry.AtLeast) {
                reached.push_back(entry.Achievement);
            }
        }
        if (!reached.empty()) {
            ClientSideAchievementVM::Award(reached);
        }
    };
    session.AutoFiredOpt = [alive](PlayerIDType player, KelvAPType type, const std::string& message) {
        if (alive) {
            Logging::Log(kKelvSessionStartArea, "Auto: " + message);
            alive->AutoFired(player, type, message);
        }
    };
    // Digs go on by themselves only in a level played alone. A battle plays on a copy of the lasting player that is
    // thrown away when it ends, so a dig started there would be paid for with the battle's money and never kept.
    if (!session.IsMultiPlayer() && !scene.IsBattle()) {
        scene.SessionPlayer->AutoDigOpt = [alive](const KelvDigSite& digSite, const std::string& location,
                                                  double secondsBehind) {
            if (alive) {
                alive->AutoDig(digSite, location, secondsBehind);
            }
        };
    }
    if (scene.IsBattle()) {
        // Set for battles only; other levels keep the session's own rule. The first draft is ready
        // at once. After a draft at second 5 the next is ready from second 25 on, and a closed
        // screen is never ready.
        session.OverrideReadyForDraftOpt = [alive] {
            if (!alive) {
                return false;
            }
            const auto& last = alive->_impl->LastDraftedInBattleUtc;
            return !last || (TimeZk::UtcNow() - *last).TotalSeconds() >= kBattleDraftSeconds;
        };
    }
}

}  // namespace quorvel
