#pragma once

#include <vector>

#include "server/games/hosted/hosted_game.hpp"
#include "server/store/store.hpp"
#include "shared/protocol/ladders/ladder.hpp"

// Ladders are standing competitions: each player has a team on a ladder, whose rating its ranked games move and
// whose rank is its place among the ladder's teams by rating. The real-time ladder takes the real-time duels that
// quick-match makes.

namespace quorvel::server {

class Ladders {
public:
    /// The ladders here are not seasonal: every team plays in season 0.
    static constexpr int kSeason = 0;

    explicit Ladders(Transaction& db) : _db(db) {}

    /// Counts a finished duel once for the ladder: the winner's team gains what the loser's loses, and every team of
    /// the ladder is ranked again. A game without exactly one winner and one loser is not counted.
    void RecordDuel(LadderIDType ladder, const HostedGame& game, const std::vector<const GamePlayer*>& humans);

    /// The player's teams, ladder by ladder.
    std::vector<LadderStat> StatsOf(PlayerIDType player);
    /// Throws `LadderTeamKeyNotFound` for a team that is not the player's.
    void ShowOnProfile(PlayerIDType player, LadderTeamIDType team, bool show);
    /// The teams that the player shows on the profile.
    std::vector<LadderStat> ShownOnProfile(PlayerIDType player);

private:
    LadderTeam TeamOf(LadderIDType ladder, PlayerIDType player);
    void Save(LadderIDType ladder, PlayerIDType player, const LadderTeam& team);
    void Rank(LadderIDType ladder);

    Transaction& _db;
};

}  // namespace quorvel::server
