/*
 * Runs the screen on which one Idle level is played: it lays the controls over the map, ties them
 * to the session and routes saves, dialogs and balloons. The descriptor takes a ready session or
 * loads one from a numbered slot, then makes the screen; `Build` creates the controls and ends in
 * `Init`, which fills them and starts the map's load. Changes by the player go through
 * `TakeAction` and `MarkDirty`, which keep read-only levels and battles out of the store. Dialogs
 * come from hooks in a state that all scenes share. Leaving passes through `BeforeClosing`, which
 * settles the saved slot and may refuse.
 */
#include "client/idle/session/kelv_session_scene.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "client/idle/map/kelv_map_view.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_red_numbers.hpp"
#include "client/idle/session/kelv_session_scene_parts.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/magnifying_buttons.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/slider.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/layout_group.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_lines.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/idle/techs/kelv_tech.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kKelvSessionSceneArea = "KelvSessionScene";
/// The money and army colours of the Idle panels.
constexpr Color kMoneyColor = Theme::kMoneyTone;
constexpr Color kArmiesColor = Theme::kArmiesTone;
/// Room for the counters' longest text, "￦999.99M (99.99M/sec)", so that the bar does not jump as they change.
constexpr float kCounterWidth = 190;
// Two counters at this width take 328 units plus the gap between them, against 380 at the desktop
// width.
constexpr float kCounterPhoneWidth = 164;

/// A counter's figure, which on a phone's narrower counter gets a little smaller before it is cut short.
constexpr TextStyle CounterType() {
    TextStyle type = Theme::OneLine(Theme::kBodyType);
    type.MinAutoSize = Theme::kCaptionType.Size;
    return type;
}
constexpr TextKind kCounterText{CounterType(), Theme::kStrongText};
/// The level's name gives way to the counters beside it in the top bar.
constexpr float kNameWidth = 220;

// Shared by all scenes and not held per screen, so a mode or hook set through one scene applies to
// the others too. `Open` holds plain pointers that the scene's constructor adds and its destructor
// removes.
struct SceneState {
    // `StartVideo` turns this on together with `Recording`. This flag makes levels read-only
    // through `ReadOnly`; `Recording` alone hides controls but leaves the level playable.
    bool VideoMode = false;
    bool Recording = false;
    KelvSessionScene::Dialogs Dialogs;
    std::vector<KelvSessionScene*> Open;
};

SceneState& State() {
    return RunState<SceneState>();
}

template <class... Args>
void KelvSessionSceneLog(fmt::format_string<Args...> format, Args&&... args) {
    Logging::Log(kKelvSessionSceneArea, fmt::format(format, std::forward<Args>(args)...));
}

// Ends whatever the slot refers to and leaves the slot empty for the next dialog. An object with a
// `Dialog` part closes through it, and one without is destroyed outright; an empty slot is
// accepted.
void CloseOpen(ObjectRef& dialog) {
    if (dialog) {
        if (Dialog* open = dialog->Get<Dialog>()) {
            open->CloseDialog();
        } else {
            dialog->Destroy();
        }
    }
    dialog = {};
}

/// A counter of the top bar: its icon, its amount and the bar that shows how near it is to the most seen.
Node Counter(ObjectRef& container, LabelRef& label, MeterRef& meter, std::string icon, const Color& tint,
             std::string name) {
    // The references are filled in here, so that `Init` can attach the hover to the container and
    // `ArrangeTopBar` can change its width later. The label starts blank and the bar at 0 until
    // the first refresh.
    return Column(Row(Glyph(std::move(icon)).Tint(tint), kCounterText(label, "").Grow()).Gap(Theme::kTightGap),
                  Progress(meter, 0).Height(Theme::kTightGap))
        .Gap(Theme::kTightGap)
        .Width(kCounterWidth)
        .Named(std::move(name))
        .As(container);
}

}  // namespace

// The descriptor.

KelvSessionSceneInfo::KelvSessionSceneInfo(StackRef stack, std::shared_ptr<KelvSession> sessionOpt,
                                           std::optional<int> persistedInIndex, std::shared_ptr<KelvBattle> battleOpt)
    : SceneInfo(std::move(stack)),
      SessionOpt(std::move(sessionOpt)),
      PersistedInIndex(persistedInIndex),
      BattleOpt(std::move(battleOpt)) {
    // `LoadScene` relies on this when it dereferences `PersistedInIndex` without a session. Both
    // may be given: then the session is used as it is, and the slot only says where it belongs.
    Assert::Fatal(SessionOpt || PersistedInIndex, "neither");
}

// A session in hand makes the screen at once. Otherwise the slot is read first and the screen is
// made when the session arrives, so a slot that cannot be read never gets a screen.
void KelvSessionSceneInfo::LoadScene(Continuation loaded) {
    if (SessionOpt) {
        MakeScreen<KelvSessionScene>(Stack, SessionOpt, PersistedInIndex, BattleOpt, std::move(loaded));
        return;
    }
    // The load callback holds the continuation through a shared pointer, so copies of the callback
    // all refer to the same one.
    auto shared = std::make_shared<Continuation>(std::move(loaded));
    KelvLocalStoragePersistence::Load(
        Stack, *PersistedInIndex, Token().Bind([this, shared](KelvLocalStoragePersistence::SessionPtr session) {
            // Reads the descriptor's own members once the load has ended, so this callback is
            // bound to the descriptor's token. The failure callback needs only its own copy of the
            // stack.
            MakeScreen<KelvSessionScene>(Stack, std::move(session), PersistedInIndex, BattleOpt, *shared);
        }),
        [stack = Stack](const std::string& reason) {
            // The broken slot is set aside and the wait has ended, so the entry counts as failed and
            // leaves the stack; the player is told and stays on the menu.
            KelvSessionSceneLog("Could not open a level in progress: {}", reason);
            // The menu below still lists the dropped slot; it is read again so that it cannot be resumed.
            for (KelvMainMenu* menu : StackOf(stack).Controller().Owner().GetAllInChildren<KelvMainMenu>()) {
                menu->Refresh();
            }
            KelvDamagedFiles::Tell(stack);
        });
}

// The screen.

KelvSessionScene::KelvSessionScene(StackRef stack, std::shared_ptr<KelvSession> session,
                                   std::optional<int> persistInIndex, std::shared_ptr<KelvBattle> battleOpt,
                                   std::function<void(ScenePtr)> loaded)
    : Screen(std::move(stack), "Idle"),
      Session(std::move(session)),
      PersistInIndex(persistInIndex),
      BattleOpt(std::move(battleOpt)),
      _impl(std::make_unique<Impl>()) {
    // Kept and not called here, because at this point the controls are not built and the map is
    // not loaded.
    _impl->Cont = std::move(loaded);
    // Registered from construction on, so `Find` can return a scene whose controls do not exist
    // yet.
    State().Open.push_back(this);
}

