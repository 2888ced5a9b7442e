#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "shared/protocol/tournaments/tournament_enums.hpp"

namespace quorvel::server {

class ServerCore;
class Transaction;

/// What anyone may read of a tournament, such as the page of its link: its name, its state and how many play.
struct TournamentFacts {
    std::string Name;
    TournamentState State{};
    std::size_t Players = 0;
};

/// Nothing for a number that names no tournament.
std::optional<TournamentFacts> FactsOfTournament(ServerCore& core, Transaction& db, int tournamentID);

}  // namespace quorvel::server
