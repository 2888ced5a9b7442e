#pragma once

#include <optional>
#include <vector>

#include "server/games/hosted/hosted_game.hpp"
#include "server/net/call.hpp"
#include "server/store/store.hpp"
#include "shared/protocol/community/community_tab.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/ladders/ladder_page.hpp"

// Ladders are standing competitions: each player has a team on a ladder, whose rating its ranked games move and
// whose rank is its place among the ladder's teams by rating. A game takes part in the ladder that its settings name:
// quick-match names the real-time ladder in the real-time duels it makes, and the server makes the games of the
// other ladders itself, pairing the teams that joined by rating, each up to as many games at once as it asked for.
// On a team ladder each player keeps a standing of their own, which their team's games move. The seasonal ladder
// begins anew every season, its standings with it; the teams that played the last season go on into the next.

namespace quorvel::server {

class ServerCore;

class Ladders {
public:
    /// The season of a ladder without seasons.
    static constexpr int kNoSeason = 0;
    /// How long a season of the seasonal ladder lasts.
    static constexpr TimeSpan kSeasonLength = TimeSpan::FromDays(28);
    /// The most games that one pass of `MakeGames` makes for a ladder, so that a pass stays short.
    static constexpr int kMostGamesPerPass = 50;

    explicit Ladders(Transaction& db) : _db(db) {}

    /// Plays a ladder's games on a template of the server's own or a player's; replaces the one before, for games
    /// made from now on.
    static void DefineTemplate(Transaction& db, LadderIDType ladder, TemplateIDType templateID);
    /// Gives each ladder that has no template yet its built-in one, when the server holds its map.
    static void DefineBuiltInTemplates(ServerCore& core);

    /// Counts a finished game of the ladder that its settings name once: two sides of the ladder's team size, one
    /// of which won. Each player of the winning side gains, and each of the other loses, by how far the sides'
    /// average ratings made the result a surprise; then every team of the ladder is ranked again. Any other game,
    /// or one of no ladder, is not counted.
    void RecordGame(const HostedGame& game, const std::vector<const GamePlayer*>& humans);

    /// The player's teams, ladder by ladder.
    std::vector<LadderStat> StatsOf(PlayerIDType player);
    /// Sends the read of `StatsOf` ahead (`Transaction::Ahead`).
    void StatsAhead(PlayerIDType player);
    /// Throws `LadderTeamKeyNotFound` for a team that is not the player's.
    void ShowOnProfile(PlayerIDType player, LadderTeamIDType team, bool show);
    /// The teams that the player shows on the profile.
    std::vector<LadderStat> ShownOnProfile(PlayerIDType player);

    /// The season being played: `kNoSeason` on a ladder without seasons, and on the seasonal ladder the one that
    /// began last, a new one begun when its time is up.
    int CurrentSeason(LadderIDType ladder);
    /// The season that began last, without beginning one: what readers are shown.
    int LatestSeason(LadderIDType ladder);
    /// Joins the player to one of the listed ladders, or changes how many games at once their team plays. Throws
    /// `LadderKeyNotFound` for a ladder that players cannot join, `SimultaneousGamesOutOfRange`, and
    /// `CannotJoinLadderIfNotSignedUp` for an account without an e-mail address.
    void Join(PlayerIDType player, LadderIDType ladder, int gamesAtOnce);
    /// Throws `CannotLeaveLadderNotIn` unless the player's team plays the ladder.
    void Leave(PlayerIDType player, LadderIDType ladder);
    /// Whether the player's team plays any ladder that makes games, in its current season.
    bool PlaysAny(PlayerIDType player);

    LadderPage Page(LadderIDType ladder, std::optional<PlayerIDType> reader);
    /// The ladder's best teams and latest games, with the teams' names added to `names`.
    CommunityTabLadder Section(LadderIDType ladder, Dictionary<LadderTeamIDType, std::string>& names);

    /// Makes the games that the ladder's teams have room for, pairing teams of close ratings; a lone player is
    /// never paired twice with one they are playing already. Tells how many were made.
    int MakeGames(ServerCore& core, AfterCommitActions& after, LadderIDType ladder);

private:
    struct Member {
        std::int64_t Account;
        LadderTeam Team;
        int Room;
    };

    LadderTeam TeamOf(LadderIDType ladder, int season, PlayerIDType player);
    std::optional<LadderTeam> FindTeam(LadderIDType ladder, int season, PlayerIDType player);
    void Save(LadderIDType ladder, int season, PlayerIDType player, const LadderTeam& team);
    void Rank(LadderIDType ladder, int season);
    void TellOfNewRanks(const Ladder& ladder, int season, const Dictionary<PlayerIDType, int>& rankBefore);
    void EarnFirstPlace(LadderIDType ladder, PlayerIDType player);
    std::vector<Member> MembersWithRoom(LadderIDType ladder, int season);
    bool PlayingEachOther(const Member& one, const Member& other);
    std::optional<GameIDType> MakeGame(ServerCore& core, AfterCommitActions& after, const Ladder& ladder, int season,
                                       const std::vector<std::vector<const Member*>>& sides);
    std::vector<LadderGameInfo> RecentGames(LadderIDType ladder, int season, int count);
    std::vector<LadderTeam> RankedTeams(LadderIDType ladder, int season, int count);
    void Name(LadderTeamIDType team, Dictionary<LadderTeamIDType, std::string>& names);

    Transaction& _db;
};

}  // namespace quorvel::server
