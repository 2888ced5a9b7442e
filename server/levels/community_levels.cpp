/*
 * Sums up what all players did on one level, shapes a level into the record that lists show, and
 * decides which templates count as community, public or recordable levels. LevelInfoOf draws on
 * StatsOf for the totals and the record, and on PlayerLine for the names of owner and record
 * holder. IsPublicLevel builds on IsCommunityLevel, and RecordableLevel turns these checks into
 * exceptions. Nothing is kept between calls: each answer is read afresh through the caller's
 * transaction.
 */
#include "server/levels/community_levels.hpp"

#include "server/accounts/player_records.hpp"
#include "server/levels/level_progress.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel::server {

LevelStats StatsOf(Transaction& db, TemplateIDType level) {
    const std::int64_t id = level.GetValue();
    LevelStats stats;
    Rows totals = db.Query(
        "SELECT COALESCE(SUM(attempts), 0), COALESCE(SUM(wins), 0), COALESCE(SUM(liked), 0) FROM level_results "
        "WHERE level = ?",
        {id});
    // Sums without a GROUP BY give exactly one row even for a level nobody has played, so the step
    // needs no check; COALESCE turns the NULL sums of that case into 0.
    totals.executeStep();
    stats.Attempts = totals.getColumn(0).getInt();
    stats.Wins = totals.getColumn(1).getInt();
    stats.Likes = totals.getColumn(2).getInt();
    Rows record = db.Query(
        "SELECT account FROM level_results WHERE level = ? AND wins > 0 ORDER BY won_in_turns, rowid LIMIT 1", {id});
    if (record.executeStep()) {
        stats.Record = LevelProgress(db).Find(PlayerIDType(record.getColumn(0).getInt()), level);
    }
    return stats;
}

std::optional<PlayerInfo2> PlayerLine(Transaction& db, PlayerIDType player) {
    const std::optional<Account> account = Accounts(db).Find(player);
    return account && !account->Deleted ? std::optional(Info2Of(*account)) : std::nullopt;
}

LevelInfo LevelInfoOf(Transaction& db, const GameTemplate& level, std::optional<PlayerIDType> viewer) {
    const LevelStats stats = StatsOf(db, level.ID);
    LevelInfo info{.Template = InfoOf(level),
                   .YourResultsOpt = viewer ? LevelProgress(db).Find(*viewer, level.ID) : std::nullopt,
                   .NumAttempts = stats.Attempts,
                   .NumWins = stats.Wins,
                   .NumLikes = stats.Likes};
    if (level.TemplateOwner) {
        // Cleared first, so that an owner whose account is missing or deleted leaves no owner info
        // behind.
        info.Template.OwnerInfoOpt = nullptr;
        if (auto owner = PlayerLine(db, *level.TemplateOwner)) {
            info.Template.OwnerInfoOpt = std::make_shared<const PlayerInfo2>(std::move(*owner));
        }
    }
    if (stats.Record) {
        info.RecordHolder = stats.Record->PlayerID;
        info.RecordHolderTurns = stats.Record->WonInTurns;
        info.RecordHolderOpt = PlayerLine(db, stats.Record->PlayerID);
    }
    return info;
}

bool IsCommunityLevel(const GameTemplate& gameTemplate) {
    return !GameTemplate::IsBuiltIn(gameTemplate.ID) &&
           gameTemplate.TemplateCategory == TemplateCategoryType::SinglePlayerLevel &&
           gameTemplate.SinglePlayerLevelData.has_value();
}

bool IsPublicLevel(const GameTemplate& gameTemplate) {
    return IsCommunityLevel(gameTemplate) &&
           gameTemplate.SinglePlayerLevelData->State == SinglePlayerLevelState::Public;
}

std::shared_ptr<const GameTemplate> RecordableLevel(Transaction& db, PlayerIDType player, TemplateIDType level) {
    std::shared_ptr<const GameTemplate> found = Templates(db).Get(level);
    // Built-in levels return here, before the publishing and ownership checks that apply to
    // players' levels.
    if (GameTemplate::IsBuiltIn(level)) {
        Require(found->SinglePlayerLevelData || found->TemplateCategory == TemplateCategoryType::BuiltInSPE,
                ErrorTypes::CannotSaveLevelResultsOnNonPublicTemplate);
        return found;
    }
    Require(IsPublicLevel(*found), ErrorTypes::CannotSaveLevelResultsOnNonPublicTemplate);
    // The owner is optional, and an empty one differs from any player, so a public level without
    // an owner passes.
    Require(found->TemplateOwner != player, ErrorTypes::CannotRecordSPEForYourOwnLevel);
    return found;
}

}  // namespace quorvel::server
