/*
 * Turns a game that has left its lobby into a new one against AIs that starts from the latest
 * standing. `MakePlan` comes first: it picks the survivors, gives each a slot and freezes the map
 * as a custom scenario. Once the new game exists and its territories are distributed, `CarryOver`
 * adds what the scenario does not bring, such as colors, structures and cards. The slots tie the
 * two steps together, leading from a player of the old game to the same seat in the new one.
 */
#include "shared/model/settings/make_sp_from_mp.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel::MakeSPfromMP {
namespace {

/// From a player's id in the old game to that of the same seat in the new.
using PlayerIDMap = Dictionary<PlayerIDType, PlayerIDType>;

// A survivor owns at least one territory and was neither removed in the lobby nor eliminated. The
// pointers lead into `game`, which must outlive them unchanged.
std::vector<const GamePlayer*> Survivors(const GameZk& game, const GameStanding& standing) {
    const auto owners = SharedUtility::ToHashSet(Values(standing.Territories) |
                                                 std::views::transform(&TerritoryStanding::OwnerPlayerID));
    std::vector<const GamePlayer*> survivors;
    for (const GamePlayer& player : Values(game.Players)) {
        const bool isOut = ZkUtility::RemovedAtLobby(player.State) || player.State == GamePlayerState::Eliminated;
        if (!isOut && owners.contains(player.ID())) {
            survivors.push_back(&player);
        }
    }
    return survivors;
}

// If old player 41 was given slot 0 and the new game seats player 1 there, the result maps 41 to
// 1.
PlayerIDMap MapPlayers(const SeatSlots& slots, const GameZk& newGame) {
    PlayerIDMap ids;
    for (const auto& [oldID, slot] : slots) {
        const auto seated = SharedUtility::Where(
            Keys(newGame.Players), [&, slot = slot](PlayerIDType id) { return newGame.Players.at(id).Slot == slot; });
        // An empty slot, or one with two players in it, would leave no single heir for the old
        // player.
        Assert::Fatal(seated.size() == 1, "{} players have slot {}", seated.size(), slot);
        ids.emplace(oldID, seated.front());
    }
    return ids;
}

/// The distribution makes commanders and bosses anew, but copies a mod's units with their old owners. One whose
/// owner got no seat goes to the player on whose territory it stands.
void ReassignModUnits(TerritoryStanding& territory, const PlayerIDMap& ids) {
    // A copy, because the loop replaces `territory.NumArmies` while it walks the units. It also
    // means that each unit is translated once, even if an old id happens to equal a new one.
    const Armies placed = territory.NumArmies;
    for (const SpecialUnitPtr& unit : placed.SpecialUnits()) {
        if (unit->Kind() == SpecialUnitKind::CustomSpecialUnit && unit->OwnerID != TerritoryStanding::NeutralPlayerID) {
            const std::shared_ptr<SpecialUnit> reassigned = unit->Clone();
            reassigned->OwnerID = SharedUtility::GetOr(ids, unit->OwnerID, territory.OwnerPlayerID);
            territory.NumArmies = territory.NumArmies.SwapSpecialUnit(unit->ID, reassigned);
        }
    }
}

// A hand holds its player's id as well as being filed under it, so both must change. A player with
// no hand in the old standing gets no entry.
Dictionary<PlayerIDType, PlayerCards> HandsOf(const GameStanding& oldStanding, const PlayerIDMap& ids) {
    Dictionary<PlayerIDType, PlayerCards> hands;
    for (const auto& [oldID, newID] : ids) {
        if (const PlayerCards* hand = SharedUtility::GetValueOrNull(oldStanding.Cards, oldID)) {
            SharedUtility::Add(hands, newID, *hand).ID = newID;
        }
    }
    return hands;
}

/// Their turns count from the new start. A card that involves a player without a seat is dropped.
std::vector<ActiveCard> CardsInEffect(const GameStanding& oldStanding, int turnsPlayed, const PlayerIDMap& ids) {
    std::vector<ActiveCard> cards;
    for (const ActiveCard& active : oldStanding.ActiveCards) {
        // With 10 turns played, a card that expires after turn 12 gets 2; one that had expired
        // earlier would go below zero.
        Assert::Fatal(active.ExpiresAfterTurn >= turnsPlayed, "Neg expires");
        // Cloned because the ids inside the order are about to be rewritten, and the old standing
        // must keep its own.
        const auto order = std::static_pointer_cast<GameOrderPlayCard>(active.Card->Clone());
        if (order->SwapPlayerIDs(ids)) {
            cards.push_back({.ExpiresAfterTurn = active.ExpiresAfterTurn - turnsPlayed, .Card = order});
        }
    }
    return cards;
}

}  // namespace