// `OnDestroy` disposes of the map but keeps the pointer, so `KelvMapView::Dispose` has to accept a
// second call.
KelvSessionScene::~KelvSessionScene() {
    std::erase(State().Open, this);
    if (_impl && _impl->Map) {
        _impl->Map->Dispose();
    }
}

// Compares addresses and not session IDs: a second copy of the same session, loaded separately, is
// not found. Returns null when no open scene plays this one.
KelvSessionScene* KelvSessionScene::Find(const KelvSession& session) {
    for (KelvSessionScene* scene : State().Open) {
        if (scene->Session.get() == &session) {
            return scene;
        }
    }
    return nullptr;
}

// Falls back to the scene's own object while the container is missing, as it is before `Build`, so
// callers get a valid parent in either case.
Object& KelvSessionScene::GenericContainer() const {
    return GenericContainerObj ? *GenericContainerObj : Owner();
}

// Without the layer for battle lines this uses the generic container, which in turn can fall back
// to the scene's object.
Object& KelvSessionScene::BattleLines() const {
    return BattleLinesContainer ? *BattleLinesContainer : GenericContainer();
}

bool KelvSessionScene::VideoMode() {
    return State().VideoMode;
}

bool KelvSessionScene::Recording() {
    return State().Recording;
}

// Returned by reference so that the code that owns a dialog can install its hook here. One set
// serves all scenes.
KelvSessionScene::Dialogs& KelvSessionScene::DialogHooks() {
    return State().Dialogs;
}

// Creates the controls first, then the map inside `MapArea`, and calls `Init` last, because `Init`
// uses the buttons, the tabs and the map made here.
void KelvSessionScene::Build() {
    Node counters = Row(Counter(MoneyContainer, MoneyLabel, MoneySlider, "paid", kMoneyColor, "MoneyContainer"),
                        Counter(ArmiesContainer, ArmiesLabel, ArmiesSlider, "shield", kArmiesColor, "ArmiesContainer"))
                        .Gap(Theme::kGroupGap)
                        .Named("Counters");
    // The buttons start hidden, and the code that decides on each one shows it: `Init` shows the
    // pause button for a multiplayer session, `UpdateBattleID` the battle indicator and
    // `PostCreateOrDismissBalloon` the button that dismisses balloons.
    Node tools = Row(IconButton(FindTerritoriesBtn, "travel_explore").Hidden(),
                     IconButton(DismissAllBalloonsBtn, "notifications_off").Hidden(),
                     SecondaryButton(PauseResumeBtn, "Pause").Hidden(), IconButton(DailyBonusBtn, "redeem").Hidden(),
                     IconButton(CoinWheelBtn, "toll").Hidden(), IconButton(ArmyCampProductionBtn, "live_tv").Hidden(),
                     IconButton(BattleIndicatorBtn, "sports_kabaddi").Hidden(),
                     // The account's corner, whose menu also holds the level's manual sync.
                     TopRightControlPlaceholder().Named("TopRightPlaceholder").As(TopRightPlaceholder))
                     .Gap(Theme::kTightGap);
    // One line on a desktop; on a phone held upright the counters go below the title. `ArrangeTopBar` moves them.
    Node title = Row(IconButton(CloseBtn, "arrow_back"), Line(GameNameLabel, ""), counters,
                     Caption(SimTimeElapsedLabel, "").Hidden(), Spacer().Named("TopBarSpacer"), tools)
                     .Named("TopBarTitle");
    Node topBar = FloatingPanel(title).Gap(Theme::kItemGap).Padding(Theme::kItemGap).Named("TopBar");
    Node tabs = Embed(Tabs);
    // The children share the whole screen and are stacked in this order: the map first, then the
    // bar and the tabs, then the battle's layers, and last the container that holds balloons and
    // windows.
    Content(Overlay(
        Blank("MapArea").Stretched().Named("MapArea"),
        Column(
            Node(topBar).Hug(), Spacer(),
            Row(Spacer(), Column().Named("MagnifyingButtons").As(MagnifyingButtonsContainer)).Padding(Theme::kItemGap),
            tabs)
            .Padding(Insets{.Left = Theme::kItemGap, .Right = Theme::kItemGap, .Top = Theme::kItemGap})
            .Stretched(),
        Blank("BattlePanel").Stretched().Hidden().As(BattlePanel),
        Blank("BattleLines").Stretched().As(BattleLinesContainer),
        Blank("BattleTopLeft").Stretched().Hidden().As(BattleTopLeft),
        Blank("GenericContainerLow").Stretched().As(GenericContainerLow),
        Blank("AutoTooltipContainer").Stretched().As(AutoTooltipContainer),
        Blank("GenericContainer").Stretched().As(GenericContainerObj)));
    // Looked up by name, so this has to follow `Content`, and the string must match the name given
    // to the area in the layout above.
    Object* area = Owner().Find("MapArea");
    _impl->Map = std::make_unique<KelvMapView>(*area, *GetScene(), Stack());
    MapRender = _impl->Map->Root();
    // What lights up with the highlighted territories goes out with them.
    MapRender->DeHighlightTerritoriesOpt = Token().Bind([this] { StopGlow(); });
    // A balloon lets taps through to the map that it points at; the name of a hovered territory stands clear of it.
    MapRender->NoticeScreenRectsOpt = [this] {
        // Collected afresh on each call, because balloons come, go and move. Inactive ones are
        // left out, as they cover nothing on the screen.
        std::vector<Rect> balloons;
        for (const KelvBalloon* balloon : GenericContainer().GetAllInChildren<KelvBalloon>()) {
            if (balloon->Owner().IsActiveInHierarchy()) {
                balloons.push_back(balloon->RectTransform().ScreenRect());
            }
        }
        return balloons;
    };
    // Run once for the present screen and again on each change of size; `ArrangeTopBar` returns
    // early while the layout stays the same.
    ArrangeTopBar();
    ControllerOf(Stack()).ScreenSizeChanged.Add(*this, [this] { ArrangeTopBar(); });
    // The map's zoom buttons stand above the tabs, for a mouse without a wheel; on a phone held upright fingers pinch.
    if (MagnifyingButtons::CreateOpt(*MagnifyingButtonsContainer, *MapRender)) {
        // `SetUpForRecording` hides these buttons, so a change of screen size during a recording
        // must not bring them back.
        const auto showZoomButtons = [this] {
            if (MagnifyingButtonsContainer && !Recording()) {
                MagnifyingButtonsContainer->SetActive(!Utility::IsPhonePortrait());
            }
        };
        showZoomButtons();
        ControllerOf(Stack()).ScreenSizeChanged.Add(*this, showZoomButtons);
    }
    // The scene's references to the tabs' number badges are filled before `Init`, which creates
    // the `KelvSessionRedNumberManager` and hands it this scene.
    ArmyCampNumberContainer = Tabs->ArmyCampNumberContainer;
    ArmyCampNumber = Tabs->ArmyCampNumber;
    MinesNumberContainer = Tabs->MinesNumberContainer;
    MinesNumber = Tabs->MinesNumber;
    TechTreeNumberContainer = Tabs->TechTreeNumberContainer;
    TechTreeNumber = Tabs->TechTreeNumber;
    APNumberContainer = Tabs->APNumberContainer;
    APNumber = Tabs->APNumber;
    Init();
}

