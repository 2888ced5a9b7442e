#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/scene_info.hpp"
#include "client/ui/navigation/screen.hpp"
#include "engine/math/vector.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/model/standing/territory_standing.hpp"

namespace quorvel {

enum class KelvAPType : std::int32_t;
class KelvAsset;
struct GameColor;
class KelvAssetMercenaryCamp;
class KelvBalloon;
struct KelvRecipe;
class KelvTutorial;
class KelvPlayer;
class KelvAssetMortar;
class Dialog;
class KelvRewardLocation;
class KelvSession;
class KelvSessionPlayer;
class KelvSessionRedNumberManager;
class KelvTabBody;
class KelvTabs;
class MapRenderRoot;
struct BonusDetails;
struct MapDetails;
struct KelvBattle;
struct KelvGift;
struct KelvBattlePlayer;
struct WaitFor;
struct KelvTech;

/// Opens the Idle session screen on a session in memory, or on the one stored at an index of the device's store.
/// A stack keeps one of these at a time: pushing another replaces the screen shown.
class KelvSessionSceneInfo final : public SceneInfo {
public:
    KelvSessionSceneInfo(StackRef stack, std::shared_ptr<KelvSession> sessionOpt, std::optional<int> persistedInIndex,
                         std::shared_ptr<KelvBattle> battleOpt = nullptr);

    std::shared_ptr<KelvSession> SessionOpt;
    std::optional<int> PersistedInIndex;
    std::shared_ptr<KelvBattle> BattleOpt;

    std::string SingletonID() const override { return "KelvSessionScene"; }

private:
    void LoadScene(Continuation loaded) override;
};

/// The screen on which one Idle level is played: the level's map, the money and armies counters, the top bar and
/// the tab panel. It drives the session in real time and turns the player's taps into actions on it. Every panel and
/// dialog of the mode reaches the session, its player, the stack and the dialog layer through it.
///
/// The tab bodies are made by their own folders: see `KelvTabBodies` in `client/idle/tabs/kelv_tab_body.hpp`.
/// The fields below hold them by tab; `OreTabBody` and `ItemsTabBody` are the two resource pages.
class KelvSessionScene final : public Screen {
public:
    /// Sets the screen up on the session; `loaded` hears of its scene once the map has been drawn.
    KelvSessionScene(StackRef stack, std::shared_ptr<KelvSession> session, std::optional<int> persistInIndex,
                     std::shared_ptr<KelvBattle> battleOpt, std::function<void(ScenePtr)> loaded);
    ~KelvSessionScene() override;

    static constexpr int CanAffordColor = 13158600;
    static constexpr int CantAffordColor = 8947848;
    /// What the map paints the player's own territories in, and the battle panel her row's picture.
    static GameColor OurColor();

    // What the panels, dialogs and battle widgets read.
    std::shared_ptr<KelvSession> Session;
    KelvSessionPlayer* SessionPlayer = nullptr;
    std::optional<int> PersistInIndex;
    std::shared_ptr<KelvBattle> BattleOpt;
    /// In a battle, the signed-in player's entry of it.
    KelvBattlePlayer* BattlePlayer = nullptr;
    engine::Handle<MapRenderRoot> MapRender;
    engine::Handle<KelvTabs> Tabs;
    std::unique_ptr<KelvSessionRedNumberManager> RedNumbers;
    /// The sound of money gained.
    std::string MoneyAudio = "Audio_KelvBuyArmies";
    std::string ConquerAudio = "Audio_KelvAcquireAsset";

    engine::Handle<KelvTabBody> InspectBody, ArmyCampsBody, MinesBody, OreTabBody, ItemsTabBody,
        SmeltersAndCraftersBody, TechTreeBody, IAPBody, APBody, DebugBodyOpt;

    // The screen's parts.
    engine::ObjectRef TopRightPlaceholder, GenericContainerLow, GenericContainerObj, MagnifyingButtonsContainer,
        BattleLinesContainer, AutoTooltipContainer, BattlePanel, BattleTopLeft, MoneyContainer, ArmiesContainer;
    engine::LabelRef GameNameLabel, SimTimeElapsedLabel, MoneyLabel, ArmiesLabel;
    engine::MeterRef MoneySlider, ArmiesSlider;
    engine::ButtonRef FindTerritoriesBtn, DismissAllBalloonsBtn, PauseResumeBtn, DailyBonusBtn, CoinWheelBtn,
        ArmyCampProductionBtn, BattleIndicatorBtn;
    engine::ObjectRef ArmyCampNumberContainer, MinesNumberContainer, TechTreeNumberContainer, APNumberContainer;
    engine::LabelRef ArmyCampNumber, MinesNumber, TechTreeNumber, APNumber;

