#include "server/accounts/player_records.hpp"

namespace quorvel::server {

Player PlayerRecord(Transaction&, const Account& account) {
    return account.Player;
}

std::vector<PlayerIDType> BlockedPlayers(Transaction& db, PlayerIDType player) {
    std::vector<PlayerIDType> blocked;
    SQLite::Statement rows = db.Query("SELECT blocked FROM blocked_players WHERE account = ? ORDER BY added, blocked",
                                      {std::int64_t{player.GetValue()}});
    while (rows.executeStep()) {
        blocked.emplace_back(rows.getColumn(0).getInt());
    }
    return blocked;
}

void KeepProgressFromDevice(Transaction& db, PlayerIDType player, const std::optional<std::string>& singlePlayer,
                            const std::optional<Bytes>& idle) {
    if (singlePlayer || idle) {
        db.Execute("INSERT INTO device_progress (account, single_player, idle) VALUES (?, ?, ?)",
                   {std::int64_t{player.GetValue()}, singlePlayer ? SqlValue(*singlePlayer) : SqlValue(nullptr),
                    idle ? SqlValue(*idle) : SqlValue(nullptr)});
    }
}

}  // namespace quorvel::server
