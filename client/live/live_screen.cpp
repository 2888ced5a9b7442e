#include "client/live/live_screen.hpp"

#include "client/chat/panel/chat_panel.hpp"
#include "client/chat/panel/chat_tab.hpp"
#include "client/live/cards/cards_dialog.hpp"
#include "client/live/cards/cards_panel.hpp"
#include "client/live/chat/live_chat.hpp"
#include "client/live/clock/clock_hover_dialog.hpp"
#include "client/live/colors/local_colors_persistence.hpp"
#include "client/live/column/right_column_manager.hpp"
#include "client/live/commerce/commerce_bar.hpp"
#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/game_root.hpp"
#include "client/live/map/live_inspector.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/mods/client_mod_host.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live/panels/history_choosers.hpp"
#include "client/live/panels/history_status.hpp"
#include "client/live/panels/phase_bar_parts.hpp"
#include "client/live/panels/picking_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live/panels/simple_status_panels.hpp"
#include "client/live/panels/watching_status.hpp"
#include "client/live_dialogs/balloons/map_balloon_targets.hpp"
#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "client/live_dialogs/info/info_dialogs.hpp"
#include "client/map/view/inspector/map_inspector.hpp"
#include "client/map/view/magnifying_buttons.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/live_game.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/screens/settings_view/settings_panel.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/input/input_system.hpp"
#include "engine/layout/layout_group.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/players/private_chat_dialog_vm.hpp"
#include "shared/viewmodels/live/players/surrender_prompt.hpp"
#include "shared/viewmodels/live/session/clock_vm.hpp"
#include "shared/viewmodels/live/session/order_keepers.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/begin_first_turn_state.hpp"
#include "shared/viewmodels/live/states/building_turn_current_status_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/live/states/static_state.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"
#include "shared/viewmodels/live/visuals/teammates_faded_orders.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/messaging/message_blocker.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_skipping.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr double kSinglePlayerTickSeconds = 0.75;
constexpr double kLeastSecondsBetweenUserRefreshes = 1.0;
/// A socket that comes back within this is a blink, of which the player is not told.
constexpr double kOfflineNoticeAfterSeconds = 3.0;

std::string GameName(const GameLinks& links) {
    std::string name = links.Settings ? std::string(links.Settings->Name) : std::string();
    if (links.SinglePlayerGameOpt && links.SinglePlayerGameOpt->IsPublishing) {
        name = "PUBLISHING: " + name;
    }
    return name;
}

/// The screen's name among the open screens: which kind of game it is, and which.
std::string SceneName(const GameLinks& links) {
    const GameSettings& settings = *links.Settings;
    if (!settings.SinglePlayer) {
        return "Multi-Player: " + settings.Name;
    }
    return settings.TemplateHasName() ? "Single-Player: " + settings.TemplateNameForDisplay() : "Single-Player";
}

/// The single-player tick, every 0.75 s, in which the computer players play on by themselves once no human plays.
/// While a human still plays, or the game is over, a tick has nothing to do, and the routine waits for a frame that
/// the loop runs for something else rather than waking it: that ends only by what wakes the loop, such as a commit,
/// a surrender or a turn coming back.
Routine SinglePlayerTicks(std::function<bool()> idle, std::function<bool()> tick) {
    do {
        while (idle()) {
            co_yield NextFrameWithInput();
        }
        co_yield WaitFor(kSinglePlayerTickSeconds);
    } while (tick());
}

}  // namespace

Live::Live(StackRef stack, LiveOptions options)
    : Screen(std::move(stack), SceneName(*options.Links)), _options(std::move(options)) {}

Live::~Live() = default;

LiveVM* Live::ActiveVM() const {
    // The game is disposed as the screen goes, a moment before the screen's own children and timers end; a caller
    // from outside may come in between.
    return _vm && !_vm->IsDisposed() ? _vm.get() : nullptr;
}

void Live::Build() {
    // In a multi-player game the chat drawer's bar lies along the bottom, beneath the status panel.
    const bool hasChat = !_options.Links->Settings->SinglePlayer;
    Content(Overlay(
        Blank("MapArea").Stretched().As(MapArea),
        Column(
            TopBar(),
            // The right column runs down to the foot of the screen beside the status panel and the cards, and
            // ends above them where they reach beneath it (`KeepTheRightColumnClearOfTheFoot`).
            Overlay(Column(Blank("FootRoom").GrowHeight(), Row(Embed<CardsPanel>(CardsStrip), Spacer()),
                           // As wide as a dialog in the middle of a wide screen, and the whole width of a narrow
                           // one, so that a window made narrower keeps the panel whole.
                           Row(Embed<CurrentStatusContainer>(CurrentStatus).Grow().MaxWidth(Theme::kMediumDialogWidth))
                               .Align(Alignment::MiddleCenter)
                               .As(CurrentStatusRow),
                           // The chat drawer's bar keeps clear of the open right column, which runs down beside it.
                           Blank("ChatBarSpace").Height(LiveChat::kCollapsedHeight - Theme::kItemGap).Hidden(!hasChat))
                        .Gap(Theme::kItemGap)
                        .Stretched(),
                    Row(Spacer(), Embed<RightColumnManager>(RightColumn)
                                      .Width(RightColumnManager::kColumnWidth)
                                      .PlaceVertically(Placement::Stretch))
                        .Stretched()
                        .As(RightColumnArea))
                .GrowHeight())
            .Gap(Theme::kItemGap)
            .Padding(Theme::kItemGap)
            .Stretched(),
        Embed<LiveChat>(ChatDrawer)));
    Blank("TopRightPlaceholder").Pinned({1, 0}, {0, -Theme::kItemGap}).As(TopRightPlaceholder).AddTo(*TopBarPanel);
    CreateGame();
}

Node Live::TopBar() {
    // Who moves first this turn stands under the game's name, which a phone's width leaves no room beside.
    return FloatingPanel(
               Row(PulsingRing(IconButton(CloseBtn, "arrow_back"), HighlightCloseBtn, "HighlightCloseBtn",
                               Theme::kControlRadius),
                   Column(
                       Subheading(GameNameLabel, "").MaxLines(2),
                       // The game's unusual settings, which open its settings.
                       Wrap().Gap(Theme::kTightGap).Named("SettingsIcons").As(SettingsIconsContainer).OnClick([this] {
                           OpenViewGameSettingsDialog();
                       }),
                       Caption({CycleLabel, ""}).As(CycleBadge),
                       Row(Glyph("cloud_off", Theme::kSwatchSize).Tint(Theme::kWarning),
                           Caption("Offline. Retrying…").Tint(Theme::kWarning))
                           .Gap(Theme::kTightGap)
                           .Named("OfflineNotice")
                           .As(OfflineNotice)
                           .Hidden())
                       .Gap(Theme::kTightGap)
                       .Share(),
                   Badge({GoldStarLabel, ""}, Tone::Warning),
                   Caption(FirstTurnTimer, "0.00").Named("FirstTurnTimer").Hidden(),
                   Caption(ClockLabel, "").Named("Clock"),
                   SecondaryButton(NextGameBtn, "Next game").WithIcon("skip_next").Small().Hidden(),
                   IconButton(RefreshBtn, "refresh"), IconButton(MenuBtn, "more_vert")))
        .Named("TopBar")
        .As(TopBarPanel);
}

void Live::ShowGoldStarTarget(const GameLinks& links) {
    const std::optional<TemplateIDType> level = links.Settings->TemplateIDUsed;
    const int turns = level && links.Settings->SinglePlayer && *level != BuiltInTemplate::Tutorial
                          ? LevelProgression::GoldStar(*level)
                          : 0;
    GoldStarLabel->SetText(turns > 0 ? fmt::format("Gold star in {} turn{}", turns, turns == 1 ? "" : "s") : "");
    GoldStarLabel->Owner().Parent()->SetActive(turns > 0);
}

