#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/model/units/special_unit.hpp"

// Plain texts about an open game.

namespace quorvel {

class GameLinks;
class LiveVM;
struct TerritoryDetails;
struct TerritoryStanding;

/// "Controlled by Ann (Team A)", as of the standing on the map.
std::string ControlledByText(const LiveVM& live, const TerritoryStanding& territory);
/// Empty when the armies cannot be seen.
std::string ArmiesText(const TerritoryStanding& territory, const PlayerNameFn& playerName, bool includeHealth);
std::string WikipediaLink(const TerritoryDetails& territory);

/// Who moves when in this turn, in a game where that is known beforehand.
std::optional<std::vector<PlayerIDType>> CycleOrderOpt(const GameZk& game);
/// "You will get 2nd order this turn"
std::optional<std::string> CycleIndicatorLabel(const GameLinks& links);
/// A line for each player: "1st: Ann".
std::optional<std::string> CycleIndicatorFullList(const GameLinks& links);

}  // namespace quorvel
