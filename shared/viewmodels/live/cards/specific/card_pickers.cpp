/*
 * Lets the player choose the target of a card and checks it before an order is made. Pickers of
 * players and bonuses are given a list to offer when set up; those with a target on the map follow
 * its selection. Submit hands the pick to the done callback and then closes the panel, while a
 * failed check shows a popup instead. The pickers of one territory share the flow of
 * TerritoryPickerVM and differ in their checks and in how a click marks the map. Checks weigh the
 * standing and the orders already in the turn being built.
 */
#include "shared/viewmodels/live/cards/specific/card_pickers.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

PlayerIDType Viewer(const LiveVM& root) {
    return root.Links.RequireUs().ID();
}

// The owner in the latest standing, whatever the orders being built would change. Under fog it is
// FogPlayerID rather than a player, which callers rule out before they ask about teammates.
PlayerIDType LatestOwner(const LiveVM& root, TerritoryIDType territory) {
    return root.Links.LatestStanding().Territories.at(territory).OwnerPlayerID;
}

bool Popup(const LiveVM& root, const std::string& message) {
    return AlertVM::DoPopup(root.Stack, message);
}

/// The first order of the turn being built, in list order, of that kind and for which the test holds.
template <class Kind>
bool AnyOrder(const LiveVM& root, auto test) {
    // Callers learn only whether such an order exists; the row that was found is not passed on.
    return root.BuildingTurn().FindRow<Kind>(test) != nullptr;
}

// Players who are out of the game are dropped before the caller's test is asked. The pointers lead
// into the game's own player table, so a list is good only as long as that table is.
std::vector<const GamePlayer*> PlayingPlayers(const LiveVM& root, auto keep) {
    std::vector<const GamePlayer*> players;
    for (const GamePlayer& player : Values(root.Links.GameDetails().Players)) {
        if (player.State == GamePlayerState::Playing && keep(player)) {
            players.push_back(&player);
        }
    }
    return players;
}

void MarkIfOurs(const LiveVM& root, TerritorySvgObjectVM& territory) {
    if (LatestOwner(root, territory.TerritoryID) == Viewer(root)) {
        territory.SetSelected(true);
    }
}

}  // namespace

// The pickers of one territory.

TerritoryPickerVM::TerritoryPickerVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                                     std::function<void(const std::string&)> setSelectedText, Action selectionSet,
                                     Action close, std::string prompt, std::string noTerritory)
    : Close(std::move(close)),
      Root(root),
      _onDone(std::move(onDone)),
      _setSelectedText(std::move(setSelectedText)),
      _selectionSet(std::move(selectionSet)),
      _prompt(std::move(prompt)),
      _noTerritory(std::move(noTerritory)) {}

// At startup a territory already selected on the map is ignored, so the picker opens with its
// prompt and no target; only a later change counts. Deselecting brings the same empty state back.
void TerritoryPickerVM::SelectionChanged(bool isStartup) {
    const TerritorySvgObjectVM* selected = Root.SelectedInfo.Terr();
    if (!isStartup && selected) {
        const TerritoryDetails& details = Root.Links.Map->Territories.at(selected->TerritoryID);
        _setSelectedText("Selected: " + details.Name);
        SelectedTerritory = details.ID;
        // Optional, and called last so that it finds SelectedTerritory already updated.
        if (_selectionSet) {
            _selectionSet();
        }
        return;
    }
    _setSelectedText(_prompt);
    SelectedTerritory.reset();
}

// Answers true whether or not the territory was marked, so the click counts as taken. The target
// is set by SelectionChanged, not here.
bool TerritoryPickerVM::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    MarkIfOurs(Root, territory);
    return true;
}

bool TerritoryPickerVM::Submit() {
    if (!SelectedTerritory) {
        return Popup(Root, _noTerritory);
    }
    const TerritoryIDType territory = *SelectedTerritory;
    if (!Check(territory)) {
        return false;
    }
    // The order is made while the panel is still open. Closing it empties the picker's slot and
    // may end the picker's life, so nothing of this object is read afterwards.
    _onDone(territory);
    Close();
    return true;
}

