/*
 * Shows one bar for every state of a live game: it holds a panel for each state, and ShowState
 * leaves just the matching one up. Init stores the game's view model and wires the buttons to its
 * states; after that, clicks go out to those states, and they or the game call back the setters
 * here to refresh text, buttons and hints. While a turn is built, SetPhase is the centre: it
 * records the phase that the commit button, hints, hotkeys and highlights all read. Picking
 * territories has a smaller phase of its own, kept in the bar alone. Many methods can run before
 * Init and then skip what needs the view model.
 */
#include "client/live/panels/status_bar.hpp"

#include "client/live/commerce/commerce_bar.hpp"
#include "client/live/dialogs/turn_dialogs.hpp"
#include "client/live/panels/history_choosers.hpp"
#include "client/platform/openers/openers.hpp"
#include "client/ui/animation/text_animator.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/effects.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/income/player_income_tracker.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/phases/commerce.hpp"
#include "shared/viewmodels/live/states/begin_first_turn_state.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/live/states/static_state.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Passes over a panel that has not been built yet.
void Show(ObjectRef& panel, bool shown) {
    if (panel) {
        panel->SetActive(shown);
    }
}

}  // namespace

// Every panel is made up front, and the closing ShowState hides all but the loading caption. That
// call works before Init because the loading state reads nothing from the view model.
void StatusBar::Build() {
    Content(FloatingPanel(Caption(_loadingLabel, "Loading..."), BeginRow(), BuildingRows(), WatchingRow(), HistoryRow(),
                          StaticRows(), TeammateOrdersRow())
                .Named("CurrentStatusContainer"));
    ShowState(LiveStateKind::Loading);
}

Node StatusBar::BeginRow() {
    return Row(Paragraph(BeginLabel, "").Share(), PrimaryButton(BeginBtn, "Begin")).As(BeginPanel);
}

// The Inspect chip serves both picking and a normal turn, while Pick and Deploy with
// Attack/Transfer take turns, as SetPhase decides. The commerce bar stands beside MainContainer,
// not inside it, so the two can be shown apart.
Node StatusBar::BuildingRows() {
    return Column(Column(Row(Subheading(TurnNumberLabel, "Turn 1"), Spacer(),
                             PrimaryButton(CommitBtn, "Commit").WithIcon("check")),
                         Row(Wrap(Chip(Phase_Inspect, "Inspect"), Chip(Phase_Picking, "Pick").Hidden(),
                                  Chip(Phase_Deploy, "Deploy"), Chip(Phase_Attack, "Attack/Transfer"))
                                 .Share(),
                             SecondaryButton(CardsBtn, "Cards").WithIcon("style").Small().Hidden()),
                         Row(Caption(DeployLabel, "").Share(), Caption(MustUseCardsLabel, ""),
                             IconButton(IncomeBreakdownBtn, "info"))
                             .As(DeployRow),
                         Caption(DistributionLabel, "").Hidden(), Caption(PhaseHintLabel, "").Hidden(),
                         Row(Notice("Your income is limited by the army cap.", Tone::Warning).Share(),
                             IconButton(ArmyCapHelpBtn, "help_outline"))
                             .Hidden()
                             .As(ArmyCapContainer),
                         Caption(HeaderLabel, "").Hidden())
                      .Gap(Theme::kGapSmall)
                      .As(MainContainer),
                  Embed<CommerceBar>(Commerce))
        .Gap(Theme::kGapSmall)
        .As(BuildingPanel);
}

Node StatusBar::WatchingRow() {
    return Row(Subheading(WatchingLabel, "Watch Turn").Share(), IconButton(WatchPrevBtn, "skip_previous"),
               PrimaryButton(WatchPlayBtn, "Watch").WithIcon("play_arrow"), IconButton(WatchNextBtn, "skip_next"),
               SecondaryButton(WatchSkipBtn, "Skip"))
        .As(WatchingPanel);
}

// The slider's range here is just a start; UpdateHistoryButtons sets the real one from the number
// of visible turns.
Node StatusBar::HistoryRow() {
    return Column(Row(Subheading(HistoryLabel, "History").Share(), SecondaryButton(HistoryPlayBtn, "Play"),
                      IconButton(ExitHistoryBtn, "close")),
                  Row(Caption(TurnDateLabel, "").Share(), SecondaryButton(ViewPicksBtn, "View picks").Small(),
                      SecondaryButton(ViewPerspectiveBtn, "Perspective: All").Small())
                      .Gap(Theme::kGapSmall),
                  SliderBar(HistorySlider, 0, 1, 1),
                  Row(IconButton(FirstTurnBtn, "first_page"), IconButton(PrevTurnBtn, "keyboard_double_arrow_left"),
                      IconButton(PrevOrderBtn, "chevron_left"), Spacer(), IconButton(NextOrderBtn, "chevron_right"),
                      IconButton(NextTurnBtn, "keyboard_double_arrow_right"), IconButton(LastTurnBtn, "last_page")))
        .Gap(Theme::kGapSmall)
        .As(HistoryPanel);
}

