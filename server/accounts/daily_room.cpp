#include "server/accounts/daily_room.hpp"

#include <fmt/format.h>

#include "server/net/call.hpp"
#include "server/net/rate_limits.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {

void SpendDailyRoom(Transaction& db, const DailyRoom& room, std::string_view spender, std::int64_t bytes,
                    DateTime now) {
    const std::int64_t day = now.Ticks() / TimeSpan::TicksPerDay;
    const std::string key = fmt::format("{} {}", room.Key, spender);
    const std::int64_t spent =
        db.Integer("SELECT bytes FROM daily_room WHERE day = ? AND spender = ?", {day, key}).value_or(0);
    if (spent + bytes > room.MostBytes) {
        const TimeSpan untilMidnight = now.Date() + TimeSpan::FromDays(1) - now;
        throw ServerException(
            ErrorTypes::DenialOfService,
            ServerRefusals::DailyRoomSpent(room.What, static_cast<int>(untilMidnight.TotalSeconds())));
    }
    db.Execute("DELETE FROM daily_room WHERE day < ?", {day - 1});
    db.Execute(
        "INSERT INTO daily_room (day, spender, bytes) VALUES (?, ?, ?) "
        "ON CONFLICT (day, spender) DO UPDATE SET bytes = daily_room.bytes + excluded.bytes",
        {day, key, bytes});
}

void SpendDailyRoomOf(Caller& who, const DailyRoom& ofTheAccount, const DailyRoom& fromTheAddress, std::int64_t bytes) {
    const DateTime now = TimeZk::UtcNow();
    SpendDailyRoom(who.Db, ofTheAccount, std::to_string(who.ID.GetValue()), bytes, now);
    SpendDailyRoom(who.Db, fromTheAddress, AddressKey(who.Request.From.Address), bytes, now);
}

}  // namespace quorvel::server