// The texts call this card a blockade, and those of the airlift an emergency blockade; its order
// is GameOrderPlayCardAbandon, a different type from the one PickBlockadeSpotVM checks for.
PickAbandonSpotVM::PickAbandonSpotVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                                     std::function<void(const std::string&)> setSelectedText, Action selectionSet,
                                     Action close)
    : TerritoryPickerVM(root, std::move(onDone), std::move(setSelectedText), std::move(selectionSet), std::move(close),
                        "Selected: (Please select a territory)", "You must pick a territory to blockade") {
    SelectionChanged(true);
}

bool PickAbandonSpotVM::Check(TerritoryIDType territory) {
    // One walk over the turn looks for three conflicts, and the first in list order decides the
    // message. A row may carry no order, so each cast is guarded against null.
    for (const OrderRow& row : Root.BuildingTurn().Orders()) {
        const GameOrder* order = row->Order.get();
        if (const auto* abandon = order ? order->TryAs<GameOrderPlayCardAbandon>() : nullptr;
            abandon && abandon->TargetTerritoryID == territory) {
            return Popup(Root, "You cannot blockade the same territory twice.");
        }
        if (const auto* gift = order ? order->TryAs<GameOrderPlayCardGift>() : nullptr;
            gift && gift->TerritoryID == territory) {
            return Popup(Root, "You cannot blockade a territory you're also gifting.  Remove the gift card first.");
        }
        // Both ends count: with an airlift from territory 5 to 9, neither 5 nor 9 can be chosen.
        if (const auto* airlift = order ? order->TryAs<GameOrderPlayCardAirlift>() : nullptr;
            airlift && (airlift->FromTerritoryID == territory || airlift->ToTerritoryID == territory)) {
            return Popup(Root,
                         "You cannot blockade a territory airlifting from or to.  Remove the airlift card first.");
        }
    }
    if (LatestOwner(Root, territory) != Viewer(Root)) {
        return Popup(Root, "You can only blockade territories you control.");
    }
    return true;
}

PickBlockadeSpotVM::PickBlockadeSpotVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                                       std::function<void(const std::string&)> setSelectedText, Action selectionSet,
                                       Action close)
    : TerritoryPickerVM(root, std::move(onDone), std::move(setSelectedText), std::move(selectionSet), std::move(close),
                        "Selected: (please select a territory)", "You must pick a territory to blockade") {
    SelectionChanged(true);
}

bool PickBlockadeSpotVM::Check(TerritoryIDType territory) {
    if (AnyOrder<GameOrderPlayCardBlockade>(Root,
                                            [&](const auto& play) { return play.TargetTerritoryID == territory; })) {
        return Popup(Root, "You cannot blockade the same territory twice.");
    }
    if (LatestOwner(Root, territory) != Viewer(Root)) {
        return Popup(Root, "You can only blockade territories you control.");
    }
    return true;
}

PickBombSpotVM::PickBombSpotVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                               std::function<void(const std::string&)> setSelectedText, Action selectionSet,
                               Action close)
    : TerritoryPickerVM(root, std::move(onDone), std::move(setSelectedText), std::move(selectionSet), std::move(close),
                        "Selected: (Please select a territory)", "You must pick a territory to bomb") {
    SelectionChanged(true);
}

namespace {

// True when at least one neighbour is the viewer's in the latest standing. The owner of the
// territory itself plays no part, so one of the viewer's own can pass, and Check has to refuse it
// separately.
bool BesideOurs(const LiveVM& root, TerritoryIDType territory) {
    const PlayerIDType us = Viewer(root);
    const auto ours = [&](TerritoryIDType next) { return LatestOwner(root, next) == us; };
    return std::ranges::any_of(Keys(root.Links.Map->Territories.at(territory).ConnectedTo), ours);
}

}  // namespace

bool PickBombSpotVM::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    if (BesideOurs(Root, territory.TerritoryID)) {
        territory.SetSelected(true);
    }
    return true;
}

bool PickBombSpotVM::Check(TerritoryIDType territory) {
    if (!BesideOurs(Root, territory)) {
        return Popup(Root, "You may only bomb territories adjacent to a territory you control.");
    }
    const PlayerIDType owner = LatestOwner(Root, territory);
    if (owner == Viewer(Root)) {
        return Popup(Root, "You cannot bomb yourself.");
    }
    // Fog is tested first because a fogged owner is no player whose team could be looked up. A
    // hidden territory beside one of the viewer's therefore passes.
    if (owner != TerritoryStanding::FogPlayerID && Root.Links.GameDetails().AreTeammates(Viewer(Root), owner)) {
        return Popup(Root, "You cannot bomb a teammate.");
    }
    return true;
}

