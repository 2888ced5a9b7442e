#pragma once

#include <vector>

#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/player_invite.hpp"

/// Lets a player finish an ended multi-player game against the AI. The caller makes a `Plan`, has the server on the
/// device create a game from it, and then calls `CarryOver` for what a scenario cannot express.
namespace quorvel::MakeSPfromMP {

/// The slot that each player of the ended game takes in the new one.
using SeatSlots = Dictionary<PlayerIDType, SlotType>;

struct Plan {
    GameStartSettings Settings;
    std::vector<PlayerInvite> Invites;
    SeatSlots Slots;
};

/// Seats everybody who still holds a territory, all but our player as AIs. The game must be linked to its settings
/// and map, and the standing must be free of fog.
Plan MakePlan(const GameZk& game, PlayerIDType ourPlayerID, const GameStanding& latestStanding);

CustomScenario MakeScenario(const GameStanding& standing, const MapDetails& map, const SeatSlots& slots);

/// Gives the new game the colours, structures, cards and cards in effect of the old, under its own player ids.
void CarryOver(const GameZk& oldGame, const GameStanding& oldStanding, const SeatSlots& slots, GameZk& newGame,
               GameStanding& newStanding);

}  // namespace quorvel::MakeSPfromMP
