#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/protocol/tournaments/tournament_info.hpp"

// Tournaments. Players join until the start; then every game of a round is a real online game, made by the same
// code as any other, and a finished game sends its winners on. An elimination bracket's first round spreads the
// sides over its games so that free passes fall apart; a round robin plays every pair once, each side playing at
// most so many games at once. Coins: a public tournament's creator pays its creation cost, each player the entry
// fee, and the prizes go to the places once it finishes.

namespace quorvel::server {

class ServerCore;

/// What a player asks for when creating a tournament.
struct TournamentRequest {
    std::vector<PlayerIDType> Players;
    GameStartSettings Settings;
    TournamentType Type = TournamentType::SingleElimination;
    int TeamSize = 1;
    int TeamsPerGame = 2;
    int NumberOfRoundsOrNumberOfTeams = 2;
    bool CanForwardInvites = false;
    int RoundRobinGamesAtOnce = 1;
    bool IsOpenTournament = false;
    TimeSpan StartIn;
};

class Tournaments {
public:
    // The bounds of what a creator may ask for; beyond them the numbers would outgrow what a game holds.
    static constexpr int kMostTeamSize = 10;
    static constexpr int kMostTeamsPerGame = 10;
    static constexpr int kMostRounds = 10;
    static constexpr int kMostPlayers = 1024;
    static constexpr int kMostRoundRobinTeams = 40;
    static constexpr int kMostGamesAtOnce = 10;
    static constexpr int kMostChatLength = 1000;
    /// Followers of a tournament's channel are told of every change to it, so that its page and bracket follow.
    static constexpr const char* kChannel = "Tournament_";
    static constexpr const char* kChangedCommand = "TournamentUpdated";

    Tournaments(ServerCore& core, Transaction& db, std::vector<std::function<void()>>& after)
        : _core(core), _db(db), _after(after) {}

    /// Checks every number before any arithmetic on it; throws `ArgumentError` for one out of range.
    static void CheckShape(const TournamentRequest& request);
    int Create(PlayerIDType creator, TournamentRequest request);
    bool CanCreatePrivate(PlayerIDType player);
    /// What a new open tournament of that pace must charge: nothing while no free one of that pace waits for
    /// players, so that there is always a free one to join, and `kEntryFeeBesideAFreeOne` once one does.
    int MinimumEntryFee(bool realTime);
    static constexpr int kEntryFeeBesideAFreeOne = 10;

    void Join(PlayerIDType player, int tournamentID, TeamIDType team);
    void Decline(PlayerIDType player, int tournamentID);
    void Invite(PlayerIDType inviter, int tournamentID, const std::vector<PlayerIDType>& players);
    void Start(PlayerIDType player, int tournamentID);
    void Delete(PlayerIDType player, int tournamentID);

    /// Throws `TournamentKeyNotFound`.
    Tournament Get(int tournamentID);
    GetTournamentDetailsReturn Details(int tournamentID, std::optional<PlayerIDType> viewer);
    MyTournamentsReturn Mine(PlayerIDType player, const MyTournamentsFilter& filter, int offset);
    std::vector<TournamentInfo> Open(std::optional<PlayerIDType> viewer);
    /// Invitations to tournaments that have not started, which the player has not answered.
    int InvitesWaiting(PlayerIDType player);
    /// The open tournament that the menu suggests: the oldest one waiting that the player has not joined.
    std::optional<TournamentInfo> Featured(PlayerIDType player);

    std::vector<GameMessage> Chat(int tournamentID, std::optional<PlayerIDType> reader, std::int64_t highestKnownID,
                                  int limit);
    std::vector<GameMessage> PostChat(PlayerIDType sender, int tournamentID, const std::string& text,
                                      std::int64_t highestKnownID);

    /// Brings every tournament that is waiting or playing up to now: starts those whose time has come, records
    /// finished games, makes the next ones and finishes the tournaments that are decided.
    void Process(DateTime now);
    void ProcessOne(int tournamentID, DateTime now);

    /// Whether the player may follow the tournament's channel: anyone an open one, only those it names a private one.
    bool MayFollow(std::optional<PlayerIDType> player, int tournamentID);

private:
    void Save(const Tournament& tournament);
    /// Tells the tournament's followers, once committed, that it changed.
    void Tell(int tournamentID);
    TournamentInfo InfoOf(const Tournament& tournament, std::optional<PlayerIDType> viewer);
    void Begin(Tournament& tournament);
    void Cancel(Tournament& tournament, std::optional<std::string> reason);
    void Refund(const Tournament& tournament);
    void RecordGames(Tournament& tournament);
    void Advance(Tournament& tournament);
    void AdvanceElimination(Tournament& tournament);
    void AdvanceRoundRobin(Tournament& tournament);
    void AdvanceDouble(Tournament& tournament);
    /// Makes the game of that place once every game that feeds it is decided, from the winners or the losers of
    /// each; true once it exists.
    bool MakeWhenReady(Tournament& tournament, int round, int position, bool losers,
                       const std::vector<std::pair<const TournamentGame*, bool>>& feeders);
    void Finish(Tournament& tournament, const std::vector<std::vector<PlayerIDType>>& places);
    /// Makes the online game of a place in the bracket, or a free pass when only one side reaches it.
    void Fill(Tournament& tournament, TournamentGame& game, const std::vector<std::vector<PlayerIDType>>& sides);
    void TellGameBegun(const Tournament& tournament, const TournamentGame& game);
    void TellFinished(const Tournament& tournament, const std::vector<std::vector<PlayerIDType>>& places);
    std::optional<GameIDType> MakeGame(const Tournament& tournament, const TournamentGame& place,
                                       const std::vector<std::vector<PlayerIDType>>& sides);
    TournamentPlayer PlayerRecord(const Tournament& tournament, PlayerIDType player, TournamentPlayerState state,
                                  std::optional<PlayerIDType> invitedBy);

    ServerCore& _core;
    Transaction& _db;
    std::vector<std::function<void()>>& _after;
};

/// The sides of a tournament, by their unique team ids, in the order of the bracket's seeding.
std::vector<std::vector<PlayerIDType>> SidesOf(const Tournament& tournament);

}  // namespace quorvel::server
