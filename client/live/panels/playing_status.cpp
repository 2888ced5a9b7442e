#include "client/live/panels/playing_status.hpp"

#include <algorithm>

#include "client/live/commerce/commerce_bar.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/links.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/income/player_income_tracker.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr auto kPlayingInspectText =
    "Click any territory to see what stands there. No orders are made while you inspect.";
constexpr auto kAttackText =
    "Click one of your territories, then a neighbour, to attack it or to transfer armies to it.";

int Key(TakingTurnPhase phase) {
    return static_cast<int>(phase);
}

double Now() {
    return TimeZk::Monotonic().TotalSeconds();
}

void Move(Handle<PhaseBalloon>& balloon, bool open) {
    if (balloon && balloon->IsOpenOrOpening() != open) {
        balloon->StartOrClose(open);
    }
}

}  // namespace

PlayingCurrentStatus::PlayingCurrentStatus()
    : _glows("PlayingCurrentStatus", {{Key(TakingTurnPhase::Distributing), "Distributing"},
                                      {Key(TakingTurnPhase::Deploying), "Deploying"},
                                      {Key(TakingTurnPhase::AttackTransfer), "AttackTransfer"},
                                      {Key(TakingTurnPhase::Confirmation), "Confirmation"},
                                      {Key(TakingTurnPhase::Inspecting), "Inspecting"}}) {}

void PlayingCurrentStatus::Build() {
    // The phase buttons stand on the top edge, so that their balloons rise over the map and hide none of the bar.
    Content(Column(Column(Row(Wrap(PhaseChip(Phase_Inspect, Phase_InspectGlow, "Inspect", "Phase_InspectGlow"),
                                   PulsingRing(PhaseChip(Phase_Deploy, Phase_DeployGlow, "Deploy", "Phase_DeployGlow"),
                                               HighlightDeploy, "HighlightDeploy", Theme::kPillRadius),
                                   PhaseChip(Phase_Attack, Phase_AttackGlow, "Attack/Transfer", "Phase_AttackGlow"))
                                  .Share(),
                              PulsingRing(PrimaryButton(CommitBtn, "Commit").WithIcon("check"), HighlightConfirm,
                                          "HighlightConfirm", Theme::kControlRadius)),
                          // The cards that must be used sit under the armies deployed, which a phone's width
                          // leaves no room for beside them.
                          Row(Subheading(TurnNumberLabel, "Turn 1"),
                              Column(Caption(DeployLabel, ""), Caption(MustUseCardsLabel, "").Hidden()).Share(),
                              SecondaryButton(CardsBtn, "Cards").WithIcon("style").Small().Hidden(),
                              IconButton(IncomeBreakdownBtn, "info"))
                              .As(DeployRow),
                          Row(Notice("Your income is limited by the army cap.", Tone::Warning).Share(),
                              IconButton(ArmyCapHelpBtn, "help_outline"))
                              .Hidden()
                              .As(ArmyCapContainer))
                       .Gap(Theme::kItemGap)
                       .As(MainContainer),
                   Embed<CommerceBar>(Commerce))
                .Gap(Theme::kItemGap)
                .Named("PlayingCurrentStatus"));
    _glows.Add(Key(TakingTurnPhase::Inspecting), Phase_InspectGlow);
    _glows.Add(Key(TakingTurnPhase::Deploying), Phase_DeployGlow);
    _glows.Add(Key(TakingTurnPhase::AttackTransfer), Phase_AttackGlow);
}

void PlayingCurrentStatus::Init(LiveVM& vm, BuildingTurnState& building) {
    _vm = &vm;
    // The first levels of the campaign keep it simple.
    const std::optional<TemplateIDType> level = vm.Links.Settings->TemplateIDUsed;
    IncomeBreakdownBtn->Owner().SetActive(
        !(vm.Links.Settings->SinglePlayer && level &&
          (*level == BuiltInTemplate::Tutorial || *level == BuiltInTemplate::First || *level == BuiltInTemplate::Fog)));
    Phase_Inspect->Clicked.Add([&building] { building.SetPhase(building.Inspecting, true); });
    Phase_Deploy->Clicked.Add([&building] { building.SetPhase(building.Deploying, true); });
    Phase_Attack->Clicked.Add([&building] { building.SetPhase(building.AttackTransfer, true); });
    // The commit sounds its own.
    CommitBtn->IsSilent = true;
    CommitBtn->Clicked.Add([&building] { building.CommitOrders(); });
    building.OrderInserted.Add(*this, [this](const GameOrder& order) {
        if (order.Is<GameOrderAttackTransfer>()) {
            _lastAttackInserted = Now();
        }
    });
    PmqExtenz::StartPoll(*this, 1, [this] { return RefreshHighlight(); });
    PmqExtenz::ControlKeyUpOrDown(*this, [this](bool down) { ControlKeyUpOrDown(down); });
    DeployLabel->Owner().GetOrAdd<RichTextLink>().LinkClicked = [this](std::size_t index) {
        DeployBonusLinkClicked(index);
    };
    ArmyCapHelpBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Army cap"));
    if (!InspectBalloon) {
        InspectBalloon = MakePhaseBalloon(*this, vm.Stack, "InspectBalloon", kPlayingInspectText);
        DeploymentBalloon = MakePhaseBalloon(*this, vm.Stack, "DeploymentBalloon");
        AttackTransferBalloon = MakePhaseBalloon(*this, vm.Stack, "AttackTransferBalloon", kAttackText);
    }
}

