#include "server/games/lobby/seat_prerequisites.hpp"

#include <limits>

#include "server/accounts/coins.hpp"
#include "server/games/end/game_results.hpp"
#include "server/ladders/ladders.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/profile.hpp"

namespace quorvel::server {
namespace {

using SeatPrerequisiteID = OpenSeatPrerequisiteEnum;

/// The ranked results that each win-rate prerequisite reads: the size of a team and the number of teams.
struct RankedShape {
    SeatPrerequisiteID ID;
    int TeamSize;
    int Teams;
};
constexpr RankedShape kRankedShapes[] = {
    {SeatPrerequisiteID::Ranked1v1WinPercent, 1, 2},  {SeatPrerequisiteID::Ranked2v2WinPercent, 2, 2},
    {SeatPrerequisiteID::Ranked3v3WinPercent, 3, 2},  {SeatPrerequisiteID::Ranked2v2v2WinPercent, 2, 3},
    {SeatPrerequisiteID::Ranked3ffaWinPercent, 1, 3}, {SeatPrerequisiteID::Ranked4ffaWinPercent, 1, 4},
};

int GamesInNow(Transaction& db, PlayerIDType player) {
    return static_cast<int>(db.Integer("SELECT COUNT(*) FROM game_members m JOIN games g ON g.id = m.game "
                                       "WHERE m.account = ? AND m.state = ? AND g.state <> ?",
                                       {Id(player), std::int64_t{static_cast<int>(GamePlayerState::Playing)},
                                        std::int64_t{static_cast<int>(GameState::Finished)}})
                                .value_or(0));
}

void AddWinPercentages(Transaction& db, PlayerIDType player, SeatCandidate& candidate) {
    Rows rows = db.Query("SELECT team_size, teams, wins, games FROM ranked_results WHERE account = ?", {Id(player)});
    while (rows.executeStep()) {
        const int teamSize = rows.getColumn(0).getInt();
        const int teams = rows.getColumn(1).getInt();
        const int games = rows.getColumn(3).getInt();
        for (const RankedShape& shape : kRankedShapes) {
            if (shape.TeamSize == teamSize && shape.Teams == teams && games > 0) {
                candidate.WinPercentages[shape.ID] =
                    RoundHalfAway(100.0 * rows.getColumn(2).getDouble() / static_cast<double>(games));
            }
        }
    }
}

void AddOneVersusOne(Transaction& db, PlayerIDType player, PlayerPrerequisiteData& data) {
    const LadderIDType oneVersusOne(static_cast<int>(LadderEnum::OneVersusOne));
    for (const LadderStat& stat : Ladders(db).StatsOf(player)) {
        if (stat.LadderID == oneVersusOne && stat.Team.CurrentRank != Ladder::NotRanked) {
            data.Current1v1Rank = stat.Team.CurrentRank;
            data.Current1v1Rating = stat.Team.CurrentRating;
        }
    }
}

}  // namespace

SeatCandidate CandidateOf(Transaction& db, const Player& player) {
    SeatCandidate candidate;
    PlayerPrerequisiteData& data = candidate.Data;
    data.SignedUpOn = player.Created;
    data.Level = player.Level;
    // The profile's statistics are the ones that players see of each other, so they are the ones judged.
    FullProfileData played;
    AddPlayStatistics(db, player.ID, played);
    data.NumberOfGamesIn = GamesInNow(db, player.ID);
    data.NumberOfGames = played.NumberOfMPGames + data.NumberOfGamesIn;
    data.NumberOfRealTimeGamesCompleted = played.NumberOfRealTimeGamesCompleted;
    data.NumberOfTimesBooted = played.TimesBooted;
    data.BootPercentage = RoundHalfAway(played.BootPercentageInt / 100.0);
    data.NumCoinGamesCompleted = static_cast<int>(
        db.Integer("SELECT COUNT(*) FROM game_coins c JOIN games_played p ON p.game = c.game AND p.account = c.account "
                   "WHERE c.account = ?",
                   {Id(player.ID)})
            .value_or(0));
    // This server sells no coins, so none are deposited; what a player holds is what they control.
    data.CoinsAvailable = Coins(db).Balance(player.ID);
    data.CoinsControlled = data.CoinsAvailable;
    AddOneVersusOne(db, player.ID, data);
    AddWinPercentages(db, player.ID, candidate);
    return candidate;
}

int NumberFor(const SeatCandidate& candidate, OpenSeatPrerequisiteEnum prerequisite) {
    for (const RankedShape& shape : kRankedShapes) {
        if (shape.ID == prerequisite) {
            const auto found = candidate.WinPercentages.find(prerequisite);
            return found == candidate.WinPercentages.end() ? PlayerPrerequisiteData::kUnknown : found->second;
        }
    }
    return OpenSeatPrerequisiteType::GetByID(prerequisite).GetNumber(candidate.Data);
}

bool Meets(const SeatCandidate& candidate, const OpenSeatPrerequisite& prerequisite) {
    if (!OpenSeatPrerequisiteType::Find(prerequisite.PrerequisiteID)) {
        return false;
    }
    const int number = NumberFor(candidate, prerequisite.PrerequisiteID);
    if (prerequisite.Kind == OpenSeatPrerequisiteTypeEnum::Boolean) {
        return number == 1;
    }
    return (!prerequisite.Minimum || number >= *prerequisite.Minimum) &&
           (!prerequisite.Maximum || number <= *prerequisite.Maximum);
}

void RequireMeets(const SeatCandidate& candidate, const std::vector<OpenSeatPrerequisite>& prerequisites) {
    for (const OpenSeatPrerequisite& prerequisite : prerequisites) {
        if (!Meets(candidate, prerequisite)) {
            const bool known = OpenSeatPrerequisiteType::Find(prerequisite.PrerequisiteID) != nullptr;
            throw ServerException(ErrorTypes::DoNotMeetPrerequisite,
                                  known ? prerequisite.Description().value_or("") : std::string());
        }
    }
}

}  // namespace quorvel::server