    /// Parent of every dialog, balloon and overlay that the screen opens.
    engine::Object& GenericContainer() const;
    /// For the battle's attack lines: beneath the corner with the attack button, above the players' panel, so that a
    /// line comes out from under the button and reaches the row of the player it hits.
    engine::Object& BattleLines() const;
    /// The screen whose session this is, while it is open.
    static KelvSessionScene* Find(const KelvSession& session);

    /// A session with several players, or the screen-video switch: nothing may change the session.
    bool ReadOnly() const;
    bool IsBattle() const { return BattleOpt != nullptr; }
    /// The one way a panel, dialog or tap changes the session; false when a battle refuses it.
    bool TakeAction(const std::string& id, const std::function<void()>& action);
    void MarkDirty(const std::string& source);
    void ForceSave(const std::string& source);
    /// Advances the lasting player's timers: cooldowns, upgrades, digs.
    void TickPlayer();

    void CloseClicked();
    bool BeforeClosing();
    void SceneControllerDestroyed();
    void CoinWheelBtnClicked();
    void AdWatchButtonClicked();
    void DailyBonusBtnClicked();
    void PauseResumeClicked();
    bool ShowSuperCamp(bool ignoreRecording = false) const;

    // The clock.
    /// One step of the session; false ends the interval.
    bool Tick();
    /// A step of the clock, `Tick` or `Interval20Sec`; when it fails, the level stops and is left, set aside, rather
    /// than left frozen.
    bool StepOrStop(bool (KelvSessionScene::*step)());
    bool Interval20Sec();
    /// The length of a step: a debug word "TickSpeed_" and a number of seconds sets it for every screen.
    static double ConfiguredTickLength(bool multiPlayer);
    void AppPausedOrExited(bool exited, bool paused, bool resumed, const std::string& source);
    bool IsPaused() const { return _isPaused; }
    /// How many seconds a step of the clock takes.
    double TickLength() const { return _tickLength; }
    /// The wait for the next step: a single-player level that the player has left alone steps once a second, when
    /// its counters change, on whole seconds with the application's own checks (`WaitFor::AboutOnTheSecond`), so
    /// that the screen sleeps between; one in hand, a battle or a challenge steps at `TickLength`. The session goes
    /// on by the time that passed either way.
    WaitFor NextTick() const;

    // What the map shows.
    void UpdateAfterTick(const std::string& source);
    void UpdateAllTerritories();
    void UpdateTerritory(TerritoryIDType territoryID);
    void UpdateLocation(const KelvRewardLocation& location);
    void UpdateBonusLink(BonusIDType bonusID);
    void UpdateBonusLinks();
    /// The territories next to ours that are not ours, each once.
    std::vector<TerritoryIDType> FrontierTerritories() const;
    /// What the money and armies counters read now.
    std::string MoneyText() const;
    std::string ArmiesText() const;
    /// The tooltip of a bonus link.
    static std::string BonusTooltip(BonusIDType bonusID, double moneyPerSecond, const KelvReward& reward,
                                    const KelvSessionPlayer* playerOpt);
    void LocalColorChanged();
    /// Shows another copy of the same session, such as one brought back from the server.
    void ResetToSession(std::shared_ptr<KelvSession> session);

    // Taps and hovers.
    void TerritoryClicked(TerritoryIDType territoryID);
    void BonusLinkClicked(const BonusDetails& bonus);
    void UnhandledClick();
    void FindTerritoriesClicked();
    void MoneyHoverStart();
    void MoneyHoverEnd();
    void ArmiesHoverStart();
    void ArmiesHoverEnd();
    void StartDraftLocator();
    void AbortDraftIndicator();

    // Victory and arenas.
    bool CheckForVictory();
    void WinLevel();
    bool CheckForArenaWinOnTemplate(TemplateIDType templateID, const std::optional<std::string>& arenaIDOpt);
    /// The balloon of an arena's reward: once no window holds the player, where nothing on screen stands.
    void PopArenaRewardBalloon(const KelvCache& reward, TemplateIDType templateID);

