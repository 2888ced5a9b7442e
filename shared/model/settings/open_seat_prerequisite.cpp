/*
 * Holds a constant table of the demands that a game can make of those who take its open seats,
 * each row giving the bounds it takes, its wording and the function that reads the player's
 * number. Lookups by id search that table, and the checks, visibility and descriptions of a single
 * prerequisite rest on those lookups. A prerequisite itself stores just an id, a kind and bounds.
 * One routine both writes and reads it, with the kind going first because it settles which bounds
 * follow.
 */
#include "shared/model/settings/open_seat_prerequisite.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel {
namespace {

using ID = OpenSeatPrerequisiteEnum;
using Bounds = OpenSeatPrerequisiteTypeEnum;
using Data = PlayerPrerequisiteData;

// `Member` may be a data member or a const method without parameters, as `std::invoke` takes both.
// Each instance is an ordinary function, so stored and computed numbers fit the same `GetNumber`
// pointer in the table.
template <auto Member>
int NumberOf(const Data& player) {
    return std::invoke(Member, player);
}

/// Win rates are kept by the server alone.
int UnknownWinPercentage(const Data&) {
    return Data::kUnknown;
}

// A deposit of a single coin already gives the largest int, which no minimum can exceed; without
// one the number is 0, which falls short of a minimum of 1.
int AnyCoinsDeposited(const Data& player) {
    return player.CoinsDeposited > 0 ? std::numeric_limits<int>::max() : 0;
}

int AlwaysMet(const Data&) {
    return 1;
}

// These fill the last two columns of the table, `HiddenFromCreation` and then `HiddenFromViewing`.
// Both are plain bools, so swapped flags would still compile; a row that leaves them out gets
// false.
constexpr bool kNotOffered = true;
constexpr bool kNotShown = true;

// The second column must be the kind with which prerequisites of that type are made, or `Checked`
// fails. `AverageMoveSpeedInMinutes` reads the multi-day average, as the real-time one has an id
// of its own.
constexpr OpenSeatPrerequisiteType kTypes[] = {
    {ID::Level, Bounds::MinMax, "Player's level", NumberOf<&Data::Level>},
    {ID::Ranked1v1WinPercent, Bounds::Min, "Percentage of the time that the player wins in ranked 1v1 games (0 to 100)",
     UnknownWinPercentage},
    {ID::Ranked2v2WinPercent, Bounds::Min, "Percentage of the time that the player wins in ranked 2v2 games (0 to 100)",
     UnknownWinPercentage},
    {ID::Ranked3v3WinPercent, Bounds::Min, "Percentage of the time that the player wins in ranked 3v3 games (0 to 100)",
     UnknownWinPercentage},
    {ID::Ranked2v2v2WinPercent, Bounds::Min,
     "Percentage of the time that the player wins in ranked 2v2v2 games (0 to 100)", UnknownWinPercentage},
    {ID::Ranked3ffaWinPercent, Bounds::Min,
     "Percentage of the time that the player wins in ranked 3-player FFA games (0 to 100)", UnknownWinPercentage},
    {ID::Ranked4ffaWinPercent, Bounds::Min,
     "Percentage of the time that the player wins in ranked 4-player FFA games (0 to 100)", UnknownWinPercentage},
    {ID::BootPercentage, Bounds::Max, "Percentage of the time that the player gets booted (0 to 100)",
     NumberOf<&Data::BootPercentage>},
    {ID::NumberOfTimesBooted, Bounds::Max, "Number of times the player has been booted",
     NumberOf<&Data::NumberOfTimesBooted>},
    {ID::AverageMoveSpeedInMinutesRT, Bounds::Max, "Average move speed of the player in real-time games (in minutes)",
     NumberOf<&Data::AverageMoveSpeedInMinutesRT>},
    {ID::AverageMoveSpeedInMinutes, Bounds::Max, "Average move speed of the player in multi-day games (in minutes)",
     NumberOf<&Data::AverageMoveSpeedInMinutesMD>},
    {ID::NumberOfDaysSinceSignup, Bounds::MinMax, "Number of days since the player signed up",
     NumberOf<&Data::NumberOfDaysSinceSignup>},
    {ID::NumberOfGames, Bounds::MinMax, "Number of multi-player games the player has joined",
     NumberOf<&Data::NumberOfGames>},
    {ID::NumberOfGamesIn, Bounds::MinMax, "Number of multi-player games the player is currently in",
     NumberOf<&Data::NumberOfGamesIn>},
    {ID::NumberOfGamesCompleted, Bounds::MinMax, "Number of multi-player games the player has completed",
     NumberOf<&Data::NumberOfGamesCompleted>},
    {ID::NumberOfMultiDayGamesCompleted, Bounds::MinMax,
     "Number of multi-day multi-player games the player has completed",
     NumberOf<&Data::NumberOfMultiDayGamesCompleted>},
    {ID::NumberOfRealTimeGamesCompleted, Bounds::MinMax,
     "Number of real-time multi-player games the player has completed",
     NumberOf<&Data::NumberOfRealTimeGamesCompleted>},
    {ID::Current1v1Rank, Bounds::MinMax, "Current rank in the 1v1 ladder", NumberOf<&Data::Current1v1Rank>},
    {ID::Current1v1Rating, Bounds::MinMax, "Current rating in the 1v1 ladder", NumberOf<&Data::Current1v1Rating>},
    {ID::CoinsDepositedOrPlayed, Bounds::Min, "Deposit coins or play this many coin games", AnyCoinsDeposited,
     kNotOffered},
    {ID::CoinGamesPlayed, Bounds::MinMax, "Coin games played", NumberOf<&Data::NumCoinGamesCompleted>, kNotOffered,
     kNotShown},
    {ID::CoinsAvailable, Bounds::MinMax, "Coins Available", NumberOf<&Data::CoinsAvailable>, kNotOffered},
    {ID::CoinsControlled, Bounds::MinMax, "Coins Controlled", NumberOf<&Data::CoinsControlled>, kNotOffered},
    {ID::VantorOnly, Bounds::Boolean, "Must be using the Vantor or PMQ client", AlwaysMet, kNotOffered, kNotShown},
};

/// The type tokens count from 1 in this order, which is not that of the enumeration.
constexpr std::array kBoundsByToken = {Bounds::Boolean, Bounds::MinMax, Bounds::Min, Bounds::Max};

// Serves both directions. Writing MinMax, which has index 1, sends token 2; when reading, `io`
// replaces the token computed from the old kind before it is looked at.
void KindField(BinaryIO& io, Bounds& kind) {
    auto token = static_cast<std::uint8_t>(SharedUtility::IndexOf(kBoundsByToken, kind) + 1);
    io(token);
    // Valid tokens are 1 to 4. The test comes before the lookup because `token - 1` would point
    // outside the array for 0 or 5.
    if (token < 1 || token > kBoundsByToken.size()) {
        BinaryIO::UnexpectedToken(token);
    }
    if (io.IsReading()) {
        kind = kBoundsByToken[token - 1];
    }
}

// The bound goes through as a bare int, not as an optional. When reading, `emplace` makes a 0 for
// `io` to fill in; when writing, `value()` throws if the bound is empty, so a Min needs its
// minimum and a Max its maximum.
void RequiredBoundField(BinaryIO& io, std::optional<int>& bound) {
    io(io.IsReading() ? bound.emplace() : bound.value());
}

// The kind must match the table exactly: `Level` is a MinMax type, so `Min(ID::Level, 20)` fails
// the assertion, and a lone minimum is made with `MinMax(ID::Level, 20, std::nullopt)`. An id
// outside the table throws from `Type()` before the comparison.
OpenSeatPrerequisite Checked(OpenSeatPrerequisite prerequisite) {
    Assert::Fatal(prerequisite.Type().PrereqType == prerequisite.Kind);
    return prerequisite;
}

// An exact half is dropped: an average of 10 minutes 30 seconds counts as 10 and still meets a
// maximum of 10.
int WholeMinutes(TimeSpan span) {
    return SharedUtility::Round(span.TotalMinutes(), Halves::TowardZero);
}

}  // namespace