// Moves the existing objects between the two layouts and does not rebuild them, so the labels,
// bars and hover handlers attached to them stay valid.
void KelvSessionScene::ArrangeTopBar() {
    const bool phone = Utility::IsPhonePortrait();
    // Compared with the layout applied last, so dragging a window's edge does not move the objects
    // again at each step.
    if (_impl->TopBarPhone == phone) {
        return;
    }
    _impl->TopBarPhone = phone;
    Object* bar = Owner().Find("TopBar");
    Object* title = bar ? bar->Find("TopBarTitle") : nullptr;
    if (!title || !MoneyContainer || !ArmiesContainer || !SimTimeElapsedLabel || !GameNameLabel) {
        return;
    }
    // The row of counters is reached as the parent of the money counter, since no reference to the
    // row itself is kept. Wrapping a counter in another node would break this.
    Object& counters = *MoneyContainer->Parent();
    Object& simTime = SimTimeElapsedLabel->Owner();
    Object& spacer = *title->Find("TopBarSpacer");
    // On a phone: the title and the tools, then the counters and the simulated time, each on a line of its own.
    Object& holder = phone ? *bar : *title;
    // In the title the counters go to index 2, after the close button (0) and the level's name
    // (1), and the simulated time to 3. In the bar they go to 1, after the title (0), and the time
    // to 2.
    const int at = phone ? 1 : 2;
    // The parent is set before the index, because the index counts among the new parent's
    // children. The counters go first, so that the time lands right behind them.
    counters.SetParent(&holder);
    counters.SetSiblingIndex(at);
    simTime.SetParent(&holder);
    simTime.SetSiblingIndex(at + 1);
    // On a desktop the spacer takes up the free width and pushes the tools to the right. On a
    // phone the level's name grows instead and does the same job.
    spacer.SetActive(!phone);
    title->Require<LayoutGroup>().SetSpacing(phone ? Theme::kItemGap : Theme::kGroupGap);
    Node name(GameNameLabel->Owner());
    name.Grow(phone ? 1 : 0);
    name.MaxWidth(phone ? kUnset : kNameWidth);
    for (Object* counter : {MoneyContainer.Get(), ArmiesContainer.Get()}) {
        Node(*counter).Width(phone ? kCounterPhoneWidth : kCounterWidth);
    }
}

// Connects the built controls to the session. The order matters: `SessionPlayer` comes before
// everything that reads it, and a battle is set up before the tabs and their bodies, so that they
// meet the battle's player from the start.
void KelvSessionScene::Init() {
    KelvSession& session = *Session;
    KelvSessionSceneLog("Init ID={}", session.ID.ToString());
    BattleIndicatorBtn->Owner().SetActive(false);
    App().LocalColorChanged.Add(*this, [this](GameColor) { LocalColorChanged(); });
    Stack().Controller().SceneControllerDestroyed.Add(*this, [this] { SceneControllerDestroyed(); });
    App().AppPausedOrExited.Add(*this, [this](const AppPause& pause) {
        AppPausedOrExited(pause.Exited, pause.Paused, pause.Resumed, pause.Source);
    });
    // Points to the player held by the session, which `Session` keeps alive for as long as the
    // scene needs it.
    SessionPlayer = &session.SP();
    // Done before the slot is reported as resumed, so a session that does not fit its map throws
    // here and is not noted as being in play.
    CheckOwnedTerritories();
    if (PersistInIndex) {
        KelvLocalStoragePersistence::SessionResumed(Session, *PersistInIndex);
    }
    // The starting maximum for the bars is a fifth above the present amount, with a floor. 1000
    // money gives 1200, a bar about 83% full; 10 money would give 12, so the floor of 50 applies
    // and the bar stands at 20%.
    _impl->MaxMoneySeen = std::max(50.0, SessionPlayer->Money * 1.2);
    _impl->MaxArmiesSeen = std::max(200.0, SessionPlayer->Armies * 1.2);
    // The shown figures start equal to the real ones, so there is no difference to make up when
    // the level opens.
    _impl->ShownMoney = SessionPlayer->Money;
    _impl->ShownArmies = SessionPlayer->Armies;
    // Escape and the back button close the newest balloon that the player may close before they leave the level.
    // A window that the back key has not closed is one that must be answered first, such as an opened daily bonus
    // door: the level stays under it.
    GetScene()->OverrideBackButtonOpt = [this] { return !CloseNewestBalloon() && !AWindowIsOpen() && BeforeClosing(); };
    RedNumbers = std::make_unique<KelvSessionRedNumberManager>(*this);
    CloseBtn->Clicked.Add(*this, [this] { CloseClicked(); });
    DailyBonusBtn->Clicked.Add(*this, [this] { DailyBonusBtnClicked(); });
    CoinWheelBtn->Clicked.Add(*this, [this] { CoinWheelBtnClicked(); });
    ArmyCampProductionBtn->Clicked.Add(*this, [this] { AdWatchButtonClicked(); });
    // The ID is read at the click and not when the handler is added, because `UpdateBattleID`
    // changes it while the level is open.
    BattleIndicatorBtn->Clicked.Add(*this, [this] {
        if (_impl->BattleIndicatorID && DialogHooks().BattleIndicator) {
            DialogHooks().BattleIndicator(*this, *_impl->BattleIndicatorID);
        }
    });
    // The margins are given in unscaled units: at a canvas scale of 2 the left one becomes 50 and
    // the top one 60.
    GetScene()->ReservedSpace.Left = 25 * UIScale::CanvasScale();
    GetScene()->ReservedSpace.Top = 30 * UIScale::CanvasScale();
    // Has to come before `Tabs->Init` and `MakeTabBodies`, since it replaces the player that the
    // session's player works with.
    if (BattleOpt) {
        SetUpBattle();
    }
    Tabs->Init(Stack(), *this);
    GameNameLabel->SetText(session.Level().Name);
    FindTerritoriesBtn->Clicked.Add(*this, [this] { FindTerritoriesClicked(); });
    PauseResumeBtn->Clicked.Add(*this, [this] { PauseResumeClicked(); });
    PauseResumeBtn->Owner().SetActive(session.IsMultiPlayer());
    DismissAllBalloonsBtn->Clicked.Add(*this, [this] { DismissAllBalloons(); });
    HoverHelper& moneyHover = MoneyContainer->Add<HoverHelper>();
    moneyHover.HoverStart = [this] { MoneyHoverStart(); };
    moneyHover.HoverEnd = [this] { MoneyHoverEnd(); };
    HoverHelper& armiesHover = ArmiesContainer->Add<HoverHelper>();
    armiesHover.HoverStart = [this] { ArmiesHoverStart(); };
    armiesHover.HoverEnd = [this] { ArmiesHoverEnd(); };
    MakeTabBodies();
    // Called ahead of the map's load, so the counters show figures while the map is still on its
    // way.
    KelvSessionSceneSteps::RefreshCounters(*this);
    // The view reports back through these callbacks. Work that needs the loaded map belongs in
    // `EndInitialLoad`, because the code after this call cannot count on the load having ended.
    _impl->Map->Load(
        Session->MapPtr(),
        [this](const BonusDetails& bonus) { return KelvSessionSceneSteps::BonusLinkDisplay(*this, bonus); },
        [this](ModifierKeys) { UnhandledClick(); }, [this] { KelvSessionSceneSteps::EndInitialLoad(*this); });
    CheckForVictory();
}