    // What the panels ask of the screen.
    static StructureType CacheIconType(const KelvCache& cache);
    static std::string CacheName(const KelvCache& cache);
    bool CanSeeTech(const KelvTech& tech) const;
    bool ClaimPower(const KelvRewardLocation& location, const std::string& power);
    void ClearUndugDigCache();
    void ClearUnclaimedPowersCache();
    /// The lists of the powers still to claim and the dig sites still to dig, as the mines tab opens them.
    void OpenUnclaimedPowersDialog();
    void OpenUndugDigSitesDialog();
    const HashSet<std::string>& UnclaimedPowers();
    const HashSet<std::string>& UndugDigSites();
    void OpenIdleTimeDialog(TimeSpan elapsed, double moneyGained, double armiesGained);
    void OpenMercenaryCamp(KelvAssetMercenaryCamp& camp);
    /// The loading dialog, or, for a loaded mortar, the fire dialog; never in a read-only screen.
    void OpenMortarDialog(KelvAssetMortar& mortar);
    /// The fire dialog, which takes the map's taps as its target while it is open.
    void OpenFireMortarDialog(KelvAssetMortar& mortar);
    void OpenDigSiteDialog(const KelvDigSite& digSite, const std::string& location);
    void OpenArenaDialog(const KelvArena& arena);
    void OpenFieldHospitalDialog(std::function<void(TerritoryIDType)> cont);
    void OpenSelectTerritoryDialog(const std::string& header, const std::string& body,
                                   std::function<bool(TerritoryIDType)> cont);
    void PopCacheBalloon(const KelvCache& cache, const std::string& prefix);
    /// Shows the dismiss-all button while more than two balloons are up; after every balloon opens or closes.
    void PostCreateOrDismissBalloon();
    void DismissAllBalloons();
    /// Closes the balloon opened last of those that the player may close; false when there is none.
    bool CloseNewestBalloon();
    /// Whether a window that holds the player until it is answered is open over the map (balloons stand beside it).
    bool AWindowIsOpen() const;
    /// Whether the time away is being caught up or its dialog is open. What was found meanwhile is in the money and
    /// armies that the dialog tells of and in the tabs, rather than in a balloon each over the map.
    bool TellsOfTimeAway() const;
    /// A power just received, or one that waits to be claimed because the player holds the most of it.
    void CreatePowerBalloon(const std::string& powerName, bool needsToBeClaimed, const std::string& prefix);
    /// The second level's welcome, while the player holds only the territory they started on.
    void LevelTwoIntroduction();
    /// Whether balloons fade away by themselves: never in the first two levels, else as the player's settings say.
    bool FadeBalloons() const;
    /// A balloon that gives way to the windows and balloons already up and keeps clear of the top bar, the tabs and
    /// the battle's corner and column: that of something gained, and any other that points at nothing.
    KelvBalloon& ClearStandingBalloon();
    /// The balloons open under the dialog container, oldest first.
    std::vector<KelvBalloon*> Balloons() const;
    /// Those and the balloons of rewards still waiting for room to open.
    std::vector<KelvBalloon*> BalloonsUpOrWaiting() const;
    /// The balloon of what a reward brought: its asset, else its recipe, else its cache, else its attack. The
    /// prefix goes before the message, as "You captured Chile!  " does for the rewards of a bonus.
    void CreateBalloon(const std::shared_ptr<KelvAsset>& assetOpt, const std::shared_ptr<const KelvRecipe>& recipeOpt,
                       const std::optional<KelvCache>& cacheOpt, std::optional<KelvBattleAttack> attackOpt,
                       const std::string& prefix);
    /// The money that captured bonuses earn, one paragraph each.
    void CreateBonusBalloon(const std::string& message);
    /// What a power or an artifact of mercenaries and of market raids brought.
    void PopMercenaryBalloon(double mercs);
    void PopMarketRaidBalloon(const Dictionary<KelvResourceType, double>& resourcesRaided);
    /// Points at the advancements tab, where the dig just started can be followed.
    void PopDigStartedBalloon();
    /// Points at the powers tab, where the free Time Warp of a first mortar load waits.
    void PopMortarTimeWarpBalloon();
    /// A one-line notice that fades, when an automatic behaviour of the player acts.
    void AutoFired(PlayerIDType player, KelvAPType type, const std::string& message);
    /// A one-line notice centred just above the tab panel, clear of the counters and of the map's middle, that fades
    /// after that many milliseconds; it takes the place of the one before.
    void ShowNotice(const std::string& message, int timeoutMs);
    /// Puts the notice away at once.
    void HideNotice();
    /// The notice's text while one is up.
    std::optional<std::string> NoticeText() const;
    /// Claims a finished dig, if any, and starts the next at the location.
    void AutoDig(const KelvDigSite& digSite, const std::string& location, double secondsBehind);

