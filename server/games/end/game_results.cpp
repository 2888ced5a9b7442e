#include "server/games/end/game_results.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coin_leaderboard.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/notices.hpp"
#include "server/accounts/toasts.hpp"
#include "server/games/end/turn_tactics.hpp"
#include "server/ladders/ladders.hpp"
#include "server/quickmatch/quickmatch_results.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/achievements/achievement_list.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/progress/point_values.hpp"

namespace quorvel::server {
namespace {

/// Beating a player is worth this, and more the higher their level.
constexpr int kPointsPerDefeat = 1000;
constexpr int kPointsPerLevelOfTheDefeated = 50;
/// Each time the same player was beaten in this span halves what beating them again is worth.
constexpr TimeSpan kDiminishingSpan = TimeSpan::FromDays(7);
constexpr TimeSpan kRecentPointsSpan = TimeSpan::FromDays(30);
/// The top of a season's coin leaderboard whose ranks earn an achievement.
constexpr int kCoinLeaderboardTop = 50;
/// The share of boots on a profile is of the player's latest games, this many.
constexpr int kBootsCounted = 100;

std::int64_t Ticks(DateTime time) {
    return std::int64_t{time.Ticks()};
}

/// The seats of accounts that were in the game once it began.
std::vector<const GamePlayer*> HumansWhoPlayed(const HostedGame& game) {
    std::vector<const GamePlayer*> humans;
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (seat.PlayerID && !seat.IsAI() && !ZkUtility::RemovedAtLobby(seat.State)) {
            humans.push_back(&seat);
        }
    }
    return humans;
}

int CountWinners(const HostedGame& game) {
    return static_cast<int>(std::ranges::count_if(
        Values(game.Game.Players), [](const GamePlayer& seat) { return seat.State == GamePlayerState::Won; }));
}

/// The one who brought a player earns achievements as that player reaches levels 15, 30 and 50.
void EarnTheInviterTheLevelReached(Transaction& db, const Player& player, int levelBefore) {
    if (!player.InvitedBy) {
        return;
    }
    Accounts accounts(db);
    std::optional<Account> inviter = accounts.Find(*player.InvitedBy);
    if (!inviter || inviter->Deleted) {
        return;
    }
    bool changed = false;
    for (const auto& [level, achievement] :
         {std::pair{15, AchievementEnum::InvitedReachedLevel15}, std::pair{30, AchievementEnum::InvitedReachedLevel30},
          std::pair{50, AchievementEnum::InvitedReachedLevel50}}) {
        if (levelBefore < level && player.Level >= level) {
            changed |= EarnAchievement(db, *inviter, achievement, std::nullopt);
        }
    }
    if (changed) {
        accounts.Save(*inviter);
    }
}

/// Adds points to the player's level, telling them of the award and of every level it reaches.
void AddPoints(Transaction& db, Account& account, const PointsAwarded& award) {
    Player& player = account.Player;
    player.Level = std::max(player.Level, 1);
    player.PointsThisLevel = SaturatingAdd(player.PointsThisLevel, award.NumPoints);
    const int levelBefore = player.Level;
    while (player.Level < PointValues::MaxLevel && player.PointsThisLevel >= PointValues::Get(player.Level).Points) {
        player.PointsThisLevel -= PointValues::Get(player.Level).Points;
        ++player.Level;
    }
    player.PointsInLast30Days =
        SaturateToInt(db.Integer("SELECT COALESCE(SUM(points), 0) FROM points_awarded WHERE account = ? AND at >= ?",
                                 {Id(account.ID()), Ticks(TimeZk::UtcNow() - kRecentPointsSpan)})
                          .value_or(0));
    AddToast(db, account.ID(), award.GameID, ToastDataPointAward{.Award = award});
    // One for each level reached, so that each says what it unlocked.
    for (const ToastDataLevelUp& reached : LevelsReached(db, levelBefore + 1, player.Level)) {
        for (const LevelUnlockable& unlocked : reached.Unlocked) {
            unlocked.ApplyTo(player);
        }
        AddToast(db, account.ID(), award.GameID, reached);
    }
    if (player.Level > levelBefore) {
        EarnTheInviterTheLevelReached(db, player, levelBefore);
    }
}

/// Each winner earns from every account that lost, shared among all who won.
void AwardPoints(Transaction& db, const HostedGame& game, const std::vector<const GamePlayer*>& humans) {
    const int numWinners = CountWinners(game);
    if (numWinners == 0) {
        return;
    }
    const float multiplier = 1.0F / static_cast<float>(numWinners);
    const DateTime now = TimeZk::UtcNow();
    Accounts accounts(db);
    for (const GamePlayer* winner : humans) {
        if (winner->State != GamePlayerState::Won) {
            continue;
        }
        PointsAwarded award{.Date = now,
                            .GameID = game.Game.ID,
                            .Metadata = {PointsAwardedMetadataGame{
                                .GameID = game.Game.ID, .Multiplier = multiplier, .NumWinners = numWinners}},
                            .PlayerID = *winner->PlayerID};
        for (const GamePlayer* loser : humans) {
            if (loser->State == GamePlayerState::Won) {
                continue;
            }
            const std::optional<Account> defeated = accounts.Find(*loser->PlayerID);
            const int level = defeated ? std::clamp(defeated->Player.Level, 1, PointValues::MaxLevel) : 1;
            const std::int64_t recent =
                db.Integer("SELECT COUNT(*) FROM defeats WHERE winner = ? AND loser = ? AND at >= ?",
                           {Id(*winner->PlayerID), Id(*loser->PlayerID), Ticks(now - kDiminishingSpan)})
                    .value_or(0);
            const float diminished = static_cast<float>(std::pow(0.5, static_cast<double>(recent)));
            const int points = RoundHalfAway(
                static_cast<double>(kPointsPerDefeat + kPointsPerLevelOfTheDefeated * level) * diminished * multiplier);
            award.Metadata.emplace_back(PointsAwardedMetadataFromPlayer{
                .DiminishedFactor = diminished,
                .NumPoints = points,
                .PlayerID = *loser->PlayerID,
                .PlayerName = loser->Player ? loser->Player->DisplayName : std::string()});
            award.NumPoints = SaturatingAdd(award.NumPoints, points);
            db.Execute("INSERT INTO defeats (winner, loser, at) VALUES (?, ?, ?)",
                       {Id(*winner->PlayerID), Id(*loser->PlayerID), Ticks(now)});
        }
        if (award.NumPoints <= 0) {
            continue;
        }
        db.Execute("INSERT INTO points_awarded (account, game, points, award, at) VALUES (?, ?, ?, x'', ?)",
                   {Id(award.PlayerID), Id(game.Game.ID), std::int64_t{award.NumPoints}, Ticks(now)});
        award.ID = db.LastInsertRowID();
        const StoredRecord stored = Stored(db, award);
        db.Execute("UPDATE points_awarded SET award = ?, version = ? WHERE id = ?",
                   {stored.Record, stored.Version, award.ID});
        Account account = accounts.Get(award.PlayerID);
        AddPoints(db, account, award);
        accounts.Save(account);
    }
}

/// What an achievement's reward adds to the player's level.
int PointsOfReward(AchievementReward reward) {
    switch (reward) {
        case AchievementReward::Trophy: return 0;
        case AchievementReward::VeryHigh: return 1000;
        case AchievementReward::High: return 500;
        case AchievementReward::Normal: return 250;
        case AchievementReward::Low: return 100;
    }
    return 0;
}

/// The seats of the game that were in it as it was played, humans and AIs alike.
int PlayersInGame(const HostedGame& game) {
    return static_cast<int>(std::ranges::count_if(
        Values(game.Game.Players), [](const GamePlayer& seat) { return !ZkUtility::RemovedAtLobby(seat.State); }));
}

/// One side of a game as it was played: a team, or a player who played alone.
struct Side {
    int Seats = 0;
    int Humans = 0;
};

/// Every side but the winner's, and the winner's own.
struct Sides {
    Side Own;
    std::vector<Side> Others;
};

Sides SidesOf(const HostedGame& game, const GamePlayer& winner) {
    Sides sides;
    Dictionary<TeamIDType, Side> teams;
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (ZkUtility::RemovedAtLobby(seat.State)) {
            continue;
        }
        const int human = seat.PlayerID ? 1 : 0;
        if (seat.ID() == winner.ID() || winner.IsTeammate(seat.Team)) {
            ++sides.Own.Seats;
            sides.Own.Humans += human;
        } else if (seat.Team == NoTeam) {
            sides.Others.push_back({.Seats = 1, .Humans = human});
        } else {
            ++teams[seat.Team].Seats;
            teams[seat.Team].Humans += human;
        }
    }
    for (const Side& team : Values(teams)) {
        sides.Others.push_back(team);
    }
    return sides;
}