PickReconSpotVM::PickReconSpotVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                                 std::function<void(const std::string&)> setSelectedText, Action selectionSet,
                                 Action close)
    : TerritoryPickerVM(root, std::move(onDone), std::move(setSelectedText), std::move(selectionSet), std::move(close),
                        "Selected: (Please select a territory)", "You must pick a territory.") {
    SelectionChanged(true);
}

bool PickReconSpotVM::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    // A click highlights the territory together with its direct neighbours: with 3 connections, 4
    // territories light up. It does not mark the territory as selected.
    std::vector<TerritoryIDType> seen = SharedUtility::ToVector(Keys(territory.Details().ConnectedTo));
    seen.push_back(territory.TerritoryID);
    Root.MapRender.HighlightTerritories(seen, 0.2f);
    return true;
}

// Gift.

void GiftVM::Init(LiveVM& root, std::function<void(TerritoryIDType, PlayerIDType)> done,
                  const PlayersCallback& initPlayers,
                  std::function<void(const std::optional<std::string>&)> setSelectedText, Action close) {
    // Root is a pointer filled here, and the other methods use it without a test, so Init must
    // come first.
    Root = &root;
    _done = std::move(done);
    _setSelectedText = std::move(setSelectedText);
    Close = std::move(close);
    const PlayerIDType us = Viewer(root);
    initPlayers(PlayingPlayers(root, [&](const GamePlayer& player) { return player.ID() != us; }));
    // Unlike in the pickers of one territory, a territory selected before the panel opened is
    // adopted at once.
    SelectionChanged();
}

void GiftVM::SelectionChanged() {
    const TerritorySvgObjectVM* selected = Root->SelectedInfo.Terr();
    if (!selected) {
        SelectedTerritory.reset();
        _setSelectedText(std::nullopt);
        return;
    }
    SelectedTerritory = selected->TerritoryID;
    _setSelectedText(Root->Links.Map->Territories.at(selected->TerritoryID).Name);
}

bool GiftVM::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    MarkIfOurs(*Root, territory);
    return true;
}

bool GiftVM::Submit(PlayerIDType receiver) {
    // An unknown receiver cannot come from the list given to initPlayers, so it is treated as a
    // broken call and not as a choice to explain in a popup.
    Assert::Fatal(Root->Links.GameDetails().Players.contains(receiver), "Invalid playerID");
    if (!SelectedTerritory) {
        return Popup(*Root, "You must pick a territory to gift");
    }
    const TerritoryIDType territory = *SelectedTerritory;
    // Mirrors the check in PickAbandonSpotVM: each of the two cards looks for the other, so the
    // conflict is caught in whichever order they are played.
    for (const OrderRow& row : Root->BuildingTurn().Orders()) {
        const GameOrder* order = row->Order.get();
        if (const auto* gift = order ? order->TryAs<GameOrderPlayCardGift>() : nullptr;
            gift && gift->TerritoryID == territory) {
            return Popup(*Root, "You cannot gift the same territory twice.");
        }
        if (const auto* abandon = order ? order->TryAs<GameOrderPlayCardAbandon>() : nullptr;
            abandon && abandon->TargetTerritoryID == territory) {
            return Popup(*Root, "You cannot gift a territory you're blockading.  Remove the blockade card first.");
        }
    }
    const TerritoryStanding& standing = Root->Links.LatestStanding().Territories.at(territory);
    if (standing.OwnerPlayerID != Viewer(*Root)) {
        return Popup(*Root, "You can only gift territories you control.");
    }
    const auto ungiftable = [](const SpecialUnitPtr& unit) { return !unit->CanBeGiftedViaGiftCard(); };
    // One unit that cannot be gifted blocks the whole territory, since the pick names a territory
    // and not the units on it.
    if (std::ranges::any_of(standing.NumArmies.SpecialUnits(), ungiftable)) {
        return Popup(*Root, "You can't gift territories with special units of this type");
    }
    _done(territory, receiver);
    Close();
    return true;
}

// Airlift.

