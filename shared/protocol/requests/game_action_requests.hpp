#pragma once

#include <optional>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// What a player can do in a running game besides giving orders. `useMods` tells the server that one of the game's
// mods hooks the message.

/// False takes a surrender back.
inline constexpr Request<void(Auth, GameIDType, bool surrender, bool useMods)> SurrenderAsync{MessageTypes::Surrender,
                                                                                              Routing::ByGame};

/// False withdraws an acceptance.
inline constexpr Request<void(Auth, GameIDType, PlayerIDType surrenderingPlayerID, bool acceptSurrender, bool useMods)>
    AcceptSurrenderAsync{MessageTypes::AcceptSurrender, Routing::ByGame};

/// False withdraws a vote.
inline constexpr Request<void(Auth, GameIDType, bool endGame)> VoteToEndGameAsync{MessageTypes::VoteToEndGame,
                                                                                  Routing::ByGame};

inline constexpr Request<void(Auth, GameIDType, PlayerIDType bootPlayerID, bool useMods)> BootPlayerAsync{
    MessageTypes::BootPlayer, Routing::ByGame};

/// Takes the player's seat back from the AI that has been playing it.
inline constexpr Request<void(Auth, GameIDType)> TakeOverForAIAsync{MessageTypes::TakeOverForAI, Routing::ByGame};

/// Starts the player's clock in a game where the fastest go first, and reveals the standing.
inline constexpr Request<std::optional<GameStanding>(Auth, GameIDType)> BeginFirstTurnAsync{
    MessageTypes::BeginFirstTurn, Routing::ByGame};

/// Withdraws this turn's orders so that they can be changed.
inline constexpr Request<void(Auth, GameIDType)> UnCommitAsync{MessageTypes::UnCommit, Routing::ByGame};

}  // namespace quorvel::Message