Node StatusBar::StaticRows() {
    return Column(Paragraph(StaticLabel, ""),
                  Row(Spacer(), SecondaryButton(GameSummaryBtn, "Game summary").Hidden(),
                      SecondaryButton(RedoBtn, "Redo"), SecondaryButton(TakeoverBtn, "Take over")))
        .As(StaticPanel);
}

Node StatusBar::TeammateOrdersRow() {
    return Row(Glyph("group"), Paragraph(TeammateOrdersLabel, "").Share(),
               PrimaryButton(ResumeBtn, "Resume").WithIcon("undo"))
        .As(TeammateOrdersPanel);
}

// Call it once, after the view is built: Wire adds handlers without removing earlier ones, so a
// second call would make each click act twice.
void StatusBar::Init(LiveVM& vm) {
    _vm = &vm;
    // The first levels of the campaign keep it simple.
    const std::optional<TemplateIDType> level = vm.Links.Settings->TemplateIDUsed;
    // The income button goes away only when the game is single-player, has a template, and that
    // template is one of these three. The test for a template comes before it is read, as a game
    // may have none.
    IncomeBreakdownBtn->Owner().SetActive(
        !(vm.Links.Settings->SinglePlayer && level &&
          (*level == BuiltInTemplate::Tutorial || *level == BuiltInTemplate::First || *level == BuiltInTemplate::Fog)));
    Wire();
}

