#pragma once

#include <cstdint>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

// An account's birthdays: the years since it was made, which earn the achievements of its age, and the notice that
// tells its player of each one.

namespace quorvel::server {

/// A year of an account's age: 365 days and a quarter, so that over leap years its birthday keeps to its date.
inline constexpr std::int64_t kTicksPerAccountYear = TimeSpan::TicksPerDay * 365 + TimeSpan::TicksPerDay / 4;

/// How long after a birthday its notice is still left; past it, the birthday goes untold.
inline constexpr TimeSpan kBirthdayNoticeLate = TimeSpan::FromDays(30);

/// The whole years from `created` to `now`; none before it.
int AccountYears(DateTime created, DateTime now);

/// Whether the account has had a birthday that it has not been told of. A read, for every sign-in.
bool BirthdayDue(Transaction& db, PlayerIDType player);

/// Leaves the notice of the account's latest birthday, once for each birthday: a player who does not sign in on the
/// day is told at the first sign-in after it, within `kBirthdayNoticeLate`; one who comes back later is told only of
/// the next. So a server that begins to tell of birthdays tells of none long past, and no row is rewritten for it.
void TellBirthday(Transaction& db, PlayerIDType player);

}  // namespace quorvel::server