void PlayingCurrentStatus::Activated(TakingTurnPhase phase) {
    const int turns = _vm ? _vm->Links.GameDetails().NumberOfTurns : 0;
    TurnNumberLabel->SetText(turns == -1 ? "Distributing" : fmt::format("Turn {}", turns + 1));
    SetPhase(phase);
    RefreshGoldLabel();
}

void PlayingCurrentStatus::Deactivated() {
    for (Handle<PhaseBalloon>* balloon : {&InspectBalloon, &DeploymentBalloon, &AttackTransferBalloon}) {
        if (*balloon) {
            (*balloon)->CloseDialog({}, 0.f);
        }
    }
}

bool PlayingCurrentStatus::FullyDeployed() const {
    return _vm && _vm->BuildingTurn().Deploying.IncomeTracker.FullyDeployed();
}

void PlayingCurrentStatus::SetPhase(TakingTurnPhase phase) {
    _glows.Select(Key(phase), *this);
    Phase_Inspect->SetSelected(phase == TakingTurnPhase::Inspecting);
    Phase_Deploy->SetSelected(phase == TakingTurnPhase::Deploying);
    Phase_Attack->SetSelected(phase == TakingTurnPhase::AttackTransfer);
    const bool confirming = phase == TakingTurnPhase::Confirmation;
    const bool fullyDeployed = FullyDeployed();
    HighlightDeploy->SetActive(confirming && !fullyDeployed);
    HighlightConfirm->SetActive(confirming && fullyDeployed);
    SetBalloonsAsIfPhase(phase);
    _lastPhaseSwitchTime = Now();
    _simulatingDeployPhase = false;
}

std::optional<TakingTurnPhase> PlayingCurrentStatus::SelectedPhase() const {
    const std::optional<int> selected = _glows.Selected();
    return selected ? std::optional(static_cast<TakingTurnPhase>(*selected)) : std::nullopt;
}

void PlayingCurrentStatus::RefreshBalloons() {
    if (const std::optional<TakingTurnPhase> phase = SelectedPhase()) {
        SetBalloonsAsIfPhase(_simulatingDeployPhase ? TakingTurnPhase::Deploying : *phase);
    }
}

void PlayingCurrentStatus::HoldBalloons() {
    ++_balloonHolds;
    RefreshBalloons();
}

void PlayingCurrentStatus::ReleaseBalloons() {
    _balloonHolds = std::max(0, _balloonHolds - 1);
    RefreshBalloons();
}

void PlayingCurrentStatus::SetIntroShown(bool shown) {
    _introShown = shown;
    for (const Handle<PhaseBalloon>* balloon : {&InspectBalloon, &DeploymentBalloon, &AttackTransferBalloon}) {
        if (*balloon && (shown || (*balloon)->IsOpenOrOpening())) {
            (*balloon)->Owner().SetActive(!shown);
        }
    }
}

void PlayingCurrentStatus::SetColumnOverMap(bool over) {
    if (over != _columnOverMap) {
        _columnOverMap = over;
        RefreshBalloons();
    }
}

void PlayingCurrentStatus::SetBalloonsCovered(bool covered) {
    if (covered != _balloonsCovered) {
        _balloonsCovered = covered;
        RefreshBalloons();
    }
}

void PlayingCurrentStatus::SetBalloonsAsIfPhase(TakingTurnPhase phase) {
    // Confirming while armies are left to place is still about deploying them.
    if (phase == TakingTurnPhase::Confirmation && !FullyDeployed()) {
        phase = TakingTurnPhase::Deploying;
    }
    const bool allowed = _vm && _vm->IsIn(LiveStateKind::BuildingTurn) && !Commerce->IsBuildingCities() &&
                         _balloonHolds == 0 && !_columnOverMap && !_balloonsCovered;
    const Player* player = SignIn::CurrentPlayerOpt();
    const bool experienced = player && player->Level >= 6;
    Move(InspectBalloon, allowed && phase == TakingTurnPhase::Inspecting);
    // The balloon asks for the armies to be placed, which is stale once all of them are.
    Move(DeploymentBalloon, allowed && phase == TakingTurnPhase::Deploying && !FullyDeployed());
    Move(AttackTransferBalloon, allowed && phase == TakingTurnPhase::AttackTransfer && !experienced);
    if (_introShown) {
        SetIntroShown(true);
    }
    PositionBalloons();
}

void PlayingCurrentStatus::PositionBalloons() {
    if (InspectBalloon) {
        InspectBalloon->PointAt(Phase_Inspect->Owner(), Owner());
    }
    if (DeploymentBalloon) {
        DeploymentBalloon->PointAt(Phase_Deploy->Owner(), Owner());
    }
    if (AttackTransferBalloon) {
        AttackTransferBalloon->PointAt(Phase_Attack->Owner(), Owner());
    }
}

