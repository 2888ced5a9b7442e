#pragma once

#include <vector>

#include "server/games/hosted/hosted_game.hpp"
#include "server/store/store.hpp"
#include "shared/protocol/community/community_tab.hpp"
#include "shared/protocol/ladders/ladder.hpp"

// Ladders are standing competitions: each player has a team on a ladder, whose rating its ranked games move and
// whose rank is its place among the ladder's teams by rating. A game takes part in the ladder that its settings name:
// quick-match names the real-time ladder in the real-time duels it makes. On a team ladder each player keeps a
// standing of their own, which their team's games move.

namespace quorvel::server {

class Ladders {
public:
    /// The ladders here are not seasonal: every team plays in season 0.
    static constexpr int kSeason = 0;

    explicit Ladders(Transaction& db) : _db(db) {}

    /// Counts a finished game of the ladder that its settings name once: two sides of the ladder's team size, one
    /// of which won. Each player of the winning side gains, and each of the other loses, by how far the sides'
    /// average ratings made the result a surprise; then every team of the ladder is ranked again. Any other game,
    /// or one of no ladder, is not counted.
    void RecordGame(const HostedGame& game, const std::vector<const GamePlayer*>& humans);

    /// The player's teams, ladder by ladder.
    std::vector<LadderStat> StatsOf(PlayerIDType player);
    /// Throws `LadderTeamKeyNotFound` for a team that is not the player's.
    void ShowOnProfile(PlayerIDType player, LadderTeamIDType team, bool show);
    /// The teams that the player shows on the profile.
    std::vector<LadderStat> ShownOnProfile(PlayerIDType player);

    /// Every ladder's best teams and latest games, at most `most` of each, with the names of the teams they show.
    std::vector<CommunityTabLadder> Standings(int most, Dictionary<LadderTeamIDType, std::string>& names);

private:
    LadderTeam TeamOf(LadderIDType ladder, PlayerIDType player);
    void Save(LadderIDType ladder, PlayerIDType player, const LadderTeam& team);
    void Rank(LadderIDType ladder);

    Transaction& _db;
};

}  // namespace quorvel::server
