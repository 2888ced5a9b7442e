/*
 * Names the places in an account's flag words and wraps those words in a type that can be asked
 * about one flag. `Player` holds this type and sends its four words as Flags1 to Flags4, so the
 * numbers are part of the stored data: renumbering a flag would give existing accounts a different
 * permission. Tests normally go through `IsEnabled`, which also lets temporarily open features
 * pass.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "shared/foundation/core/bitflags.hpp"

namespace quorvel {

/// An account's permissions and states, by their place in its flag words.
enum class PlayerFlags : std::int32_t {
    CanPostToForums = 0,
    CanPostToLadderForum = 1,
    CanMoveForumThreads = 2,
    Tier1ReportTriage = 3,
    ForumAdmin = 4,
    CanSuspend = 5,
    CanRename = 6,
    MapAdmin = 7,
    // Place 8 is skipped. Each value is written out so that a gap like this never shifts the flags
    // after it.
    LoggedInViaWebsite = 9,
    LoggedInViaAndroid = 10,
    LoggedInViaIOS = 11,
    CanUseDiplomacyCard = 12,
    CanUseAbandonCard = 13,
    CanUseAirliftCard = 14,
    CanUseSanctionsCard = 15,
    CanUseBlockadeCard = 16,
    CanUseSpyLikeCards = 17,
    CanUseGiftCard = 18,
    CanUseOrderPriorityAndOrderDelayCards = 19,
    CanUseOpenSeatPrerequisites = 20,
    CanOverrideBonuses = 21,
    CanUseExtraArmiesForTerritories = 22,
    CanChangeKillRates = 23,
    Administrator = 24,
    CanUseWastelands = 25,
    CanUseAttackOnlyTransferOnly = 26,
    CanUseHighFog = 27,
    CanUseMultiAttackAndAttackByPercentage = 28,
    CanUseCustomScenariosInMP = 31,
    CanUseLocalDeployments = 32,
    CanJoin1v1Ladder = 33,
    CanJoin2v2Ladder = 34,
    CanJoinSeasonalLadder = 35,
    CanUseStatisticsPanel = 36,
    CanJoinTournaments = 37,
    CanEditAnyPost = 38,
    HasMCErrorBtn = 39,
    Tier2ReportTriage = 40,
    MapReviewer = 42,
    CoinAdmin = 45,
    PlayerAdmin = 46,
    CanUseNoSplitMode = 64,
    // Together with `CanUseCommanders` and `CanUseAPIs`, this passes the default test even when
    // its bit is not set.
    CanUseBombCard = 66,
    CanJoin3v3Ladder = 67,
    CanUseCommanders = 68,
    CanUseAPIs = 69,
    CanDeleteDiscussionsAndImages = 70,
    CanViewDeletedItems = 71,
    CanSeeTerritoryIDs = 73,
    CanUseColorTyrianPurple = 74,
    CanUseColorMardiGras = 75,
    CanUseColorWildStrawberry = 76,
    CanUseColorPinkLace = 77,
    CanUseColorRoyalBlue = 78,
    CanUseColorSmokyBlack = 79,
    PowerVoter = 80,
    SuppressVotes = 81,
    VantorStats = 82,
    ModDevelopmentEnabled = 83,
    NeverPopsUpCoinWheel = 84,
    RatingAsk = 86,
    GlobalChatModerator = 88,
    CompletedSurrenderTutorial = 89,
    CompletedMDSurrenderTutorial = 90,
    ModAdmin = 91,
    LivestreamAdmin = 92,
    SuppressPushNotificationForPrivateMail = 93,
    CanUseColorGreenPrison = 94,
    FinishedAMultiPlayerGame = 95,
    ShowAllErrors = 96,
    DontClearAndroidNotifications = 97,
    KelvDebugMode = 99,
    KelvIncludeLogInUpdates = 101,
    KelvSkipChecking = 104,
    CanUseColorBlueDiagonals = 107,
    CanUseColorGreenDiagonals = 108,
    CanUseColorHeartsStrawberry = 109,
    CanUseColorHeartsOrchid = 110,
    CanUseColorSendrak = 111,
    CanUseColorDiceOrange = 112,
    CanUseColorDicePink = 113,
    CanUseColorArcherOrangeRed = 114,
    CanUseColorArcherGreen = 115,
    SocialMediaManager = 116,
    // Four words of 32 bits give places 0 to 127, so a flag numbered 128 or higher needs a further
    // word here and in `Player::Fields`.
    ExcludedFromNominatingMOTW = 118,
};

// Its `IsEnabled` hides the one of the base, so a plain call includes the temporary features. Pass
// false to learn what the account itself holds.
struct PlayerFlagsBitflags : Bitflags<PlayerFlags, 4> {
    /// With `includeTempFlags`, the features that are open to everyone for now count as enabled.
    bool IsEnabled(PlayerFlags flag, bool includeTempFlags = true) const;
    /// True when no flag is required.
    bool IsEnabledOpt(std::optional<PlayerFlags> flag) const { return !flag || IsEnabled(*flag); }
};

}  // namespace quorvel