int PlayerPrerequisiteData::NumberOfDaysSinceSignup() const {
    return (TimeZk::Now() - SignedUpOn).Days();
}

int PlayerPrerequisiteData::AverageMoveSpeedInMinutesRT() const {
    return WholeMinutes(AverageMoveSpeedRT);
}

int PlayerPrerequisiteData::AverageMoveSpeedInMinutesMD() const {
    return WholeMinutes(AverageMoveSpeedMD);
}

std::span<const OpenSeatPrerequisiteType> OpenSeatPrerequisiteType::All() {
    return kTypes;
}

const OpenSeatPrerequisiteType* OpenSeatPrerequisiteType::Find(ID id) {
    return SharedUtility::FirstOrNull(kTypes,
                                      [&](const OpenSeatPrerequisiteType& type) { return type.PrerequisiteID == id; });
}

// For ids that must be in the table. Code that may meet an unknown id uses `Find` and tests for
// null, as `IsVisible` does.
const OpenSeatPrerequisiteType& OpenSeatPrerequisiteType::GetByID(ID id) {
    const OpenSeatPrerequisiteType* type = Find(id);
    if (!type) {
        throw std::out_of_range(fmt::format("No open-seat prerequisite has the id {}", static_cast<int>(id)));
    }
    return *type;
}