/// What the make-up of the sides earns the winner: humans together against AIs alone, two who beat a larger team of
/// humans, or a team of three to five that beat one with at least two more humans.
std::vector<AchievementEnum> EarnedBySides(const HostedGame& game, const GamePlayer& winner) {
    std::vector<AchievementEnum> earned;
    const Sides sides = SidesOf(game, winner);
    if (sides.Others.empty()) {
        return earned;
    }
    if (sides.Own.Humans >= 2 && std::ranges::all_of(sides.Others, [](const Side& side) { return side.Humans == 0; })) {
        earned.push_back(AchievementEnum::CooperativeGame);
    }
    if (sides.Own.Seats == 2 && sides.Own.Humans == 2 && std::ranges::any_of(sides.Others, [](const Side& side) {
            return side.Seats >= 3 && side.Seats <= 5 && side.Humans == side.Seats;
        })) {
        earned.push_back(AchievementEnum::DynamicDuo);
    }
    if (sides.Own.Seats >= 3 && sides.Own.Seats <= 5 &&
        std::ranges::any_of(sides.Others, [&](const Side& side) { return side.Humans >= sides.Own.Seats + 2; })) {
        earned.push_back(AchievementEnum::AgainstAllOdds);
    }
    return earned;
}

/// How far ahead a 1v1 opponent who gives up must be, in hundredths of the winner's armies and income.
constexpr int kPositionalAdvantageLeast = 105;
constexpr int kPositionalAdvantageMost = 120;

/// In a game of two, the other gave up while holding 5 to 20% more armies, and as much more income, than the
/// winner, as the board stood when they did.
bool OpponentGaveUpAhead(const HostedGame& game, const GamePlayer& winner) {
    if (PlayersInGame(game) != 2 || !game.LatestTurnStanding) {
        return false;
    }
    const GamePlayer* loser = nullptr;
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (seat.ID() != winner.ID() && !ZkUtility::RemovedAtLobby(seat.State)) {
            loser = &seat;
        }
    }
    if (!loser || loser->State != GamePlayerState::SurrenderAccepted || winner.IsTeammate(loser->Team)) {
        return false;
    }
    Dictionary<PlayerIDType, std::int64_t> armies;
    for (const TerritoryStanding& territory : Values(game.LatestTurnStanding->Territories)) {
        if (!territory.IsNeutral()) {
            armies[territory.OwnerPlayerID] += territory.NumArmies.ArmiesOrZero();
        }
    }
    const auto ahead = [](std::int64_t theirs, std::int64_t own) {
        return own > 0 && theirs * 100 >= own * kPositionalAdvantageLeast &&
               theirs * 100 <= own * kPositionalAdvantageMost;
    };
    return ahead(armies[loser->ID()], armies[winner.ID()]) && ahead(loser->Income(0, *game.LatestTurnStanding).Total(),
                                                                    winner.Income(0, *game.LatestTurnStanding).Total());
}

/// The opponents who still held land as the last turn began and were eliminated by it.
int EliminatedOnTheLastTurn(const HostedGame& game, const GamePlayer& winner) {
    if (!game.PreviousTurnStanding) {
        return 0;
    }
    HashSet<PlayerIDType> held;
    for (const TerritoryStanding& territory : Values(game.PreviousTurnStanding->Territories)) {
        if (!territory.IsNeutral()) {
            held.insert(territory.OwnerPlayerID);
        }
    }
    return static_cast<int>(std::ranges::count_if(Values(game.Game.Players), [&](const GamePlayer& seat) {
        return seat.State == GamePlayerState::Eliminated && !winner.IsTeammate(seat.Team) && held.contains(seat.ID());
    }));
}

/// The automatic series whose games earn an achievement when won, by the series' id.
std::optional<AchievementEnum> AutoGameAchievement(const std::optional<std::string>& autoGameID) {
    static constexpr std::pair<std::string_view, AchievementEnum> kSeries[] = {
        {"1v1MD", AchievementEnum::WonAutoGame1v1MD},
        {"1v1RT", AchievementEnum::WonAutoGame1v1RT},
        {"FFA", AchievementEnum::WonAutoGameFFA},
        {"2v2", AchievementEnum::WonAutoGame2v2},
    };
    for (const auto& [id, achievement] : kSeries) {
        if (autoGameID == id) {
            return achievement;
        }
    }
    return std::nullopt;
}