// The handlers hold the view model and its states by reference, so those have to outlive the
// buttons. Handlers that read the bar's own phase do so at the time of the click, not when they
// are wired.
void StatusBar::Wire() {
    LiveVM& vm = *_vm;
    BeginBtn->Clicked.Add([&vm] { vm.BeginFirstTurn().BeginClicked(); });

    BuildingTurnState& building = vm.BuildingTurn();
    // While picking, Inspect changes only the bar's own picking phase. In a normal turn the
    // building state makes the change, marked as the player's own doing by the second argument.
    Phase_Inspect->Clicked.Add([this, &building] {
        if (_phase == TakingTurnPhase::Distributing) {
            SetPickingPhase(PickingPhase::Inspecting);
        } else {
            building.SetPhase(building.Inspecting, true);
        }
    });
    Phase_Picking->Clicked.Add([this] { SetPickingPhase(PickingPhase::Picking); });
    // Only attacks and transfers restart the wait for the commit hint; other orders leave it
    // running.
    building.OrderInserted.Add(*this, [this](const GameOrder& order) {
        if (order.Is<GameOrderAttackTransfer>()) {
            _lastAttackInserted = TimeZk::Monotonic().TotalSeconds();
        }
    });
    PmqExtenz::StartInterval(*this, 1.0, [this] { return RefreshCommitHint(); });
    // Holding Ctrl in the attack phase previews the deploying hint without changing _phase.
    // Comparing with the flag drops repeated key events, and a release that comes after the phase
    // has moved on is ignored, since SetPhase has cleared the flag by then.
    PmqExtenz::ControlKeyUpOrDown(*this, [this](bool down) {
        if (_phase == TakingTurnPhase::AttackTransfer && down != _simulatingDeployPhase) {
            _simulatingDeployPhase = down;
            SetHintAsIfPhase(down ? TakingTurnPhase::Deploying : TakingTurnPhase::AttackTransfer);
        }
    });
    Phase_Deploy->Clicked.Add([&building] { building.SetPhase(building.Deploying, true); });
    Phase_Attack->Clicked.Add([&building] { building.SetPhase(building.AttackTransfer, true); });
    // One button commits either the picks or the orders, by the phase at the moment of the click.
    CommitBtn->Clicked.Add([this, &building] {
        if (_phase == TakingTurnPhase::Distributing) {
            building.CommitPicks();
        } else {
            building.CommitOrders();
        }
    });

    WatchingLatestTurnState& watching = vm.WatchingLatestTurn();
    WatchPlayBtn->Clicked.Add([&watching] { watching.WatchTurnClick(); });
    WatchPrevBtn->Clicked.Add([&watching] { watching.PrevOrderClick(); });
    WatchNextBtn->Clicked.Add([&watching] { watching.NextOrderClick(); });
    // The flag lasts until SetPlayButtonText reports the start of a turn, which also brings back
    // the "Skip" caption.
    WatchSkipBtn->Clicked.Add([this, &watching] {
        // The first press shows every order at once; the second leaves the turn.
        if (_showingAllOrders) {
            watching.SkipToEndClick();
        } else {
            watching.SelectAllClick();
            _showingAllOrders = true;
            WatchSkipBtn->SetText("Done");
        }
    });

    HistoryState& history = vm.History();
    FirstTurnBtn->Clicked.Add([&history] { history.FirstTurnClick(); });
    PrevTurnBtn->Clicked.Add([&history] { history.PrevTurnClick(); });
    PrevOrderBtn->Clicked.Add([&history] { history.PrevOrderClick(); });
    NextOrderBtn->Clicked.Add([&history] { history.NextOrderClick(); });
    NextTurnBtn->Clicked.Add([&history] { history.NextTurnClick(); });
    LastTurnBtn->Clicked.Add([&history] { history.LastTurnClick(); });
    HistoryPlayBtn->Clicked.Add([&history] { history.PlayPauseClick(); });
    ExitHistoryBtn->Clicked.Add([&vm] { vm.ChangeToInitialState(); });
    // The index counts the links in the deploy text from zero, which is also the order of
    // _deployBonuses.
    DeployLabel->Owner().GetOrAdd<RichTextLink>().LinkClicked = [this](std::size_t index) {
        DeployBonusLinkClicked(index);
    };
    ArmyCapHelpBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Army cap"));
    HistorySlider->SetWholeNumbers(true);
    // The slider counts from 0, whereas turns count from the lowest one there is. With a lowest
    // turn of -1, slider value 3 asks for turn 2. UpdateHistoryButtons does the reverse sum.
    HistorySlider->ValueChanged.Add([this, &history](float value) {
        // Changes that the bar makes itself are not a player's drag; without this test, refreshing
        // the slider could send the history to another turn.
        if (!_updatingSlider) {
            history.SetByTurnCounter(static_cast<int>(value) + history.LowestTurnNumber());
        }
    });

    ViewPicksBtn->Clicked.Add([this, &vm] { HistoryChoosers::ViewPicksClicked(*this, vm); });
    ViewPerspectiveBtn->Clicked.Add([this, &vm] { HistoryChoosers::ViewPerspectiveClicked(*this, vm); });
    // Both choosers stay away until a history view asks for them.
    ShowChoosers(false, false);

    ResumeBtn->Clicked.Add([&vm] { vm.ViewingTeammateOrders().ResumeClicked(); });
    vm.ViewingTeammateOrders().OrdersShown.Add(
        *this, [this, &vm](PlayerIDType teammate) { ShowTeammateOrders(vm.Links.PlayerName(teammate)); });
    GameSummaryBtn->Clicked.Add([&vm] { Open::GameSummary(vm.Stack, vm); });
    RedoBtn->Clicked.Add([&vm] { vm.Static().RedoClicked(); });
    TakeoverBtn->Clicked.Add([&vm] { vm.Static().TakeOverFromAIClicked(); });
}

// Each panel is set from the same value, so showing one hides the others. The turn number and
// history buttons are refreshed on entry because they may have gone stale while their panel was
// hidden.
void StatusBar::ShowState(LiveStateKind state) {
    _shown = state;
    _loadingLabel->Owner().SetActive(state == LiveStateKind::Loading);
    Show(BeginPanel, state == LiveStateKind::BeginFirstTurn);
    Show(BuildingPanel, state == LiveStateKind::BuildingTurn);
    Show(WatchingPanel, state == LiveStateKind::WatchingLatestTurn);
    Show(HistoryPanel, state == LiveStateKind::History);
    Show(StaticPanel, state == LiveStateKind::Static);
    Show(TeammateOrdersPanel, state == LiveStateKind::ViewingTeammateOrders);
    if (state == LiveStateKind::BuildingTurn) {
        RefreshTurnNumber();
    }
    if (state == LiveStateKind::History) {
        UpdateHistoryButtons();
    }
}

// No value means a game without cards and hides the button; 0 reads "Cards" and 3 reads "Cards
// (3)". The count is kept because picking hides the button too, and SetPhase needs it to decide
// whether to bring the button back.
void StatusBar::SetCardsHeld(std::optional<int> held) {
    _cardsHeld = held;
    CardsBtn->Owner().SetActive(held.has_value() && _phase != TakingTurnPhase::Distributing);
    if (held) {
        CardsBtn->SetText(*held > 0 ? fmt::format("Cards ({})", *held) : "Cards");
    }
}