PickAirliftSpotsVM::PickAirliftSpotsVM(LiveVM& root,
                                       std::function<void(std::optional<TerritoryIDType>)> selectionChanged,
                                       std::function<void(TerritoryIDType, TerritoryIDType, Armies)> onDone,
                                       Action close)
    : Close(std::move(close)), Root(root), _onDone(std::move(onDone)), _selectionChanged(std::move(selectionChanged)) {}

// The picker keeps no source or destination of its own: it passes on the selected territory, or
// nothing, and Submit is given both ends.
void PickAirliftSpotsVM::SelectionChanged() {
    const TerritorySvgObjectVM* selected = Root.SelectedInfo.Terr();
    _selectionChanged(selected ? std::optional(selected->TerritoryID) : std::nullopt);
}

bool PickAirliftSpotsVM::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    const PlayerIDType owner = LatestOwner(Root, territory.TerritoryID);
    const PlayerIDType us = Viewer(Root);
    // Only the viewer's own territories and those of teammates are marked; a click elsewhere is
    // still taken, without effect on the selection here.
    if (owner != TerritoryStanding::FogPlayerID && owner != TerritoryStanding::NeutralPlayerID &&
        (owner == us || Root.Links.GameDetails().AreTeammates(us, owner))) {
        territory.SetSelected(true);
    }
    return true;
}

PickAirliftSpotsVM::Offer PickAirliftSpotsVM::Offered(TerritoryIDType source, TerritoryIDType destination) const {
    const Armies available = Root.BuildingTurn().ArmiesAvailableForUseOn(source, true);
    // An owner other than the viewer is taken to be a teammate, which fits the destinations that
    // Submit accepts.
    const bool toTeammate =
        Root.Standing().DisplayingStanding().Territories.at(destination).OwnerPlayerID != Root.Links.RequireUs().ID();
    // Clamped, so that a shortfall of 2 armies is offered as 0 and not as -2.
    Offer offer{.Armies = std::max(0, available.ArmiesOrZero())};
    for (const SpecialUnitPtr& unit : available.SpecialUnits()) {
        if (unit->CanBeAirlifted(toTeammate)) {
            offer.Units.push_back(unit);
        }
    }
    return offer;
}

bool PickAirliftSpotsVM::Submit(TerritoryIDType source, TerritoryIDType destination, const Armies& armies) {
    const PlayerIDType us = Viewer(Root);
    BuildingTurnState& building = Root.BuildingTurn();
    if (source == destination) {
        return Popup(Root, "You cannot airlift from and to the same territory.");
    }
    // The source must be the viewer's in the standing of the turn being built, while the
    // destination below is judged by the latest one.
    if (building.BuildingStanding->Territories.at(source).OwnerPlayerID != us) {
        return Popup(Root, "You can only airlift out of territories you control.");
    }
    if (building.ArmiesAvailableForUseOn(source, true).IsEmpty()) {
        return Popup(Root, "There are no armies available to airlift from that territory.");
    }
    const PlayerIDType owner = LatestOwner(Root, destination);
    if (owner == TerritoryStanding::FogPlayerID || (owner != us && !Root.Links.GameDetails().AreTeammates(us, owner))) {
        return Popup(Root, "You may only airlift into one of your territories or into a teammate's.");
    }
    if (armies.NumArmies() < 0) {
        return Popup(Root, "The number of armies you transfer must be a positive number.");
    }
    if (armies.IsEmpty()) {
        return Popup(Root, "You cannot do an empty airlift");
    }
    // An abandon order on either end blocks the airlift, the counterpart of the test in
    // PickAbandonSpotVM::Check.
    if (AnyOrder<GameOrderPlayCardAbandon>(Root, [&](const auto& play) {
            return play.TargetTerritoryID == source || play.TargetTerritoryID == destination;
        })) {
        return Popup(Root,
                     "You cannot airlift to or from a territory that you're also playing an emergency blockade card "
                     "on.  Please remove the emergency blockade card first.");
    }
    _onDone(source, destination, armies);
    Close();
    return true;
}

// The pickers of players.

DiplomacyVM::DiplomacyVM(
    LiveVM& root, std::function<void(PlayerIDType, PlayerIDType)> done,
    const std::function<void(const std::vector<const GamePlayer*>&, const GamePlayer*)>& initPlayers, Action close)
    : Close(std::move(close)), Root(root), _done(std::move(done)) {
    // The viewer is among the players offered and is also passed separately, so that the panel can
    // tell him apart; Submit does not require him to be one of the two chosen.
    initPlayers(PlayingPlayers(root, [](const GamePlayer&) { return true; }), root.Links.Us());
}