/// Notes the map of a game won and answers on how many different maps the player has won.
std::int64_t NoteMapWon(Transaction& db, PlayerIDType winner, MapIDType map) {
    db.Execute("INSERT OR IGNORE INTO maps_won (account, map) VALUES (?, ?)", {Id(winner), Id(map)});
    return db.Integer("SELECT COUNT(*) FROM maps_won WHERE account = ?", {Id(winner)}).value_or(0);
}

/// Whether the player won each of their last five finished games of a kind; `kind` joins the table that picks out
/// the games of that kind (`g`) to those played (`p`), with its own arguments.
bool WonFiveInARow(Transaction& db, PlayerIDType player, std::string_view kind, std::vector<SqlValue> arguments) {
    arguments.emplace_back(Id(player));
    Rows rows = db.Query(fmt::format("SELECT m.state FROM games_played p JOIN game_members m ON m.game = p.game AND "
                                     "m.account = p.account {} WHERE p.account = ? ORDER BY p.finished DESC, p.game "
                                     "DESC LIMIT 5",
                                     kind),
                         arguments);
    int won = 0;
    while (rows.executeStep()) {
        if (rows.getColumn(0).getInt() != static_cast<int>(GamePlayerState::Won)) {
            return false;
        }
        ++won;
    }
    return won == 5;
}

/// The achievements that a winner of the game earns by winning it: by how many ranked games they have won, on how
/// many maps, by the kind of game and its sides, and by whom they beat.
std::vector<AchievementEnum> EarnedByWinning(Transaction& db, const HostedGame& game, const GamePlayer& winner,
                                             const std::vector<const GamePlayer*>& humans, const Account& account) {
    std::vector<AchievementEnum> earned;
    const GameSettings& settings = game.Settings();
    const PlayerIDType id = *winner.PlayerID;
    if (settings.RankedGame) {
        const std::int64_t wins =
            db.Integer("SELECT COALESCE(SUM(wins), 0) FROM ranked_results WHERE account = ?", {Id(id)}).value_or(0);
        for (const auto& [needed, achievement] :
             {std::pair{1, AchievementEnum::Win1Game}, std::pair{10, AchievementEnum::Win10Games},
              std::pair{100, AchievementEnum::Win100Games}, std::pair{1000, AchievementEnum::Win1000Games},
              std::pair{10000, AchievementEnum::Win10000Games}}) {
            if (wins >= needed) {
                earned.push_back(achievement);
            }
        }
    }
    const bool teams =
        std::ranges::any_of(Values(game.Game.Players), [](const GamePlayer& seat) { return seat.Team != NoTeam; });
    const int players = PlayersInGame(game);
    if (teams) {
        earned.push_back(AchievementEnum::WinTeamGame);
    } else {
        for (const auto& [needed, achievement] :
             {std::pair{5, AchievementEnum::Win5FFA}, std::pair{10, AchievementEnum::Win10FFA},
              std::pair{15, AchievementEnum::Win15FFA}, std::pair{20, AchievementEnum::Win20FFA},
              std::pair{30, AchievementEnum::Win30FFA}, std::pair{40, AchievementEnum::Win40FFA}}) {
            if (players >= needed) {
                earned.push_back(achievement);
            }
        }
    }
    if (settings.TournamentID) {
        earned.push_back(AchievementEnum::WinTournamentGame);
    }
    const std::int64_t maps = NoteMapWon(db, id, settings.MapID);
    for (const auto& [needed, achievement] :
         {std::pair{10, AchievementEnum::Win10Maps}, std::pair{20, AchievementEnum::Win20Maps},
          std::pair{50, AchievementEnum::Win50Maps}, std::pair{100, AchievementEnum::Win100Maps},
          std::pair{500, AchievementEnum::Win500Maps}}) {
        if (maps >= needed) {
            earned.push_back(achievement);
        }
    }
    if (const std::optional<AchievementEnum> series = AutoGameAchievement(settings.AutoGameID)) {
        earned.push_back(*series);
    }
    std::ranges::copy(EarnedBySides(game, winner), std::back_inserter(earned));
    if (EliminatedOnTheLastTurn(game, winner) >= 3) {
        earned.push_back(AchievementEnum::EliminateAndWin);
    }
    if (OpponentGaveUpAhead(game, winner)) {
        earned.push_back(AchievementEnum::PositionalAdvantage);
    }
    // The first level's template, played by people, won from the seat that the level gives its AI.
    if (settings.TemplateIDUsed == BuiltInTemplate::First && winner.Slot == SlotType(1)) {
        earned.push_back(AchievementEnum::ReverseLevel1);
    }
    if (game.CoinPrize > 0 && !teams) {
        earned.push_back(players == 2 ? AchievementEnum::Win1v1CoinGame : AchievementEnum::WinFFACoinGame);
    }
    if (const auto realTime = db.Integer("SELECT real_time FROM quickmatch_games WHERE game = ?", {Id(game.Game.ID)})) {
        earned.push_back(*realTime != 0 ? AchievementEnum::QuickmatchWinRT : AchievementEnum::QuickmatchWinMD);
        if (WonFiveInARow(db, id, "JOIN quickmatch_games g ON g.game = p.game", {})) {
            earned.push_back(AchievementEnum::Quickmatch5WinsInARow);
        }
    }
    if (settings.LadderID) {
        const auto ladder = static_cast<LadderEnum>(settings.LadderID->GetValue());
        switch (ladder) {
            case LadderEnum::OneVersusOne: earned.push_back(AchievementEnum::Win1v1LadderGame); break;
            case LadderEnum::TwoVersusTwo: earned.push_back(AchievementEnum::Win2v2LadderGame); break;
            case LadderEnum::Seasonal: earned.push_back(AchievementEnum::WinSeasonalLadderGame); break;
            case LadderEnum::RealTime: earned.push_back(AchievementEnum::WinRealTimeLadderGame); break;
            case LadderEnum::ThreeVersusThree: break;
        }
        // A streak counts on one ladder at a time, and only on these three.
        const bool streaks =
            ladder == LadderEnum::OneVersusOne || ladder == LadderEnum::TwoVersusTwo || ladder == LadderEnum::Seasonal;
        if (streaks && WonFiveInARow(db, id, "JOIN ladder_games g ON g.game = p.game AND g.ladder = ?",
                                     {std::int64_t{settings.LadderID->GetValue()}})) {
            earned.push_back(AchievementEnum::Win5LadderGamesInARow);
        }
    }
    // Whom they beat: a player of a level, one they brought to the game or who brought them, one who is viral.
    Accounts accounts(db);
    for (const GamePlayer* loser : humans) {
        if (loser->State == GamePlayerState::Won || (winner.Team != NoTeam && loser->Team == winner.Team)) {
            continue;
        }
        const std::optional<Account> beaten = accounts.Find(*loser->PlayerID);
        if (!beaten) {
            continue;
        }
        for (const auto& [achievement, level] : AchievementList::LevelEnums()) {
            if (level == beaten->Player.Level) {
                earned.push_back(achievement);
            }
        }
        if (beaten->Player.InvitedBy == id) {
            earned.push_back(AchievementEnum::RuthlessTrainer);
        }
        if (account.Player.InvitedBy == beaten->ID()) {
            earned.push_back(AchievementEnum::MasterApprentice);
        }
        if (beaten->Player.Achievements.IsEnabled(AchievementEnum::Viral)) {
            earned.push_back(AchievementEnum::Viral);
        }
    }
    return earned;
}

