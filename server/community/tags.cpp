/*
 * Lets players vote tags from a fixed vocabulary onto items, and reports the tags an item got
 * most. An item is named by a key such as "Mod_12", whose prefix selects the vocabulary and which
 * is itself the entity stored in tag_votes. SetTagVotes checks the key and the tags and then
 * replaces the player's rows, while TagsOf ranks the rows of all players.
 */
#include "server/community/tags.hpp"

#include <array>
#include <set>

#include "server/net/handler_table.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/requests/community_requests.hpp"

namespace quorvel::server {
namespace {

// The error thrown beyond this limit, CannotVoteMoreThan3Tags, has the number in its name, so the
// two must change together.
constexpr std::size_t kMostVotes = 3;
constexpr std::size_t kShownTags = 3;

constexpr std::array<std::string_view, 12> kModTags{"Bots",          "Cards",       "Commerce",  "Diplomacy",
                                                    "Economy",       "Fog",         "Fun",       "Gameplay",
                                                    "Special Units", "Territories", "Utilities", "Winning Conditions"};

// Votes must match these words exactly, including case. Taking a word out stops new votes for it,
// but rows already stored still show up in TagsOf.
constexpr std::array<std::string_view, 14> kMapFamilyTags{"Africa", "Americas", "Asia",    "Cities",   "Earth",
                                                          "Europe", "Fantasy",  "Fiction", "History",  "Islands",
                                                          "Large",  "Small",    "Space",   "Symmetric"};

/// The category of an item's key, "Mod_12" or "MapFamily_7", when the key is well formed.
std::optional<std::string_view> CategoryOf(std::string_view entity) {
    const std::size_t underscore = entity.find('_');
    if (underscore == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> id = SharedUtility::TryParseInt(entity.substr(underscore + 1));
    const std::string_view category = entity.substr(0, underscore);
    // Formatting the parsed number back must give the same key, so "Mod_012" is refused: it would
    // become "Mod_12". Without this, one item could collect votes under several spellings, since
    // the raw key is what gets stored.
    if (!id || *id <= 0 || fmt::format("{}_{}", category, *id) != entity || !TagVocabulary(category)) {
        return std::nullopt;
    }
    // The view points into the caller's key and is valid only as long as that text lives.
    return category;
}

std::string_view CheckedCategory(std::string_view entity) {
    const std::optional<std::string_view> category = CategoryOf(entity);
    Require(category.has_value(), ErrorTypes::InvalidTagCategory);
    return *category;
}

std::vector<std::string> VotesOf(Transaction& db, PlayerIDType player, const std::string& entity) {
    Rows rows = db.Query("SELECT tag FROM tag_votes WHERE entity = ? AND account = ? ORDER BY tag",
                         {entity, std::int64_t{player.GetValue()}});
    std::vector<std::string> tags;
    while (rows.executeStep()) {
        tags.push_back(rows.getColumn(0).getString());
    }
    return tags;
}

std::optional<GetTagVotesReturn> GetTagVotes(Caller& who, const std::string& entity) {
    const std::string_view category = CheckedCategory(entity);
    GetTagVotesReturn reply{.ExistingTags = TagsOf(who.Db, entity), .MyVotes = VotesOf(who.Db, who.ID, entity)};
    const std::span<const std::string_view> vocabulary = *TagVocabulary(category);
    for (const std::string_view tag : vocabulary) {
        reply.AllTags.emplace_back(tag);
    }
    return reply;
}

}  // namespace

std::optional<std::span<const std::string_view>> TagVocabulary(std::string_view category) {
    if (category == Tags::ModPrefix) {
        return kModTags;
    }
    if (category == Tags::MapFamilyPrefix) {
        return kMapFamilyTags;
    }
    return std::nullopt;
}

void SetTagVotes(Transaction& db, PlayerIDType player, const std::string& entity, std::span<const std::string> votes) {
    const std::string_view category = CheckedCategory(entity);
    if (category == Tags::ModPrefix) {
        // Skips the prefix and its underscore: for "Mod_12" the category has 3 characters, so the
        // number starts at index 4. CheckedCategory has already made sure that it parses.
        Require(db.Integer("SELECT 1 FROM mods WHERE id = ?",
                           {std::int64_t{SharedUtility::ParseInt(entity.substr(category.size() + 1))}})
                    .has_value(),
                ErrorTypes::ModKeyNotFound);
    }
    const std::span<const std::string_view> vocabulary = *TagVocabulary(category);
    // The set drops duplicates before the limit is applied: "Fun", "Fun", "Fog" and "Bots" count
    // as three votes and pass.
    const std::set<std::string> chosen(votes.begin(), votes.end());
    Require(chosen.size() <= kMostVotes, ErrorTypes::CannotVoteMoreThan3Tags);
    for (const std::string& tag : chosen) {
        Require(std::ranges::find(vocabulary, tag) != vocabulary.end(), ErrorTypes::InvalidTag);
    }
    const std::int64_t account = player.GetValue();
    // Runs after all checks, so a refused request leaves the earlier votes in place. An empty list
    // of votes is accepted and simply clears them.
    db.Execute("DELETE FROM tag_votes WHERE entity = ? AND account = ?", {entity, account});
    for (const std::string& tag : chosen) {
        db.Execute("INSERT INTO tag_votes (entity, account, tag) VALUES (?, ?, ?)", {entity, account, tag});
    }
}

std::vector<std::string> TagsOf(Transaction& db, const std::string& entity) {
    // Each player has at most one row per tag, so the count is a number of players, and ties go
    // alphabetically. With Fun at 4 and Fog, Cards and Bots at 2 each, the result is Fun, Bots,
    // Cards.
    Rows rows = db.Query("SELECT tag FROM tag_votes WHERE entity = ? GROUP BY tag ORDER BY COUNT(*) DESC, tag LIMIT ?",
                         {entity, std::int64_t{kShownTags}});
    std::vector<std::string> tags;
    while (rows.executeStep()) {
        tags.push_back(rows.getColumn(0).getString());
    }
    return tags;
}

// Removes the votes of all players on the item. The key must be spelled as it was stored, since it
// is compared as plain text.
void ForgetTags(Transaction& db, const std::string& entity) {
    db.Execute("DELETE FROM tag_votes WHERE entity = ?", {entity});
}

void AddTagHandlers(HandlerTable& table) {
    table.OnRead(Message::GetTagsAsync, [](Guest&, const std::string& category) {
        const auto vocabulary = TagVocabulary(category);
        // Takes a bare category such as "Mod", not an item's key, so the vocabulary can be read
        // before any item is chosen.
        Require(vocabulary.has_value(), ErrorTypes::InvalidTagCategory);
        return std::optional(std::vector<std::string>(vocabulary->begin(), vocabulary->end()));
    });
    table.On(Message::TagVoteAsync, [](Caller& who, const std::string& entity, const std::vector<std::string>& votes) {
        SetTagVotes(who.Db, who.ID, entity, votes);
    });
    table.OnRead(Message::GetTagVotesAsync, GetTagVotes);
}

}  // namespace quorvel::server