// Does nothing outside the building state, so it can be called after any change to the orders or
// the gold.
void StatusBar::RefreshCommitButton() {
    if (!_vm || _vm->IsDisposed() || !_vm->IsIn(LiveStateKind::BuildingTurn)) {
        return;
    }
    // Where there is gold to show, it decides alone once picking is over: 0 left still looks
    // ready, -5 looks dim. Without gold, or while picking, the building state is asked.
    const std::optional<int> gold = Commerce->GoldDisplay();
    const bool canCommit =
        gold && _phase != TakingTurnPhase::Distributing ? *gold >= 0 : _vm->BuildingTurn().CanCommit();
    // Only the look: a click still says why the orders cannot go.
    CommitBtn->Owner().GetOrAdd<CanvasGroup>().SetAlpha(canCommit ? 1.f : 0.7f);
    RefreshHighlights();
}

void StatusBar::ShowTeammateOrders(const std::string& teammateName) {
    TeammateOrdersLabel->SetText(RichTextUtility::Literal("Viewing the orders of " + teammateName));
}

bool StatusBar::BuildingCityClick(TerritorySvgObjectVM& territory) {
    return Commerce->BuildingCityClick(territory);
}

// This bar uses a row of its own for the first turn in place of a dialog, and its Begin button is
// wired in Wire.
void StatusBar::PresentBeginDialog(const std::string& instructionLabel) {
    BeginLabel->SetText(RichTextUtility::Literal(instructionLabel));
    ShowState(LiveStateKind::BeginFirstTurn);
}

// Hides the begin row and puts nothing in its place; the next ShowState does that.
void StatusBar::CloseDialogIfOpen() {
    Show(BeginPanel, false);
}

// The count is of turns already played, so the one being built is one further: 3 played reads
// "Turn 4". A count of -1 means that territories are still being handed out.
void StatusBar::RefreshTurnNumber() {
    if (!_vm) {
        return;
    }
    const int turns = _vm->Links.GameDetails().NumberOfTurns;
    TurnNumberLabel->SetText(turns == -1 ? "Distributing" : fmt::format("Turn {}", turns + 1));
}

// The order matters. The new phase is compared with the old before it is stored, and the hint and
// commit button come last because they read what is set above them.
void StatusBar::SetPhase(TakingTurnPhase phase) {
    // Picking starts afresh on entry only. Being told of the same phase again keeps a player who
    // was inspecting the map where they were.
    if (phase == TakingTurnPhase::Distributing && _phase != phase) {
        _pickingPhase = PickingPhase::Picking;
    }
    _phase = phase;
    // Restarts the ten-second wait of RefreshCommitHint, even if the phase is the same as before.
    _lastPhaseSwitch = TimeZk::Monotonic().TotalSeconds();
    RefreshTurnNumber();
    // At confirmation none of the three chips is selected.
    Phase_Inspect->SetSelected(phase == TakingTurnPhase::Inspecting);
    Phase_Deploy->SetSelected(phase == TakingTurnPhase::Deploying);
    Phase_Attack->SetSelected(phase == TakingTurnPhase::AttackTransfer);
    const bool distributing = phase == TakingTurnPhase::Distributing;
    for (ButtonRef* button : {&Phase_Deploy, &Phase_Attack}) {
        (*button)->Owner().SetActive(!distributing);
    }
    Phase_Picking->Owner().SetActive(distributing);
    // Has to follow the selection above, which has just cleared Inspect: while picking, that chip
    // follows the picking phase instead.
    if (distributing) {
        SetPickingPhase(_pickingPhase);
    }
    CommitBtn->SetText(distributing ? "Commit picks" : "Commit");
    // Picking territories has nothing to deploy and no cards to play yet.
    DeployRow->SetActive(!distributing);
    DistributionLabel->Owner().SetActive(distributing);
    CardsBtn->Owner().SetActive(_cardsHeld.has_value() && !distributing);
    _simulatingDeployPhase = false;
    SetHintAsIfPhase(phase);
    RefreshCommitButton();
}