void AwardAchievements(Transaction& db, const HostedGame& game, const std::vector<const GamePlayer*>& humans) {
    Accounts accounts(db);
    for (const GamePlayer* winner : humans) {
        if (winner->State != GamePlayerState::Won) {
            continue;
        }
        Account account = accounts.Get(*winner->PlayerID);
        bool changed = false;
        for (const AchievementEnum achievement : EarnedByWinning(db, game, *winner, humans, account)) {
            changed |= EarnAchievement(db, account, achievement, game.Game.ID);
        }
        if (changed) {
            accounts.Save(account);
        }
    }
}

/// The prize goes to the accounts that won, in equal shares; what does not divide goes to the first of them.
void PayPrize(Transaction& db, Coins& paid, const HostedGame& game, const std::vector<const GamePlayer*>& humans) {
    if (game.CoinPrize <= 0) {
        return;
    }
    std::vector<PlayerIDType> winners;
    for (const GamePlayer* seat : humans) {
        if (seat->State == GamePlayerState::Won) {
            winners.push_back(*seat->PlayerID);
        }
    }
    if (winners.empty()) {
        return;
    }
    const int share = game.CoinPrize / static_cast<int>(winners.size());
    for (std::size_t i = 0; i < winners.size(); ++i) {
        const int coins = share + (i == 0 ? game.CoinPrize % static_cast<int>(winners.size()) : 0);
        paid.Grant(winners[i], coins, CoinMovement::Victory);
        db.Execute("INSERT INTO game_coins (game, account, coins) VALUES (?, ?, ?)",
                   {Id(game.Game.ID), Id(winners[i]), std::int64_t{coins}});
        // Coins won may bring the winner into the top of the season's coin leaderboard.
        if (const std::optional<int> rank = CoinLeaderboards(db).RankNow(winners[i], TimeZk::UtcNow());
            rank && *rank <= kCoinLeaderboardTop) {
            Accounts accounts(db);
            Account account = accounts.Get(winners[i]);
            if (EarnAchievement(db, account, AchievementEnum::RankedOnCoinLeaderboard, game.Game.ID)) {
                accounts.Save(account);
            }
        }
    }
}

/// A ranked game is filed under its shape: the size of its teams and how many teams played, each player alone
/// being a team of one.
void RecordRanked(Transaction& db, const HostedGame& game, const std::vector<const GamePlayer*>& humans) {
    if (!game.Settings().RankedGame || humans.size() < 2) {
        return;
    }
    Dictionary<TeamIDType, int> teams;
    int alone = 0;
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (ZkUtility::RemovedAtLobby(seat.State)) {
            continue;
        }
        if (seat.Team == NoTeam) {
            ++alone;
        } else {
            ++teams[seat.Team];
        }
    }
    int teamSize = 1;
    for (const int size : Values(teams)) {
        teamSize = std::max(teamSize, size);
    }
    const int numTeams = static_cast<int>(teams.size()) + alone;
    for (const GamePlayer* seat : humans) {
        db.Execute(
            "INSERT INTO ranked_results (account, team_size, teams, games, wins) VALUES (?, ?, ?, 1, ?) "
            "ON CONFLICT (account, team_size, teams) DO UPDATE SET games = games + 1, wins = wins + excluded.wins",
            {Id(*seat->PlayerID), std::int64_t{teamSize}, std::int64_t{numTeams},
             std::int64_t{seat->State == GamePlayerState::Won ? 1 : 0}});
    }
}

/// Each account's finished game, for the statistics of its profile.
/// Once a game played in the fog of the map is over the fog lifts from its history, which is worth going back to.
void TellFogLifted(Transaction& db, const HostedGame& game, const std::vector<const GamePlayer*>& humans) {
    if (game.Settings().FogLevel == GameFogLevel::NoFog) {
        return;
    }
    const std::string subject = fmt::format("The fog game \"{}\" has finished", game.Settings().Name);
    const nlohmann::ordered_json data = {
        {"GameID", game.Game.ID.GetValue()},
        {"Body", "The fog has lifted: every turn of the game can now be watched in full."},
        {"Url", fmt::format("/MultiPlayer?GameID={}", game.Game.ID.GetValue())},
        {"UrlText", "View the game"}};
    for (const GamePlayer* seat : humans) {
        LeaveNotice(db, *seat->PlayerID, NotificationType::GetByID("FogGameFinish"), subject, data);
    }
}

void RecordPlayed(Transaction& db, const HostedGame& game, const std::vector<const GamePlayer*>& humans) {
    for (const GamePlayer* seat : humans) {
        const bool booted = seat->TimesBooted > 0 || seat->State == GamePlayerState::Booted;
        db.Execute(
            "INSERT OR IGNORE INTO games_played (account, game, real_time, booted, finished) VALUES (?, ?, ?, ?, ?)",
            {Id(*seat->PlayerID), Id(game.Game.ID), std::int64_t{game.Settings().RealTimeGame ? 1 : 0},
             std::int64_t{booted ? 1 : 0}, Ticks(TimeZk::UtcNow())});
    }
}

}  // namespace

void SettleGameEnd(Transaction& db, Coins& coins, const HostedGame& game) {
    if (game.Game.State != GameState::Finished) {
        return;
    }
    if (db.Execute("INSERT OR IGNORE INTO game_results (game, settled) VALUES (?, ?)",
                   {Id(game.Game.ID), Ticks(TimeZk::UtcNow())}) == 0) {
        return;
    }
    const std::vector<const GamePlayer*> humans = HumansWhoPlayed(game);
    AwardPoints(db, game, humans);
    PayPrize(db, coins, game, humans);
    RecordRanked(db, game, humans);
    RecordPlayed(db, game, humans);
    SettleQuickmatchGame(db, game, humans);
    Ladders(db).RecordGame(game, humans);
    AwardAchievements(db, game, humans);
    TellFogLifted(db, game, humans);
}

