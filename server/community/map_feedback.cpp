/*
 * Stores what players say about map families and handles the requests that change it. A player's
 * stars, review, favourite mark and profile mark for one family share a single row of
 * map_feedback, keyed by family and account, and SetOwn writes one column at a time so that the
 * others survive. A creator's response sits in the reviewer's row, while helpful votes have a
 * table of their own. The handlers check permission and input before they write anything.
 */
#include "server/community/map_feedback.hpp"

#include "server/accounts/accounts.hpp"
#include "server/games/end/game_results.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/maps/map_handlers.hpp"
#include "server/maps/map_store.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/maps/map_family_extended.hpp"
#include "shared/protocol/maps/map_info.hpp"
#include "shared/protocol/requests/community_requests.hpp"

namespace quorvel::server {
namespace {

constexpr int kLongestReview = 4000;

/// Who made a map family that the server ships or a player designs. Throws `ServerException(MapFamilyKeyNotFound)`.
PlayerIDType CreatorOf(Caller& who, MapFamilyIDType family) {
    if (const std::optional<MapFamily> designed = DesignedMaps(who.Db).FindFamily(family)) {
        return designed->CreatedBy;
    }
    const ServerOptions& options = who.Request.Server.Options;
    for (const MapInfo& map : *MapList(options)) {
        if (map.FamilyID == family) {
            // The first listed map of the family decides. When its details or their family data
            // are absent the result is 0, not an exception: the family exists, but its creator is
            // unknown.
            const std::shared_ptr<const MapDetails> details = FindMap(options, map.MapID);
            return details && details->FamilyForClient ? details->FamilyForClient->CreatedBy : PlayerIDType(0);
        }
    }
    throw ServerException(ErrorTypes::MapFamilyKeyNotFound);
}

// Trims first, so that surrounding blanks neither count towards the limit nor let a blank text
// through. Reviews and the creator's responses both pass through here.
std::string CheckedText(const std::string& text) {
    std::string trimmed = SharedUtility::SmartTrim(text);
    Require(!trimmed.empty(), ErrorTypes::ArgumentError);
    Require(Utf16Length(trimmed) <= kLongestReview, ErrorTypes::StringTooLong);
    return trimmed;
}

/// Sets one column of the caller's row for the family, making the row if it has none.
void SetOwn(Caller& who, MapFamilyIDType family, std::string_view column, const SqlValue& value) {
    // Called only for its exception: an unknown family stops here, before a row is made for it.
    CreatorOf(who, family);
    // The column name goes into the SQL text itself, because a placeholder can stand only for a
    // value, so callers must pass a fixed name. On conflict just that column changes: rating a map
    // leaves its review as it was.
    who.Db.Execute(fmt::format("INSERT INTO map_feedback (family, account, {0}) VALUES (?, ?, ?) "
                               "ON CONFLICT (family, account) DO UPDATE SET {0} = excluded.{0}",
                               column),
                   {std::int64_t{family.GetValue()}, std::int64_t{who.ID.GetValue()}, value});
}

// A row alone is not enough: a player who only gave stars has one whose review is NULL, and it is
// refused like a missing row.
void RequireReview(Caller& who, MapFamilyIDType family, PlayerIDType reviewer) {
    Require(who.Db
                .Integer("SELECT 1 FROM map_feedback WHERE family = ? AND account = ? AND review IS NOT NULL",
                         {std::int64_t{family.GetValue()}, std::int64_t{reviewer.GetValue()}})
                .has_value(),
            ErrorTypes::ReviewDoesNotExist);
}

void RateMap(Caller& who, MapFamilyIDType family, int numStars) {
    Require(numStars >= 1 && numStars <= 5, ErrorTypes::ArgumentError);
    Require(MapReviewInfo::MayRate(who.ID, CreatorOf(who, family)), ErrorTypes::PermissionDenied);
    // Written before the count below, so that the new rating is included. Rating the same family
    // again replaces the value and leaves the count as it was.
    SetOwn(who, family, "stars", std::int64_t{numStars});
    // Rating more and more maps earns achievements.
    const std::int64_t rated = who.Db
                                   .Integer("SELECT COUNT(*) FROM map_feedback WHERE account = ? AND stars IS NOT NULL",
                                            {std::int64_t{who.ID.GetValue()}})
                                   .value_or(0);
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    bool earned = false;
    // Every step reached is tried, not just the highest: with 20 rated families, the steps 1, 10
    // and 20 each call EarnAchievement.
    for (const auto& [needed, achievement] :
         {std::pair{1, AchievementEnum::Rated1Map}, std::pair{10, AchievementEnum::Rated10Maps},
          std::pair{20, AchievementEnum::Rated20Maps}, std::pair{50, AchievementEnum::Rated50Maps},
          std::pair{100, AchievementEnum::Rated100Maps}, std::pair{200, AchievementEnum::Rated200Maps},
          std::pair{500, AchievementEnum::Rated500Maps}}) {
        if (rated >= needed) {
            earned |= EarnAchievement(who.Db, account, achievement, std::nullopt);
        }
    }
    if (earned) {
        accounts.Save(account);
    }
}

void SetMapReview(Caller& who, MapFamilyIDType family, const std::string& review) {
    Require(MapReviewInfo::MayRate(who.ID, CreatorOf(who, family)), ErrorTypes::PermissionDenied);
    SetOwn(who, family, "review", CheckedText(review));
    SetOwn(who, family, "reviewed", TimeZk::UtcNow().Ticks());
}

/// Only the family's creator answers its reviews; an empty answer takes the answer back.
void RespondToMapReview(Caller& who, MapFamilyIDType family, PlayerIDType reviewerID,
                        const std::optional<std::string>& responseOpt) {
    Require(MapReviewInfo::MayRespond(who.ID, CreatorOf(who, family)), ErrorTypes::PermissionDenied);
    RequireReview(who, family, reviewerID);
    // Blankness is tested before CheckedText, which would throw on an empty text. Here a missing
    // or blank response becomes NULL and clears the column.
    const std::optional<std::string> response = responseOpt && !SharedUtility::SmartTrim(*responseOpt).empty()
                                                    ? std::optional(CheckedText(*responseOpt))
                                                    : std::nullopt;
    who.Db.Execute("UPDATE map_feedback SET response = ? WHERE family = ? AND account = ?",
                   {response ? SqlValue(*response) : SqlValue(nullptr), std::int64_t{family.GetValue()},
                    std::int64_t{reviewerID.GetValue()}});
}

void FindReviewHelpful(Caller& who, MapFamilyIDType family, PlayerIDType reviewerID, std::optional<bool> isHelpful) {
    CreatorOf(who, family);
    RequireReview(who, family, reviewerID);
    Require(MapReviewInfo::MayJudge(who.ID, reviewerID), ErrorTypes::ArgumentError);
    // The order family, reviewer, account matches the placeholders of both statements below; the
    // INSERT takes one more value at the end.
    const std::vector<SqlValue> key{std::int64_t{family.GetValue()}, std::int64_t{reviewerID.GetValue()},
                                    std::int64_t{who.ID.GetValue()}};
    // Deleting first keeps one vote per player and review. After that, true leaves a row with 1,
    // false a row with 0, and no value leaves no row.
    who.Db.Execute("DELETE FROM map_review_votes WHERE family = ? AND reviewer = ? AND account = ?", key);
    if (isHelpful) {
        std::vector<SqlValue> values = key;
        values.emplace_back(std::int64_t{*isHelpful ? 1 : 0});
        who.Db.Execute("INSERT INTO map_review_votes (family, reviewer, account, helpful) VALUES (?, ?, ?, ?)", values);
    }
}

}  // namespace

int StarsGiven(const ServerOptions& options, Transaction& db, PlayerIDType player, MapIDType map) {
    std::shared_ptr<const MapDetails> details;
    try {
        details = AnyMap(options, db, map);
    } catch (const ServerException& e) {
        if (e.ErrorType != ErrorTypes::ServerMapKeyNotFound) {
            throw;
        }
        return 0;
    }
    // Stars belong to the family, so every version of a map gives the same answer. A 0 cannot be
    // mistaken for a rating, as RateMap accepts only 1 to 5.
    return static_cast<int>(db.Integer("SELECT stars FROM map_feedback WHERE family = ? AND account = ?",
                                       {std::int64_t{details->FamilyID.GetValue()}, std::int64_t{player.GetValue()}})
                                .value_or(0));
}

void AddMapFeedbackHandlers(HandlerTable& table) {
    table.On(Message::RateMapAsync, RateMap);
    table.On(Message::SetMapReviewAsync, SetMapReview);
    table.On(Message::RespondToMapReviewAsync, RespondToMapReview);
    table.On(Message::FindReviewHelpfulAsync, FindReviewHelpful);
    table.On(Message::SetMapFavoriteAsync, [](Caller& who, MapFamilyIDType family, bool isFavorite) {
        // Clearing the mark writes 0 instead of deleting the row, which may also hold the player's
        // stars and review.
        SetOwn(who, family, "favorite", std::int64_t{isFavorite ? 1 : 0});
    });
    table.On(Message::SetMapShowOnProfileAsync, [](Caller& who, MapFamilyIDType family, bool showOnProfile) {
        SetOwn(who, family, "show_on_profile", std::int64_t{showOnProfile ? 1 : 0});
    });
}

}  // namespace quorvel::server
