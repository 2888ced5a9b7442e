#pragma once

#include <optional>
#include <span>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/levels/level_results.hpp"

namespace quorvel::server {

/// Every player's results on the single-player levels, one record to a level, read and written in one transaction.
class LevelProgress {
public:
    explicit LevelProgress(Transaction& db) : _db(db) {}

    /// The player's results, of every level or of those asked for, in the order in which they were first played.
    SPEData Of(PlayerIDType player, std::optional<std::span<const TemplateIDType>> levels = std::nullopt);
    /// Sends the read of `Of` of every level ahead (`Transaction::Ahead`).
    void OfAhead(PlayerIDType player);
    std::optional<LevelResults> Find(PlayerIDType player, TemplateIDType level);
    /// Keeps the record as it is, under its own level and player.
    void Save(const LevelResults& results);

private:
    Transaction& _db;
};

}  // namespace quorvel::server