void Live::CreateGame() {
    ShowTitleBar();
    MakeParts();
    ListenToGame();
    ListenToControls();
    InstallLevelBalloons();
    LoadMap();
}

void Live::ShowSettingsIcons(const GameLinks& links) {
    SettingsIconsContainer->DestroyChildren();
    const GameSettings& settings = *links.Settings;
    SettingsIcons::AddCoinPrize(settings, *SettingsIconsContainer);
    SettingsIcons::AddIcons(Stack(), *SettingsIconsContainer, SettingsIcons::IconsOf(links), settings.SinglePlayer);
    SettingsIconsContainer->SetActive(SettingsIconsContainer->ChildCount() > 0);
}

void Live::ShowTitleBar() {
    const GameLinks& links = *_options.Links;
    GameNameLabel->SetText(RichTextUtility::Literal(GameName(links)));
    CycleBadge->SetActive(false);
    ShowGoldStarTarget(links);
    ShowSettingsIcons(links);
    ClockLabel->Owner().SetActive(false);
    RefreshBtn->Owner().SetActive(!links.Settings->SinglePlayer);
    GameRoot::InitNextGameButton(Stack(), links.GameID, NextGameBtn->Owner(), *NextGameBtn);
    OrdersList = RightColumn->OrdersListContent;

    if (_options.LobbyChatOpt) {
        ChatDrawer->TakeChat(*_options.LobbyChatOpt);
    }
    // The surrender practice is left only by its own last balloon, and offers nothing else meanwhile.
    if (IsSurrenderTutorial()) {
        CloseBtn->Owner().SetActive(false);
        TopRightPlaceholder->SetActive(false);
    }
}

void Live::MakeParts() {
    _map = MakeLiveMap(*MapArea, *GetScene(), Stack());
    _entry = std::make_unique<OrderEntry>(*this);
    BuildingTurnCurrentStatus = CurrentStatus->BuildingTurn;
    WatchingLatestTurnCurrentStatus = CurrentStatus->WatchingLatestTurn;
    HistoryCurrentStatus = CurrentStatus->History;
    StaticCurrentStatus = CurrentStatus->Static;
    ViewingTeammateOrdersCurrentStatus = CurrentStatus->ViewingTeammateOrders;
    _vm = std::make_unique<LiveVM>(Stack(), _options.Links, _map->VM(),
                                   LiveViews{.Screen = *this,
                                             .OrdersList = *OrdersList,
                                             .BuildingTurn = *BuildingTurnCurrentStatus,
                                             .OrderEntry = *_entry,
                                             .CurrentStatus = CurrentStatus->VM(),
                                             .CreateCurrentStatus = StatusPanels()},
                                   _options.IsKelvArena);
    _players = std::make_unique<PlayersSummaryVM>(
        *_vm, [this](PlayersSummaryPlayerVM& row) { return ChatDrawer->MakePrivateChat(row); },
        [this](PlayersSummaryPlayerVM& row) { ChatDrawer->OpenPrivateChat(row.PlayerID); });
    _vm->Companions.PlayersSummary = _players.get();
    BuildingTurnCurrentStatus->PlayingContainer->Commerce->Init(
        *this, [this](bool shown) { BuildingTurnCurrentStatus->PlayingContainer->ShowMainRows(shown); });
    OrdersList->Init(*_vm);
    CardsStrip->Init1(*this);
    _vm->Companions.CreateCardsDialog = [this]() -> ILiveCards* { return &CardsStrip->Init2(); };
    _vm->Companions.GetChatVM = [this]() -> ILiveChat* {
        return ChatDrawer && ChatDrawer->ChatPanel ? &ChatDrawer->ChatPanel->VM() : nullptr;
    };
}

void Live::ListenToGame() {
    _vm->SurrenderPromptDue.Add(*_vm, [this] { SurrenderPrompt::Go(*_vm); });
    ListenForTurnBuilding();
    _vm->StateChanged.Add(*_vm, [this] { StateChanged(); });
    _vm->BuildingTurn().OrdersChanged.Add(*_vm, [this] { StateChanged(); });
    _vm->CardsReceived.Add(*_vm, [this](const std::vector<std::shared_ptr<const GameOrderReceiveCard>>& received) {
        CardsStrip->LaunchReceiveCardDialog(received);
    });
    _vm->EndGameWindowDue.Add(*_vm, [this] { EndOfGameDue(); });
    _vm->Refreshed.Add(*_vm, [this](const RefreshChanges& changes) { RefreshCB(changes); });
    // The history's slider reaches to the newest turn.
    _vm->TurnAdvanced.Add(*_vm, [this] {
        if (HistoryCurrentStatus) {
            HistoryCurrentStatus->UpdateMaxTurns();
        }
    });
}

void Live::ListenToControls() {
    RefreshBtn->Clicked.Add([this] { UserClickedRefresh(); });
    MenuBtn->Clicked.Add([this] { LiveMenu::Open(*this); });
    BuildingTurnCurrentStatus->PlayingContainer->CardsBtn->Clicked.Add([this] { OpenCardsDialog(); });
    BuildingTurnCurrentStatus->PlayingContainer->IncomeBreakdownBtn->Clicked.Add([this] { IncomeBreakdownClicked(); });
    GetScene()->OverrideBackButtonOpt = [this] {
        // The surrender practice ends only by its own last balloon.
        if (IsSurrenderTutorial()) {
            return false;
        }
        if (ClosePopups()) {
            return false;
        }
        if (LiveVM* vm = ActiveVM()) {
            vm->InProgressOrders().SaveIfPending();
        }
        ReportKelvArenaClosed();
        return true;
    };
}

void Live::LoadMap() {
    _map->VM().LoadMap(_options.Links->Map,
                       {.DetermineBonusLabel = [this](const BonusDetails& bonus) { return BonusLinkDisplay(bonus); },
                        .GetPlayerNameOpt =
                            [weak = std::weak_ptr(_options.Links)](PlayerIDType id) {
                                const auto links = weak.lock();
                                return links ? links->PlayerName(id) : std::string();
                            },
                        .OnDone = _vm->Bind([this] { MapLoaded(); })});
}

BonusLinkLabel Live::BonusLinkDisplay(const BonusDetails& bonus) const {
    const int value = _options.Links->GameDetails().BonusValue(bonus.ID);
    return {.Label = value == 0 ? std::nullopt : std::optional(std::to_string(value))};
}

CurrentStatusFactories Live::StatusPanels() {
    // The panels are the status area's own; each state's model reaches its panel through these.
    return {
        .BeginFirstTurn =
            [this](BeginFirstTurnState& state) { return CurrentStatus->BeginFirstTurn->Init(*this, state); },
        .BuildingTurn = [this](BuildingTurnState& state) { return BuildingTurnCurrentStatus->Init(state.Root, state); },
        .WatchingLatestTurn =
            [this](WatchingLatestTurnState& state) { return WatchingLatestTurnCurrentStatus->Init(*this, state); },
        .History = [this](HistoryState& state) { return HistoryCurrentStatus->Init(*this, state); },
        .Static = [this](StaticState& state) { return StaticCurrentStatus->Init(*this, state); },
        .ViewingTeammateOrders =
            [this](ViewingTeammateOrdersState& state) {
                return ViewingTeammateOrdersCurrentStatus->Init(*this, state);
            }};
}

