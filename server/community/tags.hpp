#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"

// Players vote tags onto mods and map families, from a fixed vocabulary of each kind.

namespace quorvel::server {

class HandlerTable;

/// The tags of a category, "Mod" or "MapFamily"; nothing for another category.
std::optional<std::span<const std::string_view>> TagVocabulary(std::string_view category);

/// Replaces the player's votes on the item. Throws `ServerException(InvalidTag)` for a tag that is not of the item's
/// kind and `(CannotVoteMoreThan3Tags)` for more than three.
void SetTagVotes(Transaction& db, PlayerIDType player, const std::string& entity, std::span<const std::string> votes);
/// The tags that most players gave the item, most first, at most three.
std::vector<std::string> TagsOf(Transaction& db, const std::string& entity);
void ForgetTags(Transaction& db, const std::string& entity);

void AddTagHandlers(HandlerTable& table);

}  // namespace quorvel::server
