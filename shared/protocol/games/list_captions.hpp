#pragma once

#include <string>

#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/tournaments/tournament_enums.hpp"

/// The captions in lists of games and tournaments. They throw for a value that has no name.
namespace quorvel::ZkUtility {

std::string ToFriendlyStringFilterType(MyGamesFilterType filter);
std::string ToFriendlyStringSortType(MyGamesSort sort);
std::string ToFriendlyStringTournamentFilterType(MyTournamentsFilterType filter);
std::string ToFriendlyStringTournamentSortType(MyTournamentsSort sort);
std::string ToFriendlyStringTournamentType(TournamentType type);

}  // namespace quorvel::ZkUtility