void Live::ListenForTurnBuilding() {
    _teammatesFadedOrders = std::make_unique<TeammatesFadedOrders>(*_vm);
    const auto refreshGold = [this] {
        BuildingTurnCurrentStatus->PlayingContainer->RefreshGoldLabel();
        BuildingTurnCurrentStatus->RefreshCommitButton();
    };
    _vm->BuildingTurn().OrdersChanged.Add(*_vm, refreshGold);
    _vm->Refreshed.Add(*_vm, [refreshGold](const RefreshChanges&) { refreshGold(); });
    // The teammates' pictures go before the game is disposed, which may still change its state.
    _vm->LatestInfoChanged.Add(*_vm, [this, refreshGold] {
        refreshGold();
        if (_teammatesFadedOrders) {
            _teammatesFadedOrders->Refresh();
        }
    });
    _vm->StateChanged.Add(*_vm, [this, refreshGold] {
        refreshGold();
        if (_teammatesFadedOrders) {
            _teammatesFadedOrders->StateChanged();
            // Beginning the first turn brings the first standing, on which the teammates' orders can be drawn.
            _teammatesFadedOrders->Refresh();
        }
    });
    _vm->ColorChanged.Add(*_vm, [this](PlayerIDType player) {
        // The chat's bubbles wear the players' colours, a local one included.
        if (ChatDrawer && ChatDrawer->ChatPanel) {
            ChatDrawer->ChatPanel->ChangePlayersColor(player);
        }
        if (_teammatesFadedOrders) {
            _teammatesFadedOrders->ColorChanged(player);
        }
    });
}

void Live::GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>& orders) {
    if (ActiveVM() && _vm->IsLoaded() && _teammatesFadedOrders) {
        _teammatesFadedOrders->GotTeammatesOrdersFromSocket(orders);
    }
}

void Live::InstallLevelBalloons() {
    const GameSettings& settings = *_options.Links->Settings;
    MapRenderRoot* const root = _map->RenderRootOpt();
    if (!settings.SinglePlayer || !settings.TemplateIDUsed || !root) {
        return;
    }
    InstallBalloons(
        *_vm,
        BalloonScreenParts{
            .Map = root,
            .Container = &GenericContainer(),
            .TemplateID = *settings.TemplateIDUsed,
            .ControlOf = [this](BalloonPointAt pointAt) { return BalloonTarget(pointAt); },
            .Displaying = [this]() -> const GameStanding* {
                return ActiveVM() && _vm->IsLoaded() ? &_vm->Standing().DisplayingStanding() : nullptr;
            },
            .Us = _options.Links->Us() ? _options.Links->RequireUs().PlayerID.value_or(PlayerIDType()) : PlayerIDType(),
            .CloseGame = _vm->Bind([this] { CloseGame(false); }),
            // The intro says what the level is about; the phase's balloons wait until the player goes on.
            .IntroShown =
                [live = Handle<Live>(*this)](bool shown) {
                    if (!live || !live->BuildingTurnCurrentStatus ||
                        !live->BuildingTurnCurrentStatus->PlayingContainer) {
                        return;
                    }
                    PlayingCurrentStatus& status = *live->BuildingTurnCurrentStatus->PlayingContainer;
                    status.SetIntroShown(shown);
                }});
}

Object* Live::BalloonTarget(BalloonPointAt pointAt) const {
    const auto active = [](Object* object) { return object && object->IsActiveInHierarchy() ? object : nullptr; };
    switch (pointAt) {
        case BalloonPointAt::CommitButton: return active(&BuildingTurnCurrentStatus->CommitButton());
        case BalloonPointAt::OrdersList:
            // A list folded away is pointed at by the tab that opens it.
            if (RightColumn && !RightColumn->OrdersListExpanded() && RightColumn->OrdersListCollapseButton) {
                return active(&RightColumn->OrdersListCollapseButton->Owner());
            }
            return active(&OrdersList->Owner());
        case BalloonPointAt::GameMenuBtn: return active(&MenuBtn->Owner());
        case BalloonPointAt::DeploymentArmies:
            return active(BuildingTurnCurrentStatus->PlayingContainer->DeployRow.Get());
        case BalloonPointAt::AttackOkayButton:
            return _entry && _entry->AttackDialog() ? active(&_entry->AttackDialog()->OkayBtn->Owner()) : nullptr;
        case BalloonPointAt::ArmiesSlider:
            return _entry && _entry->AttackDialog() ? active(&_entry->AttackDialog()->Slider->Owner()) : nullptr;
        case BalloonPointAt::SurrenderButton:
            return MenuPopup ? active(MenuPopup->Owner().Find(LiveMenu::kSurrenderItem)) : nullptr;
        case BalloonPointAt::AlertYesButton: {
            const SceneStack* stack = TryStackOf(Stack());
            const Alert* alert = stack ? stack->Controller().ActiveAlertOpt.Get() : nullptr;
            if (!alert) {
                return nullptr;
            }
            for (const ButtonRef& button : alert->Buttons) {
                const Label* caption = button ? button->Owner().GetInChildren<Label>() : nullptr;
                if (caption && ToLower(caption->PlainText()).starts_with("yes")) {
                    return active(&button->Owner());
                }
            }
            return nullptr;
        }
        default: return nullptr;
    }
}

void Live::MapLoaded() {
    ChatDrawer->Init(Stack(), *this);
    if (MapRenderRoot* root = _map->RenderRootOpt()) {
        // Bonus links are worth gold in a commerce game, and their hover text says so.
        root->CommerceGame = _options.Links->Settings->CommerceGame();
        // A click that no territory takes goes to the game: on a helper arrow it orders the attack along it, and
        // elsewhere, as on the sea, it deselects.
        root->UnhandledClickAtOpt = _vm->Bind([this](PointVM position) { _vm->UnhandledClick(position); });
        _inspector = std::make_unique<LiveInspector>(*this);
        _vm->SelectedInfo.SelectionChanged.Add(*_vm, [this] { _inspector->SelectionChanged(); });
        // While starting territories are picked, the picking bar's own inspect step describes what is selected, and
        // leaving it puts the description away.
        BuildingTurnCurrentStatus->PickingContainer->StoppedInspecting = [this] {
            if (_inspector) {
                _inspector->Manager().Deselect();
            }
        };
        MagnifyingButtonsContainer = engine::Blank("ZoomButtons").Stretched().AddTo(*MapArea);
        MagnifyingButtons::CreateOpt(*MagnifyingButtonsContainer, *root);
        // On a phone the status panel fills the foot of the screen, and fingers pinch. On a screen as narrow as a
        // phone's the panels leave the map no room for the buttons either, and the wheel zooms.
        const auto showZoomButtons = [this] {
            if (MagnifyingButtonsContainer) {
                constexpr float kNarrowestWithZoomButtons = 600;
                const float width =
                    static_cast<float>(ControllerOf(Stack()).Owner().Stage().Screen().Size.x) / UIScale::CanvasScale();
                MagnifyingButtonsContainer->SetActive(!Utility::IsPhonePortrait() &&
                                                      width >= kNarrowestWithZoomButtons);
            }
        };
        showZoomButtons();
        ControllerOf(Stack()).ScreenSizeChanged.Add(*this, showZoomButtons);
    }
    RightColumn->Init(*this);
    _vm->MapLoaded([this] { EndInitialLoad(); });
    App().SignInChanged.Add(*_vm, [this](bool signedOut) { SignInChanged(signedOut); });
}

