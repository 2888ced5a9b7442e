#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/players/player_flags.hpp"

namespace quorvel {

class SerializeHelper;
struct PlayerInfo2;
struct XmlAttributeOrder;

enum class ClanJoinMethod : std::int32_t { AcceptedInvite = 1, Created, OpenClan, RecoverClan };
enum class EmailVerificationStatus : std::int32_t { NotVerified, Verified, VerificationRequired };

struct PlayerPushNotificationDevice {
    std::string DeviceName;
    DateTime CreatedDate;
    bool Disabled = false;
    bool IsKelv = false;  ///< It was registered from the Idle mode.

    static PlayerPushNotificationDevice Create(std::string name, bool isKelv);
};

/// The signed-in player's own account, as the server keeps it.
struct Player {
    static constexpr int AILowerBound = -2000;  ///< Exclusive.
    static constexpr int AIUpperBound = -1000;

    // Identity.
    PlayerIDType ID;
    std::optional<std::string> Name;
    int NameTag = 0;      ///< Tells players of the same name apart.
    bool Silent = false;  ///< Made without a name or an e-mail address.
    std::optional<DateTime> SilentSwappedOn;
    std::optional<PlayerIDType> SilentSwappedTo;
    std::optional<PlayerIDType> InvitedBy;
    DateTime Created;
    std::optional<std::string> AppleID;
    std::optional<std::string> FacebookID;
    std::optional<EmailVerificationStatus> EmailVerified;
    std::optional<std::string> Country;
    std::optional<std::string> CountryDisplay;
    bool CountryManual = false;
    int Timezone = 0;      ///< UTC minus local time, in minutes.
    int ProfileIncre = 0;  ///< The revision of the profile photo; 0 when there is none.
    int ProfileToken = 0;
    std::optional<ClanIDType> ClanID;
    std::optional<DateTime> ClanJoinDate;
    std::optional<quorvel::ClanJoinMethod> ClanJoinMethod;

    // Progress and what it has unlocked.
    int Level = 0;
    int LevelElligibleForNameChange = 0;
    int LevelForMapUnlocks = 0;
    int PointsThisLevel = 0;
    int PointsInLast30Days = 0;
    AchievementFlags Achievements;
    PlayerFlagsBitflags Flags;
    int CreatePlayerLimit = 0;
    int TournamentLimit = 0;
    bool MapDevelopmentEnabled = false;
    std::uint8_t ATBonus = 0;

    // Coins.
    int CachedAvailableCoins = 0;
    int CachedCoinsControlled = 0;
    int CachedCoinsDeposited = 0;
    bool CanSpinWheel = false;
    std::optional<DateTime> LastWheelSpin;
    DateTime NextPossibleWheelSpin;

    // Conduct and absence.
    int AgreedToRules = 0;  ///< The version of the rules that the player has accepted.
    int DeFlag = 0;         ///< The device's flag, mirrored in local storage; -1 clears that copy.
    std::optional<std::string> PendingSurrenderTutorial;
    std::optional<std::string> PendingWarningText;
    int TimesWarned = 0;
    DateTime SuspendedUntil;
    DateTime LastNudge;
    DateTime OnVacationUntil;
    int NumVacationsPerYear = 0;
    int NumVacationsUsedThisYear = 0;  ///< Counts for `VacationYear`.
    int VacationYear = 0;

    // Preferences.
    std::optional<GameColor> DefaultColor;
    std::optional<GameColor> AlternateColor;
    MyGamesFilters DefaultFilters;
    quorvel::OpenGamePreference OpenGamePreference{};
    bool EnableReceiveCardDialog = false;
    bool ShowRankedStatistics = false;
    bool ShowSPEStatistics = false;
    std::optional<std::string> NotificationSettings;  ///< JSON, for the class of this name.
    std::optional<std::string> PushNotificationDevicesRaw;
    std::string VantorWebGL;
    DateTime AdFreePlayUntil;
    bool ShowAdsInGameBottom = false;
    bool ShowAdsInGameFullScreen = false;
    bool ShowAdsMC = false;
    bool ShowAdsWebsite = false;

    // The switches and thresholds by which the settings panel marks a game's unusual rules.
    std::optional<bool> HighlightArmyCap;
    bool HighlightCustomScenarioMP = false;
    bool HighlightDefensiveKillRates = false;
    std::optional<GameFogLevel> HighlightFog;
    bool HighlightLocalDeployment = false;
    int HighlightLowDirectMDBootInHours = 0;
    int HighlightLowRTBootInMinutes = 0;
    std::optional<double> HighlightLuckModifier;
    std::optional<MoveOrderEnum> HighlightMoveOrder;
    std::optional<bool> HighlightMultiAttack;
    bool HighlightNegativeSanctions = false;
    bool HighlightOffensiveKillRates = false;
    std::optional<int> HighlightOverride;
    std::optional<RoundingModeEnum> HighlightRoundingMode;
    std::optional<bool> HighlightVacations;

    // Reserved places in the wire form, kept as they come.
    bool Reserved = false;  ///< Copied into the `PlayerInfo2` made from this account.
    bool ReservedFlag = false;
    std::optional<DateTime> ReservedDate;

    /// A new account with the default preferences.
    static Player Create(PlayerIDType id, std::optional<PlayerIDType> invitedBy, std::optional<std::string> name);
    static constexpr bool IsAI(PlayerIDType id) {
        return id.GetValue() > AILowerBound && id.GetValue() <= AIUpperBound;
    }

    /// The name, or "You" for a nameless account that is the one signed in.
    std::string DisplayName(std::optional<PlayerIDType> signedInPlayer) const;
    /// How games and templates name the player, as far as the account itself tells.
    PlayerInfo2 InfoWithoutClan() const;
    bool PendingWarning() const { return PendingWarningText && !PendingWarningText->empty(); }
    bool IsSuspended() const;
    bool IsOnVacation() const;
    /// A name is changed for free from the level that the last change set; before it, only a bought change.
    bool MayChangeNameForFree() const { return Level >= LevelElligibleForNameChange; }
    int NumVacationsUsed() const;
    int EffectiveNumVacationsPerYear() const;
    int EffectiveCreatePlayerLimit() const;
    /// From 0 to 1.
    float PercentOfLevel() const;
    void AddAdFreeTime(double days);

    /// By device key. Throws when the stored text is damaged.
    Dictionary<std::string, PlayerPushNotificationDevice> PushNotificationDevices() const;
    void SetPushNotificationDevices(const Dictionary<std::string, PlayerPushNotificationDevice>& devices);

    std::string ToString() const;
    /// Serves the binary form and the XML form, `DoSerialize`, which holds the part that the device keeps.
    template <class IO>
    void Fields(IO& io);
    void DoSerialize(SerializeHelper h);
    /// The order in which the XML has always held the attributes.
    static const XmlAttributeOrder& XmlOrder();
};

}  // namespace quorvel
