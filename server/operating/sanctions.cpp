#include "server/operating/sanctions.hpp"

#include <algorithm>
#include <array>

#include "server/store/store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/messages/account_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/sign_in_message_types.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

constexpr std::array kAllowedWhileSuspended{MessageTypes::GetSuspensionData, MessageTypes::AcknowledgeWarning,
                                            MessageTypes::DeleteAccount};

std::int64_t Id(PlayerIDType player) {
    return player.GetValue();
}

}  // namespace

void RequireNotSuspended(std::optional<std::int64_t> suspendedUntil, MessageType type) {
    if (std::ranges::find(kAllowedWhileSuspended, type) != kAllowedWhileSuspended.end()) {
        return;
    }
    Require(!suspendedUntil || *suspendedUntil <= TimeZk::Now().Ticks(), ErrorTypes::YouAreSuspended);
}

void NoteSanction(Transaction& db, PlayerIDType player, SanctionKind kind, const std::string& reason,
                  std::optional<DateTime> until) {
    db.Execute("INSERT INTO sanctions (account, kind, reason, until, at) VALUES (?, ?, ?, ?, ?)",
               {Id(player), std::int64_t{static_cast<int>(kind)}, reason,
                until ? SqlValue(until->Ticks()) : SqlValue(nullptr), TimeZk::UtcNow().Ticks()});
}

void KeepSuspensionEnd(Transaction& db, PlayerIDType player, DateTime until) {
    db.DropKept(player, KeptReads::SignIns);
    db.Execute("UPDATE accounts SET suspended_until = ? WHERE id = ?", {until.Ticks(), Id(player)});
}

std::string SuspensionReason(Transaction& db, PlayerIDType player) {
    Rows rows = db.Query("SELECT reason FROM sanctions WHERE account = ? AND kind = ? ORDER BY id DESC LIMIT 1",
                         {Id(player), std::int64_t{static_cast<int>(SanctionKind::Suspension)}});
    return rows.executeStep() ? rows.getColumn(0).getString() : std::string();
}

}  // namespace quorvel::server
