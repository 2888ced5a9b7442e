#pragma once

#include "shared/foundation/core/ids.hpp"

/// What the bot writes of a turn to the AI log, under the area "Debug".
namespace quorvel::Veduridevev {
class BotMain;
class BotMap;
class Moves;
}  // namespace quorvel::Veduridevev

namespace quorvel::Veduridevev::Debug {

void PrintDebugOutputBeginTurn(const BotMain& state);
void PrintDebugOutput(const BotMain& state);
void PrintOpponentBonuses(PlayerIDType opponentID, const BotMain& state);
void PrintTerritories(const BotMap& map, const BotMain& state);
inline void PrintMoves(const BotMain&, const Moves&) {}

}  // namespace quorvel::Veduridevev::Debug