    // What a conquest, a draft or a tech shows.
    void TerritoryConqueredEvent(const std::vector<KelvConquerData>& conquered, bool automatic);
    void PostTerritoryConquer(const std::vector<KelvConquerData>& conquered, bool automatic);
    void PostBonusConquer(const std::vector<KelvConquerData>& moneyBonuses,
                          const std::vector<KelvConquerData>& otherBonuses);
    void ReceivedReward(const KelvReward& reward, const std::string& location, const std::string& prefix,
                        bool playSound, bool popBalloonsOrDialogs);
    void CheckConquerTerritoryAchievement(TerritoryIDType territoryID);
    void DoTerritoryConquerAnimation(const std::vector<TerritoryIDType>& territories,
                                     std::optional<PlayerIDType> conqueror, bool automatic);
    void DoBonusConquerAnimation(BonusIDType bonusID, const MapDetails& map, std::function<void()> cont);
    /// A note of the armies drafted that floats up from the point, in the window's pixels, and fades.
    void DoDraftAnimation(double armies, engine::Vector2 screenPos);
    void TechPurchased(PlayerIDType player, const KelvTech& tech);
    /// Ends the gold glow of a bonus just captured, if one is playing.
    void StopGlow();
    /// The first level's chain of lessons, or null once the screen is set up for recording.
    KelvTutorial* Tutorial() const;
    void SignupNag();
    void TimeWarpAnimation();
    void UpdateBattleID(std::optional<int> battleID);
    /// Where the server's answer about an open battle goes, when uploads and revision checks should ask for one:
    /// outside battles and multi-player sessions, for a named player with automatic conquest; otherwise empty.
    std::function<void(std::optional<int>)> ShouldCheckBattles();
    /// Asks the server again, a minute after the last answer, whether the battle that the indicator offers is open.
    void BattleIndicatorTick();
    /// What a revision check calls when the server holds this device's save: the server's revision token, absent
    /// when it holds none.
    using UpToDate = std::function<void(const std::optional<std::string>& serverToken)>;
    void CheckRevision(UpToDate contUpToDate, std::function<void()> contFailedOpt, bool useWaitDialog);
    /// Sessions brought back from the server take the place of the ones shown.
    void PostRetrieve(const std::vector<std::pair<KelvSessionIDTypeNew, std::shared_ptr<KelvSession>>>& sessions);

    // What the sync with the server needs of the clock and the victory.
    /// The clock no longer advances: the screen is being replaced.
    void StopTicking();
    /// Set once the screen is closing or has been replaced; its session is no longer the one played.
    bool TickingStopped() const;
    /// Hands the gifts of a server reply to this screen while it is still open.
    std::function<void(const std::vector<KelvGift>&)> GiftHandler();
    /// The clock waits, until cleared, while the player answers a question.
    void SetPauseTicking(bool paused);
    bool DisplayedVictoryDialog() const;
    /// The revision check ended without either continuation: the server's copy replaced the session shown.
    void EndRevisionCheck();
    bool CheckingRevision() const;

    // What the battle widgets fill in while the screen shows a battle.
    /// Whether the battle's rhythm allows an action now; it flashes its warning when not.
    std::function<bool()> BattleActionGate;
    /// Whether the battle's rhythm allows an action now, asked without taking the action or flashing.
    std::function<bool()> BattleActionOpen;
    /// The session changed: the battle panel sends an update.
    std::function<void()> BattleDirtyOpt;
    /// Asks whether to surrender a battle that is still on; false keeps the screen.
    std::function<bool()> BattleSurrenderOpt;
    /// After every battle tick: the corner and the panel refresh.
    std::function<void()> BattleTickOpt;

    /// The dialogs that pick a territory take the map's territory taps while they are open: the field hospital's, the
    /// select-territory dialog or the mortar's fire dialog, asked in that order. Each answers whether it took the
    /// tap; empty while its dialog is not open.
    std::function<bool(TerritoryIDType)> FieldHospitalTapsOpt, SelectTerritoryTapsOpt, MortarFireTapsOpt;
    /// A dialog that picks a territory on the map opens. One picks at a time, since a tap aims one of them and the
    /// windows would stand in one place, so the one that was open before it is put away, as its Cancel would.
    void PickerOpened(Dialog& picker);

    // Debug.
    void StartVideo(float tickSpeed);
    void SetUpForRecording();
    void RandomizeColor();
    static void LoadScenario(StackRef stack, const std::string& json);
    static bool VideoMode();
    static bool Recording();