// Throws when the player owns a territory that the map does not have. An ordinary opening only
// pays for one pass over the owned territories; the map's own list is gathered just for the error
// text.
void KelvSessionScene::CheckOwnedTerritories() const {
    const MapDetails& map = Session->Map();
    std::vector<int> owned;
    bool invalid = false;
    for (const TerritoryIDType id : SessionPlayer->TerritoriesOwned()) {
        owned.push_back(id.GetValue());
        // The loop goes on after the first bad ID so that the message lists everything: with 3, 7
        // and 99 owned and only 99 unknown to the map, all three are printed.
        invalid = invalid || !map.Territories.contains(id);
    }
    if (!invalid) {
        return;
    }
    std::vector<int> mapTerrs;
    for (const TerritoryIDType id : Keys(map.Territories)) {
        mapTerrs.push_back(id.GetValue());
    }
    // Both lists are put in ascending order so that they can be compared by eye in the message.
    std::ranges::sort(owned);
    std::ranges::sort(mapTerrs);
    throw std::runtime_error(fmt::format(
        "SessionPlayer owns invalid territories.  Session.ID={} Level.ID={} MapID={} sessionTerrs={} MapTerrs={}  "
        "-NoTruncate-",
        Session->ID.ToString(), Session->LevelID ? std::to_string(Session->LevelID->GetValue()) : std::string(),
        map.ID.GetValue(), fmt::join(owned, ","), fmt::join(mapTerrs, ",")));
}

// Needs a signed-in user who is among the battle's players; otherwise an assert fails. It also
// reads `SessionPlayer`, so `Init` calls it only after setting that.
void KelvSessionScene::SetUpBattle() {
    Assert::Fatal(SignIn::IsSignedIn(), "Signed out battle");
    auto found = BattleOpt->Players.find(SignIn::PlayerIDOrNegativeOne());
    Assert::Fatal(found != BattleOpt->Players.end(), "No battle player");
    // Points into the players held by `BattleOpt`. If the battle were replaced or its players
    // rebuilt, this would have to be looked up again.
    BattlePlayer = &found.value();
    // The battle plays on a copy of the lasting player, so that what happens in it never reaches the stored one.
    _battlePlayerCopy =
        KelvPlayerSerialization::Deserialize(KelvPlayerSerialization::Serialize(KelvPlayerVM::Current()), std::nullopt);
    _battlePlayerCopy->EnableAllAutos(true);
    // Cooldowns copied from the lasting player are dropped, so the equipped artifacts begin the
    // battle ready for use. Empty slots are skipped.
    for (auto& artifact : _battlePlayerCopy->EquippedArtifacts) {
        if (artifact) {
            artifact->CooldownFinishedOpt.reset();
        }
    }
    // The copy's artifacts keep the battle's time: the clock moved on by what the battle has simulated.
    const auto simulated = [alive = Handle<KelvSessionScene>(*this)] {
        // The age is read on each call, so the time moves on with the simulation: an age of 90 at
        // 12:00:00 gives 12:01:30. The player can keep this function after the scene is gone,
        // hence the handle; then zero is added.
        return TimeSpan::FromSeconds(alive && alive->Session ? alive->Session->Age : 0);
    };
    _battlePlayerCopy->GetNowUtc = [simulated] { return IdleClock::UtcNow() + simulated(); };
    _battlePlayerCopy->GetNowUtcST = [simulated] {
        // Only the date is moved; the mark that says whether this is server time is carried over
        // unchanged.
        const ServerTime now = IdleClock::UtcNowST();
        return ServerTime(now.IsServerTime(), now.Date() + simulated());
    };
    // Done once the copy has its cooldowns cleared and its clocks replaced, so the session's
    // player is attached to the finished copy and not to the lasting player.
    SessionPlayer->PostDeserialize(*Session, *_battlePlayerCopy, KelvSession::LocalPlayerID);
    BattleTopLeft->SetActive(true);
    BattlePanel->SetActive(true);
    // Called last, when the battle's player is attached and both battle containers are active.
    if (DialogHooks().BattleWidgets) {
        DialogHooks().BattleWidgets(*this);
    }
}

// The regular bodies are all made before the first of them is initialised, so their `Init` can
// reach one another through the scene. The debug body is initialised before the others exist and
// must not count on them.
void KelvSessionScene::MakeTabBodies() {
    // One index picks both the kind of body and the page that holds it, so the tab constants must
    // match the order of `Tabs->Pages`.
    auto make = [this](int index) { return Handle<KelvTabBody>(KelvTabBodies::Make(index, *Tabs->Pages[index])); };
    if (KelvMain::DebugMode()) {
        DebugBodyOpt = make(KelvTabs::DebugTabIndex);
        DebugBodyOpt->Init(Stack(), *this);
    }
    InspectBody = make(KelvTabs::InspectTabIndex);
    ArmyCampsBody = make(KelvTabs::ArmyCampsTabIndex);
    MinesBody = make(KelvTabs::MinesTabIndex);
    OreTabBody = make(KelvTabs::OreTabIndex);
    ItemsTabBody = make(KelvTabs::ItemsTabIndex);
    SmeltersAndCraftersBody = make(KelvTabs::SmeltersTabIndex);
    TechTreeBody = make(KelvTabs::TechTreeTabIndex);
    IAPBody = make(KelvTabs::IAPTabIndex);
    APBody = make(KelvTabs::APTabIndex);
    // A new tab body has to be added to this list as well as made above, or its `Init` is not
    // called.
    for (const Handle<KelvTabBody>* body : {&InspectBody, &ArmyCampsBody, &MinesBody, &OreTabBody, &ItemsTabBody,
                                            &SmeltersAndCraftersBody, &TechTreeBody, &IAPBody, &APBody}) {
        (*body)->Init(Stack(), *this);
    }
}

