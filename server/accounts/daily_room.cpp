#include "server/accounts/daily_room.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "server/net/call.hpp"
#include "server/net/rate_limits.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {

namespace {

struct Spender {
    const DailyRoom* Room = nullptr;
    std::string Key;
};

/// Counts `bytes` against each spender in one statement, and refuses where any of them would take their room over;
/// the write's savepoint then undoes the count. Each spender's first spend of a day forgets the days before yesterday.
void Spend(Transaction& db, const std::vector<Spender>& spenders, std::int64_t bytes, DateTime now) {
    const std::int64_t day = now.Ticks() / TimeSpan::TicksPerDay;
    const auto refuse = [now](const DailyRoom& room) {
        const TimeSpan untilMidnight = now.Date() + TimeSpan::FromDays(1) - now;
        throw ServerException(
            ErrorTypes::DenialOfService,
            ServerRefusals::DailyRoomSpent(room.What, static_cast<int>(untilMidnight.TotalSeconds())));
    };
    std::vector<std::string> rows;
    std::vector<SqlValue> values;
    for (const Spender& spender : spenders) {
        if (bytes > spender.Room->MostBytes) {
            refuse(*spender.Room);
        }
        rows.emplace_back("(?, ?, ?)");
        values.insert(values.end(), {day, spender.Key, bytes});
    }
    Rows spent =
        db.Query(fmt::format("INSERT INTO daily_room (day, spender, bytes) VALUES {} "
                             "ON CONFLICT (day, spender) DO UPDATE SET bytes = daily_room.bytes + excluded.bytes "
                             "RETURNING spender, bytes",
                             fmt::join(rows, ", ")),
                 values);
    bool firstToday = false;
    while (spent.executeStep()) {
        const std::string key = spent.getColumn(0).getString();
        const std::int64_t total = spent.getColumn(1).getInt64();
        for (const Spender& spender : spenders) {
            if (spender.Key == key && total > spender.Room->MostBytes) {
                refuse(*spender.Room);
            }
        }
        firstToday = firstToday || total == bytes;
    }
    if (firstToday) {
        db.Execute("DELETE FROM daily_room WHERE day < ?", {day - 1});
    }
}

}  // namespace

void SpendDailyRoom(Transaction& db, const DailyRoom& room, std::string_view spender, std::int64_t bytes,
                    DateTime now) {
    Spend(db, {{&room, fmt::format("{} {}", room.Key, spender)}}, bytes, now);
}

void SpendDailyRoomOf(Caller& who, const DailyRoom& ofTheAccount, const DailyRoom& fromTheAddress, std::int64_t bytes) {
    Spend(who.Db,
          {{&ofTheAccount, fmt::format("{} {}", ofTheAccount.Key, who.ID.GetValue())},
           {&fromTheAddress, fmt::format("{} {}", fromTheAddress.Key, AddressKey(who.Request.From.Address))}},
          bytes, TimeZk::UtcNow());
}

}  // namespace quorvel::server
