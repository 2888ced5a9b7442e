/*
 * Answers questions about sides, borders and cards from one player's point of view. The
 * constructor gathers teammates and our territories once, and the later queries build on those two
 * collections and on the view's standing. They describe the start of the turn: orders planned
 * since then do not change them. Ownership by us and by our side are separate tests, and several
 * methods differ only in which one they use.
 */
#include "shared/ai/common/seat.hpp"

#include <limits>

#include "shared/ai/common/map_search.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/hand_orders.hpp"

namespace quorvel {

using namespace SharedUtility;

Seat::Seat(const BotView& view) : BotView(view) {
    const TeamIDType ourTeam = Me().Team;
    for (const auto& [id, player] : Game.Players) {
        // We are left out of our own teammates; IsTeammateOrUs adds us back where that is wanted.
        if (id != PlayerID && player.IsTeammate(ourTeam)) {
            _teammates.insert(id);
        }
    }
    for (const auto& [id, territory] : Standing.Territories) {
        if (territory.OwnerPlayerID == PlayerID) {
            _ourTerritories.push_back(id);
        }
    }
}

bool Seat::IsOpponent(PlayerIDType playerID) const {
    // Owner values that stand for no player, such as neutral, are not among the game's players and
    // fail here.
    return !IsTeammateOrUs(playerID) && Game.Players.contains(playerID);
}

bool Seat::IsEnemy(PlayerIDType playerID) const {
    // Unlike IsOpponent, this does not ask whether the owner is a player, so an unknown owner
    // counts as an enemy.
    return playerID != TerritoryStanding::NeutralPlayerID && !IsTeammateOrUs(playerID);
}

bool Seat::HoldsOurCommander(TerritoryIDType id) const {
    return std::ranges::any_of(ArmiesOn(id).SpecialUnits(), [this](const SpecialUnitPtr& unit) {
        return unit->Kind() == SpecialUnitKind::Commander && unit->OwnerID == PlayerID;
    });
}

TerritoryList Seat::OurNeighborsOf(TerritoryIDType id) const {
    return Where(NeighborsOf(id), [this](TerritoryIDType neighbor) { return Owns(neighbor); });
}

bool Seat::IsBorderTerritory(const GameStanding& standing, TerritoryIDType id) const {
    const auto isOurs = [&](TerritoryIDType which) { return standing.Territories.at(which).OwnerPlayerID == PlayerID; };
    // Only our own land counts as ours here, so a teammate next door makes a border. Such a
    // territory can be landlocked as well, because IsLandlocked accepts teammates.
    return isOurs(id) && !std::ranges::all_of(NeighborsOf(id), isOurs);
}

TerritoryList Seat::BorderTerritories() const {
    return Where(_ourTerritories, [this](TerritoryIDType id) { return IsBorderTerritory(Standing, id); });
}

bool Seat::IsLandlocked(TerritoryIDType id) const {
    return std::ranges::all_of(NeighborsOf(id), [this](TerritoryIDType neighbor) { return IsFriendly(neighbor); });
}

int Seat::DistanceFromEnemy(TerritoryIDType id) const {
    if (!IsFriendly(id)) {
        return 0;
    }
    // The first Advance leaves the start's own ring, which is known to be friendly. The search has
    // no entry test, so it crosses neutral land too, and it ends when a ring comes back empty.
    for (RingSearch search(Map, id); search.Advance();) {
        if (std::ranges::any_of(search.Ring(), [this](TerritoryIDType found) { return IsEnemy(OwnerOf(found)); })) {
            return search.Distance();
        }
    }
    return std::numeric_limits<int>::max();
}

std::vector<CardInstance> Seat::UnusedCards() const {
    const HashSet<CardInstanceIDType> used = CardsUsedBy(TeammatesOrders);
    return Where(Cards, [&](const CardInstance& card) { return !used.contains(card.ID); });
}

bool Seat::IsHumanTeammateStillDeciding() const {
    return std::ranges::any_of(Game.PlayingPlayers(), [this](const GamePlayer* player) {
        return IsTeammate(player->ID()) && !player->IsAIOrHumanTurnedIntoAI() && !player->HasCommittedOrders;
    });
}

TerritoryList HighestScoring(const TerritoryList& options, const std::function<int(TerritoryIDType)>& score) {
    // Grouping keeps ties together: scores of 3, 7 and 7 return both options with 7. An empty list
    // has no maximum, hence the need for at least one option.
    const auto byScore = GroupBy(options, score);
    return byScore.at(std::ranges::max(Keys(byScore)));
}

HashSet<CardInstanceIDType> CardsUsedBy(const Dictionary<PlayerIDType, TeammateOrders>* teammatesOrders) {
    HashSet<CardInstanceIDType> used;
    if (!teammatesOrders) {
        return used;
    }
    for (const TeammateOrders& teammate : Values(*teammatesOrders)) {
        // A teammate without orders counts as having used no cards, as does a missing table above.
        for (const OrderPtr& order : teammate.Orders.value_or(OrderList())) {
            if (const auto* play = order->TryAs<GameOrderPlayCard>()) {
                used.insert(play->CardInstanceID);
            } else if (const auto* discard = order->TryAs<GameOrderDiscard>()) {
                used.insert(discard->CardInstanceID);
            }
        }
    }
    return used;
}

}  // namespace quorvel
