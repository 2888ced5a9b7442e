#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/store.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel::server {

/// The server is the one source of mods' files. A mod is kept whole in its binary form, files included.
class Mods {
public:
    explicit Mods(Transaction& db) : _db(db) {}

    std::optional<Mod> Find(ModIDType id);
    /// Throws `ServerException(ModKeyNotFound)`.
    Mod Get(ModIDType id);
    /// The mod of the player, or `ServerException(PermissionDenied)` for somebody else's.
    Mod Own(ModIDType id, PlayerIDType player);
    /// The mods that an SQL condition over the table picks, in the order that it gives.
    std::vector<Mod> Where(std::string_view condition, const std::vector<SqlValue>& values = {});

    /// Gives the mod the next id, which it returns.
    ModIDType Create(Mod mod);
    void Save(const Mod& mod);
    void Delete(ModIDType id);

private:
    Transaction& _db;
};

/// Files a failure of the mod among its reports, for its author, with the game that it broke. A failure that the
/// server meets itself is filed once while the same report is still there for its author to read.
struct ModFailure {
    ModIDType Mod;
    std::optional<GameIDType> Game;
    std::optional<PlayerIDType> ReportedBy;
    std::string Message;
    std::string Log;
};
void FileModReport(Transaction& db, const ModFailure& failure, bool unlessFiledAlready);

/// A mod that anyone may put into a game: approved for public or private games.
bool IsApproved(ModApprovedStatus status);

}  // namespace quorvel::server
