#include "shared/protocol/players/player.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/progress/point_values.hpp"

namespace quorvel {
namespace {

constexpr int kLeastCreatePlayerLimit = 20;
constexpr int kLeastVacationsPerYear = 7;

PlayerPushNotificationDevice DeviceFromJson(const JsonValue& json) {
    return {.DeviceName = JsonValueUtility::GetStringOr(json, "name", ""),
            .CreatedDate = SharedUtility::DateFromMillisecondsSinceEpochBackcompat(
                JsonValueUtility::GetLongOrThrow(json, "created"), true),
            .Disabled = JsonValueUtility::FindMember(json, "disabled") != nullptr,
            .IsKelv = JsonValueUtility::GetBoolOr(json, "kelv", false)};
}

JsonValue DeviceToJson(const PlayerPushNotificationDevice& device) {
    JsonValue json{{"name", device.DeviceName},
                   {"created", fmt::to_string(SharedUtility::MillisecondsSinceEpoch(device.CreatedDate))},
                   {"kelv", device.IsKelv}};
    if (device.Disabled) {
        json["disabled"] = "1";
    }
    return json;
}

}  // namespace

PlayerPushNotificationDevice PlayerPushNotificationDevice::Create(std::string name, bool isKelv) {
    return {.DeviceName = std::move(name), .CreatedDate = TimeZk::Now(), .IsKelv = isKelv};
}

Player Player::Create(PlayerIDType id, std::optional<PlayerIDType> invitedBy, std::optional<std::string> name) {
    return {
        .ID = id,
        .Name = std::move(name),
        .InvitedBy = invitedBy,
        .ProfileToken = RandomUtility::RandomNumberBetween(1000, 10'000),
        .Level = 1,
        .LevelForMapUnlocks = 1,
        .CreatePlayerLimit = 5,
        .NextPossibleWheelSpin = TimeZk::Now() + TimeSpan::FromHours(20),
        .EnableReceiveCardDialog = true,
        .ShowRankedStatistics = true,
        .ShowSPEStatistics = true,
        .NotificationSettings = "{}",
        .VantorWebGL = "pmq",
        .HighlightArmyCap = true,
        .HighlightCustomScenarioMP = true,
        .HighlightDefensiveKillRates = true,
        .HighlightFog = GameFogLevel::Foggy,
        .HighlightLowDirectMDBootInHours = 24,
        .HighlightLowRTBootInMinutes = 5,
        .HighlightMultiAttack = true,
        .HighlightNegativeSanctions = true,
        .HighlightOffensiveKillRates = true,
        .HighlightOverride = 5,
        .HighlightVacations = false,
    };
}

PlayerInfo2 Player::InfoWithoutClan() const {
    return {.Name = Name.value_or(""),
            .Tag = NameTag,
            .ProfileIncre = ProfileIncre,
            .ProfileToken = ProfileToken,
            .Reserved = Reserved,
            .Level = Level,
            .ColorOpt = DefaultColor};
}

std::string Player::DisplayName(std::optional<PlayerIDType> signedInPlayer) const {
    if (Name && !Name->empty()) {
        return *Name;
    }
    return signedInPlayer == ID ? "You" : "";
}

bool Player::IsSuspended() const {
    return SuspendedUntil > TimeZk::Now();
}

bool Player::IsOnVacation() const {
    return OnVacationUntil > TimeZk::Now();
}

int Player::NumVacationsUsed() const {
    return VacationYear == TimeZk::Now().Year() ? NumVacationsUsedThisYear : 0;
}

int Player::EffectiveNumVacationsPerYear() const {
    return std::max(NumVacationsPerYear, kLeastVacationsPerYear);
}

int Player::EffectiveCreatePlayerLimit() const {
    return std::max(CreatePlayerLimit, kLeastCreatePlayerLimit);
}

float Player::PercentOfLevel() const {
    return static_cast<float>(PointsThisLevel) / static_cast<float>(PointValues::Get(Level).Points);
}

void Player::AddAdFreeTime(double days) {
    AdFreePlayUntil = std::max(AdFreePlayUntil, TimeZk::Now()) + TimeSpan::FromDays(days);
}

Dictionary<std::string, PlayerPushNotificationDevice> Player::PushNotificationDevices() const {
    const JsonValue json = JsonValueUtility::ParseObjectOrEmpty(PushNotificationDevicesRaw);
    Dictionary<std::string, PlayerPushNotificationDevice> devices;
    for (const auto& [key, device] : json.items()) {
        devices.emplace(key, DeviceFromJson(JsonValueUtility::AsObjectOrThrow(device)));
    }
    return devices;
}

void Player::SetPushNotificationDevices(const Dictionary<std::string, PlayerPushNotificationDevice>& devices) {
    JsonValue json;
    for (const auto& [key, device] : devices) {
        json[key] = DeviceToJson(device);
    }
    PushNotificationDevicesRaw = devices.empty() ? std::nullopt : std::optional(JsonValueUtility::Print(json));
}

std::string Player::ToString() const {
    return fmt::format("{}, ID={}, Created={}", Name.value_or(""), ID, quorvel::ToString(Created));
}

void Player::Fields(BinaryIO& io) {
    // The words go in the alphabetical order of their numbers: 1, 10, 11, 12, 2, ...
    for (const int word : {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9}) {
        io(Achievements.Ints[word - 1]);
    }
    io(AdFreePlayUntil, AgreedToRules, AlternateColor, AppleID, ATBonus, CachedAvailableCoins, CachedCoinsControlled,
       CachedCoinsDeposited, CanSpinWheel, ClanID, ClanJoinDate, ClanJoinMethod, Country, CountryDisplay, CountryManual,
       Created, CreatePlayerLimit, DefaultColor, DefaultFilters, DeFlag, EmailVerified, EnableReceiveCardDialog,
       FacebookID);
    for (std::int32_t& word : Flags.Ints) {
        io(word);
    }
    io(HighlightArmyCap, HighlightCustomScenarioMP, HighlightDefensiveKillRates, HighlightFog, HighlightLocalDeployment,
       HighlightLowDirectMDBootInHours, HighlightLowRTBootInMinutes, HighlightLuckModifier, HighlightMoveOrder,
       HighlightMultiAttack, HighlightNegativeSanctions, HighlightOffensiveKillRates, HighlightOverride,
       HighlightRoundingMode, HighlightVacations);
    io(ID, InvitedBy, Reserved, LastNudge, LastWheelSpin, Level, LevelElligibleForNameChange, LevelForMapUnlocks,
       MapDevelopmentEnabled, ReservedFlag, ReservedDate, Name, NameTag, NextPossibleWheelSpin, NotificationSettings,
       NumVacationsPerYear, NumVacationsUsedThisYear, OnVacationUntil, OpenGamePreference, PendingSurrenderTutorial,
       PendingWarningText, PointsInLast30Days, PointsThisLevel, ProfileIncre, ProfileToken, PushNotificationDevicesRaw);
    io(ShowAdsInGameBottom, ShowAdsInGameFullScreen, ShowAdsMC, ShowAdsWebsite, ShowRankedStatistics, ShowSPEStatistics,
       Silent, SilentSwappedOn, SilentSwappedTo, SuspendedUntil, TimesWarned, Timezone, TournamentLimit, VantorWebGL,
       VacationYear);
}

}  // namespace quorvel
