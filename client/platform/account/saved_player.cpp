/*
 * Carries a player's record to and from XML, using a single list of calls for both directions: the
 * helper that is passed down knows whether it is writing or reading, so each field has one line
 * and not two that could drift apart. SerializePlayer is the way in; it runs the groups of
 * attributes in a fixed order, then the two colours, then a child element for the filters. Nothing
 * is held here between calls, since all values live in the Player that the caller passes. The
 * quoted names are the stored format, and the small forms at the top say how a value that is no
 * plain number or string becomes text.
 */
#include "client/platform/account/saved_player.hpp"

#include <fmt/format.h>

#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/protocol/players/player.hpp"

// The attributes stand in the order in which they have always been written: the newest, then the rest from Z to A.
namespace quorvel::SignInPersistence {
namespace {

/// Without any change of time zone.
const XmlForm kTicks{[](DateTime date) { return std::to_string(date.Ticks()); },
                     [](std::string_view text) { return DateTime(SharedUtility::ParseLong(text)); }};

// Reading trims the text first, so a value with blanks around it still parses; writing uses the
// ordinary form for a bool.
const XmlForm kLenientBool{[](bool value) { return XmlText::Write(value); },
                           [](std::string_view text) { return SharedUtility::ParseBool(Trim(text)); }};

// Text that is no number reads as player zero, so one bad reference does not cost the rest of the
// record. kTicks has no such fallback.
const XmlForm kPlayerOrZero{[](PlayerIDType id) { return id.ToString(); },
                            [](std::string_view text) { return PlayerIDType(SharedUtility::ParseOrZero(text)); }};

// Only the position in the palette is stored, never the colour values. Reordering the palette
// would therefore give players who are already stored another colour, while changing the shade of
// an entry reaches them at once.
const XmlForm kPaletteIndex{
    [](GameColor color) { return std::to_string(color.Index); },
    [](std::string_view text) { return GameColor::FromIndex(SharedUtility::ParseOrZero(text)); }};

/// Older records lack it.
void LaterInteger(SerializeHelper h, const char* name, int& value) {
    // Writing always puts the attribute out. Reading first looks whether it is there, and if not
    // leaves `value` as the caller had it, so the default set in Player stands for records that
    // lack it.
    if (h.IsSerializing() || h.Xml().FindAttribute(name)) {
        h.IntegerAttribute(name, value);
    }
}

/// A row of flags, from its last word to its first. The oldest records have only the first `required` of them.
void FlagWords(SerializeHelper h, std::string_view prefix, std::span<std::int32_t> words, int required) {
    // Names count from 1 and the span from 0, hence `number - 1`. With five words and `required`
    // 3, the loop handles words 5 and 4 as optional, then 3, 2 and 1 as plain attributes. A
    // further word can be added to the array without touching `required`, and older records still
    // load.
    for (int number = static_cast<int>(words.size()); number > 0; --number) {
        const std::string name = fmt::format("{}{}", prefix, number);
        if (number > required) {
            LaterInteger(h, name.c_str(), words[number - 1]);
        } else {
            // Goes straight to the helper, without the check for presence, because these words are
            // in even the oldest records.
            h.IntegerAttribute(name.c_str(), words[number - 1]);
        }
    }
}

// A new integer attribute belongs here and should go through LaterInteger, so that records written
// before it existed can still be read.
void NewestFields(SerializeHelper h, Player& p) {
    LaterInteger(h, "NameTag", p.NameTag);
    h.NullableAttribute("PendingSurrenderTutorial", p.PendingSurrenderTutorial);
    // `false` is the value that Silent has when the attribute says nothing.
    h.AttributeOr("Silent", p.Silent, false, kLenientBool);
    h.NullableAttribute("NotificationSettings", p.NotificationSettings);
}

// A member of Player can be renamed freely, but its quoted name cannot: records already on devices
// would no longer match it.
void FieldsVToI(SerializeHelper h, Player& p) {
    h.IntegerAttribute("VacationYear", p.VacationYear);
    h.IntegerAttribute("TournamentLimit", p.TournamentLimit);
    h.IntegerAttribute("Timezone", p.Timezone);
    h.Attribute("SuspendedUntil", p.SuspendedUntil, kTicks);
    h.Attribute("ShowSPEStatistics", p.ShowSPEStatistics);
    h.Attribute("ShowRankedStatistics", p.ShowRankedStatistics);
    h.Attribute("ShowAdsMC", p.ShowAdsMC);
    h.NullableAttribute("PushNotificationDevicesRaw", p.PushNotificationDevicesRaw);
    h.IntegerAttribute("ProfileToken", p.ProfileToken);
    h.IntegerAttribute("ProfileIncre", p.ProfileIncre);
    h.IntegerAttribute("PointsThisLevel", p.PointsThisLevel);
    h.IntegerAttribute("PointsInLast30Days", p.PointsInLast30Days);
    h.NullableAttribute("PendingWarningText", p.PendingWarningText);
    h.IntegerAttribute("OpenGamePreference", p.OpenGamePreference);
    h.Attribute("OnVacationUntil", p.OnVacationUntil, kTicks);
    h.IntegerAttribute("NumVacationsUsedThisYear", p.NumVacationsUsedThisYear);
    h.IntegerAttribute("NumVacationsPerYear", p.NumVacationsPerYear);
    h.Attribute("NextPossibleWheelSpin", p.NextPossibleWheelSpin, kTicks);
    h.NullableAttribute("Name", p.Name);
    h.Attribute("MapDevelopmentEnabled", p.MapDevelopmentEnabled);
    h.IntegerAttribute("LevelForMapUnlocks", p.LevelForMapUnlocks);
    h.IntegerAttribute("LevelElligibleForNameChange", p.LevelElligibleForNameChange);
    h.IntegerAttribute("Level", p.Level);
    h.NullableAttribute("LastWheelSpin", p.LastWheelSpin, kTicks);
    h.Attribute("LastNudge", p.LastNudge, kTicks);
    // Here the attribute and the member have different names. The stored one is `IsMember`, and it
    // has to stay that way for existing records to fill `Reserved`.
    h.Attribute("IsMember", p.Reserved);
    h.NullableAttribute("InvitedBy", p.InvitedBy, kPlayerOrZero);
    h.IntegerAttribute("ID", p.ID);
}

// The alphabetical run goes on here, between ID in the group before and Flags in the one after.
void Highlights(SerializeHelper h, Player& p) {
    h.NullableAttribute("HighlightVacations", p.HighlightVacations);
    h.NullableIntegerAttribute("HighlightRoundingMode", p.HighlightRoundingMode);
    h.NullableIntegerAttribute("HighlightOverride", p.HighlightOverride);
    h.Attribute("HighlightOffensiveKillRates", p.HighlightOffensiveKillRates);
    h.Attribute("HighlightNegativeSanctions", p.HighlightNegativeSanctions);
    h.NullableAttribute("HighlightMultiAttack", p.HighlightMultiAttack);
    h.NullableIntegerAttribute("HighlightMoveOrder", p.HighlightMoveOrder);
    h.NullableDoubleAttribute("HighlightLuckModifier", p.HighlightLuckModifier);
    h.IntegerAttribute("HighlightLowRTBootInMinutes", p.HighlightLowRTBootInMinutes);
    h.IntegerAttribute("HighlightLowDirectMDBootInHours", p.HighlightLowDirectMDBootInHours);
    h.Attribute("HighlightLocalDeployment", p.HighlightLocalDeployment);
    h.NullableIntegerAttribute("HighlightFog", p.HighlightFog);
    h.Attribute("HighlightDefensiveKillRates", p.HighlightDefensiveKillRates);
    h.Attribute("HighlightCustomScenarioMP", p.HighlightCustomScenarioMP);
    h.NullableAttribute("HighlightArmyCap", p.HighlightArmyCap);
}

void FieldsFToA(SerializeHelper h, Player& p) {
    // The first three words are in every record; higher ones are read only where they are found.
    FlagWords(h, "Flags", p.Flags.Ints, 3);
    h.NullableAttribute("FacebookID", p.FacebookID);
    h.Attribute("EnableReceiveCardDialog", p.EnableReceiveCardDialog);
    h.NullableIntegerAttribute("EmailVerified", p.EmailVerified);
    h.IntegerAttribute("DeFlag", p.DeFlag);
    h.IntegerAttribute("CreatePlayerLimit", p.CreatePlayerLimit);
    // This date and AdFreePlayUntil use the helper's own date form, while the others here use
    // kTicks. Moving a date from one to the other would change how its stored text is read.
    h.DateTimeAttribute("Created", p.Created);
    h.Attribute("CountryManual", p.CountryManual);
    h.NullableAttribute("CountryDisplay", p.CountryDisplay);
    h.NullableAttribute("Country", p.Country);
    h.NullableIntegerAttribute("ClanID", p.ClanID);
    h.Attribute("CanSpinWheel", p.CanSpinWheel);
    h.IntegerAttribute("CachedCoinsDeposited", p.CachedCoinsDeposited);
    h.IntegerAttribute("CachedCoinsControlled", p.CachedCoinsControlled);
    h.IntegerAttribute("CachedAvailableCoins", p.CachedAvailableCoins);
    h.IntegerAttribute("AgreedToRules", p.AgreedToRules);
    h.DateTimeAttribute("AdFreePlayUntil", p.AdFreePlayUntil);
    // Six words are required here, against three for Flags, so only a seventh or later word may be
    // absent.
    FlagWords(h, "Achievements", p.Achievements.Ints, 6);
}

// Works on the child element that SerializePlayer opens, so these short names cannot clash with
// the player's own attributes.
void SerializeFilters(SerializeHelper h, MyGamesFilters& filters) {
    h.IntegerAttribute("NumPerPage", filters.NumberPerPage);
    h.IntegerAttribute("Filter", filters.Filter);
    h.IntegerAttribute("Sort", filters.Sort);
}

}  // namespace

void SerializePlayer(SerializeHelper h, Player& player) {
    NewestFields(h, player);
    FieldsVToI(h, player);
    Highlights(h, player);
    FieldsFToA(h, player);
    h.NullableAttribute("DefaultColor", player.DefaultColor, kPaletteIndex);
    h.NullableAttribute("AlternateColor", player.AlternateColor, kPaletteIndex);
    // The condition is the constant `true`, so the element is written whatever the filters hold.
    h.ElementIf("DefaultFilters", true, [&](SerializeHelper child) { SerializeFilters(child, player.DefaultFilters); });
}

}  // namespace quorvel::SignInPersistence
