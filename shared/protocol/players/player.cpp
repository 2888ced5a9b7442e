/*
 * Builds a new account, answers questions about one and carries it to and from its stored forms.
 * The queries work from stored fields, some against the present time or a lower bound, and change
 * nothing. Push devices live as one JSON text in the account, turned into a dictionary and back on
 * request. `Fields` is the single list behind both the binary and the XML form: the order of its
 * calls is the order of the binary record, and the XML-specific marks on a field settle how the
 * XML treats it.
 */
#include "shared/protocol/players/player.hpp"

#include <optional>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/progress/point_values.hpp"

namespace quorvel {
namespace {

// The lower bounds are applied when a limit is asked for, not when it is stored, so raising one
// here also lifts existing accounts.
constexpr int kLeastCreatePlayerLimit = 20;
constexpr int kLeastVacationsPerYear = 7;

/// Without any change of time zone.
const XmlForm kTicks{[](DateTime date) { return std::to_string(date.Ticks()); },
                     [](std::string_view text) { return DateTime(SharedUtility::ParseLong(text)); }};

// Reading trims the text and goes through `ParseBool`, while writing keeps to the usual XML
// spelling of a bool.
const XmlForm kLenientBool{[](bool value) { return XmlText::Write(value); },
                           [](std::string_view text) { return SharedUtility::ParseBool(Trim(text)); }};

// Through `ParseOrZero`, text that holds no number gives player 0 instead of failing the whole
// read, so a reader may meet an ID of 0 as well as an unset one.
const XmlForm kPlayerOrZero{[](PlayerIDType id) { return id.ToString(); },
                            [](std::string_view text) { return PlayerIDType(SharedUtility::ParseOrZero(text)); }};

// A colour is kept as its index in the palette, not as its components, so the indexes must keep
// their meaning for stored XML to show the same colour.
const XmlForm kPaletteIndex{
    [](GameColor color) { return std::to_string(color.Index); },
    [](std::string_view text) { return GameColor::FromIndex(SharedUtility::ParseOrZero(text)); }};

template <std::size_t N>
using WordNames = std::array<std::string, N>;

// Counts from 1: `NumberedWords<4>("Flags")` gives Flags1, Flags2, Flags3 and Flags4.
template <std::size_t N>
WordNames<N> NumberedWords(std::string_view prefix) {
    WordNames<N> names;
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = fmt::format("{}{}", prefix, i + 1);
    }
    return names;
}

// Kept for the life of the program, since `FlagWords` hands out bare `c_str()` pointers into these
// strings.
const auto kAchievementWords = NumberedWords<12>("Achievements");
const auto kFlagWords = NumberedWords<4>("Flags");

/// A row of flags, a word each, named for its number. The oldest XML has only the first `required` of them.
template <class IO, std::size_t N>
void FlagWords(IO& io, const WordNames<N>& names, std::array<std::int32_t, N>& words, std::array<int, N> order,
               int required) {
    // `order` holds the numbers from the names, which start at 1, hence the `- 1` at each index.
    // It must name each word once, or a word is lost or sent twice.
    for (const int number : order) {
        // With 3 required words, Flags1 to Flags3 have no fallback, while Flags4 reads as 0 from
        // XML that lacks it.
        if (number > required) {
            io(names[number - 1].c_str(), words[number - 1], Lenient, XmlOr(0));
        } else {
            io(names[number - 1].c_str(), words[number - 1], Lenient);
        }
    }
}

// The creation time must be present, or the read throws; a missing name becomes empty and a
// missing `kelv` false. `disabled` counts by its presence alone, so even a stored false would mark
// the device as disabled.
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
    // Written only for a disabled device, because `DeviceFromJson` looks for the member and not at
    // its value. Writing it as false for the others would disable them on the next read.
    if (device.Disabled) {
        json["disabled"] = "1";
    }
    return json;
}

}  // namespace

// `Disabled` is left at its default, so a new device starts enabled.
PlayerPushNotificationDevice PlayerPushNotificationDevice::Create(std::string name, bool isKelv) {
    return {.DeviceName = std::move(name), .CreatedDate = TimeZk::Now(), .IsKelv = isKelv};
}