void Live::EndInitialLoad() {
    LoggingVM::Log("Live", "EndInitialLoad");
    _vm->CheckInitCardsDialog();
    if (_options.InitialChatOpt) {
        _vm->GotNewChat(_options.InitialChatOpt, false);
    }
    for (const auto& [player, color] : LocalColorsPersistence::Storage(_options.Links->GameID)) {
        _vm->ClientColorChange(player, color);
    }
    if (_options.Links->SinglePlayerGameOpt) {
        const auto idle = _vm->Token().While([this] {
            const LocalGamePtr& game = _options.Links->SinglePlayerGameOpt;
            return game && (game->Game.State == GameState::Finished || SPEManager::TryGetHumanInGame(*game));
        });
        MyCoroutines::StartCo(*this,
                              SinglePlayerTicks(idle, _vm->Token().While([this] { return SinglePlayerRefresh(); })));
    }
    if (!_options.Links->Settings->SinglePlayer) {
        PmqExtenz::StartInterval(*this, 1.0, _vm->Token().While([this] {
            UpdateClock();
            UpdateConnection();
            return true;
        }));
        UpdateClock();
        // With fewer than eight players the clock's details show while the pointer is on it; with more, on a click.
        const bool hoverMode = _options.Links->GameDetails().PlayingPlayers().size() < 8 && !Utility::IsPhone();
        ClockLabel->Owner().Add<ClockHover>(
            Stack(), *_vm, [this]() -> ClockVM* { return ActiveVM() ? _clock.get() : nullptr; }, hoverMode);
        UpdateFirstTurnTimer();
        PmqExtenz::StartInterval(*this, 0.05, _vm->Token().While([this] { return UpdateFirstTurnTimer(); }));
    }
    InitializeHotkeys();
    AutopilotButtonShown = LiveMenu::ShowAutopilotButton(*this);
    CheckStartInitialZoom();
    EnsureModScripts();
    FireModRefreshEvent();
    if (_teammatesFadedOrders) {
        _teammatesFadedOrders->Refresh();
    }
    if (_options.Links->IsFinished()) {
        HighlightCloseInArena();
    }
    Try3dDialog::CheckShow(Stack(), *_options.Links->Map, *TopRightPlaceholder, GenericContainer(), _options.ReloadOpt);
    _loaded = true;
    StateChanged();
    Loaded.Raise();
}

void Live::EndOfGameDue() {
    // The surrender practice ends by its own last balloon, with nothing to sum up.
    if (IsSurrenderTutorial()) {
        return;
    }
    const Action launch = _vm->Bind([this] {
        Open::EndOfGame(Stack(), *_vm);
        HighlightCloseInArena();
    });
    // A player stuck on a level of the campaign may be offered to skip it before the loss is summed up.
    const GamePlayer* us = _options.Links->Us();
    const std::optional<TemplateIDType> level = _options.Links->Settings->TemplateIDUsed;
    if (us && ZkUtility::Lost(us->State) && level) {
        SPESkipVM::CheckForSkipLevel(Stack(), *level, launch);
    } else {
        launch();
    }
}

void Live::HighlightCloseInArena() {
    if (_options.IsKelvArena && HighlightCloseBtn) {
        HighlightCloseBtn->SetActive(true);
    }
}

bool Live::SinglePlayerRefresh() {
    // Once no human plays, the bots play on by themselves, a turn to each tick.
    if (!MessageBlocker::IsActive() && SPEManager::CheckTakeTurns(Stack(), _options.Links->SinglePlayerGameOpt, true)) {
        _vm->Refresh(RefreshSource::SPETick);
    }
    return true;
}

void Live::UpdateClock() {
    if (!_vm->IsLoaded()) {
        return;
    }
    if (!_clock) {
        _clock = std::make_unique<ClockVM>(*_options.Links);
    }
    const std::optional<ClockVM::ClockDisplay> display = _clock->UpdateOpt();
    ClockLabel->Owner().SetActive(display.has_value());
    if (!display) {
        return;
    }
    // The turn clock, then the bank that it eats into once it has run out.
    std::string text = ClockVM::ClockString(display->BaseSeconds);
    if (display->BankedSecondsOpt) {
        text += " + " + ClockVM::ClockString(*display->BankedSecondsOpt);
    }
    ClockLabel->SetText(text);
    ClockLabel->SetColor(Color::FromRgb(static_cast<std::uint32_t>(display->TextColor)));
    if (display->JustHitZero) {
        // Spread out, so that the players of a game do not all ask the server at the same moment.
        TimerVM::Delay("Clock.ClockHitZero", RandomUtility::RandomNumberBetween(500, 1500),
                       _vm->Bind([this] { _vm->Refresh(RefreshSource::ClockHitZero); }));
    }
}

// A game with others is played through the server: once the socket has been down for a few seconds the player is
// told, rather than learning of it only when a commit fails.
void Live::UpdateConnection() {
    const bool down = Sockets::WantsToBeConnected() && !Sockets::IsConnected();
    const double now = TimeZk::Monotonic().TotalSeconds();
    if (!down) {
        _disconnectedSince.reset();
    } else if (!_disconnectedSince) {
        _disconnectedSince = now;
    }
    const bool shown = _disconnectedSince && now - *_disconnectedSince >= kOfflineNoticeAfterSeconds;
    if (OfflineNotice->IsActiveSelf() != shown) {
        OfflineNotice->SetActive(shown);
    }
}

bool Live::UpdateFirstTurnTimer() {
    const GameLinks& links = *_options.Links;
    const GamePlayer* us = links.Us();
    const bool shown = !links.Settings->SinglePlayer && links.Settings->MoveOrder == MoveOrderEnum::NoLuckCycle &&
                       links.GameDetails().NumberOfLogicalTurns() < 1 && !links.IsFinished() && us;
    FirstTurnTimer->Owner().SetActive(shown);
    if (!shown) {
        return true;
    }
    if (!us->BegunFirstTurn) {
        FirstTurnTimer->SetText("0.00");
        return true;
    }
    Assert::Fatal(us->EndedFirstTurn || ServerTimeVM::Available(), "STVM FirstTurnTimer");
    const DateTime end = us->HasCommittedOrders && us->EndedFirstTurn ? *us->EndedFirstTurn : ServerTimeVM::Now();
    FirstTurnTimer->SetText(ClockVM::ClockStringWithMilliseconds((end - *us->BegunFirstTurn).TotalSeconds()));
    return true;
}

void Live::CheckStartInitialZoom() {
    if (_startedInitialZoomTimer) {
        return;
    }
    const GameLinks& links = *_options.Links;
    const GamePlayer* us = links.Us();
    // A game opened at a later turn, a resumed one above all, opens on the player's territories as a new one does
    // rather than on the whole world; the zoom still runs only as the screen opens.
    if (links.Settings->TemplateIDUsed == BuiltInTemplate::Tutorial || !us || us->State != GamePlayerState::Playing) {
        return;
    }
    const auto retry = [this](std::string name) {
        TimerVM::Delay(std::move(name), 100, _vm->Bind([this] { CheckStartInitialZoom(); }));
    };
    if (_vm->BalloonsActive()) {
        // Balloons end only in a frame that runs anyway, for a click or a turn's events: the check comes back in the
        // first frame after they end, rather than waking the screen ten times a second while one is read.
        _initialZoomWaitsForBalloons = true;
        return;
    }
    if (!links.LatestStandingOpt()) {
        return retry("CheckStartInitialZoom NLC-DontPauseTests");
    }
    if (!Owner().IsActiveInHierarchy()) {
        return retry("CheckStartInitialZoom Inactive-DontPauseTests");
    }
    // A resumed game may first play back the turn that the player has not seen; the zoom comes once it is over.
    if (_vm->IsIn(LiveStateKind::Loading) || _vm->IsIn(LiveStateKind::WatchingLatestTurn)) {
        return retry("CheckStartInitialZoom Watching-DontPauseTests");
    }
    LoggingVM::Log("Live", "Starting initial zoom timer");
    _startedInitialZoomTimer = true;
    _ordersBeforeInitialZoom = _vm->IsIn(LiveStateKind::BuildingTurn) ? _vm->BuildingTurn().Orders().size() : 0;
    TimerVM::Delay("CheckStartInitialZoom", 600, _vm->Bind([this] { InitialZoom(); }));
}

