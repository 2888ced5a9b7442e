#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"

// Quick-match. Every player has one record of settings: the templates they want to play, in real-time games, in
// multi-day games or both, how many multi-day games at once, and the coins they will wager. The pool of templates
// is ranked, by the server for the built-in ones and by the players' votes for the rest; a player unlocks the
// templates rank by rank with their wins, and votes with more wins still. A request for a real-time game waits in
// the queue on every template that the player wants in real time, and as soon as enough players wait on one of
// them they are put into a real online game together, the earliest first.

namespace quorvel::server {

class ServerCore;

class QuickmatchService {
public:
    /// The most multi-day games at once that a player may ask for.
    static constexpr int kMostMultiDayGames = 10;
    /// The most votes that a player may put on one template.
    static constexpr int kMostVotesPerTemplate = 3;
    /// The most rows of a leaderboard that one request may read.
    static constexpr int kMostPerPage = 100;

    /// `after` collects what is to be pushed once the transaction commits.
    QuickmatchService(ServerCore& core, Transaction& db, std::vector<std::function<void()>>& after)
        : _core(core), _db(db), _after(after) {}

    /// Puts the built-in templates into the pool, those whose maps the server holds.
    static void DefinePool(ServerCore& core);
    /// Keeps a template in the pool at a rank of its own, which votes do not move; replaces one of the same id.
    static void DefineFixed(Transaction& db, TemplateIDType templateID, int numPlayers, int teamSize, int rank);

    /// The player's record, made on the first call (which `JustCreated` tells), and the templates unlocked.
    GetQuickmatchSettingsReturn Settings(PlayerIDType player);
    /// Throws `ArgumentError` for numbers out of range, `MustSpecifyAtLeastOneTemplate` for a choice without a
    /// real-time and a multi-day template, and `QuickmatchTemplateLockedOrInvalid` for a template not unlocked.
    void SetSettings(PlayerIDType player, int multiDayGames, int minCoins, int maxCoins,
                     const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>& templates);

    GetQuickmatchTemplatesReturn Templates(std::optional<PlayerIDType> viewer, bool withRankOnly);
    GetQuickmatchTemplateVotesReturn Votes(TemplateIDType templateID);
    /// Replaces the player's votes on the template.
    void Vote(PlayerIDType player, TemplateIDType templateID, int numVotes);
    /// Adds one of the player's own templates to the pool, unranked.
    TemplateIDType Propose(PlayerIDType player, TemplateIDType templateID);

    /// Waits for a real-time game, or gives the game that was made at once or that still needs the player's turn.
    QuickmatchRTRequestReturn RequestRealTime(PlayerIDType player);
    /// Waits for a game of the Idle mode's arena on the one template, or gives the game made at once. Throws
    /// `KelvArenaTemplateIDInvalid` for a template that is not in the pool, and
    /// `CannotStartArenaWhileWaitingForOtherGame` while the player waits for another game.
    QuickmatchRTRequestReturn RequestArena(PlayerIDType player, TemplateIDType templateID);
    /// The game made for the request, if any yet. Throws `InvalidRequestID` for a request that is not the
    /// player's or is no longer kept.
    std::optional<GameIDType> StillWaiting(PlayerIDType player, int requestID);
    /// Stops waiting; gives the game instead when one was made before.
    std::optional<GameIDType> Cancel(PlayerIDType player, int requestID);

    QuickmatchLeaderboard Leaderboard(const std::string& category, int offset, int numPerPage);

    /// Makes the multi-day games that players want and that enough of them want on one template: each player plays
    /// up to as many at once as they asked for, the longest waiting first. Tells how many were made.
    int MatchMultiDay();

private:
    struct PoolTemplate {
        TemplateIDType ID;
        int NumPlayers = 2;
        int TeamSize = 1;
        std::optional<int> Rank;
        bool RankFixed = false;
        int Votes = 0;
    };

    std::optional<QuickmatchPlayerSettings> Find(PlayerIDType player);
    void Save(const QuickmatchPlayerSettings& settings);
    QuickmatchPlayerSettings Create(PlayerIDType player);
    /// Adds the templates of the ranks that the player has reached, turned on.
    void Unlock(QuickmatchPlayerSettings& settings);
    std::vector<PoolTemplate> Pool(std::string_view where = "1", const std::vector<SqlValue>& values = {});
    std::optional<PoolTemplate> FindTemplate(TemplateIDType id);
    std::vector<GameTemplateInfo> Infos(const std::vector<TemplateIDType>& ids);
    void Rerank();

    /// Tries to fill a game on each of the templates, in order, with the request among its players.
    std::optional<GameIDType> Match(int requestID, const std::vector<TemplateIDType>& templates);
    /// `wager` is what each player puts in; the winners share it all.
    std::optional<GameIDType> MakeGame(const PoolTemplate& pool, const std::vector<PlayerIDType>& players,
                                       bool realTime = true, int wager = 0);
    std::optional<GameIDType> GameOfRequest(int requestID);

    ServerCore& _core;
    Transaction& _db;
    std::vector<std::function<void()>>& _after;
};

/// The coins that players wager in one game: the most that every one of them accepts, if that is no less than the
/// least that any of them asks. Players who wager nothing play only with each other.
class Wager {
public:
    /// Whether a player who accepts from `min` to `max` coins may join.
    bool Admits(int min, int max) const;
    void Add(int min, int max);
    int Coins() const { return _players == 0 ? 0 : _max; }

private:
    int _players = 0;
    int _min = 0;
    int _max = 0;
};

/// The rating of one category after a game, from the one before it: each player against the mean of their
/// opponents, `score` 1 for a win and 0 for a loss.
TrueSkillRating RatedAfterGame(const TrueSkillRating& before, double opponentsMean, double score);
/// A rating that a player starts from.
TrueSkillRating StartingRating();
/// How far play has really taken a rating: the estimate less as many deviations as put a newcomer's at nothing. It
/// rises as games settle the estimate and as they are won, so the rating achievements follow what was played rather
/// than where everyone starts; the rating shown stays the estimate.
double PlayedRating(const TrueSkillRating& rating);

}  // namespace quorvel::server
