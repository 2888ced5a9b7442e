#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

enum class MessageType : std::int32_t;

// Warnings and suspensions that the operator puts on an account for breaking the rules. A warning waits on the
// player's record until they acknowledge it; a suspension, or a ban, which is a suspension for ever, refuses every
// request that the account signs with `YouAreSuspended` until it ends, except those that show it.

namespace quorvel::server {

class ServerCore;
class Transaction;

enum class SanctionKind : std::int32_t { Warning = 1, Suspension = 2, Lifted = 3 };

/// A suspension until after this is shown as a ban, one for ever.
inline constexpr int kBanYear = 3000;

/// Throws `ServerException(YouAreSuspended)` for a suspended account, unless the message is one that a suspended
/// player still sends: the suspension's own notice, acknowledging a warning and ending the account.
/// `suspendedUntil` is the account's `suspended_until`, read with its sign-in.
void RequireNotSuspended(std::optional<std::int64_t> suspendedUntil, MessageType type);

/// Keeps what the operator did, with its reason. `until` is the end of a suspension.
void NoteSanction(Transaction& db, PlayerIDType player, SanctionKind kind, const std::string& reason,
                  std::optional<DateTime> until);
/// The end of the account's suspension, which every request reads, kept beside its record.
void KeepSuspensionEnd(Transaction& db, PlayerIDType player, DateTime until);
/// Closes the sockets of a player whom the operator's command suspends, on a server on SQLite, within a second or
/// two: the command is another program, which leaves its row in `sanctions`, and the server looks for new ones every
/// second. On PostgreSQL the command's notice reaches every process at once, so nothing runs there.
void EndSocketsOfTheSuspended(ServerCore& core);
/// Why the account was last suspended; empty when it never was or the reason gave none.
std::string SuspensionReason(Transaction& db, PlayerIDType player);

}  // namespace quorvel::server