// A battle does not count as read-only: the player acts in it, and `TakeAction` and `MarkDirty`
// treat it separately.
bool KelvSessionScene::ReadOnly() const {
    return Session->IsMultiPlayer() || State().VideoMode;
}

// Runs a change made by the player and then marks the level as changed. Returns false, with the
// action not run, only when a battle's gate refuses. A read-only level fails the assert, so
// callers check `ReadOnly` first.
bool KelvSessionScene::TakeAction(const std::string& id, const std::function<void()>& action) {
    Assert::Fatal(!ReadOnly(), "ReadOnly");
    if (IsBattle() && BattleActionGate && !BattleActionGate()) {
        return false;
    }
    action();
    // Comes after the action, so whatever reacts to the mark finds the change already made. An
    // action that throws marks nothing.
    MarkDirty(id);
    return true;
}

// Ignores read-only levels quietly, where `TakeAction` asserts, so it can be called without a
// check. A battle tells its own hook, if one is set, and does not reach `KelvPersistence`.
void KelvSessionScene::MarkDirty(const std::string& source) {
    if (ReadOnly()) {
        return;
    }
    if (IsBattle()) {
        if (BattleDirtyOpt) {
            BattleDirtyOpt();
        }
        return;
    }
    KelvPersistence::MarkDirty(source);
}

// Does nothing for a level without a slot, such as one opened by `LoadScenario`. The gift handler
// and the battle check passed along can both be empty functions.
void KelvSessionScene::ForceSave(const std::string& source) {
    if (PersistInIndex) {
        KelvPersistence::ForceSave(Session, PersistInIndex, KelvRevisionTracker::AllRevTokens(), source, GiftHandler(),
                                   ShouldCheckBattles());
    }
}

// The player's timed state advances only while the server's time is known; the device's own clock
// does not stand in for it.
void KelvSessionScene::TickPlayer() {
    if (ServerTimeVM::Available()) {
        KelvPlayer& player = SessionPlayer->Player();
        // `Tick` stands first in the condition so that it also runs during a battle. Only the
        // achievements and the save are left out then, because the battle's player is a copy.
        if (player.Tick() && !IsBattle()) {
            KelvPlayerVM::CheckArtifactAchievements();
            KelvPlayerVM::Save("QP.Tick", false);
        }
    } else {
        // A device that started offline learns the time once it is online, while the level stays open.
        _impl->ServerTime.AskUnlessKnown();
    }
}

void KelvSessionScene::Close() {
    CloseClicked();
}

// `StopTicking` also records that leaving has been agreed: a further click goes straight to `Pop`,
// without saving again or asking again about a surrender.
void KelvSessionScene::CloseClicked() {
    if (!_impl->StopTicking) {
        if (!BeforeClosing()) {
            return;
        }
        // From here on `TickingStopped` is true, and the callback made by `GiftHandler` drops
        // gifts that arrive late.
        _impl->StopTicking = true;
    }
    Stack().Pop(GetScene());
}

// Returns whether the level may be left and settles its slot on the way: a finished level's slot
// is deleted, an unfinished level is saved if it has changes, and a level without a slot is simply
// left.
bool KelvSessionScene::BeforeClosing() {
    // The surrender hook decides only when it is set and the battle's player is still active; in
    // the other cases the scene may close. Battles return here and never touch a slot.
    if (IsBattle()) {
        // Leaving a battle that is still on is surrendering it, which the battle screens offer.
        return !BattlePlayer || !BattlePlayer->Active() || !BattleSurrenderOpt || BattleSurrenderOpt();
    }
    if (PersistInIndex && Session->FinishedDateOpt) {
        const auto stored = KelvLocalStoragePersistence::TryLoadSessionOnly(*PersistInIndex);
        // The slot is deleted only if it still holds this very session. Should another level have
        // been stored there since, it would otherwise be lost.
        if (stored && stored->ID == Session->ID) {
            KelvLocalStoragePersistence::Delete(*PersistInIndex);
            // Forgotten at once, so a second call, for instance from `SceneControllerDestroyed`,
            // neither deletes nor saves in this slot again.
            PersistInIndex.reset();
        }
        return true;
    }
    if (PersistInIndex) {
        // Both calls act only on unsaved changes. The local slot comes first, so the device has
        // its copy before the forced save begins.
        KelvLocalStoragePersistence::SaveIfDirty(Session, *PersistInIndex, "BeforeClosing", false);
        KelvPersistence::ForceSaveIfDirty(Session, PersistInIndex, KelvRevisionTracker::AllRevTokens(),
                                          "BeforeClosing");
    }
    return true;
}

// The answer is ignored: a refusal cannot keep the level open once the controller is gone, but
// unsaved changes still get stored.
void KelvSessionScene::SceneControllerDestroyed() {
    BeforeClosing();
}

// The map goes before the base class takes the screen down, because it was built inside one of the
// screen's objects.
void KelvSessionScene::OnDestroy() {
    if (_impl->Map) {
        _impl->Map->Dispose();
    }
    Screen::OnDestroy();
}

// A scene can be activated before its first load has ended; the space for the tabs is worked out
// again only after that.
void KelvSessionScene::SceneActivated(SceneAnimation) {
    if (_impl->Loaded) {
        Tabs->RefreshReserveSpace();
    }
}

namespace {

/// Opens a dialog that lives in another folder, or says that it is not there yet.
template <class Hook, class... Args>
void OpenThrough(KelvSessionScene& scene, ObjectRef& slot, const Hook& hook, Args&&... args) {
    // The old dialog is closed before the hook is looked at, so a slot holds one dialog at most,
    // and it closes even when nothing can replace it.
    CloseOpen(slot);
    if (!hook) {
        AlertVM::DoPopup(scene.Stack(), "This is not available yet.");
        return;
    }
    // A hook may return null, for example when it opened nothing to keep track of; the slot then
    // stays empty.
    if (Object* made = hook(scene, std::forward<Args>(args)...)) {
        slot = *made;
    }
}

}  // namespace

void KelvSessionScene::CoinWheelBtnClicked() {
    // An empty local slot means that `OpenThrough` closes nothing, and the scene does not remember
    // the new dialog.
    ObjectRef unused;
    OpenThrough(*this, unused, State().Dialogs.CoinWheel);
}

void KelvSessionScene::AdWatchButtonClicked() {
    OpenThrough(*this, _impl->AdWatchDialog, State().Dialogs.AdWatch);
}

void KelvSessionScene::DailyBonusBtnClicked() {
    // The button has to stay hidden in a battle or a read-only level, as a click there fails this
    // assert.
    Assert::Fatal(!ReadOnly() && !IsBattle(), "Assert failed");
    OpenThrough(*this, _impl->DailyBonusDialog, State().Dialogs.DailyBonus);
}

