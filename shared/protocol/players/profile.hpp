/*
 * Holds a player's profile in two sizes, a small one for a pop-up and a full one for the profile
 * screen, along with the list entries that the full one contains. The structs are mostly plain
 * data filled in from outside, and a few const methods derive texts and answers from it. Every
 * struct passes its members to a visitor through Fields, so a new member must be added there too
 * or the visitor will not see it. Whether the player is on vacation is judged against the
 * ServerTime held beside the date, not against the local clock.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/levels/level_results.hpp"
#include "shared/protocol/maps/map_info.hpp"

namespace quorvel {

class BinaryIO;

// The numeric values, 0 and 1, become part of the photo's file name in PhotoUrlFromIncre.
// Reordering the names or putting a new one in front would point existing sizes at other files.
enum class ProfilePhotoSize : std::int32_t { ProfileSize, InGamePopOut };

/// The part of a player's public profile that fits in a pop-up.
struct Profile {
    TimeSpan CachedAverageTurnTimeMD;
    TimeSpan CachedAverageTurnTimeRT;
    std::optional<std::string> Country;
    std::optional<std::string> CountryDisplay;
    int Incre = 0;  ///< The revision of the photo; 0 when there is none.
    int Tag = 0;
    std::optional<std::string> Tagline;
    int Token = 0;

    // Static, so that a caller who holds only a revision number can ask without having a Profile.
    // A negative number counts as no photo, just as 0 does.
    static bool HasPhotoFromIncre(int incre) { return incre > 0; }
    bool HasPhoto() const { return HasPhotoFromIncre(Incre); }
    // Does not check the revision: with 0 it still returns an address, so ask HasPhotoFromIncre
    // first. The revision is part of the name, so a new photo gets a new address and a cached copy
    // of the old one is not mistaken for it.
    static std::string PhotoUrlFromIncre(std::string_view root, PlayerIDType player, int incre, ProfilePhotoSize size);
    // The player must be passed in because a Profile does not store whose it is.
    std::string PhotoUrl(std::string_view root, PlayerIDType player, ProfilePhotoSize size) const;
    /// Width and height in pixels.
    static std::pair<int, int> PhotoSize(ProfilePhotoSize size);

    /// "1v1", "5 player FFA", "2v2v2"
    static std::string RankedStatFriendlyString(int teamSize, int numTeams);

    // The members go out in the order of their declaration. A visitor that works by position
    // rather than by name depends on that order, so both sides of an exchange have to agree on it.
    void Fields(auto& io) {
        io("CachedAverageTurnTimeMD", CachedAverageTurnTimeMD);
        io("CachedAverageTurnTimeRT", CachedAverageTurnTimeRT);
        io("Country", Country);
        io("CountryDisplay", CountryDisplay);
        io("Incre", Incre);
        io("Tag", Tag);
        io("Tagline", Tagline);
        io("Token", Token);
    }
};

// Brings the name along with the ID, so the profile can list the game without looking it up.
struct FavoriteGameOnProfile {
    GameIDType GameID;
    std::string GameName;

    void Fields(auto& io) {
        io("GameID", GameID);
        io("GameName", GameName);
    }
};

/// A single-player level that the player made.
struct LevelForProfile {
    bool HasBeenBeaten = false;
    TemplateIDType ID;
    MapIDType MapID;
    int MapRevision = 0;
    std::string Name;

    void Fields(auto& io) {
        io("HasBeenBeaten", HasBeenBeaten);
        io("ID", ID);
        io("MapID", MapID);
        io("MapRevision", MapRevision);
        io("Name", Name);
    }
};

struct PastNameOnProfile {
    DateTime DateAbandoned;
    std::string Name;
    // Empty is distinct from 0, so a past name without a known tag can be told from one whose tag
    // is 0.
    std::optional<int> Tag;

    void Fields(auto& io) {
        io("DateAbandoned", DateAbandoned);
        io("Name", Name);
        io("Tag", Tag);
    }
};

struct TournamentOnProfile {
    int TournamentID = 0;
    std::string TournamentName;
    // Test for a value before reading it; a tournament can be listed with no rank at all.
    std::optional<int> WinningRank;

    void Fields(auto& io) {
        io("TournamentID", TournamentID);
        io("TournamentName", TournamentName);
        io("WinningRank", WinningRank);
    }
};

struct CoinLeaderboardPlayerOnProfile {
    int CoinsWon = 0;
    int ID = 0;  ///< The season.
    std::optional<int> Rank;

    void Fields(auto& io) {
        io("CoinsWon", CoinsWon);
        io("ID", ID);
        io("Rank", Rank);
    }
};

/// Everything that the profile screen shows.
struct FullProfileData {
    /// The most achievements that the profile lists.
    static constexpr int MaxAchievements = 15;

    // Uses another scale than BootPercentageInt: a quarter is 0.25 here but 2500 there.
    double AchievementsPercentage = 0;  ///< From 0 to 1.
    std::vector<AchievementEnum> AchievementsUnlocked;
    TimeSpan AverageMoveSpeedMD;
    TimeSpan AverageMoveSpeedRT;
    std::optional<std::string> Bio;
    int BootPercentageInt = 0;  ///< In hundredths of a percent.

    // How many turns took how long.
    int BracketdTurnSamplesMultiDay12HourTo24Hour = 0;
    // These members stand in the order of their names, not of the durations. From shortest to
    // longest they run 5Minus, 5to30Min, 30MinTo2Hour, 2HourTo5Hour, 5HourTo12Hour,
    // 12HourTo24Hour, 1DayTo1Week and 1WeekPlus, so a chart has to pick them by name.
    int BracketdTurnSamplesMultiDay1DayTo1Week = 0;
    int BracketdTurnSamplesMultiDay1WeekPlus = 0;
    int BracketdTurnSamplesMultiDay2HourTo5Hour = 0;
    int BracketdTurnSamplesMultiDay30MinTo2Hour = 0;
    int BracketdTurnSamplesMultiDay5HourTo12Hour = 0;
    int BracketdTurnSamplesMultiDay5Minus = 0;
    int BracketdTurnSamplesMultiDay5to30Min = 0;
    // The same holds for real-time games, whose brackets run 30SecondMinus, 30Secondto1Min,
    // 1MinTo2Min, 2MinTo5Min, 5MinTo10Min and 10MinPlus.
    int BracketdTurnSamplesRealTime10MinPlus = 0;
    int BracketdTurnSamplesRealTime1MinTo2Min = 0;
    int BracketdTurnSamplesRealTime2MinTo5Min = 0;
    int BracketdTurnSamplesRealTime30SecondMinus = 0;
    int BracketdTurnSamplesRealTime30Secondto1Min = 0;
    int BracketdTurnSamplesRealTime5MinTo10Min = 0;

    std::optional<ClanPlayerInfo> ClanOpt;
    std::optional<std::string> CountryDisplayOpt;
    std::optional<std::string> CountryOpt;
    std::vector<MapInfo2> CreatedMaps;
    std::vector<MapInfo2> FavoritedMaps;
    std::vector<FavoriteGameOnProfile> FavoriteGames;
    // Empty means that no idle time was given, while zero is a real duration.
    std::optional<TimeSpan> IdleFor;
    int ImageIncre = 0;
    // The ID, token and tag of the inviter are plain values, so of these four members only
    // InvitedByName can be marked as absent.
    PlayerIDType InvitedByID;
    std::optional<std::string> InvitedByName;
    int InvitedByProfileToken = 0;
    int InvitedByTag = 0;
    bool Reserved = false;
    // Used directly as a condition, this optional tells only whether the answer is known; an
    // optional that holds false still counts as true there. Read the value inside it to learn the
    // answer itself. IsOnInviteList works the same way.
    std::optional<bool> IsOnBlackList;  ///< The reader's.
    std::optional<bool> IsOnInviteList;
    std::vector<LadderStat> LadderData;
    std::vector<CoinLeaderboardPlayerOnProfile> LeaderboardSeasons;
    int Level = 0;
    std::vector<LevelForProfile> LevelsCreated;
    std::optional<DateTime> ReservedDate;
    std::optional<std::string> NameOpt;
    // GamesInText reads this count and the next one; the other game counts play no part in it.
    int NumberOfGamesInMD = 0;
    int NumberOfGamesInRT = 0;
    int NumberOfMPGames = 0;
    int NumberOfRealTimeGamesCompleted = 0;
    DateTime OnVacationUntil;
    std::vector<PastNameOnProfile> PastNames;
    std::optional<std::string> PlayerSuppliedLink;
    int PointsInLast30Days = 0;
    int ProfileToken = 0;
    // A missing dictionary is distinct from an empty one, so check for a value before looking up a
    // rating.
    std::optional<Dictionary<std::string, double>> QuickmatchRatingsOpt;
    std::optional<std::string> RankedGameJson;
    DateTime ServerTime;
    bool ShowWinStats = false;
    DateTime SignedUpOn;
    std::optional<SPEData> SPEDataOpt;
    DateTime SuspendedUntil;
    int Tag = 0;
    std::optional<std::string> Tagline;
    int TimesBooted = 0;
    std::vector<TournamentOnProfile> Tournaments;

    // The cast comes before the division to keep the decimals: 1234 gives 12.34, whereas dividing
    // the integers would give 12.
    float BootPercentage() const { return static_cast<float>(BootPercentageInt) / 100; }
    // Both moments are held in this object, so a wrong local clock cannot change the answer. It
    // also stays the same for as long as the object is kept, even after the vacation has run out.
    // A vacation that ends exactly at ServerTime counts as over.
    bool IsOnVacation() const { return OnVacationUntil > ServerTime; }
    std::string AchievementsPercentageString() const;
    /// "1 multi-day game and 3 real-time games"
    std::string GamesInText() const;

    // MaxAchievements is a constant of the type and is not passed on. The rest follow the order of
    // declaration, which makes the two lists easy to compare when a member is added.
    void Fields(auto& io) {
        io("AchievementsPercentage", AchievementsPercentage);
        io("AchievementsUnlocked", AchievementsUnlocked);
        io("AverageMoveSpeedMD", AverageMoveSpeedMD);
        io("AverageMoveSpeedRT", AverageMoveSpeedRT);
        io("Bio", Bio);
        io("BootPercentageInt", BootPercentageInt);
        io("BracketdTurnSamplesMultiDay12HourTo24Hour", BracketdTurnSamplesMultiDay12HourTo24Hour);
        io("BracketdTurnSamplesMultiDay1DayTo1Week", BracketdTurnSamplesMultiDay1DayTo1Week);
        io("BracketdTurnSamplesMultiDay1WeekPlus", BracketdTurnSamplesMultiDay1WeekPlus);
        io("BracketdTurnSamplesMultiDay2HourTo5Hour", BracketdTurnSamplesMultiDay2HourTo5Hour);
        io("BracketdTurnSamplesMultiDay30MinTo2Hour", BracketdTurnSamplesMultiDay30MinTo2Hour);
        io("BracketdTurnSamplesMultiDay5HourTo12Hour", BracketdTurnSamplesMultiDay5HourTo12Hour);
        io("BracketdTurnSamplesMultiDay5Minus", BracketdTurnSamplesMultiDay5Minus);
        io("BracketdTurnSamplesMultiDay5to30Min", BracketdTurnSamplesMultiDay5to30Min);
        io("BracketdTurnSamplesRealTime10MinPlus", BracketdTurnSamplesRealTime10MinPlus);
        io("BracketdTurnSamplesRealTime1MinTo2Min", BracketdTurnSamplesRealTime1MinTo2Min);
        io("BracketdTurnSamplesRealTime2MinTo5Min", BracketdTurnSamplesRealTime2MinTo5Min);
        io("BracketdTurnSamplesRealTime30SecondMinus", BracketdTurnSamplesRealTime30SecondMinus);
        io("BracketdTurnSamplesRealTime30Secondto1Min", BracketdTurnSamplesRealTime30Secondto1Min);
        io("BracketdTurnSamplesRealTime5MinTo10Min", BracketdTurnSamplesRealTime5MinTo10Min);
        io("ClanOpt", ClanOpt);
        io("CountryDisplayOpt", CountryDisplayOpt);
        io("CountryOpt", CountryOpt);
        io("CreatedMaps", CreatedMaps);
        io("FavoritedMaps", FavoritedMaps);
        io("FavoriteGames", FavoriteGames);
        io("IdleFor", IdleFor);
        io("ImageIncre", ImageIncre);
        io("InvitedByID", InvitedByID);
        io("InvitedByName", InvitedByName);
        io("InvitedByProfileToken", InvitedByProfileToken);
        io("InvitedByTag", InvitedByTag);
        io("Reserved", Reserved);
        io("IsOnBlackList", IsOnBlackList);
        io("IsOnInviteList", IsOnInviteList);
        io("LadderData", LadderData);
        io("LeaderboardSeasons", LeaderboardSeasons);
        io("Level", Level);
        io("LevelsCreated", LevelsCreated);
        io("ReservedDate", ReservedDate);
        io("NameOpt", NameOpt);
        io("NumberOfGamesInMD", NumberOfGamesInMD);
        io("NumberOfGamesInRT", NumberOfGamesInRT);
        io("NumberOfMPGames", NumberOfMPGames);
        io("NumberOfRealTimeGamesCompleted", NumberOfRealTimeGamesCompleted);
        io("OnVacationUntil", OnVacationUntil);
        io("PastNames", PastNames);
        io("PlayerSuppliedLink", PlayerSuppliedLink);
        io("PointsInLast30Days", PointsInLast30Days);
        io("ProfileToken", ProfileToken);
        io("QuickmatchRatingsOpt", QuickmatchRatingsOpt);
        io("RankedGameJson", RankedGameJson);
        io("ServerTime", ServerTime);
        io("ShowWinStats", ShowWinStats);
        io("SignedUpOn", SignedUpOn);
        io("SPEDataOpt", SPEDataOpt);
        io("SuspendedUntil", SuspendedUntil);
        io("Tag", Tag);
        io("Tagline", Tagline);
        io("TimesBooted", TimesBooted);
        io("Tournaments", Tournaments);
    }
};

}  // namespace quorvel