namespace {

/// What a player holds as a turn ends: armies in all, the largest stack, and territories of 40 or more.
struct TurnHolding {
    std::int64_t Armies = 0;
    int Largest = 0;
    int Territories = 0;
    int Dense = 0;
};

Dictionary<PlayerIDType, TurnHolding> TurnHoldingsIn(const GameStanding& standing) {
    Dictionary<PlayerIDType, TurnHolding> held;
    for (const TerritoryStanding& territory : Values(standing.Territories)) {
        if (territory.IsNeutral() || territory.NumArmies.Fogged()) {
            continue;
        }
        TurnHolding& holding = held[territory.OwnerPlayerID];
        const int armies = territory.NumArmies.ArmiesOrZero();
        holding.Armies += armies;
        holding.Largest = std::max(holding.Largest, armies);
        ++holding.Territories;
        holding.Dense += armies >= 40 ? 1 : 0;
    }
    return held;
}

HashSet<AchievementEnum> EarnedByTurnHolding(const TurnHolding& holding) {
    HashSet<AchievementEnum> earned;
    for (const auto& [needed, total, stack] :
         {std::tuple{100, AchievementEnum::Armies100, AchievementEnum::StackOf100},
          std::tuple{200, AchievementEnum::Armies200, AchievementEnum::StackOf200},
          std::tuple{1000, AchievementEnum::Armies1000, AchievementEnum::StackOf1000}}) {
        if (holding.Armies >= needed) {
            earned.insert(total);
        }
        if (holding.Largest >= needed) {
            earned.insert(stack);
        }
    }
    if (holding.Territories >= 10 && holding.Dense * 5 >= holding.Territories * 4) {
        earned.insert(AchievementEnum::Dense);
    }
    return earned;
}

/// A gift of a territory of at least 30 armies, in a team game, to an AI of another team.
bool GiftsAStackToTheOtherSidesAI(const HostedGame& game, const GameOrderPlayCardGift& gift) {
    const auto giver = game.Game.Players.find(gift.PlayerID);
    const auto taker = game.Game.Players.find(gift.GiftTo);
    const auto given = game.PreviousTurnStanding->Territories.find(gift.TerritoryID);
    return giver != game.Game.Players.end() && taker != game.Game.Players.end() &&
           given != game.PreviousTurnStanding->Territories.end() && giver->second.Team != NoTeam &&
           taker->second.Team != NoTeam && giver->second.Team != taker->second.Team && taker->second.IsAI() &&
           given->second.NumArmies.ArmiesOrZero() >= 30;
}

/// The most moves of one army each that a player made before an attack of at least ten armies of theirs.
Dictionary<PlayerIDType, int> DelayingMoves(const GameTurn& turn) {
    Dictionary<PlayerIDType, int> ones;
    Dictionary<PlayerIDType, int> delayed;
    for (const std::shared_ptr<GameOrder>& order : turn.Orders) {
        const auto* move = dynamic_cast<const GameOrderAttackTransfer*>(order.get());
        const GameOrderAttackTransferResult* result = move ? move->Result() : nullptr;
        if (!result || result->ActualArmies.Fogged()) {
            continue;
        }
        const int armies = result->ActualArmies.NumArmies();
        if (armies == 1) {
            ++ones[move->PlayerID];
        } else if (result->IsAttack && armies >= 10) {
            delayed[move->PlayerID] = std::max(delayed[move->PlayerID], ones[move->PlayerID]);
        }
    }
    return delayed;
}

/// What cards earn by what came after them in the turn: an emergency blockade or an airlift into a territory that
/// an enemy stack then ran into, failing and losing at least 50 armies; and a territory blockaded or gifted that its
/// player took back, capturing nothing else that turn, for new card pieces.
void AddEarnedByCardsAndWhatFollowed(const GameTurn& turn,
                                     const std::function<bool(PlayerIDType, PlayerIDType)>& opponents,
                                     Dictionary<PlayerIDType, HashSet<AchievementEnum>>& earned) {
    Dictionary<TerritoryIDType, PlayerIDType> blockaded;
    Dictionary<TerritoryIDType, PlayerIDType> airlifted;
    Dictionary<PlayerIDType, HashSet<TerritoryIDType>> blockadedBy;
    Dictionary<PlayerIDType, HashSet<TerritoryIDType>> giftedBy;
    Dictionary<PlayerIDType, std::vector<TerritoryIDType>> captured;
    const auto ranInto = [&](const Dictionary<TerritoryIDType, PlayerIDType>& played, TerritoryIDType to,
                             PlayerIDType attacker, AchievementEnum achievement) {
        if (const auto found = played.find(to); found != played.end() && opponents(found->second, attacker)) {
            earned[found->second].insert(achievement);
        }
    };
    for (const std::shared_ptr<GameOrder>& order : turn.Orders) {
        if (const auto* abandon = dynamic_cast<const GameOrderPlayCardAbandon*>(order.get())) {
            blockaded[abandon->TargetTerritoryID] = abandon->PlayerID;
            blockadedBy[abandon->PlayerID].insert(abandon->TargetTerritoryID);
        } else if (const auto* airlift = dynamic_cast<const GameOrderPlayCardAirlift*>(order.get())) {
            airlifted[airlift->ToTerritoryID] = airlift->PlayerID;
        } else if (const auto* gift = dynamic_cast<const GameOrderPlayCardGift*>(order.get())) {
            giftedBy[gift->PlayerID].insert(gift->TerritoryID);
        } else if (const auto* move = dynamic_cast<const GameOrderAttackTransfer*>(order.get())) {
            const GameOrderAttackTransferResult* result = move->Result();
            if (!result || !result->IsAttack) {
                continue;
            }
            if (result->IsSuccessful) {
                captured[move->PlayerID].push_back(move->To);
            } else if (result->AttackingArmiesKilled.ArmiesOrZero() >= 50) {
                ranInto(blockaded, move->To, move->PlayerID, AchievementEnum::AbandonCard);
                ranInto(airlifted, move->To, move->PlayerID, AchievementEnum::AirliftCard);
            }
        }
    }
    for (const auto& [player, taken] : captured) {
        if (taken.size() != 1) {
            continue;
        }
        if (blockadedBy[player].contains(taken.front())) {
            earned[player].insert(AchievementEnum::RecycleAbandonCard);
        }
        if (giftedBy[player].contains(taken.front())) {
            earned[player].insert(AchievementEnum::RecycleGiftCard);
        }
    }
}

/// What the cards played in the turn just played earn: a diplomacy card between two opponents, spies on every
/// opponent of at least four in a fogged game, and a territory card that left its player with nothing.
void AddEarnedByTheTurnsCards(const HostedGame& game, const GameTurn& turn,
                              Dictionary<PlayerIDType, HashSet<AchievementEnum>>& earned) {
    HashSet<PlayerIDType> held;
    for (const TerritoryStanding& territory : Values(game.PreviousTurnStanding->Territories)) {
        if (!territory.IsNeutral()) {
            held.insert(territory.OwnerPlayerID);
        }
    }
    const auto opponents = [&](PlayerIDType id, PlayerIDType other) {
        const auto seat = game.Game.Players.find(id);
        const auto otherSeat = game.Game.Players.find(other);
        return id != other && seat != game.Game.Players.end() && otherSeat != game.Game.Players.end() &&
               !seat->second.IsTeammate(otherSeat->second.Team);
    };
    Dictionary<PlayerIDType, HashSet<PlayerIDType>> spiedOn;
    for (const std::shared_ptr<GameOrder>& order : turn.Orders) {
        if (const auto* diplomacy = dynamic_cast<const GameOrderPlayCardDiplomacy*>(order.get())) {
            if (opponents(diplomacy->PlayerID, diplomacy->PlayerOne) &&
                opponents(diplomacy->PlayerID, diplomacy->PlayerTwo) && diplomacy->PlayerOne != diplomacy->PlayerTwo) {
                earned[diplomacy->PlayerID].insert(AchievementEnum::DiplomacyOpponents);
            }
        } else if (const auto* spy = dynamic_cast<const GameOrderPlayCardSpy*>(order.get())) {
            spiedOn[spy->PlayerID].insert(spy->TargetPlayerID);
        }
        if (const auto* gift = dynamic_cast<const GameOrderPlayCardGift*>(order.get());
            gift && GiftsAStackToTheOtherSidesAI(game, *gift)) {
            earned[gift->PlayerID].insert(AchievementEnum::AIExploitment);
        }
        if (dynamic_cast<const GameOrderPlayCardAbandon*>(order.get()) ||
            dynamic_cast<const GameOrderPlayCardBlockade*>(order.get()) ||
            dynamic_cast<const GameOrderPlayCardGift*>(order.get())) {
            const auto seat = game.Game.Players.find(order->PlayerID);
            if (seat != game.Game.Players.end() && seat->second.State == GamePlayerState::Eliminated &&
                held.contains(order->PlayerID)) {
                earned[order->PlayerID].insert(AchievementEnum::EliminateSelf);
            }
        }
    }
    AddEarnedByCardsAndWhatFollowed(turn, opponents, earned);
    if (game.Settings().FogLevel == GameFogLevel::NoFog) {
        return;
    }
    for (const auto& [spier, targets] : spiedOn) {
        const auto unspied = std::ranges::count_if(
            held, [&](PlayerIDType other) { return opponents(spier, other) && !targets.contains(other); });
        const auto all = std::ranges::count_if(held, [&](PlayerIDType other) { return opponents(spier, other); });
        if (all >= 4 && unspied == 0) {
            earned[spier].insert(AchievementEnum::SpyMaster);
        }
    }
}

/// What the orders of the turn just played earn: a territory of one, two or three armies taken with exactly as
/// many at the standard kill rates, an attack of 100 or 200 armies that its defender held off, moves of one army
/// that delay a large attack, and the cards.
Dictionary<PlayerIDType, HashSet<AchievementEnum>> EarnedByTheTurnsOrders(const HostedGame& game) {
    Dictionary<PlayerIDType, HashSet<AchievementEnum>> earned;
    if (game.Turns.empty() || !game.Turns.back() || !game.PreviousTurnStanding) {
        return earned;
    }
    const GameSettings& settings = game.Settings();
    const bool standardKills = settings.OffenseKillRate == GameSettingsBase::DefaultOffensiveKillRatio &&
                               settings.DefenseKillRate == GameSettingsBase::DefaultDefensiveKillRatio;
    for (const std::shared_ptr<GameOrder>& order : game.Turns.back()->Orders) {
        const auto* move = dynamic_cast<const GameOrderAttackTransfer*>(order.get());
        const GameOrderAttackTransferResult* result = move ? move->Result() : nullptr;
        if (!result || !result->IsAttack || result->ActualArmies.Fogged() || result->ActualArmies.HasSpecialUnits()) {
            continue;
        }
        const int attackers = result->ActualArmies.NumArmies();
        if (result->IsSuccessful && standardKills) {
            for (const auto& [armies, achievement] :
                 {std::pair{1, AchievementEnum::TakeA1With1}, std::pair{2, AchievementEnum::TakeA2With2},
                  std::pair{3, AchievementEnum::TakeA3With3}}) {
                if (attackers == armies && result->DefendingArmiesKilled.ArmiesOrZero() == armies) {
                    earned[move->PlayerID].insert(achievement);
                }
            }
        }
        const auto defended = game.PreviousTurnStanding->Territories.find(move->To);
        if (!result->IsSuccessful && defended != game.PreviousTurnStanding->Territories.end() &&
            !defended->second.IsNeutral() && defended->second.OwnerPlayerID != move->PlayerID) {
            for (const auto& [armies, achievement] : {std::pair{100, AchievementEnum::ResistedAttackOf100},
                                                      std::pair{200, AchievementEnum::ResistedAttackOf200}}) {
                if (attackers >= armies) {
                    earned[defended->second.OwnerPlayerID].insert(achievement);
                }
            }
        }
    }
    for (const auto& [player, delaying] : DelayingMoves(*game.Turns.back())) {
        for (const auto& [needed, achievement] :
             {std::pair{5, AchievementEnum::Delay5Moves}, std::pair{10, AchievementEnum::Delay10Moves},
              std::pair{15, AchievementEnum::Delay15Moves}}) {
            if (delaying >= needed) {
                earned[player].insert(achievement);
            }
        }
    }
    AddEarnedByTheTurnsCards(game, *game.Turns.back(), earned);
    for (const auto& [player, tactics] : EarnedByTheTurnsTactics(game, *game.Turns.back(), settings.OffenseKillRate)) {
        earned[player].insert(tactics.begin(), tactics.end());
    }
    return earned;
}

/// How many turns in a row a peaceful nation goes without attacking.
constexpr int kPeacefulNationTurns = 5;

bool PlayerAttackedIn(const GameTurn& turn, PlayerIDType player) {
    return std::ranges::any_of(turn.Orders, [&](const std::shared_ptr<GameOrder>& order) {
        const auto* move = dynamic_cast<const GameOrderAttackTransfer*>(order.get());
        const GameOrderAttackTransferResult* result = move ? move->Result() : nullptr;
        return move && move->PlayerID == player &&
               ((result && result->IsAttack) || move->AttackTransfer == AttackTransferEnum::Attack);
    });
}

/// The turns before the last one that make up a peaceful nation's span, from the game where it holds them and
/// from the store where it does not: a game is usually loaded with its last turn alone.
std::vector<GameTurnPtr> TurnsBeforeTheLast(Transaction& db, const HostedGame& game, int count) {
    const int last = static_cast<int>(game.Turns.size()) - 1;
    std::vector<GameTurnPtr> turns(game.Turns.end() - 1 - count, game.Turns.end() - 1);
    if (std::ranges::all_of(turns, [](const GameTurnPtr& turn) { return turn != nullptr; })) {
        return turns;
    }
    Rows rows = db.Query("SELECT number, turn, version FROM game_turns WHERE game = ? AND number >= ? AND number < ?",
                         {Id(game.Game.ID), std::int64_t{last - count}, std::int64_t{last}});
    while (rows.executeStep()) {
        const Column blob = rows.getColumn(1);
        const auto* bytes = static_cast<const std::uint8_t*>(blob.getBlob());
        turns[static_cast<std::size_t>(rows.getColumn(0).getInt64() - (last - count))] =
            std::make_shared<const GameTurn>(
                FromStored<GameTurn>(db, Bytes(bytes, bytes + blob.getBytes()), rows.getColumn(2)));
    }
    return turns;
}

/// The human players still in the game who attacked in none of its last five turns. Earlier turns are read only
/// for those who did not attack in the last and have not earned it yet, and once for all of them. The accounts that
/// it reads are left in `read`, for the awards that follow in the same write.
HashSet<PlayerIDType> PeacefulNations(Transaction& db, const HostedGame& game,
                                      const std::vector<const GamePlayer*>& humans,
                                      std::map<PlayerIDType, Account>& read) {
    HashSet<PlayerIDType> peaceful;
    if (std::ssize(game.Turns) < kPeacefulNationTurns || !game.Turns.back()) {
        return peaceful;
    }
    Accounts accounts(db);
    for (const GamePlayer* seat : humans) {
        if (seat->State != GamePlayerState::Playing || PlayerAttackedIn(*game.Turns.back(), *seat->PlayerID)) {
            continue;
        }
        const Account& account = read.try_emplace(*seat->PlayerID, accounts.Get(*seat->PlayerID)).first->second;
        if (!account.Player.Achievements.IsEnabled(AchievementEnum::PeacefulNation)) {
            peaceful.insert(*seat->PlayerID);
        }
    }
    if (peaceful.empty()) {
        return peaceful;
    }
    for (const GameTurnPtr& turn : TurnsBeforeTheLast(db, game, kPeacefulNationTurns - 1)) {
        SharedUtility::RemoveWhere(peaceful,
                                   [&](PlayerIDType player) { return !turn || PlayerAttackedIn(*turn, player); });
    }
    return peaceful;
}

}  // namespace

