/*
 * Drives the dialog in which the player sets the armies for an attack or transfer between two
 * territories. OnOpen looks for an order that already links them, proposes one if there is none,
 * and fills the view from it. Slider, text box and unit ticks then change _finalArmies, and each
 * change recalculates the expected kills. OkayClicked checks the result and inserts, overwrites or
 * deletes the order. _assumingOrder decides between these: it holds the row being edited, or null
 * for a new order.
 */
#include "shared/viewmodels/live/phases/attack_transfer_dialog_vm.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/combat_roll.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

constexpr int kEverything = 100;

std::string Caption(AttackTransferEnum mode) {
    switch (mode) {
        case AttackTransferEnum::Attack: return "Attack only";
        case AttackTransferEnum::Transfer: return "Transfer only";
        case AttackTransferEnum::AttackTransfer: return "Attack or Transfer";
    }
    throw InvalidOperationException("Unknown attack mode");
}

bool IsCommander(const SpecialUnitPtr& unit) {
    return unit->Kind() == SpecialUnitKind::Commander;
}

/// The smallest attack that kills all the defenders.
int ArmiesToKill(int defense, double killRate) {
    // Starts from a rounded estimate plus one and walks down while one army fewer still kills
    // enough. For 3 defenders at a rate of 0.6 the start is 5 + 1 = 6, and it stops at 5, as 4
    // armies give 2.4 kills, which rounds to 2. The caller must rule out a rate of 0.
    int armies = SaturatingAdd(RoundHalfAway(defense / killRate), 1);
    while (armies > 0 && KillsWithoutLuck(armies - 1, killRate) >= defense) {
        --armies;
    }
    return armies;
}

}  // namespace

void AttackTransferDialogVM::OnOpen(TerritorySvgObjectVM& from, TerritorySvgObjectVM& to,
                                    AttackTransferDialogVMTeamAttack treatTeammatesAsEnemiesByDefault) {
    using enum AttackTransferDialogVMTeamAttack;
    const GameStanding& standing = Root.Standing().DisplayingStanding();
    _from = standing.Territories.at(from.TerritoryID);
    _to = standing.Territories.at(to.TerritoryID);
    _view.OnOpen(from, to);
    Root.Trigger(BalloonTrigger::AttackDialogOpened);

    // Must run before ProposeOrder and InfoMessage, since both depend on the armies that it finds
    // already in use.
    FindExistingOrders();
    const GameOrderAttackTransfer order =
        _assumingOrder ? _assumingOrder->Order->As<GameOrderAttackTransfer>() : ProposeOrder();
    // Set before SetPercentageMode, which takes the ticked special units from _finalArmies.
    _finalArmies = order.NumArmies;

    // Forced, because the mode may equal the one left from before while the slider limit and the
    // units still have to be set for these territories.
    SetPercentageMode(order.ByPercent, true);
    _view.SetTopAndInfoMessage(Caption(order.AttackTransfer), InfoMessage());
    _view.SetTransferMode(order.AttackTransfer);
    _view.SetAttackTeammatesBox(treatTeammatesAsEnemiesByDefault == Default ? order.AttackTeammates
                                                                            : treatTeammatesAsEnemiesByDefault == Yes);
    _view.SetSlider(order.NumArmies.NumArmies());
    // Comes last so that the kills are worked out with the teammates box already set, which IsMove
    // reads.
    SliderChanged(order.NumArmies.NumArmies());
}

// Finds the order to edit and adds up what the other orders take from the source territory. The
// edited order is left out of that sum, so its armies can be assigned again. If several orders
// link the two territories, the last one in the list is edited.
void AttackTransferDialogVM::FindExistingOrders() {
    _assumingOrder = nullptr;
    _armiesAlreadyWithOrders = Armies();
    for (const OrderRow& row : Root.BuildingTurn().Orders()) {
        const auto* move = row->Order->TryAs<GameOrderAttackTransfer>();
        const auto* abandon = row->Order->TryAs<GameOrderPlayCardAbandon>();
        const auto* gift = row->Order->TryAs<GameOrderPlayCardGift>();
        if (move && move->IsFromTo(_from.ID, _to.ID)) {
            _assumingOrder = row;
        } else if ((abandon && abandon->TargetTerritoryID == _from.ID) || (gift && gift->TerritoryID == _from.ID)) {
            // Abandoning the territory or giving it away uses up everything on it, so the whole
            // garrison counts as taken.
            _armiesAlreadyWithOrders = _from.NumArmies;
        } else {
            _armiesAlreadyWithOrders = _armiesAlreadyWithOrders.Add(ArmiesSentFrom(_from.ID, *row->Order));
        }
    }
}