void PlayingCurrentStatus::ShowMainRows(bool shown) {
    MainContainer->SetActive(shown);
    RefreshBalloons();
}

void PlayingCurrentStatus::ControlKeyUpOrDown(bool down) {
    // Only where a Ctrl-click deploys.
    if (SelectedPhase() != TakingTurnPhase::AttackTransfer || down == _simulatingDeployPhase) {
        return;
    }
    _simulatingDeployPhase = down;
    SetBalloonsAsIfPhase(down ? TakingTurnPhase::Deploying : TakingTurnPhase::AttackTransfer);
}

bool PlayingCurrentStatus::RefreshHighlight() {
    if (!_vm) {
        return false;
    }
    // Once the armies are placed and no attack has been added for a while, the turn may well be done.
    if (_vm->IsIn(LiveStateKind::BuildingTurn) && SelectedPhase() == TakingTurnPhase::AttackTransfer &&
        !HighlightConfirm->IsActiveSelf() && FullyDeployed()) {
        const double now = Now();
        const bool anyAttack = std::ranges::any_of(_vm->BuildingTurn().Orders(), [](const OrderRow& row) {
            return row->Order->Is<GameOrderAttackTransfer>();
        });
        if (anyAttack && now - _lastPhaseSwitchTime > 10 && now - _lastAttackInserted > 10) {
            HighlightConfirm->SetActive(true);
        }
    }
    return true;
}

void PlayingCurrentStatus::SetCardText(const std::string& text, bool mustUse) {
    MustUseCardsLabel->SetText(mustUse ? RichTextUtility::Literal(text) : std::string());
    MustUseCardsLabel->Owner().SetActive(mustUse);
}

void PlayingCurrentStatus::SetCardsHeld(std::optional<int> held) {
    _cardsHeld = held;
    CardsBtn->Owner().SetActive(held.has_value());
    if (held) {
        CardsBtn->SetText(*held > 0 ? fmt::format("Cards ({})", *held) : "Cards");
    }
}

void PlayingCurrentStatus::SetDeployText(const std::string& instruction, const std::string& progress,
                                         const PlayerIncomeTracker& tracker) {
    _deployInstruction = instruction;
    if (DeploymentBalloon) {
        DeploymentBalloon->SetText(instruction);
        RefreshBalloons();
    }
    if (!_vm || !_vm->Links.Settings->LocalDeployments) {
        // The instruction stands in the deployment balloon, so the count carries no tooltip that says it again.
        DeployLabel->SetText(RichTextUtility::Literal(SharedUtility::Ellipse(progress, 5000)));
    } else {
        // A line for each budget that is not used up: the free armies, then each bonus's, which links to the bonus.
        std::vector<std::string> lines;
        _deployBonuses.clear();
        if (const auto [deployed, total] = tracker.FreeProgress(); deployed < total) {
            lines.push_back(fmt::format("{} / {} anywhere", deployed, total));
        }
        for (const PlayerIncomeProgress& budget : tracker.RestrictedBonusProgress()) {
            if (budget.Deployed < budget.TotalToDeploy) {
                const std::string name =
                    SharedUtility::Ellipse(_vm->Links.Map->Bonuses.at(budget.Restriction).Name, 20);
                lines.push_back(fmt::format("{} / {} in {}{}{}", budget.Deployed, budget.TotalToDeploy,
                                            ZkUtility::RichTextLinkPrefix("blue"), RichTextUtility::Literal(name),
                                            ZkUtility::RichTextLinkPostfix));
                _deployBonuses.push_back(budget.Restriction);
            }
        }
        DeployLabel->SetText(lines.empty() ? std::string("Fully deployed") : SharedUtility::JoinStrings(lines, "\n"));
    }
    RefreshGoldLabel();
}

void PlayingCurrentStatus::DeployBonusLinkClicked(std::size_t index) {
    if (!_vm || index >= _deployBonuses.size()) {
        return;
    }
    const BonusDetails& bonus = _vm->Links.Map->Bonuses.at(_deployBonuses[index]);
    _vm->SelectBonus(bonus);
    _vm->MapRender.AnimateTo(MapVisual::GetJumpRectForBonus(*_vm->Links.Map, bonus.ID));
    // A ring shows where the bonus lies, as the statistics' search does.
    if (auto* map = dynamic_cast<MapRenderRoot*>(&_vm->MapRender.View); map && map->Objects()) {
        map->BeginLocatorIndicatorOnBonus(bonus);
    }
}

void PlayingCurrentStatus::SetConfirmationText(const std::string& text) {
    if (!text.empty()) {
        DeployLabel->SetText(RichTextUtility::Literal(text));
    }
}

void PlayingCurrentStatus::SetArmyCapNotification(bool inEffect) {
    ArmyCapContainer->SetActive(inEffect);
}

void PlayingCurrentStatus::RefreshGoldLabel() {
    if (Commerce) {
        Commerce->RefreshGoldLabel();
    }
}

}  // namespace quorvel