void KelvSessionScene::PauseResumeClicked() {
    _isPaused = !_isPaused;
    // The text names what the next click does, so a paused level shows "Resume".
    PauseResumeBtn->SetText(_isPaused ? "Resume" : "Pause");
}

// Recording is tested on its own because `ReadOnly` covers video mode but not a recording started
// without it.
bool KelvSessionScene::ShowSuperCamp(bool) const {
    return !State().Recording && Session->Level().SupercampData && !IsBattle() && !ReadOnly();
}

// A read-only level is an error by the caller here, whereas `OpenMortarDialog` just returns; check
// `ReadOnly` before offering the camp.
void KelvSessionScene::OpenMercenaryCamp(KelvAssetMercenaryCamp& camp) {
    Assert::Fatal(!ReadOnly(), "Assert failed");
    OpenThrough(*this, _impl->MercenaryCampDialog, State().Dialogs.MercenaryCamp, camp);
}

void KelvSessionScene::OpenMortarDialog(KelvAssetMortar& mortar) {
    if (ReadOnly()) {
        return;
    }
    // A loaded mortar goes straight to the dialog for firing. The two dialogs have separate slots,
    // so opening one does not close the other.
    if (mortar.IsLoaded) {
        OpenFireMortarDialog(mortar);
        return;
    }
    OpenThrough(*this, _impl->MortarDialog, State().Dialogs.Mortar, mortar);
}

// Makes no read-only check of its own. `OpenMortarDialog` has made it before coming here, and a
// direct caller has to do the same.
void KelvSessionScene::OpenFireMortarDialog(KelvAssetMortar& mortar) {
    OpenThrough(*this, _impl->FireMortarDialog, State().Dialogs.FireMortar, mortar);
}

void KelvSessionScene::OpenDigSiteDialog(const KelvDigSite& digSite, const std::string& location) {
    // Tests video mode and not `ReadOnly`, so the dialog still opens in a multiplayer level.
    // `OpenArenaDialog` follows the same rule.
    if (State().VideoMode) {
        return;
    }
    OpenThrough(*this, _impl->DigSiteDialog, State().Dialogs.DigSite, digSite, location);
}

void KelvSessionScene::OpenArenaDialog(const KelvArena& arena) {
    if (State().VideoMode) {
        return;
    }
    OpenThrough(*this, _impl->ArenaDialog, State().Dialogs.Arena, arena);
}

void KelvSessionScene::OpenFieldHospitalDialog(std::function<void(TerritoryIDType)> cont) {
    OpenThrough(*this, _impl->FieldHospitalDialog, State().Dialogs.FieldHospital, std::move(cont));
}

void KelvSessionScene::OpenSelectTerritoryDialog(const std::string& header, const std::string& body,
                                                 std::function<bool(TerritoryIDType)> cont) {
    OpenThrough(*this, _impl->SelectTerritoryDialog, State().Dialogs.SelectTerritory, header, body, std::move(cont));
}

// Keeps one picker up at a time by closing the one before it. The comparison of owners stops a
// picker that reports itself twice from being closed by its own second report.
void KelvSessionScene::PickerOpened(Dialog& picker) {
    if (_impl->PickerDialog.Get() != &picker.Owner()) {
        CloseOpen(_impl->PickerDialog);
    }
    _impl->PickerDialog = picker.Owner();
}

// Money takes precedence over armies when a cache holds both: 5 money and 40 armies give
// `MoneyCache`, 0 and 40 give `ArmyCache`, and a cache with neither counts as resources.
StructureType KelvSessionScene::CacheIconType(const KelvCache& cache) {
    return cache.Money > 0    ? StructureType::MoneyCache
           : cache.Armies > 0 ? StructureType::ArmyCache
                              : StructureType::ResourceCache;
}

std::string KelvSessionScene::CacheName(const KelvCache& cache) {
    return KelvCacheName(cache);
}

// A tech whose prerequisites are not met is still visible from a `Statistics` value of 4 upwards;
// at 3 it stays hidden.
bool KelvSessionScene::CanSeeTech(const KelvTech& tech) const {
    return tech.MeetsPrereqs(*SessionPlayer) ||
           SessionPlayer->Player().GetAdvancementValue(KelvAPType::Statistics) >= 4;
}

// Returns false after a notice when the player can hold no more of this power. The claim is tried
// before anything else happens, so a refusal saves nothing, plays no sound and shows no balloon.
bool KelvSessionScene::ClaimPower(const KelvRewardLocation& location, const std::string& power) {
    if (!SessionPlayer->ClaimPower(location.Identifier())) {
        AlertVM::DoPopup(Stack(), "You already have the maximum number of this power.  Use one first", 20);
        return false;
    }
    KelvPlayerVM::Save("ClaimedPower", false);
    // The handle is empty until `MakeTabBodies` has run, so it is tested before use.
    if (IAPBody) {
        IAPBody->Refresh();
    }
    Audio::Play("Audio_KelvAcquireAsset");
    UpdateLocation(location);
    KelvSessionSceneLog("Claimed power {} at {}", power, location.Identifier());
    CreatePowerBalloon(power, false, "");
    return true;
}

// Has to be called when a dig starts or a territory changes hands, since `UndugDigSites` answers
// from its cache until then.
void KelvSessionScene::ClearUndugDigCache() {
    _impl->UndugDigSitesCache.reset();
}

// Has to be called when a power's status or the owned territories change, or `UnclaimedPowers`
// goes on returning the old set.
void KelvSessionScene::ClearUnclaimedPowersCache() {
    _impl->UnclaimedPowersCache.reset();
}

void KelvSessionScene::OpenUnclaimedPowersDialog() {
    ObjectRef replacesItself;
    OpenThrough(*this, replacesItself, State().Dialogs.UnclaimedPowers);
}

void KelvSessionScene::OpenUndugDigSitesDialog() {
    ObjectRef replacesItself;
    OpenThrough(*this, replacesItself, State().Dialogs.UndugDigSites);
}

// Built on first use and then kept, even when it is empty. The reference points into the cache, so
// it must not be held across `ClearUnclaimedPowersCache`.
const HashSet<std::string>& KelvSessionScene::UnclaimedPowers() {
    if (!_impl->UnclaimedPowersCache) {
        HashSet<std::string> found;
        for (const auto& [location, status] : SessionPlayer->PowerStatus) {
            if (status == KelvPowerClaimStatus::NeedsToBeClaimed && SessionPlayer->OwnsLocation(location)) {
                found.insert(location);
            }
        }
        _impl->UnclaimedPowersCache = std::move(found);
    }
    return *_impl->UnclaimedPowersCache;
}