// Sets the hint for the given phase and leaves _phase alone, which is what lets Ctrl preview
// another phase. A phase without a hint of its own gives an empty text, and the label is hidden.
void StatusBar::SetHintAsIfPhase(TakingTurnPhase phase) {
    if (!_vm) {
        return;
    }
    // Confirming while armies are left to place is still about deploying them.
    if (phase == TakingTurnPhase::Confirmation && !_vm->BuildingTurn().Deploying.IncomeTracker.FullyDeployed()) {
        phase = TakingTurnPhase::Deploying;
    }
    const Player* player = SignIn::CurrentPlayerOpt();
    // From level 6 the attack hint is dropped. A viewer who is not signed in has no level and
    // still gets it.
    const bool experienced = player && player->Level >= 6;
    std::string hint;
    switch (phase) {
        case TakingTurnPhase::Inspecting:
            hint = "Click any territory to see what stands there. No orders are made while you inspect.";
            break;
        case TakingTurnPhase::Deploying: hint = _deployInstruction; break;
        case TakingTurnPhase::AttackTransfer:
            if (!experienced) {
                hint = "Click one of your territories, then a neighbour, to attack it or to transfer armies to it.";
            }
            break;
        default: break;
    }
    // A phone keeps the map's room for the map.
    const bool shown = !hint.empty() && !Commerce->IsBuildingCities() && !Utility::IsPhonePortrait();
    PhaseHintLabel->SetText(RichTextUtility::Literal(hint));
    PhaseHintLabel->Owner().SetActive(shown);
}

// Confirmation selects neither chip. This phase lives in the bar alone, and the building state is
// not told of it.
void StatusBar::SetPickingPhase(PickingPhase phase) {
    _pickingPhase = phase;
    Phase_Inspect->SetSelected(phase == PickingPhase::Inspecting);
    Phase_Picking->SetSelected(phase == PickingPhase::Picking);
}

// True both while inspecting and at confirmation, so a click on the map changes the picks in the
// picking phase alone.
bool StatusBar::TerritoryClickedDuringDistribution(TerritoryIDType) {
    // Looking at the map picks nothing.
    return _pickingPhase != PickingPhase::Picking;
}

// While picking, each press goes one step from Inspecting to Picking to Confirmation, and stays
// there. In other phases the building state decides the step.
void StatusBar::AdvanceByHotkey() {
    if (!_vm) {
        return;
    }
    if (_phase != TakingTurnPhase::Distributing) {
        return _vm->BuildingTurn().AdvanceByHotkey();
    }
    SetPickingPhase(_pickingPhase == PickingPhase::Inspecting ? PickingPhase::Picking : PickingPhase::Confirmation);
}

// The way back: Confirmation to Picking to Inspecting, where further presses change nothing.
void StatusBar::PreviousPhaseByHotkey() {
    if (!_vm) {
        return;
    }
    if (_phase != TakingTurnPhase::Distributing) {
        return _vm->BuildingTurn().PreviousPhaseByHotkey();
    }
    SetPickingPhase(_pickingPhase == PickingPhase::Confirmation ? PickingPhase::Picking : PickingPhase::Inspecting);
}

// Picks can be committed by key only from Confirmation, so a stray press while still picking does
// not send them. In a normal turn the building state handles the key.
void StatusBar::CommitByHotkey() {
    if (_vm && (_phase != TakingTurnPhase::Distributing || _pickingPhase == PickingPhase::Confirmation)) {
        _vm->BuildingTurn().CommitByHotkey();
    }
}

// Acts only on a change, so the frequent refreshes do not break the rhythm of a pulse that is
// already running. The scale is reset because a pulse stopped halfway would leave the button a
// little too large or small.
void StatusBar::Highlight(const ButtonRef& button, bool on) {
    PulsateScale& pulse = button->Owner().GetOrAdd<PulsateScale>();
    pulse.ScaleAmount = 0.06f;
    if (pulse.IsEnabled() != on) {
        pulse.SetEnabled(on);
        button->Transform().SetLocalScale({1, 1, 1});
    }
}

// Looks the pulse up without adding one: a button that was never highlighted simply reads as
// false.
bool StatusBar::IsHighlighted(const ButtonRef& button) const {
    const PulsateScale* pulse = button->Owner().Get<PulsateScale>();
    return pulse && pulse->IsEnabled();
}