/// Only what the turn has newly reached is looked at, so that a player who holds as much turn after turn costs
/// nothing: what the turn before reached was awarded then.
void AwardTurnAchievements(Transaction& db, const HostedGame& game) {
    if (!game.LatestTurnStanding) {
        return;
    }
    const Dictionary<PlayerIDType, TurnHolding> now = TurnHoldingsIn(*game.LatestTurnStanding);
    const Dictionary<PlayerIDType, TurnHolding> before = game.PreviousTurnStanding
                                                             ? TurnHoldingsIn(*game.PreviousTurnStanding)
                                                             : Dictionary<PlayerIDType, TurnHolding>();
    const Dictionary<PlayerIDType, HashSet<AchievementEnum>> byMoves = EarnedByTheTurnsOrders(game);
    const std::vector<const GamePlayer*> humans = HumansWhoPlayed(game);
    // Each account is read once: each seat's is saved, if at all, once its own awards are made.
    std::map<PlayerIDType, Account> read;
    const HashSet<PlayerIDType> peaceful = PeacefulNations(db, game, humans, read);
    Accounts accounts(db);
    for (const GamePlayer* seat : humans) {
        HashSet<AchievementEnum> earned;
        if (const auto found = now.find(*seat->PlayerID);
            seat->State == GamePlayerState::Playing && found != now.end()) {
            earned = EarnedByTurnHolding(found->second);
            if (const auto had = before.find(*seat->PlayerID); had != before.end()) {
                for (const AchievementEnum reached : EarnedByTurnHolding(had->second)) {
                    earned.erase(reached);
                }
            }
        }
        if (const auto moved = byMoves.find(*seat->PlayerID); moved != byMoves.end()) {
            earned.insert(moved->second.begin(), moved->second.end());
        }
        if (peaceful.contains(*seat->PlayerID)) {
            earned.insert(AchievementEnum::PeacefulNation);
        }
        if (earned.empty()) {
            continue;
        }
        const auto wasRead = read.find(*seat->PlayerID);
        Account account = wasRead != read.end() ? std::move(wasRead->second) : accounts.Get(*seat->PlayerID);
        bool changed = false;
        for (const AchievementEnum achievement : earned) {
            changed |= EarnAchievement(db, account, achievement, game.Game.ID);
        }
        if (changed) {
            accounts.Save(account);
        }
    }
}

