#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/particles/slider_tweener.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/ui/animation/tween.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {

class BonusLinkSvgObjectVM;
class IdleTimeDialog;
class KelvVictoryDialog;
class KelvMapView;
class TerritorySvgObjectVM;
struct BonusLinkLabel;

/// What the session screen keeps for itself, shared by the files that make it up.
struct KelvSessionScene::Impl {
    std::function<void(ScenePtr)> Cont;
    std::unique_ptr<KelvMapView> Map;
    double MaxMoneySeen = 50;
    double MaxArmiesSeen = 200;
    /// The counters' shown values, which glide towards the model's.
    double ShownMoney = 0;
    double ShownArmies = 0;
    /// Since the counters last showed the amounts' growth.
    std::optional<TerritoryIDType> ShowingDraftAt;
    int MpTickCount = 0;
    engine::Handle<IdleTimeDialog> IdleTimeDialogOpt;
    std::optional<Stopwatch> SinceRedNumbersFromTick;
    engine::Handle<KelvVictoryDialog> VictoryDialog;
    bool DisplayedVictoryDialog = false;
    bool ShownBattleEndDialog = false;
    std::optional<DateTime> LastDraftedInBattleUtc;
    int SessionRevision = 0;
    ServerTimeQuestion ServerTime;
    Dictionary<BonusIDType, BonusLinkSvgObjectVM*> BonusLinksCache;
    bool PauseTicking = false;
    bool StopTicking = false;
    /// A step of the clock failed, and the level is being left.
    bool StepFailed = false;
    std::optional<DateTime> LastDidNegativeTimeRestore;
    /// Since the last tick of a single-player level, by the clock that never runs backwards.
    Stopwatch SinceTick;
    /// The device's clock has run behind the session's last tick since this tick began.
    bool ClockBehind = false;
    /// The time away is being caught up, until its "while you were away" dialog opens.
    bool CatchingUpAbsence = false;
    std::optional<DateTime> LastStartedMTM;
    bool CheckingRevision = false;
    std::optional<int> BattleIndicatorID;
    /// When the battle indicator next asks whether its battle is still open.
    std::optional<DateTime> DateToRefreshBattleIndicator;
    bool StartedInitialZoomTimer = false;
    int FindTerritoriesIndex = 0;
    std::optional<DateTime> LastShowedDraftLocator;
    /// Takes away the ring that points at the draft, while one shows.
    std::function<void()> EndDraftIndicatorOpt;
    std::optional<HashSet<std::string>> UnclaimedPowersCache;
    std::optional<HashSet<std::string>> UndugDigSitesCache;
    std::unique_ptr<KelvTutorial> Tutorial;
    engine::ObjectRef MercenaryCampDialog, MortarDialog, FireMortarDialog, DigSiteDialog, ArenaDialog,
        FieldHospitalDialog, SelectTerritoryDialog, DailyBonusDialog, AdWatchDialog, MoneyHoverDialog,
        ArmiesHoverDialog;
    /// The dialog that picks a territory on the map now, of whichever kind.
    engine::ObjectRef PickerDialog;
    bool Loaded = false;
    TweenRunnerZk CounterTween;
    /// The money and armies bars, gliding over the jumps.
    std::unique_ptr<SliderTweener> MoneyTweener, ArmiesTweener;
    /// Ends the glow of the bonus captured last, while it plays.
    std::function<void()> PlayingGlow;
    /// Counts the glows started, so that the end of an earlier one leaves a later one playing.
    int GlowCount = 0;
    engine::ObjectRef AutoTooltip;
    /// How the top bar is laid out now: for a phone held upright or not; unset before the first arrangement.
    std::optional<bool> TopBarPhone;
};

/// The steps of the screen that its files share.
struct KelvSessionSceneSteps {
    using Impl = KelvSessionScene::Impl;

    static void EndInitialLoad(KelvSessionScene& scene);
    static void StartSession(KelvSessionScene& scene);
    static void RefreshCounters(KelvSessionScene& scene);
    static BonusLinkLabel BonusLinkDisplay(const KelvSessionScene& scene, const BonusDetails& bonus);
    static void UpdateTerritoryVM(KelvSessionScene& scene, TerritorySvgObjectVM& territory);
    static void CheckStartInitialZoom(KelvSessionScene& scene);
    static void CheckStartDraftLocator(KelvSessionScene& scene);
    static void HighlightTerritories(KelvSessionScene& scene, const std::vector<TerritoryIDType>& territories,
                                     float seconds);
    static void RefreshBodies(KelvSessionScene& scene);
    static bool PowerIsVisible(const KelvSessionScene& scene, std::optional<KelvPowerType> power,
                               const std::string& location);
    static bool ShowDigSite(const KelvSessionScene& scene, const std::optional<KelvDigSite>& digSite,
                            const std::string& location);
    static std::optional<StructureType> GetIcon(const KelvCache* cache, const KelvAsset* asset, bool showPower,
                                                bool hasArena, bool showDigSite, bool hasAttack);
};

}  // namespace quorvel