// Sets both pulses from the current phase and orders. In the attack phase this also turns off a
// commit hint that RefreshCommitHint lit; the next check each second lights it again if its
// conditions still hold.
void StatusBar::RefreshHighlights() {
    if (!_vm || _vm->IsDisposed() || !_vm->IsIn(LiveStateKind::BuildingTurn)) {
        return;
    }
    const BuildingTurnState& building = _vm->BuildingTurn();
    const bool fullyDeployed = building.Deploying.IncomeTracker.FullyDeployed();
    if (_phase == TakingTurnPhase::Distributing) {
        if (!_vm->Links.IsDistributing()) {
            // The picks are in; the next turn's phase is still to be shown.
            return;
        }
        // Every pick that can be made has been made.
        const int picks = static_cast<int>(building.Orders().size());
        // While picking, the orders are the picks. With a maximum of 5, the button pulses at 5
        // picks and not at 4.
        Highlight(CommitBtn, picks >= _vm->Links.GameDetails().MaximumPicks(_vm->Links.LatestStanding()));
        Highlight(Phase_Deploy, false);
    } else {
        // At confirmation exactly one of the two pulses: Deploy while armies are left, Commit once
        // they are all placed. In the other phases of a turn neither does.
        const bool confirming = _phase == TakingTurnPhase::Confirmation;
        Highlight(Phase_Deploy, confirming && !fullyDeployed);
        Highlight(CommitBtn, confirming && fullyDeployed);
    }
}

// Returns false once the view model is missing or disposed, and true otherwise, even when there
// was nothing to light this time.
bool StatusBar::RefreshCommitHint() {
    if (!_vm || _vm->IsDisposed()) {
        return false;
    }
    // Once the armies are placed and no attack has been added for a while, the turn may well be done.
    if (_vm->IsIn(LiveStateKind::BuildingTurn) && _phase == TakingTurnPhase::AttackTransfer &&
        !IsHighlighted(CommitBtn)) {
        const BuildingTurnState& building = _vm->BuildingTurn();
        const double now = TimeZk::Monotonic().TotalSeconds();
        const bool anyAttack = std::ranges::any_of(
            building.Orders(), [](const OrderRow& row) { return row->Order->Is<GameOrderAttackTransfer>(); });
        // Both waits must be over ten seconds. With the phase entered at second 100 and an attack
        // added at 105, the hint comes at the first check after 115. A turn without any attack or
        // transfer gets no hint here.
        if (building.Deploying.IncomeTracker.FullyDeployed() && anyAttack && now - _lastPhaseSwitch > 10 &&
            now - _lastAttackInserted > 10) {
            Highlight(CommitBtn, true);
        }
    }
    return true;
}

// The text is stored in any case, but shows only while distributing and when there is some.
void StatusBar::SetHeaderText(const std::string& text, bool distributing) {
    HeaderLabel->SetText(RichTextUtility::Literal(text));
    HeaderLabel->Owner().SetActive(distributing && !text.empty());
}

// Cards that the player need not use leave the label empty, whatever the text says.
void StatusBar::SetCardText(const std::string& text, bool mustUse) {
    MustUseCardsLabel->SetText(mustUse ? RichTextUtility::Literal(text) : std::string());
}

// The label is set even before Init; the tooltip has to wait for the settings, which give the
// armies per territory.
void StatusBar::SetDistributionText(const std::string& text) {
    DistributionLabel->SetText(RichTextUtility::Literal(text));
    if (_vm) {
        const int armies = _vm->Links.Settings->InitialPlayerArmiesPerTerritory;
        Utility::SetTooltip(DistributionLabel->Owner(),
                            fmt::format("Rank the territories in the order you'd most like to receive them. You may "
                                        "pick from any green territory.  Each territory you get will start with {} {}.",
                                        armies, armies == 1 ? "army" : "armies"));
    }
}

// Most of the work is for games with local deployments, where each bonus has a budget of its own.
// Other games show the one progress text, with the instruction as its tooltip.
void StatusBar::SetDeployText(const std::string& instruction, const std::string& progress,
                              const PlayerIncomeTracker& tracker) {
    // Kept in every phase, since the hint may need it later: when deploying begins, or when Ctrl
    // previews it.
    _deployInstruction = instruction;
    if (_phase == TakingTurnPhase::Deploying) {
        SetHintAsIfPhase(_phase);
    }
    if (!_vm || !_vm->Links.Settings->LocalDeployments) {
        DeployLabel->SetText(RichTextUtility::Literal(SharedUtility::Ellipse(progress, 5000)));
        Utility::SetTooltip(DeployLabel->Owner(), RichTextUtility::Literal(instruction));
        return;
    }
    // A line for each budget that is not used up: the free armies, then each bonus's, which links to the bonus.
    std::vector<std::string> lines;
    // Emptied together with the lines, so that links from an earlier text cannot leave bonuses
    // behind and shift the index.
    _deployBonuses.clear();
    // 3 of 5 placed gives "3 / 5 anywhere"; at 5 of 5 the line is left out.
    if (const auto [deployed, total] = tracker.FreeProgress(); deployed < total) {
        lines.push_back(fmt::format("{} / {} anywhere", deployed, total));
    }
    for (const PlayerIncomeProgress& budget : tracker.RestrictedBonusProgress()) {
        if (budget.Deployed < budget.TotalToDeploy) {
            const std::string& name = _vm->Links.Map->Bonuses.at(budget.Restriction).Name;
            lines.push_back(fmt::format(
                "{} / {} in {}{}{}", budget.Deployed, budget.TotalToDeploy, ZkUtility::RichTextLinkPrefix("blue"),
                RichTextUtility::Literal(SharedUtility::Ellipse(name, 20)), ZkUtility::RichTextLinkPostfix));
            // Added only along with a line that holds a link, so the two stay in step. The free
            // line has no link and does not count: after "3 / 5 anywhere" come the first bonus as
            // link 0 and the second as link 1.
            _deployBonuses.push_back(budget.Restriction);
        }
    }
    // No lines means that every budget is used up, not that there was nothing to report.
    DeployLabel->SetText(lines.empty() ? std::string("Fully deployed") : SharedUtility::JoinStrings(lines, "\n"));
}