OpenSeatPrerequisite OpenSeatPrerequisite::Min(ID id, int minimum) {
    return Checked({.PrerequisiteID = id, .Kind = Bounds::Min, .Minimum = minimum});
}

OpenSeatPrerequisite OpenSeatPrerequisite::Max(ID id, int maximum) {
    return Checked({.PrerequisiteID = id, .Kind = Bounds::Max, .Maximum = maximum});
}

OpenSeatPrerequisite OpenSeatPrerequisite::MinMax(ID id, std::optional<int> minimum, std::optional<int> maximum) {
    return Checked({.PrerequisiteID = id, .Kind = Bounds::MinMax, .Minimum = minimum, .Maximum = maximum});
}

bool OpenSeatPrerequisite::IsVisible() const {
    const OpenSeatPrerequisiteType* type = OpenSeatPrerequisiteType::Find(PrerequisiteID);
    return type && !type->HiddenFromViewing;
}

std::optional<std::string> OpenSeatPrerequisite::Description() const {
    const std::optional<std::string> demand = GetSpecificDescription();
    if (!demand) {
        return std::nullopt;
    }
    return fmt::format(R"("{}" must be {}.)", Type().GeneralDescription, *demand);
}

// The tests ask whether a bound is present, so a bound of 0 is still a demand. Boolean comes first
// because it has no bounds and would otherwise end up as demanding nothing.
std::optional<std::string> OpenSeatPrerequisite::GetSpecificDescription() const {
    if (Kind == Bounds::Boolean) {
        return "true";
    }
    if (Minimum && Maximum) {
        return fmt::format("at least {} and at most {}", *Minimum, *Maximum);
    }
    if (Minimum) {
        return fmt::format("at least {}", *Minimum);
    }
    if (Maximum) {
        return fmt::format("at most {}", *Maximum);
    }
    return std::nullopt;
}

// The order of the calls is the stored format. Bounds that the kind does not carry are left
// untouched, so reading expects a fresh object.
void OpenSeatPrerequisite::Fields(BinaryIO& io) {
    KindField(io, Kind);
    switch (Kind) {
        // Either bound may be missing here, so the optionals themselves are passed.
        case Bounds::MinMax:
            io("Maximum", Maximum);
            io("Minimum", Minimum);
            break;
        case Bounds::Min: RequiredBoundField(io, Minimum); break;
        case Bounds::Max: RequiredBoundField(io, Maximum); break;
        case Bounds::Boolean: break;
    }
    io("PrerequisiteID", PrerequisiteID);
}

}  // namespace quorvel