Plan MakePlan(const GameZk& game, PlayerIDType ourPlayerID, const GameStanding& latestStanding) {
    Assert::Fatal(game.State != GameState::WaitingForPlayers, "lobby");

    Plan plan;
    for (const GamePlayer* player : Survivors(game, latestStanding)) {
        // The slot is the number of survivors seated so far, so three of them get 0, 1 and 2. The
        // same number goes into the invite and the scenario, which is how the two match up.
        const SlotType slot(SharedUtility::Count(plan.Slots));
        plan.Slots.emplace(player->ID(), slot);
        plan.Invites.push_back(
            {player->ID() == ourPlayerID ? ourPlayerID.ToString() : PlayerInvite::AIPlayer, player->Team, slot});
    }
    // Must come before the lines below, since `InitFrom` replaces all the shared rules and would
    // undo them.
    plan.Settings.InitFrom(game.LinkedSettings());
    plan.Settings.DistributionModeID = DistributionMode::CustomScenario;
    plan.Settings.CustomScenario = MakeScenario(latestStanding, game.LinkedMap(), plan.Slots);
    // Slots apply only under automatic distribution, as `UsesSlots` shows, and the old game may
    // have let its players pick.
    plan.Settings.AutomaticTerritoryDistribution = true;
    return plan;
}

// Every owner except neutral needs an entry in `slots`. Neutral territories get no slot but keep
// their armies.
CustomScenario MakeScenario(const GameStanding& standing, const MapDetails& map, const SeatSlots& slots) {
    CustomScenario scenario(map);
    for (const TerritoryStanding& territory : Values(standing.Territories)) {
        scenario.Territories[territory.ID] = {
            .TerritoryID = territory.ID,
            .InitialArmies = territory.NumArmies.NumArmies(),
            .Slot = territory.IsNeutral() ? std::nullopt : std::optional(slots.at(territory.OwnerPlayerID)),
            .SpecialUnits = SharedUtility::ToVector(territory.NumArmies.SpecialUnits())};
    }
    return scenario;
}

// `slots` must be those of the plan that the new game was made from. Call it once per new
// standing: a second pass would take the new owners of mod units for old ids.
void CarryOver(const GameZk& oldGame, const GameStanding& oldStanding, const SeatSlots& slots, GameZk& newGame,
               GameStanding& newStanding) {
    const PlayerIDMap ids = MapPlayers(slots, newGame);
    for (const auto& [oldID, newID] : ids) {
        newGame.Players.at(newID).Color = oldGame.Players.at(oldID).Color;
    }
    for (const TerritoryStanding& old : Values(oldStanding.Territories)) {
        // The new standing must have every territory of the old one, so both games have to be on
        // the same map.
        TerritoryStanding& territory = newStanding.Territories.at(old.ID);
        territory.Structures = old.Structures;
        ReassignModUnits(territory, ids);
    }
    // Replaces whatever cards the new game dealt at its start, rather than adding to them.
    newStanding.Cards = HandsOf(oldStanding, ids);
    newStanding.ActiveCards = CardsInEffect(oldStanding, oldGame.NumberOfTurns, ids);
}

}  // namespace quorvel::MakeSPfromMP