// What is left after other orders and the guard: with 10 armies, 4 of them already sent and 1
// standing guard, 5 remain.
Armies AttackTransferDialogVM::AvailableArmies() const {
    return _from.NumArmies.Subtract(_armiesAlreadyWithOrders)
        .Subtract(Armies(Root.Links.Settings->OneArmyMustStandGuardOneOrZero()));
}

SpecialUnitList AttackTransferDialogVM::OurUnits(const Armies& armies) const {
    return SharedUtility::Where(armies.SpecialUnits(),
                                [this](const SpecialUnitPtr& unit) { return Root.Links.IsUs(unit->OwnerID); });
}

GameOrderAttackTransfer AttackTransferDialogVM::ProposeOrder() const {
    const GameSettings& settings = *Root.Links.Settings;
    const bool byPercent = settings.AllowPercentageAttacks && settings.MultiAttack;
    // The number 100 serves both as a percentage and as a plain count. It stands as the proposal
    // when the source is fogged or not ours, since its armies cannot be counted then.
    Armies armies(kEverything);
    if (!_from.NumArmies.Fogged() && Root.Links.IsUs(_from.OwnerPlayerID)) {
        const Armies available = AvailableArmies();
        armies = Armies(byPercent ? kEverything : available.NumArmies(), OurUnits(available));
    }
    return {Root.Links.RequireUs().ID(), _from.ID, _to.ID, AttackTransferEnum::AttackTransfer, byPercent, armies};
}

// The cases run from most to least specific. An order being edited is reported first, then a
// territory with no armies to give, with or without other orders as the cause. The last text is
// reached only when some armies have orders and others are free.
std::string AttackTransferDialogVM::InfoMessage() const {
    if (_assumingOrder) {
        return "You have already issued an attack or transfer between these territories.  Changes you make here will "
               "override your previous order.";
    }
    if (_armiesAlreadyWithOrders.IsEmpty()) {
        if (!AvailableArmies().IsEmpty()) {
            return "";
        }
        return Root.Links.Settings->OneArmyStandsGuard
                   ? "One army must stand guard on every territory.  Therefore, you cannot issue an attack from this "
                     "territory."
                   : "There are no remaining armies to attack from this territory";
    }
    if (AvailableArmies().IsEmpty()) {
        return "All armies on this territory already have orders.  You must delete the existing order if you wish them "
               "to do something else.";
    }
    return _armiesAlreadyWithOrders.FormatArmies(true, false, Root.Links.PlayerNames(), _from.OwnerPlayerID) +
           (_armiesAlreadyWithOrders == Armies(1) ? " has" : " have") +
           " orders.  You can issue orders to the remaining armies.";
}

void AttackTransferDialogVM::SetPercentageMode(bool percentageMode, bool force) {
    const GameSettings& settings = *Root.Links.Settings;
    // The settings have the last word: typing a percent sign does not switch the mode where
    // percentages are not allowed.
    percentageMode = percentageMode && settings.AllowPercentageAttacks;
    if (std::exchange(_inPercentageMode, percentageMode) == percentageMode && !force) {
        return;
    }
    _view.SetPercentCheckbox(percentageMode);

    const Armies available = AvailableArmies();
    _sliderMaximum = percentageMode || available.Fogged() ? kEverything : available.NumArmies();
    if (settings.MultiAttack && !Root.Links.IsUs(_from.OwnerPlayerID)) {
        // What will be there once it has been taken is not known yet.
        _sliderMaximum = std::max(_sliderMaximum, kEverything);
    }

    SpecialUnitList offered = settings.NoSplit ? SpecialUnitList() : OurUnits(available);
    if (settings.MultiAttack && settings.Commanders && !settings.NoSplit) {
        offered = Root.BuildingTurn().AttackTransfer.AllSpecialUnitsThatCouldBeOnTerritoryInMultiAttack(_from.ID);
        // A new order starts with all the offered units ticked, while an edited one keeps its own
        // choice.
        if (!_assumingOrder) {
            SpecialsChanged(offered);
        }
    }
    // Read after SpecialsChanged, so that units ticked just above are shown as ticked.
    const auto ticked = SharedUtility::Select(_finalArmies.SpecialUnits(), &SpecialUnit::ID);
    _view.SetAvailableArmies(_sliderMaximum, offered, SharedUtility::ToHashSet(ticked));
}