void Live::InitialZoom() {
    // Orders drafted meanwhile mean the player has started: the camera is theirs. Those of a resumed draft are not.
    if (!_vm->IsIn(LiveStateKind::BuildingTurn) || _vm->BuildingTurn().Orders().size() != _ordersBeforeInitialZoom) {
        return;
    }
    const GameLinks& links = *_options.Links;
    const PlayerIDType us = links.RequireUs().ID();
    std::vector<TerritoryIDType> ours;
    std::vector<PointVM> points;
    for (const auto& [id, territory] : links.LatestStanding().Territories) {
        if (territory.OwnerPlayerID == us) {
            ours.push_back(id);
            points.push_back(_vm->MapRender.MiddlePointOf(id));
        }
    }
    if (ours.empty()) {
        LoggingVM::Log("Live", "Aborting initial zoom since we have no territories");
        return;
    }
    RectangleVM spot = RectangleVM::EncapsulatePoints(points, 50);
    // The whole of each territory, not its middle alone, with some sea around, so that none is left at an edge of
    // what the panels leave free.
    if (const MapRenderRoot* root = _map ? _map->RenderRootOpt() : nullptr) {
        const engine::Rect whole = root->GetBoundsSVG(ours);
        const float margin = std::max(50.f, 0.06f * std::max(whole.Width, whole.Height));
        spot = {std::min(spot.Left, whole.XMin() - margin), std::min(spot.Top, whole.YMin() - margin),
                std::max(spot.Right, whole.XMax() + margin), std::max(spot.Bottom, whole.YMax() + margin)};
    }
    // Never closer than a quarter of the map each way, so that a player with one territory still sees its neighbours.
    const RectangleVM bounds = _vm->MapRender.Bounds();
    const float width = std::max(spot.Width(), bounds.Width() / 4);
    const float height = std::max(spot.Height(), bounds.Height() / 4);
    spot = {spot.MiddleX() - width / 2, spot.MiddleY() - height / 2, spot.MiddleX() + width / 2,
            spot.MiddleY() + height / 2};
    LoggingVM::Log("Live", "Starting initial zoom of {} territories, rect={}", ours.size(), spot.ToString());
    _vm->MapRender.HighlightTerritories(ours, 2.0f);
    // The opening glides onto the player's territories as they bounce, and does so even where they show already.
    constexpr float kLiveOpeningFlightSeconds = 2;
    if (MapRenderRoot* root = _map ? _map->RenderRootOpt() : nullptr) {
        root->MapCamera().AnimateTo(spot, {.AnimateEvenIfAlreadyOnScreen = true, .Seconds = kLiveOpeningFlightSeconds});
    } else {
        _vm->MapRender.AnimateTo(spot);
    }
}

void Live::RefreshCB(const RefreshChanges& changes) {
    StateChanged();
    const bool anyChange = changes.TurnAdvanced || changes.GameSuddenlyEnded || changes.NoLongerPlaying ||
                           changes.TeammatesOrdersOutOfDate || changes.CommitStatusChanged;
    if (Sockets::IsConnected() && anyChange &&
        (changes.Source == RefreshSource::UserClick || changes.Source == RefreshSource::AutomaticTimer)) {
        // The socket should have told of it first.
        LoggingVM::Log("Live",
                       "Socket is connected, yet we saw an update from the refresh button.  refreshSource={}, "
                       "turnAdvanced={}, gameSuddenlyEnded={}, noLongerPlaying={}, teammatesOrdersOutOfDate={}, "
                       "commitStatusChanged={}",
                       changes.Source == RefreshSource::UserClick ? "UserClick" : "AutomaticTimer",
                       LoggingVM::Bool(changes.TurnAdvanced), LoggingVM::Bool(changes.GameSuddenlyEnded),
                       LoggingVM::Bool(changes.NoLongerPlaying), LoggingVM::Bool(changes.TeammatesOrdersOutOfDate),
                       LoggingVM::Bool(changes.CommitStatusChanged));
    }
    LoggingVM::Log("Live", "Firing Msg_LiveRefresh");
    LiveMenu::RefreshAutopilot(*this);
    RefreshEvent.Raise();
    FireModRefreshEvent();
}

void Live::AddRefreshListener(const Component& owner, ILiveRefresh& listener) {
    RefreshEvent.Add(owner, [&listener] { listener.Msg_LiveRefresh(); });
}

void Live::EnsureModScripts() {
    if (!_modScripts && ActiveVM() && !_options.Links->Mods.empty() && InstalledClientModScripts()) {
        _modScripts = InstalledClientModScripts()(*this);
    }
}

void Live::FireModRefreshEvent() {
    EnsureModScripts();
    if (!_modScripts || !ActiveVM()) {
        return;
    }
    if (_modRefreshEventPending) {
        LoggingVM::Log("Live", "Skipping FireModRefreshEvent since it's already pending");
        return;
    }
    if (WaitDialogVM::IsActive(Stack())) {
        LoggingVM::Log("Live", "Postponing FireModRefreshEvent due to wait dialog");
        _modRefreshEventPending = true;
        TimerVM::Delay("FireModRefreshEvent", 500, _vm->Bind([this] {
            _modRefreshEventPending = false;
            FireModRefreshEvent();
        }));
        return;
    }
    LoggingVM::Log("Live", "FireModRefreshEvent starting");
    for (const Mod& mod : Values(_options.Links->Mods)) {
        if (mod.HandlesHook(ModHook::Client_GameRefresh)) {
            _modScripts->RunHook(mod, ModHook::Client_GameRefresh, nullptr);
        }
    }
}

void Live::AddHotkey(KeyCode key, Action action, std::function<bool()> prereqOpt, bool repeating) {
    // The keys act on the game, and go quiet with it.
    if (!prereqOpt) {
        prereqOpt = [] { return true; };
    }
    Screen::AddHotkey(Hotkey{.Key = key,
                             .Callback = _vm->Bind(std::move(action)),
                             .PrereqOpt = _vm->Token().While(std::move(prereqOpt)),
                             .Repeating = repeating});
}

void Live::AddPhaseHotkey(KeyCode key, Action action) {
    const auto typingElsewhere = [this] {
        const Selectable* focused = Input().Focus().Current();
        const DeploymentSlider* slider = _entry ? _entry->Slider() : nullptr;
        return dynamic_cast<const InputField*>(focused) && !(slider && focused == slider->ArmiesBox.Get());
    };
    Screen::AddHotkey(Hotkey{.Key = key,
                             .Callback = _vm->Bind(std::move(action)),
                             .PrereqOpt = _vm->Token().While([this, typingElsewhere] {
                                 return _vm->IsIn(LiveStateKind::BuildingTurn) && !typingElsewhere();
                             }),
                             .InNumberBoxes = true});
}

bool Live::IsSurrenderTutorial() const {
    return _options.Links->Settings->TemplateIDUsed == BuiltInTemplate::SurrenderTutorial;
}

void Live::AddEscapeHotkey() {
    Screen::AddHotkey(Hotkey{.Key = KeyCode::Escape,
                             .Callback =
                                 [this] {
                                     const bool closed = ClosePopups();
                                     LoggingVM::Log("Live", "Escape hotkey.  ClosedAnything={}",
                                                    LoggingVM::Bool(closed));
                                 },
                             .PrereqOpt = [this] { return !WaitDialogVM::IsActive(Stack()); },
                             .OverrideReady = true});
}

