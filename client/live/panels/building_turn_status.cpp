#include "client/live/panels/building_turn_status.hpp"

#include <array>

#include "client/live/commerce/commerce_bar.hpp"
#include "client/live/dialogs/turn_dialogs.hpp"
#include "client/platform/openers/openers.hpp"
#include "client/ui/animation/text_animator.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/effects.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/income/player_income_tracker.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/phases/commerce.hpp"
#include "shared/viewmodels/live/states/building_turn_current_status_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

void Show(ObjectRef& panel, bool shown) {
    if (panel) {
        panel->SetActive(shown);
    }
}

}  // namespace

void BuildingTurnCurrentStatus::Build() {
    Content(Column(Column(Row(Subheading(TurnNumberLabel, "Turn 1"), Spacer(),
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
                .Named("BuildingTurnCurrentStatus")
                .As(BuildingPanel));
}

std::unique_ptr<BuildingTurnCurrentStatusVM> BuildingTurnCurrentStatus::Init(LiveVM& vm, BuildingTurnState& state) {
    _vm = &vm;
    // The first levels of the campaign keep it simple.
    const std::optional<TemplateIDType> level = vm.Links.Settings->TemplateIDUsed;
    IncomeBreakdownBtn->Owner().SetActive(
        !(vm.Links.Settings->SinglePlayer && level &&
          (*level == BuiltInTemplate::Tutorial || *level == BuiltInTemplate::First || *level == BuiltInTemplate::Fog)));
    Wire(state);
    return std::make_unique<BuildingTurnCurrentStatusVM>(
        this, state,
        BuildingTurnCurrentStatusVM::Callbacks{
            .SetPhase = Bind([this](TakingTurnPhase phase) { SetPhase(phase); }),
            .SetCardText = Bind([this](const std::string& text, bool mustUse) { SetCardText(text, mustUse); }),
            .SetHeaderText =
                Bind([this](const std::string& text, bool distributing) { SetHeaderText(text, distributing); }),
            .SetDistributionText = Bind([this](const std::string& text) { SetDistributionText(text); }),
            .SetArmyCapNotification = Bind([this](bool inEffect) { SetArmyCapNotification(inEffect); }),
            .SetDeployText =
                Bind([this](const std::string& instruction, const std::string& progress,
                            const PlayerIncomeTracker& tracker) { SetDeployText(instruction, progress, tracker); }),
            .SetConfirmationText = Bind([this](const std::string& text) { SetConfirmationText(text); }),
            .Dispose = [] {},
            .TerritoryClickedDuringDistribution =
                [this, alive = Owner().Token()](TerritoryIDType territory) {
                    return alive.Alive() && TerritoryClickedDuringDistribution(territory);
                }});
}

void BuildingTurnCurrentStatus::Wire(BuildingTurnState& building) {
    Phase_Inspect->Clicked.Add([this, &building] {
        if (_phase == TakingTurnPhase::Distributing) {
            SetPickingPhase(PickingPhase::Inspecting);
        } else {
            building.SetPhase(building.Inspecting, true);
        }
    });
    Phase_Picking->Clicked.Add([this] { SetPickingPhase(PickingPhase::Picking); });
    building.OrderInserted.Add(*this, [this](const GameOrder& order) {
        if (order.Is<GameOrderAttackTransfer>()) {
            _lastAttackInserted = TimeZk::Monotonic().TotalSeconds();
        }
    });
    PmqExtenz::StartInterval(*this, 1.0, [this] { return RefreshCommitHint(); });
    PmqExtenz::ControlKeyUpOrDown(*this, [this](bool down) {
        if (_phase == TakingTurnPhase::AttackTransfer && down != _simulatingDeployPhase) {
            _simulatingDeployPhase = down;
            SetHintAsIfPhase(down ? TakingTurnPhase::Deploying : TakingTurnPhase::AttackTransfer);
        }
    });
    Phase_Deploy->Clicked.Add([&building] { building.SetPhase(building.Deploying, true); });
    Phase_Attack->Clicked.Add([&building] { building.SetPhase(building.AttackTransfer, true); });
    CommitBtn->Clicked.Add([this, &building] {
        if (_phase == TakingTurnPhase::Distributing) {
            building.CommitPicks();
        } else {
            building.CommitOrders();
        }
    });

    DeployLabel->Owner().GetOrAdd<RichTextLink>().LinkClicked = [this](std::size_t index) {
        DeployBonusLinkClicked(index);
    };
    ArmyCapHelpBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Army cap"));
}

void BuildingTurnCurrentStatus::SetCardsHeld(std::optional<int> held) {
    _cardsHeld = held;
    CardsBtn->Owner().SetActive(held.has_value() && _phase != TakingTurnPhase::Distributing);
    if (held) {
        CardsBtn->SetText(*held > 0 ? fmt::format("Cards ({})", *held) : "Cards");
    }
}

void BuildingTurnCurrentStatus::RefreshCommitButton() {
    // Many changes in one frame come to one look, taken from the state as it is by then.
    TimerVM::Delay("RefreshCommitButton", 0, Owner().Token().Bind([this] { RefreshCommitButtonNow(); }));
}

void BuildingTurnCurrentStatus::RefreshCommitButtonNow() {
    Assert::Fatal(_vm != nullptr, "VM is null");
    if (_vm->IsDisposed()) {
        return;
    }
    Assert::Fatal(_vm->Links.Settings != nullptr, "VM.State.Root.Links.Settings is null");
    if (!_vm->IsIn(LiveStateKind::BuildingTurn)) {
        return;
    }
    const std::optional<int> gold = Commerce->GoldDisplay();
    const bool canCommit =
        gold && _phase != TakingTurnPhase::Distributing ? *gold >= 0 : _vm->BuildingTurn().CanCommit();
    // Only the look: a click still says why the orders cannot go.
    CommitBtn->Owner().GetOrAdd<CanvasGroup>().SetAlpha(canCommit ? 1.f : 0.7f);
    RefreshHighlights();
}

bool BuildingTurnCurrentStatus::BuildingCityClick(TerritorySvgObjectVM& territory) {
    return Commerce->BuildingCityClick(territory);
}

void BuildingTurnCurrentStatus::RefreshTurnNumber() {
    if (!_vm) {
        return;
    }
    const int turns = _vm->Links.GameDetails().NumberOfTurns;
    TurnNumberLabel->SetText(turns == -1 ? "Distributing" : fmt::format("Turn {}", turns + 1));
}

void BuildingTurnCurrentStatus::SetPhase(TakingTurnPhase phase) {
    if (phase == TakingTurnPhase::Distributing && _phase != phase) {
        _pickingPhase = PickingPhase::Picking;
    }
    _phase = phase;
    _lastPhaseSwitch = TimeZk::Monotonic().TotalSeconds();
    RefreshTurnNumber();
    Phase_Inspect->SetSelected(phase == TakingTurnPhase::Inspecting);
    Phase_Deploy->SetSelected(phase == TakingTurnPhase::Deploying);
    Phase_Attack->SetSelected(phase == TakingTurnPhase::AttackTransfer);
    const bool distributing = phase == TakingTurnPhase::Distributing;
    for (ButtonRef* button : {&Phase_Deploy, &Phase_Attack}) {
        (*button)->Owner().SetActive(!distributing);
    }
    Phase_Picking->Owner().SetActive(distributing);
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

void BuildingTurnCurrentStatus::SetHintAsIfPhase(TakingTurnPhase phase) {
    if (!_vm) {
        return;
    }
    // Confirming while armies are left to place is still about deploying them.
    if (phase == TakingTurnPhase::Confirmation && !_vm->BuildingTurn().Deploying.IncomeTracker.FullyDeployed()) {
        phase = TakingTurnPhase::Deploying;
    }
    const Player* player = SignIn::CurrentPlayerOpt();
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

void BuildingTurnCurrentStatus::SetPickingPhase(PickingPhase phase) {
    static constexpr std::array<std::string_view, 3> kNames{"Inspecting", "Picking", "Confirmation"};
    if (phase != _pickingPhase || !_pickingPhaseShown) {
        LoggingVM::Log("PickingCurrentStatus", "Setting phase from {} to {}",
                       _pickingPhaseShown ? kNames[static_cast<std::size_t>(_pickingPhase)] : "",
                       kNames[static_cast<std::size_t>(phase)]);
    }
    _pickingPhaseShown = true;
    _pickingPhase = phase;
    Phase_Inspect->SetSelected(phase == PickingPhase::Inspecting);
    Phase_Picking->SetSelected(phase == PickingPhase::Picking);
}

bool BuildingTurnCurrentStatus::TerritoryClickedDuringDistribution(TerritoryIDType) {
    // Looking at the map picks nothing.
    return _pickingPhase != PickingPhase::Picking;
}

void BuildingTurnCurrentStatus::AdvanceByHotkey() {
    if (!_vm) {
        return;
    }
    if (_phase != TakingTurnPhase::Distributing) {
        return _vm->BuildingTurn().AdvanceByHotkey();
    }
    SetPickingPhase(_pickingPhase == PickingPhase::Inspecting ? PickingPhase::Picking : PickingPhase::Confirmation);
}

void BuildingTurnCurrentStatus::PreviousPhaseByHotkey() {
    if (!_vm) {
        return;
    }
    if (_phase != TakingTurnPhase::Distributing) {
        return _vm->BuildingTurn().PreviousPhaseByHotkey();
    }
    SetPickingPhase(_pickingPhase == PickingPhase::Confirmation ? PickingPhase::Picking : PickingPhase::Inspecting);
}

void BuildingTurnCurrentStatus::CommitByHotkey() {
    if (_vm && (_phase != TakingTurnPhase::Distributing || _pickingPhase == PickingPhase::Confirmation)) {
        _vm->BuildingTurn().CommitByHotkey();
    }
}

void BuildingTurnCurrentStatus::Highlight(const ButtonRef& button, bool on) {
    PulsateScale& pulse = button->Owner().GetOrAdd<PulsateScale>();
    pulse.ScaleAmount = 0.06f;
    if (pulse.IsEnabled() != on) {
        pulse.SetEnabled(on);
        button->Transform().SetLocalScale({1, 1, 1});
    }
}

bool BuildingTurnCurrentStatus::IsHighlighted(const ButtonRef& button) const {
    const PulsateScale* pulse = button->Owner().Get<PulsateScale>();
    return pulse && pulse->IsEnabled();
}

void BuildingTurnCurrentStatus::RefreshHighlights() {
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
        Highlight(CommitBtn, picks >= _vm->Links.GameDetails().MaximumPicks(_vm->Links.LatestStanding()));
        Highlight(Phase_Deploy, false);
    } else {
        const bool confirming = _phase == TakingTurnPhase::Confirmation;
        Highlight(Phase_Deploy, confirming && !fullyDeployed);
        Highlight(CommitBtn, confirming && fullyDeployed);
    }
}

bool BuildingTurnCurrentStatus::RefreshCommitHint() {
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
        if (building.Deploying.IncomeTracker.FullyDeployed() && anyAttack && now - _lastPhaseSwitch > 10 &&
            now - _lastAttackInserted > 10) {
            Highlight(CommitBtn, true);
        }
    }
    return true;
}

void BuildingTurnCurrentStatus::SetHeaderText(const std::string& text, bool distributing) {
    HeaderLabel->SetText(RichTextUtility::Literal(text));
    HeaderLabel->Owner().SetActive(distributing && !text.empty());
}

void BuildingTurnCurrentStatus::SetCardText(const std::string& text, bool mustUse) {
    MustUseCardsLabel->SetText(mustUse ? RichTextUtility::Literal(text) : std::string());
}

void BuildingTurnCurrentStatus::SetDistributionText(const std::string& text) {
    DistributionLabel->SetText(RichTextUtility::Literal(text));
    if (_vm) {
        const int armies = _vm->Links.Settings->InitialPlayerArmiesPerTerritory;
        Utility::SetTooltip(DistributionLabel->Owner(),
                            fmt::format("Rank the territories in the order you'd most like to receive them. You may "
                                        "pick from any green territory.  Each territory you get will start with {} {}.",
                                        armies, armies == 1 ? "army" : "armies"));
    }
}

void BuildingTurnCurrentStatus::SetDeployText(const std::string& instruction, const std::string& progress,
                                              const PlayerIncomeTracker& tracker) {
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
    _deployBonuses.clear();
    if (const auto [deployed, total] = tracker.FreeProgress(); deployed < total) {
        lines.push_back(fmt::format("{} / {} anywhere", deployed, total));
    }
    for (const PlayerIncomeProgress& budget : tracker.RestrictedBonusProgress()) {
        if (budget.Deployed < budget.TotalToDeploy) {
            const std::string& name = _vm->Links.Map->Bonuses.at(budget.Restriction).Name;
            lines.push_back(fmt::format(
                "{} / {} in {}{}{}", budget.Deployed, budget.TotalToDeploy, ZkUtility::RichTextLinkPrefix("blue"),
                RichTextUtility::Literal(SharedUtility::Ellipse(name, 20)), ZkUtility::RichTextLinkPostfix));
            _deployBonuses.push_back(budget.Restriction);
        }
    }
    DeployLabel->SetText(lines.empty() ? std::string("Fully deployed") : SharedUtility::JoinStrings(lines, "\n"));
}

void BuildingTurnCurrentStatus::DeployBonusLinkClicked(std::size_t index) {
    if (!_vm || index >= _deployBonuses.size()) {
        return;
    }
    const BonusDetails& bonus = _vm->Links.Map->Bonuses.at(_deployBonuses[index]);
    _vm->SelectBonus(bonus);
    _vm->MapRender.AnimateTo(MapVisual::GetJumpRectForBonus(*_vm->Links.Map, bonus.ID));
}

void BuildingTurnCurrentStatus::SetArmyCapNotification(bool inEffect) {
    Show(ArmyCapContainer, inEffect);
}

void BuildingTurnCurrentStatus::SetConfirmationText(const std::string& text) {
    if (!text.empty()) {
        DeployLabel->SetText(RichTextUtility::Literal(text));
    }
}

void BuildingTurnCurrentStatus::NotFullyDeployed(bool overDeployed) {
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

void BuildingTurnCurrentStatus::AttemptedToPickTooManyTerritories() {
    if (const Label* caption = CommitBtn->Owner().GetInChildren<Label>()) {
        TextAnimatorExtenz::BounceText(*const_cast<Label*>(caption), 0.2f, std::nullopt, 1.1f);
    }
}

}  // namespace quorvel
