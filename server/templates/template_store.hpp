#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/settings/game_template_info.hpp"

namespace quorvel::server {

/// The templates that players saved, single-player levels among them. A template is kept whole in its binary form
/// beside the columns that lists search.
class Templates {
public:
    /// Above the ids of the built-in templates and of the community levels that the level path names.
    static constexpr int kFirstID = 2'000'000;

    explicit Templates(Transaction& db) : _db(db) {}

    /// A stored template, a built-in one or a level of the path.
    std::shared_ptr<const GameTemplate> Find(TemplateIDType id);
    /// Throws `ServerException(GameTemplateKeyNotFound)`.
    std::shared_ptr<const GameTemplate> Get(TemplateIDType id);
    /// Only a template that a player saved.
    std::shared_ptr<const GameTemplate> FindStored(TemplateIDType id);

    /// Templates and levels that one player keeps at most, so many as no player fills.
    static constexpr int kMostOfAPlayer = 1000;

    /// Gives the template the next id, which it returns. Throws `ServerException(DenialOfService)` with
    /// `ServerRefusals::ListIsFull` for an owner who keeps `kMostOfAPlayer` already.
    TemplateIDType Create(GameTemplate gameTemplate);
    void Save(const GameTemplate& gameTemplate);
    void Delete(TemplateIDType id);

    /// The stored templates that an SQL condition over the table picks, in the order that it gives.
    std::vector<std::shared_ptr<const GameTemplate>> Where(std::string_view condition,
                                                           const std::vector<SqlValue>& values = {});
    /// Sends the read of `Where` ahead (`Transaction::Ahead`).
    void WhereAhead(std::string_view condition, const std::vector<SqlValue>& values = {});

private:
    Transaction& _db;
};

/// A template as lists show it.
GameTemplateInfo InfoOf(const GameTemplate& gameTemplate);

}  // namespace quorvel::server