// An index beyond the current list is ignored, as the list shrinks while budgets are filled.
// Otherwise the bonus is selected and the map moves to it.
void StatusBar::DeployBonusLinkClicked(std::size_t index) {
    if (!_vm || index >= _deployBonuses.size()) {
        return;
    }
    const BonusDetails& bonus = _vm->Links.Map->Bonuses.at(_deployBonuses[index]);
    _vm->SelectBonus(bonus);
    _vm->MapRender.AnimateTo(MapVisual::GetJumpRectForBonus(*_vm->Links.Map, bonus.ID));
}

void StatusBar::SetArmyCapNotification(bool inEffect) {
    Show(ArmyCapContainer, inEffect);
}

// Shares the label with the deployment progress. An empty text leaves the progress standing; any
// other replaces it until SetDeployText is next called.
void StatusBar::SetConfirmationText(const std::string& text) {
    if (!text.empty()) {
        DeployLabel->SetText(RichTextUtility::Literal(text));
    }
}

// Sends the player back to deploying by the same call as the Deploy chip, then opens the
// explanation on that chip.
void StatusBar::NotFullyDeployed(bool overDeployed) {
    if (!_vm) {
        return;
    }
    _vm->BuildingTurn().SetPhase(_vm->BuildingTurn().Deploying, /*userInitiated=*/true);
    // It points at the phase that the player was sent back to, and a second refusal replaces it.
    if (_notFullyDeployedDialog) {
        _notFullyDeployedDialog->CloseDialog();
    }
    _notFullyDeployedDialog = NotFullyDeployedDialog::Open(_vm->Stack, Phase_Deploy->Owner(), overDeployed);
}

// Bounces the caption of the commit button as the answer to one pick too many. A button without a
// label in it is passed over.
void StatusBar::AttemptedToPickTooManyTerritories() {
    if (const Label* caption = CommitBtn->Owner().GetInChildren<Label>()) {
        TextAnimatorExtenz::BounceText(*const_cast<Label*>(caption), 0.2f, std::nullopt, 1.1f);
    }
}

// Playing comes first and reads "Pause"; when stopped, the text is "Watch" at the start of the
// turn and "Resume" partway through.
void StatusBar::SetPlayButtonText(bool playing, bool isStartOfTurn) {
    WatchPlayBtn->SetText(playing ? "Pause" : isStartOfTurn ? "Watch" : "Resume");
    WatchPlayBtn->SetIcon(playing ? "pause" : "play_arrow");
    // A fresh turn undoes what the skip button did for the last one. The number needs no +1 here,
    // unlike in RefreshTurnNumber: after 3 turns played, the one to watch is turn 3.
    if (isStartOfTurn && _vm) {
        _showingAllOrders = false;
        WatchSkipBtn->SetText("Skip");
        WatchingLabel->SetText(fmt::format("Watch Turn {}", _vm->Links.GameDetails().NumberOfTurns));
    }
}

void StatusBar::EnablePreviousOrderButton(bool enabled) {
    WatchPrevBtn->SetInteractable(enabled);
}

// Back to a neutral title with no date and no choosers, until one of the Update methods below
// fills them in.
void StatusBar::ClearState() {
    HistoryLabel->SetText("History");
    TurnDateLabel->SetText("");
    ShowChoosers(false, false);
}