void Live::InitializeHotkeys() {
    LiveVM& vm = *_vm;
    const auto in = [&vm](LiveStateKind state) { return [&vm, state] { return vm.IsIn(state); }; };
    const auto notIn = [&vm](LiveStateKind state) { return [&vm, state] { return !vm.IsIn(state); }; };
    HistoryState& history = vm.History();
    WatchingLatestTurnState& watching = vm.WatchingLatestTurn();

    if (!IsSurrenderTutorial()) {
        AddEscapeHotkey();
    }
    AddHotkey(
        KeyCode::LeftArrow, [&history] { history.PrevTurnClick(); }, notIn(LiveStateKind::WatchingLatestTurn), true);
    AddHotkey(
        KeyCode::UpArrow, [&history] { history.PrevOrderClick(); }, notIn(LiveStateKind::WatchingLatestTurn), true);
    AddHotkey(
        KeyCode::RightArrow, [&history] { history.NextTurnClick(); }, in(LiveStateKind::History), true);
    AddHotkey(
        KeyCode::DownArrow, [&history] { history.NextOrderClick(); }, in(LiveStateKind::History), true);
    for (const KeyCode key : {KeyCode::LeftArrow, KeyCode::UpArrow}) {
        AddHotkey(
            key, [&watching] { watching.PrevOrderClick(); }, in(LiveStateKind::WatchingLatestTurn));
    }
    for (const KeyCode key : {KeyCode::RightArrow, KeyCode::DownArrow}) {
        AddHotkey(
            key, [&watching] { watching.NextOrderClick(); }, in(LiveStateKind::WatchingLatestTurn));
    }
    // The phase's first: skipping to the end of a playback begins the building of a turn, which the same press
    // must not then advance.
    AddPhaseHotkey(KeyCode::A, [this] { BuildingTurnCurrentStatus->AdvanceByHotkey(); });
    AddHotkey(
        KeyCode::A, [&watching] { watching.SkipToEndClick(); }, in(LiveStateKind::WatchingLatestTurn));
    AddPhaseHotkey(KeyCode::Q, [this] { BuildingTurnCurrentStatus->PreviousPhaseByHotkey(); });
    AddPhaseHotkey(KeyCode::Z, [this] { BuildingTurnCurrentStatus->CommitByHotkey(); });
    AddHotkey(
        KeyCode::W, [&watching] { watching.WatchTurnClick(); }, in(LiveStateKind::WatchingLatestTurn));
    AddHotkey(
        KeyCode::G, [&history] { history.FirstTurnClick(); }, notIn(LiveStateKind::History));
    AddHotkey(KeyCode::Home, [&history] { history.FirstTurnClick(); });
    AddHotkey(KeyCode::End, [&history] { history.LastTurnClick(); });
    AddHotkey(KeyCode::B, [this] { OpenCardsDialog(); });
    AddHotkey(
        KeyCode::T, [this] { ChatDrawer->OpenAndSetFocus(); }, [this] { return ChatDrawer->IsShown(); });
    AddHotkey(
        KeyCode::Y, [this, &vm] { Open::GameStatistics(Stack(), vm, false); }, &LiveMenu::ShowStatisticsButton);
    AddHotkey(KeyCode::U, [this] { LiveMenu::ToggleAutopilotByHotkey(*this); });
    // The keypad key and then the digit key of each number, as the perspective chooser counts its teams.
    for (int digit = 0; digit <= 9; ++digit) {
        for (const KeyCode key : {static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + digit),
                                  static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + digit)}) {
            AddHotkey(
                key,
                [this, &vm, digit] { HistoryChoosers::SwitchPerspectiveByHotkey(*HistoryCurrentStatus, vm, digit); },
                in(LiveStateKind::History));
        }
    }
}

void Live::OpenViewGameSettingsDialog() {
    if (!ActiveVM()) {
        return;
    }
    const GameLinks& links = *_options.Links;
    if (IsSurrenderTutorial()) {
        return;
    }
    EnsureModScripts();
    // A refresh replaces the game's records, and the dialog shows the ones it opened with for as long as it stands.
    struct Shown {
        std::shared_ptr<const GameSettings> Settings;
        std::shared_ptr<const MapDetails> Map;
        std::shared_ptr<GameZk> Game;
        Dictionary<ModIDType, Mod> Mods;
    };
    auto shown = std::make_shared<const Shown>(
        Shown{.Settings = links.Settings, .Map = links.Map, .Game = links.SharedGameDetails(), .Mods = links.Mods});
    ShowSoleDialog<SettingsDialog>(
        GenericContainer(), Stack(),
        SettingsPanelData::CreateGame(*shown->Settings, *shown->Map, shown->Game.get(), &shown->Mods),
        GenericContainer(),
        [shown, alive = Both(*this, *_vm), this](const Mod& mod, Object& container) {
            if (alive.Alive() && _modScripts) {
                _modScripts->RunHook(mod, ModHook::Client_PresentSettingsUI, &container);
            }
        },
        shown->Game);
}

void Live::ShowOrHidePlayers(bool show) {
    if (_players) {
        _players->Hidden.SetValue(!show);
    }
}

void Live::InterceptNextTerritoryClick(TerritoryIntercept callback) {
    LoggingVM::Log("Live", "InterceptNextTerritoryClick");
    if (TerritoryIntercept replaced = std::exchange(_interceptNextTerritoryClickOpt, nullptr)) {
        CallModCallback([&] { replaced(nullptr); });
    }
    _interceptNextTerritoryClickOpt = std::move(callback);
}

void Live::InterceptNextBonusLinkClick(BonusIntercept callback) {
    LoggingVM::Log("Live", "InterceptNextBonusLinkClick");
    if (BonusIntercept replaced = std::exchange(_interceptNextBonusLinkClickOpt, nullptr)) {
        CallModCallback([&] { replaced(nullptr); });
    }
    _interceptNextBonusLinkClickOpt = std::move(callback);
}

bool Live::CallModCallback(const std::function<void()>& callback) {
    try {
        callback();
        return true;
    } catch (const mods::LuaScriptError&) {
        throw;
    } catch (const ScriptError&) {
        throw;
    } catch (const ServerException& error) {
        if (error.ErrorType == ErrorTypes::ModFailed || error.ErrorType == ErrorTypes::ModContainerTimeout) {
            throw;
        }
        LoggingVM::Log("Live", "Eating {} on CallModCallback", ToString(error.ErrorType));
    } catch (const std::exception& error) {
        LoggingVM::Log("Live", "Eating CallModCallback: {}", error.what());
    }
    return false;
}

bool Live::TerritoryClicked(TerritorySvgObjectVM& territory, ModifierKeys keys) {
    LoggingVM::Log("Live", "TerritoryClickedCB");
    if (TerritoryIntercept intercept = std::exchange(_interceptNextTerritoryClickOpt, nullptr)) {
        bool used = false;
        const TerritoryDetails& details = _options.Links->Map->Territories.at(territory.TerritoryID);
        if (CallModCallback([&] { used = intercept(&details); }) && used) {
            return true;
        }
    }
    Chat* chat = ChatDrawer && ChatDrawer->IsShown() ? ChatDrawer->ChatPanel.Get() : nullptr;
    if (!chat || !chat->IsAnyChatTabActive() || !ChatDrawer->IsOpen()) {
        return false;
    }
    if (!keys.Ctrl && !keys.Shift) {
        return chat->ActiveChatTab().TerritoryClicked(territory.TerritoryID);
    }
    chat->ActiveChatTab().LinkTerritory(territory.TerritoryID);
    return true;
}