void NoteBroughtBy(Transaction& db, PlayerIDType invited, PlayerIDType inviter) {
    Accounts accounts(db);
    Account account = accounts.Get(invited);
    if (invited == inviter || account.Player.InvitedBy) {
        return;
    }
    std::optional<Account> host = accounts.Find(inviter);
    if (!host || host->Deleted) {
        return;
    }
    account.Player.InvitedBy = inviter;
    accounts.Save(account);
    db.Execute("INSERT OR IGNORE INTO players_brought (inviter, invited) VALUES (?, ?)", {Id(inviter), Id(invited)});
    const std::int64_t brought =
        db.Integer("SELECT COUNT(*) FROM players_brought WHERE inviter = ?", {Id(inviter)}).value_or(0);
    bool changed = false;
    for (const auto& [needed, achievement] :
         {std::pair{5, AchievementEnum::Invited5Friends}, std::pair{15, AchievementEnum::Invited15Friends}}) {
        if (brought >= needed) {
            changed |= EarnAchievement(db, *host, achievement, std::nullopt);
        }
    }
    if (changed) {
        accounts.Save(*host);
    }
}

bool EarnAchievement(Transaction& db, Account& account, AchievementEnum achievement, std::optional<GameIDType> game) {
    if (!account.Player.Achievements.Enable(achievement)) {
        return false;
    }
    const Achievement* row = AchievementList::TryFromEnum(achievement);
    if (!row) {
        return true;
    }
    // A trophy gives no points, and its award is kept and told all the same: the notice is how its player learns of it.
    const int points = PointsOfReward(row->RewardCategory);
    const DateTime now = TimeZk::UtcNow();
    PointsAwarded award{.Date = now,
                        .GameID = game,
                        .Metadata = {PointsAwardedMetadataAchievement{.Achievement = achievement}},
                        .NumPoints = points,
                        .PlayerID = account.ID()};
    db.Execute("INSERT INTO points_awarded (account, game, points, award, at) VALUES (?, ?, ?, x'', ?)",
               {Id(award.PlayerID), game ? SqlValue(Id(*game)) : SqlValue(nullptr), std::int64_t{points}, Ticks(now)});
    award.ID = db.LastInsertRowID();
    const StoredRecord stored = Stored(db, award);
    db.Execute("UPDATE points_awarded SET award = ?, version = ? WHERE id = ?",
               {stored.Record, stored.Version, award.ID});
    AddPoints(db, account, award);
    return true;
}