    /// Dialogs that the screen opens and that live in other folders; `app/wiring/` fills them. Each returns the
    /// dialog's object, or null.
    struct Dialogs {
        std::function<engine::Object*(KelvSessionScene&, KelvAssetMercenaryCamp&)> MercenaryCamp;
        std::function<engine::Object*(KelvSessionScene&, KelvAssetMortar&)> Mortar, FireMortar;
        std::function<engine::Object*(KelvSessionScene&, const KelvDigSite&, const std::string& location)> DigSite;
        std::function<engine::Object*(KelvSessionScene&, const KelvArena&)> Arena;
        std::function<engine::Object*(KelvSessionScene&, std::function<void(TerritoryIDType)>)> FieldHospital;
        std::function<engine::Object*(KelvSessionScene&, const std::string& header, const std::string& body,
                                      std::function<bool(TerritoryIDType)>)>
            SelectTerritory;
        std::function<engine::Object*(KelvSessionScene&)> DailyBonus, AdWatch, CoinWheel;
        std::function<engine::Object*(KelvSessionScene&)> UnclaimedPowers, UndugDigSites;
        /// The dialogs that break the money and the armies down while the pointer is on their counter.
        std::function<engine::Object*(KelvSessionScene&)> MoneyHover, ArmiesHover;
        /// After every tick while a hover dialog is open.
        std::function<void(engine::Object& dialog)> RefreshHover;
        /// Writes the rows of those two dialogs, money first, under the victory dialog's statistics, and returns what
        /// writes their figures again.
        std::function<std::function<void()>(const KelvSessionPlayer&, engine::Object& parent)> VictoryStats;
        /// Asks the server whether this device's saves are current; the online part of the mode fills it.
        std::function<void(KelvSessionScene&, UpToDate upToDate, std::function<void()> failed, bool useWaitDialog)>
            RevisionCheck;
        /// Sessions brought back from the server; without it a copy of the session shown replaces it.
        std::function<void(KelvSessionScene&,
                           const std::vector<std::pair<KelvSessionIDTypeNew, std::shared_ptr<KelvSession>>>&)>
            PostRetrieve;
        /// After every tick while the mercenary camp dialog is open.
        std::function<void(engine::Object& dialog)> RefreshMercenaryCamp;
        /// After every tick while the mortar dialog is open.
        std::function<void(engine::Object& dialog)> RefreshMortar;
        /// After every tick while a dig site's dialog is open: its dig becomes affordable as the money grows.
        std::function<void(engine::Object& dialog)> RefreshDigSite;
        /// Whether the daily bonus may be claimed now, which shows its button.
        std::function<bool(const KelvSessionScene&)> DailyBonusAvailable;
        /// Whether a rewarded advert may be watched for a boost now, which shows its button.
        std::function<bool(const KelvSessionScene&)> AdWatchOffered;
        /// Every production modifier of the session, as the army camps tab opens it.
        std::function<engine::Object*(KelvSessionScene&)> ModifierBreakdown;
        /// Once the map has loaded: warns when the Idle player was last played on another device.
        std::function<void(KelvSessionScene&)> MultiDeviceCheck;
        /// Gifts that the server handed out with a reply: acknowledged and applied to this screen's session.
        std::function<void(KelvSessionScene&, const std::vector<KelvGift>&)> Gifts;
        /// Once the map has loaded, and after every step of the clock: the arena game that the player may have won.
        std::function<void(KelvSessionScene&)> ArenaInit, ArenaTick;
        /// Makes the battle's corner and panel on a screen that shows a battle.
        std::function<void(KelvSessionScene&)> BattleWidgets;
        /// The battle indicator's dialog, for the battle that is open.
        std::function<void(KelvSessionScene&, int battleID)> BattleIndicator;
        /// Whether the coin wheel may open now with an advert to watch, which shows its button.
        std::function<bool()> CoinWheelOffered;
    };
    static Dialogs& DialogHooks();

private:
    void Build() override;
    void Close() override;
    void OnDestroy() override;
    void SceneActivated(SceneAnimation animation) override;
    void Init();
    /// Lays the top bar out for the screen's size: one line, or two on a phone held upright.
    void ArrangeTopBar();
    void CheckOwnedTerritories() const;
    void SetUpBattle();
    void MakeTabBodies();
    /// A challenge level is over once one side holds nothing; the player is told how it went.
    bool ChallengeEnded();
    void NegativeTimeRestore(bool popMessage);
    void CheckMaliciousTimeManipulation();
    void CheckSignupNag();
    void CheckAutoPlay();
    /// In a battle, the copy of the lasting player that the battle plays on.
    std::unique_ptr<KelvPlayer> _battlePlayerCopy;

    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _isPaused = false;
    double _tickLength = 0.1;
    /// The step is the usual one, not set by a debug word, so a level at rest may take it less often.
    bool _restsBetweenSeconds = false;

    friend struct KelvSessionSceneSteps;
};

}  // namespace quorvel