// Lists the owned locations whose reward is a dig site and where no dig has started. As with the
// unclaimed powers, the reference is good only until the cache is cleared.
const HashSet<std::string>& KelvSessionScene::UndugDigSites() {
    if (!_impl->UndugDigSitesCache) {
        HashSet<std::string> found;
        for (const auto& [location, reward] : Session->Level().AllRewardsWithLocations()) {
            if (reward->DigSite && !Session->DigsStarted.contains(location) && SessionPlayer->OwnsLocation(location)) {
                found.insert(location);
            }
        }
        _impl->UndugDigSitesCache = std::move(found);
    }
    return *_impl->UndugDigSitesCache;
}

void KelvSessionScene::LevelTwoIntroduction() {
    ClearStandingBalloon().Init(
        false, std::nullopt, KelvBalloon::Arrow::None, {}, "Let's go",
        "Your armies and resources accumulate over time, even when you're offline.  So if you find things are "
        "moving too slow, take a break and come back later.  Quorvel Idle is meant to be played in small "
        "bursts throughout your day, not in one sitting.  Have fun!",
        {}, [this] { PostCreateOrDismissBalloon(); }, true);
    // Counts the balloons right after this one is created; the callback handed to `Init` allows
    // for a recount later.
    PostCreateOrDismissBalloon();
}

// Level IDs 1 and 2 never fade. From 3 on the stored option decides, as it does for a session
// without a level ID.
bool KelvSessionScene::FadeBalloons() const {
    // The first two levels leave every balloon up until it is read.
    if (Session->LevelID && Session->LevelID->GetValue() < 3) {
        return false;
    }
    return ConfigurationVM::KelvFadeBalloons.Get();
}

// Looks at direct children of the container only and leaves out balloons still waiting for room,
// which `BalloonsUpOrWaiting` includes.
std::vector<KelvBalloon*> KelvSessionScene::Balloons() const {
    std::vector<KelvBalloon*> found;
    for (Object* child : GenericContainer().Children()) {
        if (KelvBalloon* balloon = child->Get<KelvBalloon>(); balloon && balloon->IsOpenOrOpening()) {
            found.push_back(balloon);
        }
    }
    return found;
}

// Keeps the order of the container's children. `CloseNewestBalloon` depends on that order, taking
// the last child as the newest.
std::vector<KelvBalloon*> KelvSessionScene::BalloonsUpOrWaiting() const {
    std::vector<KelvBalloon*> found;
    for (Object* child : GenericContainer().Children()) {
        if (KelvBalloon* balloon = child->Get<KelvBalloon>();
            balloon && (balloon->IsOpenOrOpening() || balloon->IsWaiting())) {
            found.push_back(balloon);
        }
    }
    return found;
}

// The button appears from three balloons on, counting those that wait; with two it is hidden.
void KelvSessionScene::PostCreateOrDismissBalloon() {
    DismissAllBalloonsBtn->Owner().SetActive(BalloonsUpOrWaiting().size() > 2);
}

// Searches from the end and passes over balloons that wait or may not be closed, so an older one
// can be closed in their place. Returning true tells the back button's handler that its press is
// used up.
bool KelvSessionScene::CloseNewestBalloon() {
    const std::vector<KelvBalloon*> up = BalloonsUpOrWaiting();
    const auto newest = std::ranges::find_if(up.rbegin(), up.rend(), [](const KelvBalloon* balloon) {
        return balloon->AllowClosing() && !balloon->IsWaiting();
    });
    if (newest == up.rend()) {
        return false;
    }
    (*newest)->Close();
    return true;
}

// Counts only modal dialogs that are direct children of the container, open or opening, and
// active. Others do not hold back the back button.
bool KelvSessionScene::AWindowIsOpen() const {
    return std::ranges::any_of(GenericContainer().Children(), [](const Object* child) {
        const Dialog* dialog = child->Get<Dialog>();
        return dialog && dialog->IsModal && dialog->IsOpenOrOpening() && child->IsActiveInHierarchy();
    });
}

// Works on the list that `BalloonsUpOrWaiting` returned, so balloons that leave the container do
// not disturb the loop. Unlike `CloseNewestBalloon`, it does not ask `AllowClosing`.
void KelvSessionScene::DismissAllBalloons() {
    // Those still waiting for room go too: the player has asked for none of them.
    for (KelvBalloon* balloon : BalloonsUpOrWaiting()) {
        balloon->Close();
    }
    DismissAllBalloonsBtn->Owner().SetActive(false);
}

// An empty ID hides the indicator. A present one also puts the next check off by a minute, since
// it has only just been learned.
void KelvSessionScene::UpdateBattleID(std::optional<int> battleID) {
    _impl->BattleIndicatorID = battleID;
    BattleIndicatorBtn->Owner().SetActive(battleID.has_value());
    if (battleID) {
        _impl->DateToRefreshBattleIndicator = TimeZk::UtcNow() + TimeSpan::FromMinutes(1);
    }
}

// Returns an empty function when battles are not to be looked for. That takes a signed-in player
// with a name and one of the two advancements, in a level that is neither a battle nor
// multiplayer.
std::function<void(std::optional<int>)> KelvSessionScene::ShouldCheckBattles() {
    const KelvPlayer* player = KelvPlayerVM::CurrentOrNull();
    if (IsBattle() || Session->IsMultiPlayer() || SignIn::SignedOutOrSignedInNameless() || !player ||
        !(player->AP.contains(KelvAPType::AutoConquer) || player->AP.contains(KelvAPType::AutoConquerAdvanced))) {
        return {};
    }
    return Bind([this](std::optional<int> battleID) { UpdateBattleID(battleID); });
}

// Checks again only while an ID is known, so it can renew or withdraw the indicator but never
// bring up a first one; that comes through `UpdateBattleID`.
void KelvSessionScene::BattleIndicatorTick() {
    if (!_impl->BattleIndicatorID) {
        return;
    }
    if (IsBattle()) {
        UpdateBattleID(std::nullopt);
        return;
    }
    const DateTime now = TimeZk::UtcNow();
    if (_impl->DateToRefreshBattleIndicator && now < *_impl->DateToRefreshBattleIndicator) {
        return;
    }
    // Set before the request goes out, so ticks during the wait do not send another: asked at
    // 10:00:00, the next request leaves at 10:01:00 at the earliest. It also stands after a
    // failure, which spaces out the retries.
    _impl->DateToRefreshBattleIndicator = now + TimeSpan::FromMinutes(1);
    KelvSessionSceneLog("Refreshing battleID");
    Message::KelvBattleCheckAsync(
        SignIn::AuthOpt(), Bind([this](Reply<std::optional<int>> reply) {
            // The level plays on offline: the indicator waits for the next minute's answer
            // rather than tell the player each minute that the server is not there.
            if (reply.Error &&
                (reply.Error->ErrorType == ErrorTypes::CouldNotConnect || reply.Error->IsResultOfHeavyServerLoad())) {
                KelvSessionSceneLog("Could not refresh battle ID: {}", reply.Error->what());
                return;
            }
            // Errors other than a lost connection or a heavily loaded server are thrown, and the
            // indicator keeps its last state.
            reply.ThrowIfError();
            // None when the battle has started or gone: the indicator goes with it.
            const std::optional<int> battleID = reply.Value;
            KelvSessionSceneLog("Refreshed battle ID to {}", battleID ? std::to_string(*battleID) : std::string());
            UpdateBattleID(battleID);
        }));
}

