/*
 * Answers the requests about single-player levels: recording results, moving a device's results to
 * the server, skipping, liking, listing levels and showing one in detail. AddLevelHandlers binds
 * each message to its function, which checks the input, reads and writes through the caller's
 * transaction and returns the reply. A player's results on a level are one LevelResults record,
 * which the writing functions load through LevelProgress, change and save. RecordSPE depends on
 * order: it takes the level's stats before saving and awards achievements after. Queries over
 * public levels share the table text from PublicLevels.
 */
#include "server/levels/level_handlers.hpp"

#include <algorithm>
#include <ranges>

#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/accounts/notices.hpp"
#include "server/accounts/toasts.hpp"
#include "server/games/end/game_results.hpp"
#include "server/levels/community_levels.hpp"
#include "server/levels/level_progress.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/levels/level_results_xml.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"

// A player's results on the levels, and the community's levels as lists and pages show them.

namespace quorvel::server {
namespace {

/// More levels than anyone asks for at once.
constexpr std::size_t kMostLevelsAsked = 1000;
// Serves both as the largest page GetLevels accepts and as the cap on the lists of the caller's
// own levels.
constexpr int kMostLevelsListed = 100;
constexpr int kMostTurns = 100'000;
/// Wins are counted once for each game, which its token names; so many tokens are remembered for each level.
constexpr std::size_t kRememberedWins = 20;
constexpr std::size_t kLongestGameToken = 100;
/// The games that players hand in are kept for the level's creator, so many of the newest for each level.
constexpr int kKeptSavesPerLevel = 200;
constexpr std::size_t kLongestSave = 8 * 1024 * 1024;

// The enum values as the numbers written into the SQL text of PublicLevels; they have to match
// what the templates table stores in its category and level_state columns.
constexpr std::int64_t kLevelCategory = static_cast<int>(TemplateCategoryType::SinglePlayerLevel);
constexpr std::int64_t kPublicState = static_cast<int>(SinglePlayerLevelState::Public);

/// Every public level as a table of `id`, `published` and `owner`: the stored ones, and the levels of the path,
/// which the server keeps built in rather than stored, with no date of publishing and no owner. The ids are the
/// path's own, so the text is made once.
const std::string& PublicLevels() {
    // Built on the first call and shared by all later ones, so nothing that depends on the caller
    // may go into it. With path ids 5 and 9 the added part reads "UNION ALL SELECT column1, NULL,
    // 0 FROM (VALUES (5), (9))", where column1 is SQLite's own name for the first column of
    // VALUES.
    static const std::string table = [] {
        std::string text =
            fmt::format("(SELECT id, published, owner FROM templates WHERE category = {} AND level_state = {}",
                        kLevelCategory, kPublicState);
        const auto& path = BuiltInTemplate::PathLevel::All();
        // VALUES with no rows is a syntax error, so an empty path adds nothing to the text.
        if (!path.empty()) {
            // The owner is 0 and not NULL because GetRandomLevel compares it with <>; a comparison
            // with NULL is never true and would drop the whole path from the draw.
            text += " UNION ALL SELECT column1, NULL, 0 FROM (VALUES ";
            for (std::size_t i = 0; i < path.size(); ++i) {
                text += fmt::format("{}({})", i == 0 ? "" : ", ", path[i].ID.GetValue());
            }
            text += ")";
        }
        return text + ")";
    }();
    return table;
}

std::optional<GetSPEDataReturn> GetSPEData(Caller& who,
                                           const std::optional<std::vector<TemplateIDType>>& templateIDsOpt) {
    // The cap applies to a list of ids that the caller sends; without a list, the results are
    // looked up by player alone.
    Require(!templateIDsOpt || templateIDsOpt->size() <= kMostLevelsAsked, ErrorTypes::ArgumentError);
    LevelProgress progress(who.Db);
    // With the notices that wait, such as the points of an achievement that a win just earned.
    return GetSPEDataReturn{.SPEData = templateIDsOpt
                                           ? progress.Of(who.ID, std::span<const TemplateIDType>(*templateIDsOpt))
                                           : progress.Of(who.ID),
                            .Toasts = UnseenToasts(who.Request.Server.Options, who.Db, who.ID)};
}

// Reads the comma-separated text of RecordedWins. Missing text gives no tokens, and empty pieces
// are dropped, so "a,,b" gives "a" and "b".
std::vector<std::string> SplitTokens(const std::optional<std::string>& text) {
    std::vector<std::string> tokens;
    if (!text) {
        return tokens;
    }
    for (const auto part : std::views::split(std::string_view(*text), ',')) {
        if (!std::ranges::empty(part)) {
            tokens.emplace_back(std::ranges::begin(part), std::ranges::end(part));
        }
    }
    return tokens;
}

// The inverse of SplitTokens for tokens that are not empty and hold no comma; RecordSPE adds only
// such tokens to the list.
std::string JoinTokens(const std::vector<std::string>& tokens) {
    std::string text;
    for (const std::string& token : tokens) {
        text += (text.empty() ? "" : ",") + token;
    }
    return text;
}

/// A record that a device kept: checked, and made the player's own.
LevelResults Sanitized(PlayerIDType player, TemplateIDType level, LevelResults results) {
    // The record must name the same level as the key it was filed under. A win needs a turn count
    // from 1 to kMostTurns; without a win the turn count is not checked, as it is reset below.
    Require(results.TemplateID == level && results.AttemptCount >= 0 && results.WinCount >= 0 &&
                (results.WinCount == 0 || (results.WonInTurns > 0 && results.WonInTurns <= kMostTurns)),
            ErrorTypes::ArgumentError);
    results.PlayerID = player;
    // Tokens that a device sends are not taken over; KeepResults uses those the server already
    // holds.
    results.RecordedWins.reset();
    if (results.WinCount == 0) {
        // A record without wins gets the turn count of a fresh LevelResults, so an upload of 0
        // wins in 3 turns does not leave the 3 behind.
        results.WonInTurns = LevelResults().WonInTurns;
    }
    return results;
}

/// Results of the levels of the path are kept even when the server does not hold the level yet, so that nothing a
/// device made is lost; of other levels only those that a player may record.
bool KeepsResultsOf(Transaction& db, PlayerIDType player, TemplateIDType level) {
    // Asked first, because RecordableLevel throws for a level that the server does not hold.
    if (LevelProgression::PositionOf(level)) {
        return true;
    }
    // The refusal becomes a plain false, so one level that may not be recorded is passed over and
    // the rest of an upload goes on. Exceptions of other kinds still reach the caller.
    try {
        RecordableLevel(db, player, level);
        return true;
    } catch (const ServerException&) {
        return false;
    }
}

/// Merging never lowers what the server holds; without it, the upload replaces it.
void KeepResults(Transaction& db, PlayerIDType player, TemplateIDType level, const LevelResults& checked, bool merge) {
    if (!KeepsResultsOf(db, player, level)) {
        return;
    }
    LevelProgress progress(db);
    std::optional<LevelResults> stored = progress.Find(player, level);
    // With nothing stored there is nothing to merge with, so the upload is saved whole even when
    // merging was asked for.
    if (merge && stored) {
        stored->MergeFrom(checked);
        progress.Save(*stored);
    } else {
        LevelResults replaced = checked;
        // Sanitized has emptied the tokens of the upload. Putting the stored ones back keeps
        // RecordSPE able to recognise a win that it has already counted.
        replaced.RecordedWins = stored ? stored->RecordedWins : std::nullopt;
        progress.Save(replaced);
    }
}

void MigrateSPEData(Caller& who, const SPEData& newData, bool merge) {
    Require(newData.PlayerID == who.ID, ErrorTypes::PermissionDenied);
    Require(newData.Results.size() <= kMostLevelsAsked, ErrorTypes::ArgumentError);
    // A malformed record makes Sanitized throw, which ends the whole request, whereas
    // FoldInDeviceResults skips such a record and goes on. A level that may not be recorded is
    // passed over without an error in both.
    for (const auto& [level, uploaded] : newData.Results) {
        KeepResults(who.Db, who.ID, level, Sanitized(who.ID, level, uploaded), merge);
    }
}

// Compares the player's results after the report with the level's stats from before it. If the
// record was 7 turns, a first win in 5 gives NewTopScore and a first win in 7 gives FirstWin,
// since a tie does not beat the record. On a level without a record, any counted win is a
// NewTopScore. A repeated report gives None.
RecordSPEReturnType TopScoreOf(const LevelStats& before, const LevelResults& results, bool wasWon, bool counted) {
    if (!counted || !results.Won()) {
        return RecordSPEReturnType::None;
    }
    if (!before.Record || results.WonInTurns < before.Record->WonInTurns) {
        return RecordSPEReturnType::NewTopScore;
    }
    return wasWon ? RecordSPEReturnType::None : RecordSPEReturnType::FirstWin;
}

/// The achievements of single-player wins: the three challenges, the tutorial won quickly, and a gold star on every
/// level of the path that has one.
void AwardLevelAchievements(Caller& who, TemplateIDType levelID, int numTurns, LevelProgress& progress) {
    // The turn limit of the tutorial is held against the game just reported, not against the
    // player's best result.
    std::vector<AchievementEnum> earned;
    if (levelID == BuiltInTemplate::SP4) {
        earned.push_back(AchievementEnum::WinEuropeChallenge);
    } else if (levelID == BuiltInTemplate::C1) {
        earned.push_back(AchievementEnum::WinCrazyChallenge);
    } else if (levelID == BuiltInTemplate::C2) {
        earned.push_back(AchievementEnum::WinInsaneChallenge);
    } else if (levelID == BuiltInTemplate::Tutorial && numTurns <= 3) {
        earned.push_back(AchievementEnum::TutorialInThreeTurns);
    }
    if (LevelProgression::PositionOf(levelID) && LevelProgression::GoldStar(levelID) > 0) {
        // Reads the player's results again from the store, so the win has to be saved before this
        // function is called; otherwise the star just earned would be missing from the count.
        const SPEData data = progress.Of(who.ID);
        // Levels without a gold star pass by themselves, while a level that has one but no result
        // of the player fails the check.
        const bool allGold = std::ranges::all_of(LevelProgression::Levels(), [&](TemplateIDType level) {
            const auto results = data.Results.find(level);
            return LevelProgression::GoldStar(level) <= 0 ||
                   (results != data.Results.end() && LevelProgression::IsGoldStar(results->second));
        });
        if (allGold) {
            earned.push_back(AchievementEnum::GetAllGoldStars);
        }
    }
    if (earned.empty()) {
        return;
    }
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    bool changed = false;
    for (const AchievementEnum achievement : earned) {
        // The |= runs EarnAchievement for each entry; a short-circuiting || would stop calling it
        // after the first change.
        changed |= EarnAchievement(who.Db, account, achievement, std::nullopt);
    }
    // The loop works on one Account object, which is written back once and only if something in it
    // changed.
    if (changed) {
        accounts.Save(account);
    }
}

/// A new record on a community level is news to the level's maker and to the player who held the record before.
void TellOfNewRecord(Caller& who, const GameTemplate& level, const LevelStats& before, int wonInTurns) {
    const std::string by = Accounts(who.Db).Get(who.ID).Player.DisplayName(std::nullopt);
    const std::string turns = fmt::format("{} turn{}", wonInTurns, wonInTurns == 1 ? "" : "s");
    const nlohmann::ordered_json data = {{"TemplateID", level.ID.GetValue()},
                                         {"Url", fmt::format("/SinglePlayer/Level?ID={}", level.ID.GetValue())},
                                         {"UrlText", "View the level"}};
    // A level may have no owner, and then only the former record holder is told.
    if (level.TemplateOwner) {
        Notify(who.Request.Server, who.Db, who.Request.AfterCommit, *level.TemplateOwner,
               NotificationType::GetByID("CommunityLevelRecord"),
               fmt::format("{} set a new record on your level {}: won in {}", by, level.TemplateName, turns), data);
    }
    // Players who beat their own record get no notice of having lost it, though the level's owner
    // is still told.
    if (before.Record && before.Record->PlayerID != who.ID) {
        Notify(who.Request.Server, who.Db, who.Request.AfterCommit, before.Record->PlayerID,
               NotificationType::GetByID("CommunityLevelRecordTaken"),
               fmt::format("{} took your record on the level {}: won in {}", by, level.TemplateName, turns), data);
    }
}

std::optional<RecordSPEReturn> RecordSPE(Caller& who, TemplateIDType levelID, int numTurns, RecordSPEType type,
                                         const std::optional<std::string>& gameTokenOpt) {
    // An enum variable can hold a number that no enumerator names, so the range is checked before
    // the type is used.
    Require(type >= RecordSPEType::Attempt && type <= RecordSPEType::LegacyTurn, ErrorTypes::ArgumentError);
    // Zero turns are accepted for reports of other types, but a win takes at least one turn.
    Require(numTurns >= 0 && numTurns <= kMostTurns && (type != RecordSPEType::Win || numTurns > 0),
            ErrorTypes::ArgumentError);
    Require(!gameTokenOpt || gameTokenOpt->size() <= kLongestGameToken, ErrorTypes::StringTooLong);
    const auto level = RecordableLevel(who.Db, who.ID, levelID);
    // Has to be read before the results are saved. Afterwards the new win would be part of the
    // stats, and TopScoreOf would compare it with itself and never find a new record.
    const LevelStats before = StatsOf(who.Db, levelID);
    LevelProgress progress(who.Db);
    // A player without results on this level starts from a fresh record that carries just the two
    // ids.
    LevelResults results =
        progress.Find(who.ID, levelID).value_or(LevelResults{.TemplateID = levelID, .PlayerID = who.ID});
    const bool wasWon = results.Won();

    // A game that reports its win again, as a resumed game does, is not counted twice.
    std::vector<std::string> wins = SplitTokens(results.RecordedWins);
    // With "g0,g1" remembered, a second win report for "g1" is not counted: nothing is saved, no
    // achievement is checked, no save is requested, and the reply carries the stored results. A
    // win without a token cannot be recognised again and is counted.
    const bool counted = !(type == RecordSPEType::Win && gameTokenOpt && !gameTokenOpt->empty() &&
                           std::ranges::find(wins, *gameTokenOpt) != wins.end());
    if (counted) {
        results.Record(type, numTurns);
        // A token with a comma is kept out of the list, because SplitTokens would read it back as
        // two.
        if (type == RecordSPEType::Win && gameTokenOpt && !gameTokenOpt->empty() &&
            gameTokenOpt->find(',') == std::string::npos) {
            wins.push_back(*gameTokenOpt);
            // New tokens go to the end, so the first is the oldest; the 21st token pushes it out
            // and the list stays at 20.
            if (wins.size() > kRememberedWins) {
                wins.erase(wins.begin());
            }
            results.RecordedWins = JoinTokens(wins);
        }
        progress.Save(results);
    }
    // Runs after the save above, as the gold star check reads the stored results.
    if (counted && type == RecordSPEType::Win) {
        AwardLevelAchievements(who, levelID, numTurns, progress);
    }
    const bool ended = type == RecordSPEType::Win || type == RecordSPEType::Loss;
    const RecordSPEReturnType topScore = TopScoreOf(before, results, wasWon, counted);
    // The path and the other built-in levels can have a new top score too, but nobody is notified
    // about those.
    if (topScore == RecordSPEReturnType::NewTopScore && IsCommunityLevel(*level)) {
        TellOfNewRecord(who, *level, before, results.WonInTurns);
    }
    // The reply is put together after the awards and notices, so the toasts are looked up last. A
    // save is requested just for a counted win or loss on a community level, the kind of level
    // that RecordSPESave accepts.
    return RecordSPEReturn{.EndGameData = EndGameWindowDataSPE{.IsLevel = true, .LevelResultsOpt = results},
                           .RequestSave = counted && ended && IsCommunityLevel(*level),
                           .Toasts = WaitingToasts(who.Request.Server.Options, who.Db, who.ID),
                           .TopScore = topScore};
}

void RecordSPESave(Caller& who, TemplateIDType levelID, bool isWin, int numTurns, const std::string& saveBody) {
    const auto level = RecordableLevel(who.Db, who.ID, levelID);
    // RecordableLevel also lets built-in levels through; they are refused here, as games are kept
    // for a level's creator.
    Require(IsCommunityLevel(*level), ErrorTypes::ArgumentError);
    Require(numTurns >= 0 && numTurns <= kMostTurns, ErrorTypes::ArgumentError);
    Require(!saveBody.empty() && saveBody.size() <= kLongestSave, ErrorTypes::StringTooLong);
    // Only a game that was reported: the player's results on the level tell that one ended.
    const std::optional<LevelResults> results = LevelProgress(who.Db).Find(who.ID, levelID);
    // A game reported as won needs a stored win, any other at least one stored attempt. RecordSPE
    // must therefore have saved its results before the game itself is handed in.
    Require(results && (isWin ? results->Won() : results->AttemptCount > 0), ErrorTypes::LevelResultsKeyNotFound);
    const std::int64_t id = levelID.GetValue();
    who.Db.Execute("INSERT INTO level_saves (level, account, win, turns, at, body) VALUES (?, ?, ?, ?, ?, ?)",
                   {id, std::int64_t{who.ID.GetValue()}, std::int64_t{isWin ? 1 : 0}, std::int64_t{numTurns},
                    TimeZk::UtcNow().Ticks(), saveBody});
    // Trims after the insert, so the new game counts towards the limit: with 200 kept, it makes
    // 201 and the one with the lowest id goes. Newest is judged by id, not by the time stored in
    // the row.
    who.Db.Execute(
        "DELETE FROM level_saves WHERE level = ? AND id NOT IN "
        "(SELECT id FROM level_saves WHERE level = ? ORDER BY id DESC LIMIT ?)",
        {id, id, std::int64_t{kKeptSavesPerLevel}});
}

/// A kept game is shown to the player who played it and to the creator of its level.
std::optional<std::string> GetSavedGame(Caller& who, int savedGameID) {
    Rows rows = who.Db.Query("SELECT level, account, body FROM level_saves WHERE id = ?", {std::int64_t{savedGameID}});
    Require(rows.executeStep(), ErrorTypes::SavedGameKeyNotFound);
    const TemplateIDType level(rows.getColumn(0).getInt());
    const PlayerIDType player(rows.getColumn(1).getInt());
    std::string body = rows.getColumn(2).getString();
    // The level may no longer be stored. The player who played the game can still read it then,
    // but nobody can pass as its creator.
    const auto gameTemplate = Templates(who.Db).FindStored(level);
    Require(player == who.ID || (gameTemplate && gameTemplate->TemplateOwner == who.ID), ErrorTypes::PermissionDenied);
    return body;
}

void SkipLevel(Caller& who, TemplateIDType levelID) {
    // Path levels can be skipped even if the server does not hold them. For others RecordableLevel
    // is called just for its exceptions, so players cannot skip an unpublished level or their own.
    if (!LevelProgression::PositionOf(levelID)) {
        RecordableLevel(who.Db, who.ID, levelID);
    }
    LevelProgress progress(who.Db);
    LevelResults results =
        progress.Find(who.ID, levelID).value_or(LevelResults{.TemplateID = levelID, .PlayerID = who.ID});
    Require(!results.Won(), ErrorTypes::CannotSkipWonLevel);
    results.Skipped = true;
    progress.Save(results);
}

/// Only the community's published levels are liked.
void LikeLevel(Caller& who, TemplateIDType levelID, bool like) {
    const auto level = Templates(who.Db).Get(levelID);
    // An unpublished level gives the same error as one that does not exist, so the reply does not
    // tell the two apart. Built-in levels fail here as well, since IsPublicLevel excludes them.
    Require(IsPublicLevel(*level), ErrorTypes::GameTemplateKeyNotFound);
    Require(level->TemplateOwner != who.ID, ErrorTypes::CannotLikeYourOwnLevel);
    LevelProgress progress(who.Db);
    // A like needs no earlier attempt; the record is created if the player has none on this level.
    LevelResults results =
        progress.Find(who.ID, levelID).value_or(LevelResults{.TemplateID = levelID, .PlayerID = who.ID});
    results.Like = like;
    progress.Save(results);
}

/// The public levels that a query over the caller's results names, in its order.
std::vector<LevelInfo> PublicLevelsOf(Caller& who, std::string_view condition) {
    // The condition is pasted into the SQL as it stands, so it has to be fixed text and never a
    // caller's input. It names columns through r and t, and since LIMIT follows it directly, it
    // can bring its own ORDER BY. The join drops levels that the caller played or liked but that
    // are no longer public.
    Rows rows = who.Db.Query(fmt::format("SELECT r.level FROM level_results r JOIN {} t ON t.id = r.level "
                                         "WHERE r.account = ? AND {} LIMIT ?",
                                         PublicLevels(), condition),
                             {std::int64_t{who.ID.GetValue()}, std::int64_t{kMostLevelsListed}});
    std::vector<TemplateIDType> ids;
    while (rows.executeStep()) {
        ids.emplace_back(rows.getColumn(0).getInt());
    }
    std::vector<LevelInfo> infos;
    Templates templates(who.Db);
    for (const TemplateIDType id : ids) {
        infos.push_back(LevelInfoOf(who.Db, *templates.Get(id), who.ID));
    }
    return infos;
}

// Gives the ORDER BY text for GetLevels, where t is the public level and r its summed results,
// NULL if it has none. Each order ends in t.id, so levels that are otherwise equal keep their
// places from one page to the next. SQLite sorts NULL lowest, so under Newest the path levels,
// which have no date, come last.
std::string_view OrderOf(LevelsSort sort) {
    switch (sort) {
        case LevelsSort::Newest: return "t.published DESC, t.id DESC";
        case LevelsSort::MostLiked: return "COALESCE(r.likes, 0) DESC, t.published DESC, t.id DESC";
        case LevelsSort::MostLikedPercentage:
            // The 1.0 forces a fractional division: 1 like among 2 players gives 0.5, where whole
            // numbers would give 0. MAX keeps the divisor at 1 or more for a level without
            // players.
            return "COALESCE(r.likes, 0) * 1.0 / MAX(COALESCE(r.players, 0), 1) DESC, t.published DESC, t.id DESC";
        // Levels that nobody has tried tell nothing of how hard they are, so they come last.
        case LevelsSort::MostDifficult:
            // The first key is 0 for a level that was tried and 1 for one that was not. Then the
            // lowest share of wins leads: 2 wins in 10 attempts (0.2) come before 5 in 10 (0.5).
            return "COALESCE(r.attempts, 0) = 0, COALESCE(r.wins, 0) * 1.0 / MAX(COALESCE(r.attempts, 0), 1), "
                   "t.published DESC, t.id DESC";
    }
    // Reached by a sort value that none of the cases names.
    throw ServerException(ErrorTypes::ArgumentError);
}

std::optional<LevelInfos> GetLevels(Visitor& who, LevelsSort sort, int offset, int limit) {
    Require(offset >= 0 && limit >= 1 && limit <= kMostLevelsListed, ErrorTypes::ArgumentError);
    const std::string_view order = OrderOf(sort);
    // COUNT(*) always returns a row, so the result is used without a check. It counts all public
    // levels, whatever the offset and limit, which lets the client work out the number of pages.
    LevelInfos page{.TotalLevels =
                        static_cast<int>(*who.Db.Integer(fmt::format("SELECT COUNT(*) FROM {}", PublicLevels())))};
    // The LEFT JOIN keeps levels that nobody has results on. A row can exist without an attempt,
    // for example after a like, so players counts just the rows with attempts above 0.
    Rows rows = who.Db.Query(
        fmt::format("SELECT t.id FROM {} t LEFT JOIN (SELECT level, SUM(attempts) AS attempts, SUM(wins) AS "
                    "wins, SUM(liked) AS likes, SUM(attempts > 0) AS players FROM level_results GROUP BY level) r ON "
                    "r.level = t.id ORDER BY {} LIMIT ? OFFSET ?",
                    PublicLevels(), order),
        {std::int64_t{limit}, std::int64_t{offset}});
    std::vector<TemplateIDType> ids;
    while (rows.executeStep()) {
        ids.emplace_back(rows.getColumn(0).getInt());
    }
    Templates templates(who.Db);
    for (const TemplateIDType id : ids) {
        page.Levels.push_back(LevelInfoOf(who.Db, *templates.Get(id), who.ID));
    }
    return page;
}

/// A public level that the caller has neither made nor won.
std::optional<TemplateIDType> GetRandomLevel(Caller& who) {
    // Levels that the caller tried without winning stay in the draw, and so do the path levels,
    // whose owner is 0.
    Rows rows = who.Db.Query(
        fmt::format("SELECT t.id FROM {} t WHERE t.owner <> ? AND NOT EXISTS (SELECT 1 FROM level_results r WHERE "
                    "r.level = t.id AND r.account = ? AND r.wins > 0) ORDER BY t.id",
                    PublicLevels()),
        {std::int64_t{who.ID.GetValue()}, std::int64_t{who.ID.GetValue()}});
    std::vector<TemplateIDType> ids;
    while (rows.executeStep()) {
        ids.emplace_back(rows.getColumn(0).getInt());
    }
    // No level left to offer is an ordinary outcome and gives an empty reply, not an error; it
    // also keeps the draw below from running on an empty list.
    if (ids.empty()) {
        return std::nullopt;
    }
    return ids[static_cast<std::size_t>(RandomUtility::RandomNumber(static_cast<int>(ids.size())))];
}

/// What only the level's creator sees: every version of it, who played it how, and the games handed in.
LevelDetailsForCreator ForCreator(Transaction& db, const GameTemplate& level) {
    LevelDetailsForCreator details;
    const std::int64_t id = level.ID.GetValue();
    // Versions of a level are tied together by a common parent, and a level without a parent is
    // the root itself. For level 12 with parent 10 the root is 10, and the query finds 10 and its
    // other children, such as 11, but leaves out 12.
    const std::int64_t root = level.SinglePlayerLevelData->ParentLevelID.value_or(level.ID).GetValue();
    Rows versions =
        db.Query("SELECT id FROM templates WHERE (id = ? OR parent = ?) AND id <> ? ORDER BY id", {root, root, id});
    while (versions.executeStep()) {
        details.OtherVersions.emplace_back(versions.getColumn(0).getInt());
    }
    Rows players = db.Query("SELECT account FROM level_results WHERE level = ? ORDER BY rowid", {id});
    std::vector<PlayerIDType> accounts;
    while (players.executeStep()) {
        accounts.emplace_back(players.getColumn(0).getInt());
    }
    LevelProgress progress(db);
    for (const PlayerIDType player : accounts) {
        std::optional<LevelResults> results = progress.Find(player, level.ID);
        // The ids come from the rows of this same level in level_results, so a result is expected
        // for each. The win is counted before the record is moved into the play log: a best win in
        // 5 turns adds one to WinFrequency[5].
        if (results->Won()) {
            ++details.WinFrequency[results->WonInTurns];
        }
        // A deleted player still has an entry in the log, just without player info.
        details.PlayLogs.push_back({.PlayerInfo = PlayerLine(db, player), .Results = std::move(results)});
    }
    Rows saves = db.Query("SELECT id, account, at, win, turns FROM level_saves WHERE level = ? ORDER BY id DESC", {id});
    while (saves.executeStep()) {
        const PlayerIDType player(saves.getColumn(1).getInt());
        details.Saves.push_back({.SavedGameID = saves.getColumn(0).getInt(),
                                 .PlayerID = player,
                                 .Date = DateTime(saves.getColumn(2).getInt64(), DateTimeKind::Utc),
                                 .IsWin = saves.getColumn(3).getInt() != 0,
                                 .NumTurns = saves.getColumn(4).getInt()});
    }
    for (SavedGameInfo& save : details.Saves) {
        save.Player = PlayerLine(db, save.PlayerID);
    }
    return details;
}

/// A level that is not public is shown only to its creator.
std::optional<LevelDetails> GetLevelDetails(Visitor& who, TemplateIDType levelID) {
    const auto level = Templates(who.Db).Get(levelID);
    Require(IsCommunityLevel(*level), ErrorTypes::GameTemplateKeyNotFound);
    const std::optional<PlayerIDType> viewer = who.ID;
    // The viewer is tested first because two empty optionals compare equal: without it, a
    // signed-out visitor would count as the creator of a level that has no owner.
    const bool isCreator = viewer && level->TemplateOwner == viewer;
    // Development is the one state that hides a level from others, and the error is the same as
    // for a template that is not a community level.
    Require(isCreator || level->SinglePlayerLevelData->State != SinglePlayerLevelState::Development,
            ErrorTypes::GameTemplateKeyNotFound);
    const LevelStats stats = StatsOf(who.Db, levelID);
    LevelDetails details{.Level = level,
                         .CreatorInfoOpt = PlayerLine(who.Db, level->TemplateOwner.value_or(PlayerIDType(0))),
                         .HasLiked = false,
                         .NumAttempts = stats.Attempts,
                         .NumWins = stats.Wins,
                         .NumLikes = stats.Likes};
    if (viewer) {
        // A signed-out visitor has no results to look up, so HasLiked stays false.
        const std::optional<LevelResults> mine = LevelProgress(who.Db).Find(*viewer, levelID);
        details.HasLiked = mine && mine->Like;
    }
    if (stats.Record) {
        details.RecordHolder = stats.Record->PlayerID;
        details.RecordHolderInfo = PlayerLine(who.Db, stats.Record->PlayerID);
        details.RecordHolderDate = stats.Record->FirstWonDate;
        details.RecordHolderNumTurns = stats.Record->WonInTurns;
    }
    // Play logs and saved games are gathered for the creator alone; for others the field stays
    // empty.
    if (isCreator) {
        details.CreatorOpt = ForCreator(who.Db, *level);
    }
    return details;
}

}  // namespace

// Merges the results in a device's XML document into the player's own. Merging is always on here,
// so an old document cannot lower what the server holds.
void FoldInDeviceResults(Transaction& db, PlayerIDType player, std::string_view xml) {
    SPEData device;
    try {
        device = SPEDataFromXml(xml);
    } catch (const FormatError&) {
        // A damaged document is kept as it came, and gives no results.
        return;
    }
    std::size_t taken = 0;
    for (const auto& [level, results] : device.Results) {
        // Counts before it takes a result, so the first 1000 are merged and the rest ignored.
        // MigrateSPEData refuses an upload of that size outright.
        if (++taken > kMostLevelsAsked) {
            return;
        }
        // The try sits inside the loop, so that a record refused by Sanitized costs only itself.
        try {
            KeepResults(db, player, level, Sanitized(player, level, results), true);
        } catch (const ServerException&) {
            // A result that could not have been played is left out, and the others are still taken.
        }
    }
}

// Handlers that change results go through On, and those that just look something up through
// OnRead. The functions bound with an optional login take a Visitor, whose ID may be empty,
// instead of a Caller.
void AddLevelHandlers(HandlerTable& table) {
    AddLevelPublishingHandlers(table);
    table.OnRead(Message::GetSPEDataAsync, GetSPEData);
    table.On(Message::MigrateSPEDataAsync, MigrateSPEData);
    table.On(Message::RecordSPEAsync, RecordSPE);
    table.On(Message::RecordSPESaveAsync, RecordSPESave);
    table.OnRead(Message::GetSavedGameAsync, GetSavedGame);
    table.On(Message::SkipLevelAsync, SkipLevel);
    table.On(Message::LikeLevelAsync, LikeLevel);
    table.OnRead(Message::GetRecentlyPlayedLevelsAsync, [](Caller& who) {
        // The level id breaks ties between levels last played at the same time, which keeps the
        // order of the list fixed.
        return std::optional(PublicLevelsOf(who, "r.attempts > 0 ORDER BY r.played DESC, r.level"));
    });
    table.OnRead(Message::GetLikedLevelsAsync,
                 [](Caller& who) { return std::optional(PublicLevelsOf(who, "r.liked = 1 ORDER BY r.rowid")); });
    table.OnRead(Message::GetRandomLevelAsync, GetRandomLevel);
    // These two are read signed out as well.
    table.OnReadWithOptionalLogin(Message::GetLevelsAsync, GetLevels);
    table.OnReadWithOptionalLogin(Message::GetLevelDetailsAsync, GetLevelDetails);
}

}  // namespace quorvel::server
