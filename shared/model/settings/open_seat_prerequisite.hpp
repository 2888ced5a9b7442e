#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;

enum class OpenSeatPrerequisiteEnum : std::int32_t {
    NumberOfDaysSinceSignup = 1,
    NumberOfGames = 2,
    NumberOfGamesIn = 3,
    NumberOfGamesCompleted = 4,
    NumberOfMultiDayGamesCompleted = 5,
    NumberOfRealTimeGamesCompleted = 6,
    NumberOfTimesBooted = 7,
    BootPercentage = 8,
    AverageMoveSpeedInMinutes = 9,
    Current1v1Rank = 11,
    Current1v1Rating = 12,
    AverageMoveSpeedInMinutesRT = 13,
    Ranked1v1WinPercent = 14,
    Ranked2v2WinPercent = 15,
    Ranked3v3WinPercent = 16,
    Ranked3ffaWinPercent = 17,
    Ranked4ffaWinPercent = 18,
    Ranked2v2v2WinPercent = 19,
    Level = 21,
    CoinsDepositedOrPlayed = 22,
    CoinGamesPlayed = 23,
    CoinsAvailable = 24,
    CoinsControlled = 25,
    VantorOnly = 26,
};

/// The bounds that a prerequisite carries.
enum class OpenSeatPrerequisiteTypeEnum { MinMax, Min, Max, Boolean };

/// The side of a player's record that prerequisites are about. Only a server can fill it.
struct PlayerPrerequisiteData {
    /// Stands for a rank, rating or win rate that is not known.
    static constexpr int kUnknown = -400;

    DateTime SignedUpOn;
    int NumberOfGamesIn = 0;
    int NumberOfGames = 0;
    int NumberOfRealTimeGamesCompleted = 0;
    int NumberOfTimesBooted = 0;
    TimeSpan AverageMoveSpeedRT;
    TimeSpan AverageMoveSpeedMD;
    int Level = 0;
    int CoinsDeposited = 0;
    int NumCoinGamesCompleted = 0;
    int CoinsAvailable = 0;
    int CoinsControlled = 0;
    int BootPercentage = 0;
    int Current1v1Rank = kUnknown;
    int Current1v1Rating = kUnknown;

    int NumberOfDaysSinceSignup() const;
    int NumberOfGamesCompleted() const { return NumberOfGames - NumberOfGamesIn; }
    int NumberOfMultiDayGamesCompleted() const { return NumberOfGamesCompleted() - NumberOfRealTimeGamesCompleted; }
    int AverageMoveSpeedInMinutesRT() const;
    int AverageMoveSpeedInMinutesMD() const;
};

/// One thing that a game can demand of those who take its open seats.
struct OpenSeatPrerequisiteType {
    OpenSeatPrerequisiteEnum PrerequisiteID;
    OpenSeatPrerequisiteTypeEnum PrereqType;
    std::string_view GeneralDescription;
    /// The player's number that the bounds apply to.
    int (*GetNumber)(const PlayerPrerequisiteData& player);
    bool HiddenFromCreation = false;
    bool HiddenFromViewing = false;

    /// In the order in which they are offered.
    static std::span<const OpenSeatPrerequisiteType> All();
    /// Null for an id that only a newer server knows.
    static const OpenSeatPrerequisiteType* Find(OpenSeatPrerequisiteEnum id);
    static const OpenSeatPrerequisiteType& GetByID(OpenSeatPrerequisiteEnum id);
};

/// One such demand with its bounds, both inclusive. The server decides who meets it.
struct OpenSeatPrerequisite {
    OpenSeatPrerequisiteEnum PrerequisiteID{};
    OpenSeatPrerequisiteTypeEnum Kind = OpenSeatPrerequisiteTypeEnum::Boolean;
    std::optional<int> Minimum;
    std::optional<int> Maximum;

    /// These assert that the type takes such bounds.
    static OpenSeatPrerequisite Min(OpenSeatPrerequisiteEnum id, int minimum);
    static OpenSeatPrerequisite Max(OpenSeatPrerequisiteEnum id, int maximum);
    static OpenSeatPrerequisite MinMax(OpenSeatPrerequisiteEnum id, std::optional<int> minimum,
                                       std::optional<int> maximum);

    const OpenSeatPrerequisiteType& Type() const { return OpenSeatPrerequisiteType::GetByID(PrerequisiteID); }
    /// False for hidden types, and for unknown ones.
    bool IsVisible() const;

    /// `"Player's level" must be at least 20.`, or nothing when it demands nothing.
    std::optional<std::string> Description() const;
    /// "at least 20"
    std::optional<std::string> GetSpecificDescription() const;

    void Fields(BinaryIO& io);
    bool operator==(const OpenSeatPrerequisite&) const = default;
};

}  // namespace quorvel