bool DiplomacyVM::Submit(PlayerIDType first, PlayerIDType second) {
    if (Root.Links.GameDetails().AreTeammates(first, second)) {
        return Popup(Root, "You cannot play a diplomacy card between teammates.");
    }
    _done(first, second);
    Close();
    return true;
}

PickSanctionsVM::PickSanctionsVM(LiveVM& root, std::function<void(PlayerIDType)> onDone,
                                 const PlayersCallback& setPlayers, Action close)
    : Close(std::move(close)), Root(root), _onDone(std::move(onDone)) {
    // Everyone still playing is offered, the viewer and his teammates included, and Submit adds no
    // test of its own.
    setPlayers(PlayingPlayers(root, [](const GamePlayer&) { return true; }));
}

void PickSanctionsVM::Submit(PlayerIDType player) {
    _onDone(player);
    Close();
}

PickSpyOnVM::PickSpyOnVM(
    LiveVM& root, std::function<void(PlayerIDType)> onDone,
    const std::function<void(const std::vector<const GamePlayer*>&, bool neutralAllowed)>& setPlayers, Action close)
    : Close(std::move(close)), Root(root), _onDone(std::move(onDone)) {
    // Players already targeted by a spy card in this turn are dropped from the list. It is built
    // once, as the picker is made, and Submit does not test again.
    std::vector<PlayerIDType> spiedOn;
    for (const OrderRow& row : root.BuildingTurn().Orders()) {
        if (const auto* spy = row->Order ? row->Order->TryAs<GameOrderPlayCardSpy>() : nullptr) {
            spiedOn.push_back(spy->TargetPlayerID);
        }
    }
    const PlayerIDType us = Viewer(root);
    const GameZk& game = root.Links.GameDetails();
    const auto players = PlayingPlayers(root, [&](const GamePlayer& player) {
        return !game.AreTeammates(us, player.ID()) && !SharedUtility::Contains(spiedOn, player.ID());
    });
    const auto& spy = root.Links.Settings->Cards.at(CardType::Spy.CardID);
    // The list holds only players of the game, so the panel learns from a flag whether neutral may
    // be chosen too. The cast to a reference throws std::bad_cast if the settings under the spy's
    // ID are of another type.
    setPlayers(players, dynamic_cast<const CardGameSpy&>(*spy).CanSpyOnNeutral);
}

void PickSpyOnVM::Submit(PlayerIDType player) {
    _onDone(player);
    Close();
}

// Surveillance.

PickSurveillanceVM::PickSurveillanceVM(LiveVM& root, std::function<void(BonusIDType)> onDone,
                                       const std::function<void(const std::vector<const BonusDetails*>&)>& initBonuses,
                                       std::function<void(const BonusDetails*)> selectionChanged, Action close)
    : Close(std::move(close)), Root(root), _onDone(std::move(onDone)), _selectionChanged(std::move(selectionChanged)) {
    std::vector<const BonusDetails*> bonuses;
    for (const BonusDetails& bonus : Values(root.Links.Map->Bonuses)) {
        // A bonus worth 0 is not offered, while one with a negative value is.
        if (root.Links.GameDetails().BonusValue(bonus.ID) != 0) {
            bonuses.push_back(&bonus);
        }
    }
    std::ranges::stable_sort(bonuses, [](const BonusDetails* first, const BonusDetails* second) {
        return SharedUtility::CompareStrings(first->Name, second->Name, false) < 0;
    });
    initBonuses(bonuses);
}

void PickSurveillanceVM::SelectionChanged() {
    const BonusDetails* bonus = Root.SelectedInfo.Bonus();
    // The same rule as for the list: selecting a bonus worth 0 on the map counts as selecting
    // none.
    if (bonus && Root.Links.GameDetails().BonusValue(bonus->ID) == 0) {
        bonus = nullptr;
    }
    _selectionChanged(bonus);
}

bool PickSurveillanceVM::Submit(const BonusDetails* bonus) {
    // Null is what SelectionChanged reports when nothing usable is selected, so it is answered
    // with a popup and not an assertion.
    if (!bonus) {
        return Popup(Root, "You must select a bonus");
    }
    _onDone(bonus->ID);
    Close();
    return true;
}

}  // namespace quorvel