bool Live::BonusLinkClicked(const BonusDetails& bonus, ModifierKeys keys) {
    LoggingVM::Log("Live", "BonusLinkClickedCB");
    if (BonusIntercept intercept = std::exchange(_interceptNextBonusLinkClickOpt, nullptr)) {
        bool used = false;
        if (CallModCallback([&] { used = intercept(&bonus); }) && used) {
            return true;
        }
    }
    Chat* chat = ChatDrawer && ChatDrawer->IsShown() ? ChatDrawer->ChatPanel.Get() : nullptr;
    if (!chat || !chat->IsAnyChatTabActive() || !ChatDrawer->IsOpen()) {
        return false;
    }
    if (!keys.Ctrl && !keys.Shift) {
        return chat->ActiveChatTab().BonusClicked(bonus);
    }
    chat->ActiveChatTab().LinkBonus(bonus);
    return true;
}

void Live::StateChanged() {
    if (!_vm->IsLoaded()) {
        return;
    }
    OrdersList->ShowEditButtons(_vm->IsIn(LiveStateKind::BuildingTurn));
    ReturnTheCameraAfterAPlayback();
    // A teammate's orders are chosen from the players' panel, which on a phone lies over the map that draws them.
    if (_vm->IsIn(LiveStateKind::ViewingTeammateOrders) && RightColumn && Utility::IsPhone() &&
        RightColumn->PlayersListExpanded()) {
        RightColumn->PlayersListCollapseClicked();
    }
    BuildingTurnCurrentStatus->PlayingContainer->SetCardsHeld(
        _options.Links->Settings->Cards.empty() ? std::nullopt : std::optional(WholeCardsHeld(*_vm)));
    // A star on the tab while a multi-player turn waits for this player's orders.
    const GamePlayer* us = _options.Links->Us();
    const bool waitingForUs = !_options.Links->Settings->SinglePlayer && us && !us->HasCommittedOrders &&
                              us->State == GamePlayerState::Playing;
    GetScene()->SetName((waitingForUs ? "* " : "") + SceneName(*_options.Links));
}

void Live::ReturnTheCameraAfterAPlayback() {
    MapRenderRoot* root = _map ? _map->RenderRootOpt() : nullptr;
    if (!root) {
        return;
    }
    const bool watching = _vm->IsIn(LiveStateKind::WatchingLatestTurn);
    if (watching && !_viewBeforePlayback) {
        _viewBeforePlayback = root->MapCamera().Current();
    } else if (!watching && _viewBeforePlayback) {
        if (_vm->IsIn(LiveStateKind::BuildingTurn)) {
            root->MapCamera().FlyBackTo(*_viewBeforePlayback);
        }
        _viewBeforePlayback.reset();
    }
}

void Live::OpenHistoryDialog() {
    // The history's panel is the status area's, which the state puts up as it is entered. An open chat drawer that
    // lies over it, as that of a turn's line followed into the history does, goes down so that the panel is seen.
    if (ChatDrawer && ChatDrawer->IsOpen() && ChatCoversTheStatus()) {
        ChatDrawer->CollapseButtonClicked();
    }
}

void Live::SetCycleIndicator(const std::optional<std::string>& label) {
    CycleBadge->SetActive(label.has_value());
    if (label) {
        CycleLabel->SetText(RichTextUtility::Literal(*label));
    }
}

bool Live::ClosePopups() {
    if (!ActiveVM()) {
        return false;
    }
    bool closed = false;
    if (_vm->IsLoaded() && _vm->IsIn(LiveStateKind::History)) {
        _vm->History().TurnOffHistory();
        closed = true;
    }
    if (ChatDrawer && ChatDrawer->IsShown() && ChatDrawer->IsOpen()) {
        ChatDrawer->CollapseButtonClicked();
        closed = true;
    }
    // A phone opens the column's panels over the map, as windows that go first.
    if (RightColumn && Utility::IsPhone()) {
        if (RightColumn->OrdersListExpanded()) {
            RightColumn->OrdersListCollapseClicked();
            closed = true;
        }
        if (RightColumn->PlayersListExpanded()) {
            RightColumn->PlayersListCollapseClicked();
            closed = true;
        }
    }
    closed = (CardsStrip && CardsStrip->CloseAll()) || closed;
    closed = (_entry && _entry->CloseAll()) || closed;
    if (_modScripts) {
        closed = _modScripts->CloseDialogs() || closed;
    }
    // Every other window over the game, but not the balloons of a level, which the player reads as they play. Each
    // closes as its own close button closes it, so that what follows a close (the end of the game's offer of the coin
    // wheel, a mod told of its dialog's end) follows the back button too.
    std::vector<Handle<Dialog>> open;
    for (const Object* child : GenericContainer().Children()) {
        Dialog* dialog = child->IsActiveSelf() ? child->Get<Dialog>() : nullptr;
        if (dialog && !child->Get<SPBalloon>() && !child->Get<BeginFirstTurnDialog>() && !child->Get<PhaseBalloon>() &&
            dialog->IsOpenOrOpening()) {
            open.emplace_back(*dialog);
        }
    }
    for (const Handle<Dialog>& dialog : open) {
        if (dialog && dialog->IsOpenOrOpening()) {
            dialog->Close();
            closed = true;
        }
    }
    return closed;
}

void Live::SetLocalColor(PlayerIDType playerID, GameColor color) {
    if (!ActiveVM() || !_vm->IsLoaded()) {
        return;
    }
    LocalColorsPersistence::Save(_options.Links->GameID, playerID, color);
    _vm->ClientColorChange(playerID, color);
}

void Live::IncomeBreakdownClicked() {
    if (!ActiveVM() || !_vm->IsLoaded() || !_options.Links->Us()) {
        return;
    }
    // The reinforcement cards played this turn add their armies.
    const GameStanding& standing = _options.Links->LatestStanding();
    int fromCards = 0;
    for (const OrderRow& row : _vm->BuildingTurn().Orders()) {
        if (const auto* play = row->Order->TryAs<GameOrderPlayCardReinforcement>()) {
            if (const CardInstance* card = standing.TryFindCard(play->CardInstanceID)) {
                fromCards += card->Armies.value_or(0);
            }
        }
    }
    ShowSoleDialog<IncomeBreakdownDialog>(GenericContainer(), Stack(), _options.Links->RequireUs(), standing, fromCards,
                                          "Your income is calculated from the following factors:");
}

void Live::OpenCardsDialog() {
    if (ActiveVM() && _vm->IsLoaded() && !_options.Links->Settings->Cards.empty()) {
        CardsStrip->OpenCardsDialog();
    }
}

void Live::RefreshReservedSpace() {
    if (const ScenePtr& scene = GetScene(); scene && RightColumn) {
        scene->ReservedSpace.Right = RightColumn->ReservedRightSpace();
        scene->RefreshReserve();
    }
}

void Live::UserClickedRefresh() {
    if (!ActiveVM() || WaitDialogVM::IsActive(Stack())) {
        return;
    }
    // The button is the refresh key's twin: it waits for the same pause after the last refresh, however that came,
    // and the automatic timer starts again from it.
    if (_options.UserRefreshOpt) {
        return _options.UserRefreshOpt();
    }
    const double now = TimeZk::Monotonic().TotalSeconds();
    if (_lastUserRefresh && now - *_lastUserRefresh < kLeastSecondsBetweenUserRefreshes) {
        return;
    }
    _lastUserRefresh = now;
    _vm->Refresh(RefreshSource::UserClick);
}

void Live::Close() {
    CloseGame(false);
}

void Live::CloseGame(bool closingDueToLoadFailure) {
    if (closingDueToLoadFailure) {
        LoggingVM::Log("Live", "CloseGame() called due to load failure, doing nothing.");
        return;
    }
    if (LiveVM* vm = ActiveVM()) {
        vm->InProgressOrders().SaveIfPending();
    }
    ReportKelvArenaClosed();
    const Action pop = Owner().Token().Bind([this] {
        LoggingVM::Log("Live", "CloseGame() popping live");
        Screen::Close();
    });
    // A player stuck on a level of the campaign may be offered to skip it on the way out.
    const std::optional<TemplateIDType> level = _options.Links->Settings->TemplateIDUsed;
    if (_options.Links->Us() && level) {
        SPESkipVM::CheckForSkipLevel(Stack(), *level, pop);
    } else {
        pop();
    }
}

