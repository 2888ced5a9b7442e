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

/// The account's age in whole years now and the last birthday it was told of; none for an account not there.
std::optional<std::pair<int, int>> AccountAgeAndBirthdaysTold(Transaction& db, PlayerIDType player) {
    Rows rows = db.Query("SELECT created, birthdays_told FROM accounts WHERE id = ? AND deleted IS NULL",
                         {std::int64_t{player.GetValue()}});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    const int years = AccountYears(DateTime(rows.getColumn(0).getInt64(), DateTimeKind::Utc), TimeZk::UtcNow());
    return std::pair{years, rows.getColumn(1).getInt()};
}

std::string BirthdayYearsInWords(int years) {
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
    const auto age = AccountAgeAndBirthdaysTold(db, player);
    return age && age->first >= 1 && age->first > age->second;
}

void TellBirthday(Transaction& db, PlayerIDType player) {
    const auto age = AccountAgeAndBirthdaysTold(db, player);
    if (!age || age->first < 1 || age->first <= age->second) {
        return;
    }
    const int years = age->first;
    db.Execute("UPDATE accounts SET birthdays_told = ? WHERE id = ?",
               {std::int64_t{years}, std::int64_t{player.GetValue()}});
    const std::string subject = fmt::format("Happy birthday! Your Quorvel account is {} year{} old",
                                            BirthdayYearsInWords(years), years == 1 ? "" : "s");
    const nlohmann::ordered_json data = {
        {"Body", years == 1 ? "Thank you for a year of playing Quorvel."
                            : fmt::format("Thank you for {} years of playing Quorvel.", BirthdayYearsInWords(years))}};
    LeaveNotice(db, player, NotificationType::GetByID("Birthday"), subject, data);
}

void MarkBirthdaysPastAsTold(Transaction& db) {
    const std::int64_t now = TimeZk::UtcNow().Ticks();
    db.Execute("UPDATE accounts SET birthdays_told = (? - created) / ? WHERE created <= ?",
               {now, kTicksPerAccountYear, now - kTicksPerAccountYear});
}

}  // namespace quorvel::server