void AttackTransferDialogVM::SliderChanged(int newValue) {
    _view.SetArmiesBox(std::to_string(newValue) + (_inPercentageMode ? "%" : ""));
    SetCount(newValue);
}

void AttackTransferDialogVM::ArmiesTextBoxChanged(std::string_view text) {
    // An empty box leaves the armies, the mode and the slider as they were.
    if (text.empty()) {
        return;
    }
    const bool isPercentage = text.ends_with('%');
    // The ending decides the mode: "50%" switches to percentages and is parsed as 50, while "50"
    // switches back to a count. The mode goes first because it sets the slider's limit.
    SetPercentageMode(isPercentage, false);
    text.remove_suffix(isPercentage ? 1 : 0);
    const int count = std::max(SharedUtility::ParseOrZero(text), 0);
    _view.SetSlider(count);
    SetCount(count);
}

void AttackTransferDialogVM::SpecialsChanged(SpecialUnitList checkedSpecialUnits) {
    _finalArmies = Armies(_finalArmies.NumArmies(), std::move(checkedSpecialUnits));
    RecalcKilled();
}

void AttackTransferDialogVM::ByPercentageClicked(bool selected) {
    SetPercentageMode(selected, false);
    // Uses the limit that SetPercentageMode has just worked out, so a change of mode starts from
    // the maximum and not from a number that meant something else.
    _view.SetSlider(_sliderMaximum);
    SliderChanged(_sliderMaximum);
}

void AttackTransferDialogVM::SetCount(int count) {
    _finalArmies = _finalArmies.WithCount(count);
    RecalcKilled();
    if (count == 3) {
        Root.Trigger(BalloonTrigger::AttackArmiesSetTo3);
    }
}

// Kills can be foretold only when luck plays no part and rounding is not random. The kill display
// and the suggested number both depend on this.
bool AttackTransferDialogVM::CombatIsCertain() const {
    const GameSettings& settings = *Root.Links.Settings;
    return settings.LuckModifier <= 0 && settings.RoundingMode == RoundingModeEnum::StraightRound;
}

void AttackTransferDialogVM::RecalcKilled() {
    if (!CombatIsCertain()) {
        return;
    }
    // A move kills nobody, and an attack no more than stand there: onto an empty territory, none.
    int killed = KillsWithoutLuck(_finalArmies.AttackPower(), Root.Links.Settings->OffenseKillRate);
    const bool nobodyThere = !_to.NumArmies.Fogged() && _to.NumArmies.DefensePower() <= 0;
    if (!_to.NumArmies.Fogged()) {
        // With 10 armies at a rate of 0.6 the sum gives 6, but against 4 defenders the view shows
        // 4. Fogged defenders set no such cap.
        killed = std::min(killed, _to.NumArmies.DefensePower());
    }
    // A percentage has no known army count to calculate with, so no kills are shown in that mode.
    _view.SetKilled(_inPercentageMode || nobodyThere || IsMove() ? std::nullopt : std::optional(killed));
}

bool AttackTransferDialogVM::IsMove() const {
    const GameLinks& links = Root.Links;
    const GamePlayer* us = links.Us();
    // A fogged or neutral target counts as an attack, as does the case where the viewer is not a
    // player. A teammate's territory is a move unless the box says to attack teammates.
    if (!us || _to.OwnerPlayerID == TerritoryStanding::FogPlayerID || _to.IsNeutral()) {
        return false;
    }
    return links.IsUs(_to.OwnerPlayerID) ||
           (links.GameDetails().AreTeammates(us->ID(), _to.OwnerPlayerID) && !_view.GetAttackTeammatesBox());
}

