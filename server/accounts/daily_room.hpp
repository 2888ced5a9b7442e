#pragma once

#include <cstdint>
#include <string_view>

#include "shared/foundation/time/date_time.hpp"

// What strangers and players may store on the server's disk in a day, for each address and each account: what is
// spent is kept in the store, so that every process of a farm counts it alike and a restart gives nothing back.

namespace quorvel::server {

struct Caller;
class Transaction;

/// One budget: who spends it is named by `Key` with the address or the account after it, and `What` names what is
/// stored and from whom, in the refusal's words ("bug reports from your address").
struct DailyRoom {
    std::string_view Key;
    std::int64_t MostBytes = 0;
    std::string_view What;
};

/// Reports of bugs and crashes, which need no account: at most this from one address in a day.
inline constexpr DailyRoom kReportsFromAnAddress{"reports from", 4 << 20, "bug reports from your address"};
/// Reports of a mod's failures, with the game's log, from one account.
inline constexpr DailyRoom kModReportsOfAnAccount{"mod reports of", 4 << 20, "reports of mods' failures from you"};
/// Posts to the forums, mail and clans' threads: from one account, and from all of one address's accounts.
inline constexpr DailyRoom kPostsOfAnAccount{"posts of", 1 << 20, "posts from you"};
inline constexpr DailyRoom kPostsFromAnAddress{"posts from", 8 << 20, "posts from your address"};
/// Drawings of designed maps, each new family's and copy's too, from one account and from all of one address's
/// accounts: some twenty and forty drawings of the largest kind (`DrawingLimits::kLargestText`).
inline constexpr DailyRoom kDrawingsOfAnAccount{"drawings of", 64 << 20, "drawings of maps from you"};
inline constexpr DailyRoom kDrawingsFromAnAddress{"drawings from", 128 << 20, "drawings of maps from your address"};
/// What players say in games, chat rooms and tournaments' chat.
inline constexpr DailyRoom kChatOfAnAccount{"chat of", 1 << 20, "chat messages from you"};
inline constexpr DailyRoom kChatFromAnAddress{"chat from", 8 << 20, "chat messages from your address"};

/// Counts `bytes` against the spender's room for the day of `now` (UTC), or throws
/// `ServerException(DenialOfService)` with `ServerRefusals::DailyRoomSpent` and the wait until midnight when they
/// would take it over; nothing is counted then. Days before yesterday are forgotten.
void SpendDailyRoom(Transaction& db, const DailyRoom& room, std::string_view spender, std::int64_t bytes, DateTime now);
/// The same for what the caller stores, against the room of their account and that of their address, now.
void SpendDailyRoomOf(Caller& who, const DailyRoom& ofTheAccount, const DailyRoom& fromTheAddress, std::int64_t bytes);

}  // namespace quorvel::server
