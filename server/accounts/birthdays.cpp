/*
 * Works out an account's age in whole years from its creation time and leaves its player a notice
 * for the latest birthday. BirthdayDue only asks, while TellBirthday runs the same check again
 * before it writes, so it does nothing when no notice is owed. Both rest on the column
 * birthdays_told, which holds the latest year told: a birthday is owed only above it.
 */
#include "server/accounts/birthdays.hpp"

#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/accounts/notices.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/notifications.hpp"

namespace quorvel::server {
namespace {

/// The birthday that the account is owed a notice of, if any: its latest, when it is not yet told of it and came at
/// most `kBirthdayNoticeLate` ago. None for an account not there.
std::optional<int> BirthdayOwed(Transaction& db, PlayerIDType player) {
    Rows rows = db.Query("SELECT created, birthdays_told FROM accounts WHERE id = ? AND deleted IS NULL",
                         {std::int64_t{player.GetValue()}});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    const std::int64_t created = rows.getColumn(0).getInt64();
    const std::int64_t now = TimeZk::UtcNow().Ticks();
    const int years = AccountYears(DateTime(created, DateTimeKind::Utc), DateTime(now, DateTimeKind::Utc));
    // Measured from the anniversary, not from the creation: an account 400 days old reached year 1
    // at 365.25 days, which is 34.75 days ago and past the 30 allowed.
    const bool recent = now - (created + years * kTicksPerAccountYear) <= kBirthdayNoticeLate.Ticks();
    if (years < 1 || years <= rows.getColumn(1).getInt() || !recent) {
        return std::nullopt;
    }
    return years;
}

std::string BirthdayYearsInWords(int years) {
    // Indexed by years - 1, so `years` must be at least 1, which BirthdayOwed ensures. From 11 on
    // the number is written in digits.
    static constexpr const char* kBirthdayYearWords[] = {"one", "two",   "three", "four", "five",
                                                         "six", "seven", "eight", "nine", "ten"};
    return years <= 10 ? kBirthdayYearWords[years - 1] : std::to_string(years);
}

}  // namespace

int AccountYears(DateTime created, DateTime now) {
    const std::int64_t age = now.Ticks() - created.Ticks();
    return age <= 0 ? 0 : static_cast<int>(age / kTicksPerAccountYear);
}

bool BirthdayDue(Transaction& db, PlayerIDType player) {
    return BirthdayOwed(db, player).has_value();
}

void TellBirthday(Transaction& db, PlayerIDType player) {
    const std::optional<int> owed = BirthdayOwed(db, player);
    if (!owed) {
        return;
    }
    const int years = *owed;
    // Stores the year reached rather than adding one: an account last told of year 1 and now owed
    // year 3 goes straight to 3, and year 2 stays untold.
    db.Execute("UPDATE accounts SET birthdays_told = ? WHERE id = ?",
               {std::int64_t{years}, std::int64_t{player.GetValue()}});
    const std::string subject = fmt::format("Happy birthday! Your Quorvel account is {} year{} old",
                                            BirthdayYearsInWords(years), years == 1 ? "" : "s");
    const nlohmann::ordered_json data = {
        {"Body", years == 1 ? "Thank you for a year of playing Quorvel."
                            : fmt::format("Thank you for {} years of playing Quorvel.", BirthdayYearsInWords(years))}};
    LeaveNotice(db, player, NotificationType::GetByID("Birthday"), subject, data);
}

}  // namespace quorvel::server