// Members not named here keep the defaults of their declarations. Two starting limits lie below
// the lower bounds: `CreatePlayerLimit` is stored as 5 but takes effect as 20, and
// `NumVacationsPerYear` stays 0 but takes effect as 7. The initializers must follow the
// declaration order in `Player`, or this does not compile. The first wheel spin comes 20 hours
// after creation.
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

// An account knows its clan only by ID, so the clan is left for the caller to fill in. A nameless
// account gives an empty name here, not the "You" of `DisplayName`.
PlayerInfo2 Player::InfoWithoutClan() const {
    return {.Name = Name.value_or(""),
            .Tag = NameTag,
            .ProfileIncre = ProfileIncre,
            .ProfileToken = ProfileToken,
            .Reserved = Reserved,
            .Level = Level,
            .ColorOpt = DefaultColor};
}

// An empty name is treated like a missing one. With nobody signed in, the empty optional equals no
// ID, so a nameless account gives an empty string.
std::string Player::DisplayName(std::optional<PlayerIDType> signedInPlayer) const {
    if (Name && !Name->empty()) {
        return *Name;
    }
    return signedInPlayer == ID ? "You" : "";
}

// The comparison is strict: the suspension is over at the very moment stored. Nothing has to be
// cleared when it runs out.
bool Player::IsSuspended() const {
    return SuspendedUntil > TimeZk::Now();
}

bool Player::IsOnVacation() const {
    return OnVacationUntil > TimeZk::Now();
}

// The stored count belongs to `VacationYear` alone. Once the year turns, a count of 3 from the
// year before reads as 0, without a write to the account.
int Player::NumVacationsUsed() const {
    return VacationYear == TimeZk::Now().Year() ? NumVacationsUsedThisYear : 0;
}

int Player::EffectiveNumVacationsPerYear() const {
    return std::max(NumVacationsPerYear, kLeastVacationsPerYear);
}

int Player::EffectiveCreatePlayerLimit() const {
    return std::max(CreatePlayerLimit, kLeastCreatePlayerLimit);
}

// Both sides become floats before the division, as whole numbers would give 0 for any unfinished
// level. With 30 points in a level of 120 the result is 0.25.
float Player::PercentOfLevel() const {
    return static_cast<float>(PointsThisLevel) / static_cast<float>(PointValues::Get(Level).Points);
}

// Counts from the later of the present end and now. With 3 days left, adding 7 gives 10 days;
// after a lapse, the 7 days start now and none are lost to the past.
void Player::AddAdFreeTime(double days) {
    AdFreePlayUntil = std::max(AdFreePlayUntil, TimeZk::Now()) + TimeSpan::FromDays(days);
}

// Parses the text anew on each call and returns a copy, so changes to the result reach the account
// only through `SetPushNotificationDevices`.
Dictionary<std::string, PlayerPushNotificationDevice> Player::PushNotificationDevices() const {
    const JsonValue json = JsonValueUtility::ParseObjectOrEmpty(PushNotificationDevicesRaw);
    Dictionary<std::string, PlayerPushNotificationDevice> devices;
    for (const auto& [key, device] : json.items()) {
        devices.emplace(key, DeviceFromJson(JsonValueUtility::AsObjectOrThrow(device)));
    }
    return devices;
}

// Replaces the whole stored text, so a device missing from `devices` is dropped. To change one,
// read them all, alter the dictionary and pass it back.
void Player::SetPushNotificationDevices(const Dictionary<std::string, PlayerPushNotificationDevice>& devices) {
    JsonValue json;
    for (const auto& [key, device] : devices) {
        json[key] = DeviceToJson(device);
    }
    // Without devices the loop never makes `json` an object, so the field is unset instead of
    // holding the print of an empty value.
    PushNotificationDevicesRaw = devices.empty() ? std::nullopt : std::optional(JsonValueUtility::Print(json));
}

