#include "server/quickmatch/quickmatch_results.hpp"

#include <algorithm>

#include "server/accounts/accounts.hpp"
#include "server/accounts/toasts.hpp"
#include "server/games/end/game_results.hpp"
#include "server/quickmatch/quickmatch_service.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"

namespace quorvel::server {
namespace {

/// A global rating of each hundred up to a thousand, as far as play has taken it, earns an achievement; the
/// achievements run in that order. Counting the estimate itself would award all ten on the first game, since
/// everyone starts above them.
void EarnRatingAchievements(Transaction& db, PlayerIDType player,
                            const Dictionary<std::string, TrueSkillRating>& ratings) {
    const auto global = ratings.find(std::string(QuickmatchRatingCategory::Global));
    if (global == ratings.end()) {
        return;
    }
    Accounts accounts(db);
    Account account = accounts.Get(player);
    bool changed = false;
    const double played = PlayedRating(global->second);
    for (int hundreds = 1; hundreds <= 10 && played >= 100.0 * hundreds; ++hundreds) {
        const auto achievement =
            static_cast<AchievementEnum>(static_cast<int>(AchievementEnum::QuickmatchGlobalRate100) + hundreds - 1);
        changed |= EarnAchievement(db, account, achievement, std::nullopt);
    }
    if (changed) {
        accounts.Save(account);
    }
}

std::optional<QuickmatchPlayerSettings> Record(Transaction& db, PlayerIDType player) {
    Rows rows = db.Query("SELECT record, version FROM quickmatch_players WHERE account = ?", {Id(player)});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    return FromStored<QuickmatchPlayerSettings>(db, rows.getColumn(0).getSpan(), rows.getColumn(1));
}

int Reached(int wins, int most, int (*needed)(int)) {
    int reached = 0;
    while (reached < most && needed(reached + 1) <= wins) {
        ++reached;
    }
    return reached;
}

/// The categories of one player in the game: everyone's, the pace's, the shape's, the template's and the country's.
std::vector<std::string> CategoriesOf(const HostedGame& game, TemplateIDType templateID, bool teams, int numPlayers,
                                      const Account& account) {
    std::vector<std::string> categories{std::string(QuickmatchRatingCategory::Global),
                                        std::string(game.Settings().RealTimeGame ? QuickmatchRatingCategory::RealTime
                                                                                 : QuickmatchRatingCategory::MultiDay),
                                        std::string(teams             ? QuickmatchRatingCategory::Team
                                                    : numPlayers == 2 ? QuickmatchRatingCategory::OnevOne
                                                                      : QuickmatchRatingCategory::FFA),
                                        QuickmatchRatingCategory::Template(templateID)};
    if (account.Player.Country && !account.Player.Country->empty()) {
        categories.push_back("Country " + *account.Player.Country);
    }
    return categories;
}

}  // namespace

void SettleQuickmatchGame(Transaction& db, const HostedGame& game, const std::vector<const GamePlayer*>& humans) {
    const std::optional<std::int64_t> templateRow =
        db.Integer("SELECT template FROM quickmatch_games WHERE game = ?", {Id(game.Game.ID)});
    if (!templateRow || humans.size() < 2) {
        return;
    }
    const TemplateIDType templateID(static_cast<int>(*templateRow));
    const bool teams = std::ranges::any_of(humans, [](const GamePlayer* seat) { return seat->Team != NoTeam; });
    Accounts accounts(db);

    struct Seat {
        const GamePlayer* Player;
        Account Of;
        QuickmatchPlayerSettings Settings;
        Dictionary<std::string, TrueSkillRating> Ratings;
        std::vector<std::string> Categories;
    };
    std::vector<Seat> seats;
    for (const GamePlayer* seat : humans) {
        std::optional<QuickmatchPlayerSettings> settings = Record(db, *seat->PlayerID);
        if (!settings) {
            continue;
        }
        Account account = accounts.Get(*seat->PlayerID);
        std::vector<std::string> categories =
            CategoriesOf(game, templateID, teams, static_cast<int>(humans.size()), account);
        Dictionary<std::string, TrueSkillRating> ratings = settings->RatingsDict();
        seats.push_back({seat, std::move(account), std::move(*settings), std::move(ratings), std::move(categories)});
    }

    // Every rating moves from the ratings before the game, whatever order the seats are settled in.
    const auto before = [&](const Seat& seat, const std::string& category) {
        const auto found = seat.Ratings.find(category);
        return found == seat.Ratings.end() ? StartingRating() : found->second;
    };
    std::vector<Dictionary<std::string, TrueSkillRating>> after(seats.size());
    for (std::size_t at = 0; at < seats.size(); ++at) {
        const Seat& seat = seats[at];
        const double score = seat.Player->State == GamePlayerState::Won ? 1 : 0;
        for (const std::string& category : seat.Categories) {
            double sum = 0;
            int opponents = 0;
            for (const Seat& other : seats) {
                const bool sameSide =
                    &other == &seat || (seat.Player->Team != NoTeam && other.Player->Team == seat.Player->Team);
                if (!sameSide) {
                    sum += before(other, category).Mean;
                    ++opponents;
                }
            }
            const double opponentsMean = opponents == 0 ? before(seat, category).Mean : sum / opponents;
            after[at][category] = RatedAfterGame(before(seat, category), opponentsMean, score);
        }
    }
    for (std::size_t at = 0; at < seats.size(); ++at) {
        Seat& seat = seats[at];
        for (const auto& [category, rating] : after[at]) {
            const double change = rating.Rating - before(seat, category).Rating;
            seat.Ratings[category] = rating;
            db.Execute(
                "INSERT INTO quickmatch_ratings (account, category, rating) VALUES (?, ?, ?) ON CONFLICT (account, "
                "category) DO UPDATE SET rating = excluded.rating",
                {Id(seat.Of.ID()), category, rating.Rating});
            db.Execute(
                "INSERT OR REPLACE INTO quickmatch_rating_changes (game, account, category, change) VALUES (?, ?, ?, "
                "?)",
                {Id(game.Game.ID), Id(seat.Of.ID()), category, change});
        }
        seat.Settings.SetRatingsDict(seat.Ratings);
        if (seat.Player->State == GamePlayerState::Won &&
            seat.Settings.CachedNumWins < std::numeric_limits<int>::max()) {
            ++seat.Settings.CachedNumWins;
        }
        const int wins = seat.Settings.CachedNumWins;
        const int rankBefore = seat.Settings.TemplateRankUnlocked;
        seat.Settings.TemplateRankUnlocked =
            std::max(rankBefore, Reached(wins, Quickmatch::MaxTemplateRank, Quickmatch::NumWinsToUnlockRank));
        if (seat.Settings.TemplateRankUnlocked > rankBefore) {
            // The player is told of the templates of the ranks just reached, which the next look at the settings
            // turns on.
            ToastDataTemplateUnlocked unlocked;
            Rows reached =
                db.Query("SELECT template FROM quickmatch_templates WHERE rank > ? AND rank <= ? ORDER BY rank",
                         {std::int64_t{rankBefore}, std::int64_t{seat.Settings.TemplateRankUnlocked}});
            while (reached.executeStep()) {
                unlocked.TemplateIDs.emplace_back(reached.getColumn(0).getInt());
            }
            if (!unlocked.TemplateIDs.empty()) {
                AddToast(db, seat.Of.ID(), game.Game.ID, unlocked);
            }
        }
        seat.Settings.VotesUnlocked =
            std::max(seat.Settings.VotesUnlocked, Reached(wins, Quickmatch::MaxVotes, Quickmatch::NumWinsToUnlockVote));
        EarnRatingAchievements(db, seat.Of.ID(), seat.Ratings);
        const StoredRecord stored = Stored(db, seat.Settings);
        db.Execute("UPDATE quickmatch_players SET record = ?, version = ? WHERE account = ?",
                   {stored.Record, stored.Version, Id(seat.Of.ID())});
    }
}

void AddQuickmatchEndOfGame(Transaction& db, GameIDType game, PlayerIDType reader, EndGameWindowData& data) {
    if (!db.Integer("SELECT 1 FROM quickmatch_games WHERE game = ?", {Id(game)})) {
        return;
    }
    Rows changes =
        db.Query("SELECT category, change FROM quickmatch_rating_changes WHERE game = ? AND account = ? ORDER BY rowid",
                 {Id(game), Id(reader)});
    Dictionary<std::string, double> byCategory;
    while (changes.executeStep()) {
        byCategory[changes.getColumn(0).getString()] = changes.getColumn(1).getDouble();
    }
    if (!byCategory.empty()) {
        data.QuickmatchRatingChangesOpt = std::move(byCategory);
    }
    const std::optional<QuickmatchPlayerSettings> settings = Record(db, reader);
    if (!settings) {
        return;
    }
    data.QuickmatchWins = settings->CachedNumWins;
    if (settings->TemplateRankUnlocked < Quickmatch::MaxTemplateRank) {
        data.QuickmatchWinsToNextTemplate =
            Quickmatch::NumWinsToUnlockRank(settings->TemplateRankUnlocked + 1) - settings->CachedNumWins;
    }
    data.NumQuickmatchVotes = settings->VotesUnlocked;
    data.NumSpentQuickmatchVotes = static_cast<int>(
        db.Integer("SELECT COALESCE(SUM(votes), 0) FROM quickmatch_votes WHERE account = ?", {Id(reader)}).value_or(0));
}

}  // namespace quorvel::server
