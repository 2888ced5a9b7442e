#include "shared/protocol/players/profile.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"

namespace quorvel {

void Profile::Fields(BinaryIO& io) {
    io(CachedAverageTurnTimeMD, CachedAverageTurnTimeRT, Country, CountryDisplay, Incre, Tag, Tagline, Token);
}

std::string Profile::PhotoUrlFromIncre(std::string_view root, PlayerIDType player, int incre, ProfilePhotoSize size) {
    constexpr int kPlayersPerFolder = 10'000;
    return fmt::format("{}Data/Players/{}/{}/p_{}_{}.jpg", root, player.GetValue() / kPlayersPerFolder, player,
                       static_cast<int>(size), incre);
}

std::string Profile::PhotoUrl(std::string_view root, PlayerIDType player, ProfilePhotoSize size) const {
    return PhotoUrlFromIncre(root, player, Incre, size);
}

std::pair<int, int> Profile::PhotoSize(ProfilePhotoSize size) {
    switch (size) {
        case ProfilePhotoSize::ProfileSize: return {300, 300};
        case ProfilePhotoSize::InGamePopOut: return {50, 50};
    }
    throw std::invalid_argument("PhotoSize");
}

std::string Profile::RankedStatFriendlyString(int teamSize, int numTeams) {
    if (teamSize == 1 && numTeams != 2) {
        return fmt::format("{} player FFA", numTeams);
    }
    return fmt::to_string(fmt::join(std::vector<int>(std::max(numTeams, 0), teamSize), "v"));
}

void FavoriteGameOnProfile::Fields(BinaryIO& io) {
    io(GameID, GameName);
}

void LevelForProfile::Fields(BinaryIO& io) {
    io(HasBeenBeaten, ID, MapID, MapRevision, Name);
}

void PastNameOnProfile::Fields(BinaryIO& io) {
    io(DateAbandoned, Name, Tag);
}

void TournamentOnProfile::Fields(BinaryIO& io) {
    io(TournamentID, TournamentName, WinningRank);
}

void CoinLeaderboardPlayerOnProfile::Fields(BinaryIO& io) {
    io(CoinsWon, ID, Rank);
}

void FullProfileData::Fields(BinaryIO& io) {
    io(AchievementsPercentage, AchievementsUnlocked, AverageMoveSpeedMD, AverageMoveSpeedRT, Bio, BootPercentageInt,
       BracketdTurnSamplesMultiDay12HourTo24Hour, BracketdTurnSamplesMultiDay1DayTo1Week,
       BracketdTurnSamplesMultiDay1WeekPlus, BracketdTurnSamplesMultiDay2HourTo5Hour,
       BracketdTurnSamplesMultiDay30MinTo2Hour, BracketdTurnSamplesMultiDay5HourTo12Hour,
       BracketdTurnSamplesMultiDay5Minus, BracketdTurnSamplesMultiDay5to30Min, BracketdTurnSamplesRealTime10MinPlus,
       BracketdTurnSamplesRealTime1MinTo2Min, BracketdTurnSamplesRealTime2MinTo5Min,
       BracketdTurnSamplesRealTime30SecondMinus, BracketdTurnSamplesRealTime30Secondto1Min,
       BracketdTurnSamplesRealTime5MinTo10Min, ClanOpt, CountryDisplayOpt, CountryOpt, CreatedMaps, FavoritedMaps,
       FavoriteGames, IdleFor, ImageIncre, InvitedByID, InvitedByName, InvitedByProfileToken, InvitedByTag, Reserved,
       IsOnBlackList, IsOnInviteList, LadderData, LeaderboardSeasons, Level, LevelsCreated, ReservedDate, NameOpt,
       NumberOfGamesInMD, NumberOfGamesInRT, NumberOfMPGames, NumberOfRealTimeGamesCompleted, OnVacationUntil,
       PastNames, PlayerSuppliedLink, PointsInLast30Days, ProfileToken, QuickmatchRatingsOpt, RankedGameJson,
       ServerTime, ShowWinStats, SignedUpOn, SPEDataOpt, SuspendedUntil, Tag, Tagline, TimesBooted, Tournaments);
}

std::string FullProfileData::AchievementsPercentageString() const {
    return ZkUtility::FormatFloat(AchievementsPercentage * 100, 0) + "%";
}

std::string FullProfileData::GamesInText() const {
    std::vector<std::string> parts;
    if (NumberOfGamesInMD > 0) {
        parts.push_back(SharedUtility::FormatWithNoun(NumberOfGamesInMD, "multi-day game"));
    }
    if (NumberOfGamesInRT > 0) {
        parts.push_back(SharedUtility::FormatWithNoun(NumberOfGamesInRT, "real-time game"));
    }
    return parts.empty() ? "no games" : SharedUtility::AppendInEnglish(parts);
}

}  // namespace quorvel