std::string Player::ToString() const {
    return fmt::format("{}, ID={}, Created={}", Name.value_or(""), ID, quorvel::ToString(Created));
}

// The binary form lists the fields in the order of their names; the device keeps a part of them in XML.

template <class IO>
void Player::Fields(IO& io) {
    // The words go in the alphabetical order of their numbers: 1, 10, 11, 12, 2, ...
    FlagWords(io, kAchievementWords, Achievements.Ints, {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9}, 6);
    // A field marked `NoXml`, such as `AppleID` below, travels in the binary record but stays out
    // of the device's XML.
    io("AdFreePlayUntil", AdFreePlayUntil, Lenient);
    io("AgreedToRules", AgreedToRules, Lenient);
    io("AlternateColor", AlternateColor, XmlAs(kPaletteIndex));
    io("AppleID", AppleID, NoXml);
    io("ATBonus", ATBonus, NoXml);
    io("CachedAvailableCoins", CachedAvailableCoins, Lenient);
    io("CachedCoinsControlled", CachedCoinsControlled, Lenient);
    io("CachedCoinsDeposited", CachedCoinsDeposited, Lenient);
    io("CanSpinWheel", CanSpinWheel);
    io("ClanID", ClanID, Lenient);
    io("ClanJoinDate", ClanJoinDate, NoXml);
    io("ClanJoinMethod", ClanJoinMethod, NoXml);
    io("Country", Country);
    io("CountryDisplay", CountryDisplay);
    io("CountryManual", CountryManual);
    io("Created", Created, Lenient);
    io("CreatePlayerLimit", CreatePlayerLimit, Lenient);
    io("DefaultColor", DefaultColor, XmlAs(kPaletteIndex));
    // XML without this attribute gives the default filters.
    io("DefaultFilters", DefaultFilters, XmlOr(MyGamesFilters()));
    io("DeFlag", DeFlag, Lenient);
    io("EmailVerified", EmailVerified, Lenient);
    io("EnableReceiveCardDialog", EnableReceiveCardDialog);
    io("FacebookID", FacebookID);
    FlagWords(io, kFlagWords, Flags.Ints, {1, 2, 3, 4}, 3);
    io("HighlightArmyCap", HighlightArmyCap);
    io("HighlightCustomScenarioMP", HighlightCustomScenarioMP);
    io("HighlightDefensiveKillRates", HighlightDefensiveKillRates);
    io("HighlightFog", HighlightFog, Lenient);
    io("HighlightLocalDeployment", HighlightLocalDeployment);
    io("HighlightLowDirectMDBootInHours", HighlightLowDirectMDBootInHours, Lenient);
    io("HighlightLowRTBootInMinutes", HighlightLowRTBootInMinutes, Lenient);
    io("HighlightLuckModifier", HighlightLuckModifier, Lenient);
    io("HighlightMoveOrder", HighlightMoveOrder, Lenient);
    io("HighlightMultiAttack", HighlightMultiAttack);
    io("HighlightNegativeSanctions", HighlightNegativeSanctions);
    io("HighlightOffensiveKillRates", HighlightOffensiveKillRates);
    io("HighlightOverride", HighlightOverride, Lenient);
    io("HighlightRoundingMode", HighlightRoundingMode, Lenient);
    io("HighlightVacations", HighlightVacations);
    io("ID", ID, Lenient);
    io("InvitedBy", InvitedBy, XmlAs(kPlayerOrZero));
    // The stored name differs from the member's: existing records and XML know `Reserved` as
    // `IsMember`, which also explains its place among the names in I.
    io("IsMember", Reserved);
    io("LastNudge", LastNudge, XmlAs(kTicks));
    io("LastWheelSpin", LastWheelSpin, XmlAs(kTicks));
    io("Level", Level, Lenient);
    io("LevelElligibleForNameChange", LevelElligibleForNameChange, Lenient);
    io("LevelForMapUnlocks", LevelForMapUnlocks, Lenient);
    io("MapDevelopmentEnabled", MapDevelopmentEnabled);
    // This and the next field stand before `Name`, out of step with their own names. Moving them
    // into alphabetical order would change the binary record.
    io("ReservedFlag", ReservedFlag, NoXml);
    io("ReservedDate", ReservedDate, NoXml);
    io("Name", Name);
    io("NameTag", NameTag, Lenient, XmlOr(0));
    io("NextPossibleWheelSpin", NextPossibleWheelSpin, XmlAs(kTicks));
    io("NotificationSettings", NotificationSettings);
    io("NumVacationsPerYear", NumVacationsPerYear, Lenient);
    io("NumVacationsUsedThisYear", NumVacationsUsedThisYear, Lenient);
    io("OnVacationUntil", OnVacationUntil, XmlAs(kTicks));
    io("OpenGamePreference", OpenGamePreference, Lenient);
    io("PendingSurrenderTutorial", PendingSurrenderTutorial);
    io("PendingWarningText", PendingWarningText);
    io("PointsInLast30Days", PointsInLast30Days, Lenient);
    io("PointsThisLevel", PointsThisLevel, Lenient);
    io("ProfileIncre", ProfileIncre, Lenient);
    io("ProfileToken", ProfileToken, Lenient);
    io("PushNotificationDevicesRaw", PushNotificationDevicesRaw);
    io("ShowAdsInGameBottom", ShowAdsInGameBottom, NoXml);
    io("ShowAdsInGameFullScreen", ShowAdsInGameFullScreen, NoXml);
    io("ShowAdsMC", ShowAdsMC);
    io("ShowAdsWebsite", ShowAdsWebsite, NoXml);
    io("ShowRankedStatistics", ShowRankedStatistics);
    io("ShowSPEStatistics", ShowSPEStatistics);
    io("Silent", Silent, XmlOr(false), XmlAs(kLenientBool));
    io("SilentSwappedOn", SilentSwappedOn, NoXml);
    io("SilentSwappedTo", SilentSwappedTo, NoXml);
    io("SuspendedUntil", SuspendedUntil, XmlAs(kTicks));
    io("TimesWarned", TimesWarned, NoXml);
    io("Timezone", Timezone, Lenient);
    io("TournamentLimit", TournamentLimit, Lenient);
    io("VantorWebGL", VantorWebGL, NoXml);
    io("VacationYear", VacationYear, Lenient);
#ifdef QUORVEL_RECORDS_NEXT
    // The server that the upgrade tests put in place of the next release, which adds a field to the stored record:
    // the name again, checked as it is read, so that a record that this build wrote and did not read back whole is
    // seen. Records of the versions before it take its default, and are not checked.
    if constexpr (std::is_same_v<IO, BinaryIO>) {
        // Empty while reading, until the next line fills it from the record; a copy of `Name`
        // while writing.
        std::optional<std::string> nameAgain = io.IsReading() ? std::nullopt : Name;
        io("NameAgain", nameAgain, Since(Serializer::CurrentVersion + 1));
        // `Name` is listed earlier, so it has already been read when the two are compared.
        if (io.IsReading() && io.Version() > Serializer::CurrentVersion && nameAgain != Name) {
            throw FormatError("The account's record does not read back as it was written");
        }
    }
#endif
}

// The body of the template is visible only here, so these two lines provide the versions that
// other sources link to. A further kind of `IO` needs its own line.
template void Player::Fields(BinaryIO&);
template void Player::Fields(XmlFields&);

// The entries must match the names given to `Fields`, so a field renamed there must be renamed
// here too. The order is built on the first call and shared by all later ones.
const XmlAttributeOrder& Player::XmlOrder() {
    // The newest, then the rest from Z to A, then the colours.
    static const XmlAttributeOrder order{
        .First = {"NameTag", "PendingSurrenderTutorial", "Silent", "NotificationSettings"},
        .Last = {"DefaultColor", "AlternateColor"},
    };
    return order;
}

// Uses the same field list as the binary form, so a field added to `Fields` enters the XML too
// unless it is marked `NoXml`.
void Player::DoSerialize(SerializeHelper h) {
    ListedXml()(h, *this);
}

}  // namespace quorvel