void Live::ReportKelvArenaClosed() {
    if (_options.IsKelvArena && _options.Links) {
        if (const auto& closed = GameRoot::Installed().KelvArenaClosed) {
            closed(*_options.Links);
        }
    }
}

void Live::SignInChanged(bool signedOut) {
    const std::shared_ptr<ServerGameSP>& game = _options.Links->SinglePlayerGameOpt;
    if (signedOut || !game || !_options.Links->Us() || !SignIn::IsSignedIn()) {
        return;
    }
    // The game was begun signed out: it carries on as the player who has just signed in.
    LoggingVM::Log("Live", "SignInChanged detected we're moving an unauth game to an auth game");
    game->ChangeUnauthToAuthedPlayer();
    if (_options.ReloadOpt) {
        _options.ReloadOpt();
    }
}

void Live::KeepTheRightColumnClearOfTheFoot() {
    const Rect room = RightColumnArea->Parent()->RectTransform().ScreenRect();
    const Rect column = RightColumn->Owner().RectTransform().ScreenRect();
    // The panels' tabs hang off the column's left edge.
    const float left =
        std::min(column.X, RightColumn->OrdersListCollapseButton->Owner().RectTransform().ScreenRect().X);
    // Where the status panel in the middle would reach beneath the column but fits whole beside it, it moves into
    // the middle of the room to the column's left, and the column keeps the height of the screen.
    const float scale = UIScale::CanvasScale();
    const Rect statusRow = CurrentStatusRow->RectTransform().ScreenRect();
    const float beside = std::max(0.f, (statusRow.XMax() - left) / scale + Theme::kItemGap);
    const float middleLeft = statusRow.Center().x - Theme::kMediumDialogWidth * scale / 2;
    const bool reachesBeneath = middleLeft + Theme::kMediumDialogWidth * scale > left;
    const bool fitsBeside = statusRow.Width / scale - beside >= Theme::kMediumDialogWidth;
    const float rightPadding = RightColumn->Owner().IsActiveInHierarchy() && reachesBeneath && fitsBeside ? beside : 0;
    LayoutGroup& statusLayout = CurrentStatusRow->Require<LayoutGroup>();
    if (std::abs(statusLayout.Settings().Padding.Right - rightPadding) > 0.5f) {
        statusLayout.SetPadding(Insets{.Right = rightPadding});
    }
    float beneath = 0;
    for (const Object* foot : {&CardsStrip->Owner(), &CurrentStatus->Owner()}) {
        const Rect rect = foot->RectTransform().ScreenRect();
        if (foot->IsActiveInHierarchy() && !rect.IsEmpty() && rect.XMax() > left) {
            beneath = std::max(beneath, rect.YMax() - room.Y);
        }
    }
    const float bottom = beneath > 0 ? beneath / scale + Theme::kItemGap : 0;
    engine::RectTransform& area = RightColumnArea->RectTransform();
    if (std::abs(area.OffsetMin().y - bottom) > 0.5f) {
        area.SetOffsetMin({area.OffsetMin().x, bottom});
    }
}

void Live::KeepTheBalloonsUncovered() {
    if (!BuildingTurnCurrentStatus) {
        return;
    }
    // The bars' buttons stand on the status panel's top edge, and their balloons over it. A description of the map
    // opens just above the bar, over the balloon that asked for it, which has done its work while it is open.
    const bool describing = _inspector && _inspector->Manager().IsOpen();
    BuildingTurnCurrentStatus->SetBalloonsCovered(ChatCoversTheStatus() || describing);
}

bool Live::ChatCoversTheStatus() const {
    // Once the drawer reaches the status panel's top edge it covers the panel.
    if (!ChatDrawer || !ChatDrawer->IsShown() || !CurrentStatus || !CurrentStatus->Owner().IsActiveInHierarchy()) {
        return false;
    }
    const Rect drawer = ChatDrawer->Owner().RectTransform().ScreenRect();
    const Rect status = CurrentStatus->Owner().RectTransform().ScreenRect();
    return drawer.X < status.XMax() && drawer.XMax() > status.X && drawer.YMax() > status.YMax() - 1;
}

void Live::LateUpdate() {
    if (_initialZoomWaitsForBalloons && _vm && !_vm->BalloonsActive()) {
        _initialZoomWaitsForBalloons = false;
        CheckStartInitialZoom();
    }
    const Rect area = MapArea->RectTransform().ScreenRect();
    if (area.IsEmpty()) {
        return;
    }
    KeepTheRightColumnClearOfTheFoot();
    Insets reserved;
    reserved.Top = area.YMax() - TopBarPanel->RectTransform().ScreenRect().Y;
    if (CurrentStatus->Owner().IsActiveInHierarchy()) {
        reserved.Bottom = CurrentStatus->Owner().RectTransform().ScreenRect().YMax() - area.Y;
    }
    if (_inspector) {
        // The cards' strip stands above the status panel where the game has cards to play.
        float footTop = area.Y;
        for (const Object* foot : {&CardsStrip->Owner(), &CurrentStatus->Owner()}) {
            const Rect rect = foot->RectTransform().ScreenRect();
            if (foot->IsActiveInHierarchy() && !rect.IsEmpty()) {
                footTop = std::max(footTop, rect.YMax());
            }
        }
        std::optional<float> zoomLeft;
        if (MagnifyingButtonsContainer && MagnifyingButtonsContainer->IsActiveInHierarchy()) {
            if (const auto* zoom = MagnifyingButtonsContainer->GetInChildren<MagnifyingButtons>();
                zoom && zoom->Panel) {
                const Rect panel = zoom->Panel->RectTransform().ScreenRect();
                if (!panel.IsEmpty()) {
                    zoomLeft = panel.X;
                }
            }
        }
        _inspector->KeepBetween(TopBarPanel->RectTransform().ScreenRect().Y, footTop, zoomLeft);
    }
    // The open chat drawer covers the bottom of the map, and the camera keeps clear of it as it slides.
    reserved.Bottom = std::max(reserved.Bottom, ChatDrawer->CoveredPixels());
    KeepTheBalloonsUncovered();
    reserved.Right = RightColumn->ReservedRightSpace();
    // The zoom buttons stay above the panels along the bottom.
    if (MagnifyingButtonsContainer) {
        engine::RectTransform& zoom = MagnifyingButtonsContainer->RectTransform();
        const float bottom = reserved.Bottom / UIScale::CanvasScale();
        if (zoom.OffsetMin().y != bottom) {
            zoom.SetOffsetMin({zoom.OffsetMin().x, bottom});
        }
    }
    Scene& scene = *GetScene();
    if (reserved.Top != scene.ReservedSpace.Top || reserved.Bottom != scene.ReservedSpace.Bottom ||
        reserved.Right != scene.ReservedSpace.Right) {
        scene.ReservedSpace = reserved;
        scene.RefreshReserve();
    }
}

void Live::OnDestroy() {
    // The menu hangs on the canvas, outside this screen, and its entries act on the game that is going away.
    if (MenuPopup) {
        MenuPopup->Close();
    }
    // Their pictures are on the game's map.
    _teammatesFadedOrders.reset();
    if (_vm) {
        BalloonHosts::Detach(*_vm);
        _vm->Dispose();
    }
    if (const auto disposed = std::exchange(_options.DisposedOpt, {})) {
        disposed();
    }
    Screen::OnDestroy();
}

}  // namespace quorvel
