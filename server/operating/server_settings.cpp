#include "server/operating/server_settings.hpp"

#include <fmt/format.h>

#include "server/store/store.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel::server {
namespace {

constexpr std::string_view kCreator = "creator";

}  // namespace

std::optional<std::string> ServerSetting(Transaction& db, std::string_view name) {
    Rows rows = db.Query("SELECT value FROM server_settings WHERE name = ?", {std::string(name)});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    return rows.getColumn(0).getString();
}

void SetServerSetting(Transaction& db, std::string_view name, const std::string& value) {
    db.Execute("INSERT INTO server_settings (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value = ?",
               {std::string(name), value, value});
}

std::optional<PlayerIDType> CreatorAccount(Transaction& db) {
    const std::optional<std::string> value = ServerSetting(db, kCreator);
    const std::optional<int> id = value ? SharedUtility::TryParseInt(*value) : std::nullopt;
    return id ? std::optional(PlayerIDType(*id)) : std::nullopt;
}

void SetCreatorAccount(Transaction& db, PlayerIDType account) {
    SetServerSetting(db, kCreator, fmt::format("{}", account.GetValue()));
}

PlayerIDType AccountMeant(Transaction& db, PlayerIDType player) {
    if (player != Constants::RootPlayerID) {
        return player;
    }
    return CreatorAccount(db).value_or(player);
}

}  // namespace quorvel::server