// The perspective label is refreshed as the button is shown, so it does not come up with an
// outdated name.
void StatusBar::ShowChoosers(bool picks, bool perspective) {
    ViewPicksBtn->Owner().SetActive(picks);
    ViewPerspectiveBtn->Owner().SetActive(perspective);
    if (perspective && _vm) {
        HistoryChoosers::RefreshPerspectiveLabel(*this, *_vm);
    }
}

void StatusBar::SetPlayButtonLabel(const std::string& label) {
    HistoryPlayBtn->SetText(RichTextUtility::Literal(label));
}

// A player sees their own picks at once. A viewer who is not in the game has no picks to start
// with and can use the chooser.
void StatusBar::UpdateDistributionState() {
    HistoryLabel->SetText("History: Territory Distribution");
    TurnDateLabel->SetText("");
    ViewPicksBtn->SetText("View picks");
    ShowChoosers(true, false);
    if (const GamePlayer* us = _vm ? _vm->Links.Us() : nullptr) {
        _vm->History().ShowPlayersPicks(us->ID());
    }
    UpdateHistoryButtons();
}

// The perspective chooser appears only once the game is finished, here and in UpdateTurn.
void StatusBar::UpdateGameStartState() {
    HistoryLabel->SetText("History: Game Start");
    TurnDateLabel->SetText(_vm ? ToString(_vm->Links.GameDetails().Started.ToLocalTime()) : std::string());
    ShowChoosers(false, _vm && _vm->Links.IsFinished());
    UpdateHistoryButtons();
}

// Turn numbers count from 0: number 2 in a game of 5 turns reads "Turn 3 of 5". Without a view
// model the total falls back to the turn itself, "Turn 3 of 3".
void StatusBar::UpdateTurn(const GameTurn& turn) {
    const int turns = _vm ? _vm->Links.GameDetails().NumberOfTurns : turn.TurnNumber + 1;
    HistoryLabel->SetText(fmt::format("Turn {} of {}", turn.TurnNumber + 1, turns));
    TurnDateLabel->SetText(ToString(turn.TurnTime.ToLocalTime()));
    ShowChoosers(false, _vm && _vm->Links.IsFinished());
    UpdateHistoryButtons();
}

void StatusBar::UpdateFinalState() {
    HistoryLabel->SetText("History: Current");
    TurnDateLabel->SetText("");
    ShowChoosers(false, false);
    UpdateHistoryButtons();
}

// Fits the slider to the visible turns and turns off the forward buttons at the end. With 6
// visible turns and a lowest turn of -1, the slider runs from 0 to 5 and turn 2 stands at 3.
void StatusBar::UpdateHistoryButtons() {
    if (!_vm) {
        return;
    }
    const HistoryState& history = _vm->History();
    // Without any visible turns the range would end at -1; the floor of 0 keeps it valid.
    const int last = std::max(0, history.NumVisibleTurns() - 1);
    // Outside the history state there is no older turn in view, so the slider rests at its end.
    // The test comes first, so the history's turn is compared only when it is in use.
    const bool current = !_vm->IsIn(LiveStateKind::History) || history.Turn() >= history.LatestTurn();
    // The flag covers SetRange as well: a narrower range can push the value to its new limit, and
    // that must not count as the player's choice.
    _updatingSlider = true;
    HistorySlider->SetRange(0, static_cast<float>(last));
    HistorySlider->SetValueSilently(current
                                        ? static_cast<float>(last)
                                        : static_cast<float>(history.Turn().GetValue() - history.LowestTurnNumber()));
    _updatingSlider = false;
    // Only the ways forward are switched here; the backward buttons keep their state.
    NextTurnBtn->SetInteractable(!current);
    LastTurnBtn->SetInteractable(!current);
    NextOrderBtn->SetInteractable(!current);
}

// Takes the whole status in one go, so the label and buttons cannot come from different moments.
void StatusBar::ShowStatic(const StaticStatus& status) {
    StaticLabel->SetText(RichTextUtility::Literal(status.Label));
    RedoBtn->Owner().SetActive(status.RedoButtonIsVisible);
    TakeoverBtn->Owner().SetActive(status.TakeoverButtonIsVisible);
    // The window at the end of the game, again, for a player who is out of it.
    const GamePlayer* us = _vm ? _vm->Links.Us() : nullptr;
    // Stays hidden for a viewer who is not in the game, for a player still playing, and for one
    // removed at the lobby.
    GameSummaryBtn->Owner().SetActive(us && us->State != GamePlayerState::Playing &&
                                      !ZkUtility::RemovedAtLobby(us->State));
}

}  // namespace quorvel