// Asks through a hook whether the device's copy is current and goes on with one of the
// continuations. Signed out, neither is called; during another check the failure one runs at once;
// without a hook the other runs with no token.
void KelvSessionScene::CheckRevision(UpToDate contUpToDate, std::function<void()> contFailedOpt, bool useWaitDialog) {
    // Signed out there is nothing to compare with, and so nothing to go on with: the device's copy is the only one,
    // and a caller that must act signed out does so without asking.
    if (!SignIn::IsSignedIn()) {
        return;
    }
    if (_impl->CheckingRevision) {
        KelvSessionSceneLog("Ignoring CheckRevision call since one is already in progress");
        if (contFailedOpt) {
            contFailedOpt();
        }
        return;
    }
    if (const auto& check = State().Dialogs.RevisionCheck) {
        // Set before the call, because the hook may answer before it returns. Both answers clear
        // it before running the continuation, so that the continuation can start a check of its
        // own.
        _impl->CheckingRevision = true;
        check(
            *this,
            [this, up = std::move(contUpToDate)](const std::optional<std::string>& serverToken) {
                _impl->CheckingRevision = false;
                if (up) {
                    up(serverToken);
                }
            },
            [this, failed = std::move(contFailedOpt)] {
                _impl->CheckingRevision = false;
                if (failed) {
                    failed();
                }
            },
            useWaitDialog);
    } else if (contUpToDate) {
        contUpToDate(std::nullopt);
    }
}

bool KelvSessionScene::TickingStopped() const {
    return _impl->StopTicking;
}

// The callback may be called after the scene has gone, so it holds a handle and drops the gifts
// once the scene is destroyed or closing. Without a hook an empty function is returned.
std::function<void(const std::vector<KelvGift>&)> KelvSessionScene::GiftHandler() {
    if (!State().Dialogs.Gifts) {
        return {};
    }
    return [alive = engine::Handle<KelvSessionScene>(*this)](const std::vector<KelvGift>& gifts) {
        if (alive && !alive.Get()->TickingStopped()) {
            State().Dialogs.Gifts(*alive.Get(), gifts);
        }
    };
}

// For a check that ends without calling either continuation. Were the flag left set, later calls
// to `CheckRevision` would all be turned away.
void KelvSessionScene::EndRevisionCheck() {
    _impl->CheckingRevision = false;
}

bool KelvSessionScene::CheckingRevision() const {
    return _impl->CheckingRevision;
}

// The debug body exists only in debug mode; without it the tick speed has no effect, but the level
// still becomes read-only and is made ready for recording.
void KelvSessionScene::StartVideo(float tickSpeed) {
    if (DebugBodyOpt) {
        DebugBodyOpt->SetDebugAutoPlay(true);
        DebugBodyOpt->SetDebugTickSpeed(tickSpeed);
    }
    State().VideoMode = true;
    SetUpForRecording();
}

KelvTutorial* KelvSessionScene::Tutorial() const {
    return _impl->Tutorial.get();
}

// Clears away what a recording should not show. It can be used without `StartVideo`, and the level
// then stays open to the player's actions.
void KelvSessionScene::SetUpForRecording() {
    if (_impl->Tutorial) {
        _impl->Tutorial->AbortIfRunning();
    }
    Tabs->DebugBtn->Owner().SetActive(false);
    Tabs->DebugBar->SetActive(false);
    // `ShowSuperCamp` and the handler for the zoom buttons read this flag, so what it hides does
    // not return with the next refresh or change of size.
    State().Recording = true;
    MagnifyingButtonsContainer->SetActive(false);
    // A recording shows no territory numbers, even to an account that may see them.
    if (SignIn::IsSignedIn()) {
        SignIn::CurrentPlayer().Flags.Disable(PlayerFlags::CanSeeTerritoryIDs);
    }
    // Acts on the lasting player and not only on this session. There may be none, in which case
    // nothing is reset.
    if (KelvPlayer* player = KelvPlayerVM::CurrentOrNull()) {
        player->ActiveDigSiteOpt.reset();
    }
    // Treats the four tabs that carry a number badge as if the player had just opened them.
    RedNumbers->APTabActivated();
    RedNumbers->ArmyCampsTabActivated();
    RedNumbers->MinesTabActivated();
    RedNumbers->TechsTabActivated();
}

// Signed out there is no player to give a colour to, but the territories are updated all the same.
void KelvSessionScene::RandomizeColor() {
    if (Player* player = SignIn::CurrentPlayerOpt()) {
        player->DefaultColor = GameColor::PickRandomBaseColor();
    }
    UpdateAllTerritories();
}

}  // namespace quorvel

namespace quorvel {

// Opens a level from one JSON text in which `Level` and `Session` are strings with serialised
// contents of their own. `Color` is optional and ignored when signed out. The scene gets no slot,
// so `ForceSave` and `BeforeClosing` store nothing for it.
void KelvSessionScene::LoadScenario(StackRef stack, const std::string& json) {
    const JsonValue scenario = JsonValueUtility::Parse(json);
    JsonValueUtility::AsObjectOrThrow(scenario, "scenario");
    if (const JsonValue* color = JsonValueUtility::FindMember(scenario, "Color")) {
        if (Player* player = SignIn::CurrentPlayerOpt()) {
            player->DefaultColor = GameColor::FromIndex(JsonValueUtility::AsIntOrThrow(*color, "Color"));
        }
    }
    std::shared_ptr<const KelvLevel> level =
        KelvLevelSerialization::Deserialize(JsonValueUtility::GetStringOrThrow(scenario, "Level"));
    std::shared_ptr<KelvSession> session = KelvSessionSerialization::Deserialize(
        JsonValueUtility::GetStringOrThrow(scenario, "Session"), std::nullopt, false);
    // Set to the present, so the session does not try to catch up on the time since the scenario
    // was written.
    session->LastTick = ServerTimeVM::UtcNowST();
    // The map is named only by the level, so the level is read first. The callback shares
    // ownership of level and session, which keeps them alive until the map arrives.
    MapDetailsCacheManager::GetMap2(
        stack, level->MapID, [stack, level, session](std::shared_ptr<const MapDetails> map) {
            // Joins the session to its level, map and player. It has to come before the scene is
            // pushed, because `Init` reads all three.
            session->PostDeserialize(level, std::move(map), KelvPlayerVM::Current());
            PushOnto(stack, std::make_shared<KelvSessionSceneInfo>(stack, session, std::nullopt));
        });
}

}  // namespace quorvel