bool TakeBackTrophy(Transaction& db, Account& account, AchievementEnum trophy) {
    const Achievement* row = AchievementList::TryFromEnum(trophy);
    Assert::Fatal(row && row->IsTrophy(), "Only a trophy is taken back, not {}", ToString(trophy));
    if (!account.Player.Achievements.Disable(trophy)) {
        return false;
    }
    ForgetAchievementToasts(db, account.ID(), trophy);
    return true;
}

EndGameWindowData EndOfGameFor(Transaction& db, GameIDType game, PlayerIDType reader) {
    EndGameWindowData data;
    Rows awards = db.Query("SELECT award, version FROM points_awarded WHERE game = ? AND account = ? ORDER BY id",
                           {Id(game), Id(reader)});
    while (awards.executeStep()) {
        data.PointsEarned.push_back(FromStored<PointsAwarded>(db, awards.getColumn(0).getSpan(), awards.getColumn(1)));
    }
    data.CoinsEarned = SaturateToInt(
        db.Integer("SELECT coins FROM game_coins WHERE game = ? AND account = ?", {Id(game), Id(reader)}).value_or(0));
    data.CanSpinWheel = Accounts(db).Get(reader).Player.CanSpinWheel;
    AddQuickmatchEndOfGame(db, game, reader, data);
    return data;
}

namespace {

// What a profile reads of the games played; `ReadPlayStatisticsAhead` sends them ahead.
constexpr std::string_view kPlayTotalsSql =
    "SELECT COUNT(*), COALESCE(SUM(real_time), 0), COALESCE(SUM(booted), 0), "
    "(SELECT COUNT(*) FROM (SELECT booted FROM games_played WHERE account = ? ORDER BY finished DESC LIMIT ?)), "
    "(SELECT COALESCE(SUM(booted), 0) FROM (SELECT booted FROM games_played WHERE account = ? ORDER BY finished "
    "DESC LIMIT ?)) FROM games_played WHERE account = ?";
constexpr std::string_view kQuickmatchRatingsSql =
    "SELECT category, rating FROM quickmatch_ratings WHERE account = ? ORDER BY category";
constexpr std::string_view kRankedResultsSql =
    "SELECT team_size, teams, wins, games FROM ranked_results WHERE account = ? ORDER BY team_size, teams";

std::vector<SqlValue> PlayTotalsValues(PlayerIDType player) {
    return {Id(player), std::int64_t{kBootsCounted}, Id(player), std::int64_t{kBootsCounted}, Id(player)};
}

}  // namespace

void ReadPlayStatisticsAhead(Transaction& db, PlayerIDType player) {
    db.Ahead(kPlayTotalsSql, PlayTotalsValues(player));
    db.Ahead(kQuickmatchRatingsSql, {Id(player)});
    db.Ahead(kRankedResultsSql, {Id(player)});
}

void AddPlayStatistics(Transaction& db, PlayerIDType player, FullProfileData& profile) {
    // The totals, and the boots of the last games, in one statement.
    Rows totals = db.Query(kPlayTotalsSql, PlayTotalsValues(player));
    totals.executeStep();
    profile.NumberOfMPGames = totals.getColumn(0).getInt();
    profile.NumberOfRealTimeGamesCompleted = totals.getColumn(1).getInt();
    profile.TimesBooted = totals.getColumn(2).getInt();
    const int counted = totals.getColumn(3).getInt();
    // In hundredths of a percent, rounded half away from zero.
    profile.BootPercentageInt =
        counted == 0 ? 0 : RoundHalfAway(10'000.0 * totals.getColumn(4).getDouble() / static_cast<double>(counted));
    Rows ratings = db.Query(kQuickmatchRatingsSql, {Id(player)});
    while (ratings.executeStep()) {
        if (!profile.QuickmatchRatingsOpt) {
            profile.QuickmatchRatingsOpt.emplace();
        }
        (*profile.QuickmatchRatingsOpt)[ratings.getColumn(0).getString()] = ratings.getColumn(1).getDouble();
    }
}

std::string RankedRecordJson(Transaction& db, PlayerIDType player) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    Rows found = db.Query(kRankedResultsSql, {Id(player)});
    while (found.executeStep()) {
        rows.push_back({{"TeamSize", found.getColumn(0).getInt()},
                        {"NumTeams", found.getColumn(1).getInt()},
                        {"Wins", found.getColumn(2).getInt()},
                        {"Games", found.getColumn(3).getInt()}});
    }
    return rows.dump();
}

void MarkBootedForSurrenderTutorial(Transaction& db, HostedGame& game) {
    Accounts accounts(db);
    for (const auto& [player, logicalTurn] : std::exchange(game.NewlyBooted, {})) {
        std::optional<Account> found = accounts.Find(player);
        if (!found) {
            continue;
        }
        Account& account = *found;
        FullProfileData played;
        AddPlayStatistics(db, player, played);
        account.Player.PendingSurrenderTutorial = nlohmann::ordered_json{
            {"logturns", logicalTurn},
            {"rt", game.Settings().RealTimeGame},
            {"BootPercentage", RoundHalfAway(played.BootPercentageInt / 100.0)},
            {"TimesBooted", played.TimesBooted}}.dump();
        accounts.Save(account);
    }
}

}  // namespace quorvel::server