// Suggests how many armies to send against a visible neutral territory. It gives nothing when luck
// matters, when the rate would make the division meaningless, or when special units other than
// commanders go along, since only a commander's power is allowed for below.
std::optional<int> AttackTransferDialogVM::Highlight() const {
    const double killRate = Root.Links.Settings->OffenseKillRate;
    const auto units = _finalArmies.SpecialUnits();
    if (!CombatIsCertain() || killRate <= 0 || !_to.IsNeutral() || _to.NumArmies.Fogged() ||
        !std::ranges::all_of(units, IsCommander)) {
        return std::nullopt;
    }

    const int defense = _to.NumArmies.DefensePower();
    int armies = ArmiesToKill(defense, killRate);
    if (armies == defense) {
        // The defenders might kill as many as came, and somebody must be left to move in.
        armies = SaturatingAdd(armies, 1);
    }
    // Commanders bring their own power, so fewer plain armies are needed, though never less than
    // 0.
    return std::max(armies - Commander::Power * SharedUtility::Count(units), 0);
}

// Compares the kills that the defenders would make without luck with the full power of the attack.
// Equal numbers already count as danger, as nobody would be left to protect the commander. Fogged
// defenders give no warning.
bool AttackTransferDialogVM::EndangersCommander() const {
    return !Root.Links.IsUs(_to.OwnerPlayerID) && std::ranges::any_of(_finalArmies.SpecialUnits(), IsCommander) &&
           !_to.NumArmies.Fogged() &&
           KillsWithoutLuck(_to.NumArmies.DefensePower(), Root.Links.Settings->DefenseKillRate) >=
               _finalArmies.AttackPower();
}

bool AttackTransferDialogVM::OkayClicked() {
    if (!Root.CanSubmitAttack(_finalArmies)) {
        return false;
    }
    if (!_hasDismissedCommanderWarning && EndangersCommander()) {
        WarnAboutCommander();
        return false;
    }

    // An empty selection deletes the order being edited. With no such order there is nothing to
    // delete, and the player gets a message instead.
    if (!_finalArmies.IsEmpty()) {
        if (!WriteOrder()) {
            // Leaves before the sound, the flashes and the closing, so the dialog stays open when
            // the order is not accepted.
            return false;
        }
        AudioVM::Play(AudioVM::Sound::Attack);
        Root.Trigger(BalloonTrigger::AttackEntered);
    } else if (_assumingOrder) {
        Root.BuildingTurn().DeleteOrder(_assumingOrder);
        AudioVM::Play(AudioVM::Sound::WatchGeneric);
    } else {
        return AlertVM::DoPopup(Root.Stack, "You cannot issue an attack or transfer of 0 armies");
    }

    Root.MapRender.Flash(Root.MapRender.Territory(_from.ID));
    Root.MapRender.Flash(Root.MapRender.Territory(_to.ID));
    Root.BuildingTurn().AttackTransfer.CloseAttackDialogIfOpen();
    return true;
}

void AttackTransferDialogVM::WarnAboutCommander() {
    AlertVM::DoPrompt(Root.Stack,
                      "Careful!  If your commander dies in an attack, you will be eliminated.  Are you sure you want "
                      "to order this attack?",
                      {"Yes", "No"}, Root.Bind(_lifetime.Bind([this](int button) {
                          if (button == 0) {
                              // The flag must be set before OkayClicked runs again, or the same
                              // prompt would come back. The second run repeats the other checks,
                              // since this answer arrives later.
                              _hasDismissedCommanderWarning = true;
                              OkayClicked();
                          }
                      })));
}

bool AttackTransferDialogVM::WriteOrder() {
    const GameOrderAttackTransfer order(Root.Links.RequireUs().ID(), _from.ID, _to.ID, _view.GetTransferMode(),
                                        _inPercentageMode, _finalArmies, _view.GetAttackTeammatesBox());
    if (!_assumingOrder) {
        return Root.BuildingTurn().InsertOrder(order.Clone());
    }
    // Overwrites the order inside its row, so the row keeps its place in the list and its holders
    // see the new values. The row then renews its text and picture, and the turn is told last.
    _assumingOrder->Order->As<GameOrderAttackTransfer>() = order;
    _assumingOrder->NotifyOrderChanged();
    Root.BuildingTurn().NotifyOrdersChanged();
    return true;
}

}  // namespace quorvel
