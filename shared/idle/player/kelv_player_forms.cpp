#include "shared/idle/player/kelv_player_forms.hpp"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/records/next_release_field.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"
#include "shared/protocol/clans/clan_war_reward.hpp"

namespace quorvel {
namespace {

const auto kParsedDouble = XmlForm{[](double value) { return KelvXml::Number(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDouble(text); }};
const auto kServerTime = XmlForm{[](const ServerTime& time) { return time.Serialize(); },
                                 [](std::string_view text) { return ServerTime::Deserialize(text); }};
const auto kWholeNumber = XmlForm{[](int number) { return std::to_string(number); },
                                  [](std::string_view text) { return SharedUtility::ParseInt(text); }};

/// Milliseconds since 1970; the earliest date, of a level not yet won, is a large negative number.
const auto kPlainDate = XmlForm{
    [](DateTime date) { return std::to_string(SharedUtility::MillisecondsSinceEpoch(date)); },
    [](std::string_view text) {
        const std::int64_t ms = XmlText::ReadInteger(text, INT64_MIN, INT64_MAX);
        return ms < -10000000000000 ? DateTime::MinValue : SharedUtility::DateFromMillisecondsSinceEpoch(ms, true);
    }};

KelvPowerType PowerOf(std::string_view text, std::optional<KelvPowerType> fallback) {
    const std::optional<int> number = SharedUtility::TryParseInt(text);
    if (!number) {
        if (fallback) {
            return *fallback;
        }
        throw FormatError("Not a power: " + std::string(text));
    }
    if (!KelvPower::IsPowerType(*number)) {
        throw FormatError(fmt::format("No power {}", *number));
    }
    return static_cast<KelvPowerType>(*number);
}

/// Reads an optional container that the document may lack into one that is empty when absent.
template <class Container, class Read>
void EmptyWhenAbsent(SerializeHelper h, Container& items, const Read& read) {
    std::optional<Container> present = h.IsSerializing() ? std::optional(items) : std::nullopt;
    read(present);
    if (h.IsDeserializing()) {
        items = present.value_or(Container{});
    }
}

/// An attribute that the document must hold, of which a forgiving routine reads the text.
void Require(SerializeHelper h, const char* name) {
    if (h.IsDeserializing()) {
        h.Xml().Attribute(name);
    }
}

}  // namespace

namespace KelvXml {

void RequiredDateTime(SerializeHelper h, const char* name, DateTime& value) {
    Require(h, name);
    h.DateTimeAttribute(name, value);
}

void RequiredInteger(SerializeHelper h, const char* name, int& value) {
    Require(h, name);
    h.IntegerAttribute(name, value);
}

void RequiredTerritory(SerializeHelper h, const char* name, TerritoryIDType& id) {
    Require(h, name);
    h.IntegerAttribute(name, id);
}

void RequiredDouble(SerializeHelper h, const char* name, double& value) {
    Require(h, name);
    h.DoubleAttribute(name, value);
}

void PlainDate(SerializeHelper h, const char* name, DateTime& value) {
    std::optional<DateTime> date = h.IsSerializing() ? std::optional(value) : std::nullopt;
    h.NullableAttribute(name, date, kPlainDate);
    if (h.IsDeserializing()) {
        value = date.value_or(DateTime::MinValue);
    }
}

void DoubleOrZero(SerializeHelper h, const char* name, double& value) {
    std::optional<double> number = value;
    h.NullableDoubleAttribute(name, number);
    if (h.IsDeserializing()) {
        value = h.Xml().FindAttribute(name) ? number.value_or(value) : 0;
    }
}

void IntOrZero(SerializeHelper h, const char* name, int& value) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, std::to_string(value));
    } else if (const auto text = h.Xml().FindAttribute(name)) {
        value = SharedUtility::TryParseInt(*text).value_or(value);
    } else {
        value = 0;
    }
}

void IntUnlessZero(SerializeHelper h, const char* name, int& value) {
    if (h.IsSerializing()) {
        if (value != 0) {
            h.Xml().SetAttribute(name, std::to_string(value));
        }
    } else {
        const auto text = h.Xml().FindAttribute(name);
        value = text ? SharedUtility::ParseIntOr(*text, 0) : 0;
    }
}

void TextUnlessEmpty(SerializeHelper h, const char* name, std::string& value) {
    if (h.IsSerializing()) {
        if (!value.empty()) {
            h.Xml().SetAttribute(name, value);
        }
    } else {
        value = std::string(h.Xml().FindAttribute(name).value_or(""));
    }
}

void TextsUnlessEmpty(SerializeHelper h, const char* name, std::vector<std::string>& values) {
    std::optional<std::vector<std::string>> present =
        h.IsSerializing() && !values.empty() ? std::optional(values) : std::nullopt;
    h.NullableCollectionS(name, present);
    if (h.IsDeserializing()) {
        values = present.value_or(std::vector<std::string>{});
    }
}

void OnUnlessZero(SerializeHelper h, const char* name, bool& value) {
    if (h.IsSerializing()) {
        if (!value) {
            h.Xml().SetAttribute(name, "0");
        }
    } else {
        const auto text = h.Xml().FindAttribute(name);
        value = !text || *text == "1";
    }
}

void OneWhileOn(SerializeHelper h, const char* name, bool& value) {
    if (h.IsSerializing()) {
        if (value) {
            h.Xml().SetAttribute(name, "1");
        }
    } else {
        value = h.Xml().FindAttribute(name).value_or("") == "1";
    }
}

void DigitOrOff(SerializeHelper h, const char* name, bool& value) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, value ? "1" : "0");
    } else {
        value = h.Xml().FindAttribute(name).value_or("") == "1";
    }
}

void PowerCounts(SerializeHelper h, const char* name, Dictionary<KelvPowerType, int>& counts) {
    if (h.IsSerializing()) {
        std::vector<std::string> pairs;
        for (const auto& [power, count] : counts) {
            pairs.push_back(fmt::format("{}={}", static_cast<int>(power), count));
        }
        h.Xml().SetAttribute(name, SharedUtility::JoinStrings(pairs, ","));
        return;
    }
    counts.clear();
    for (const std::string& piece : SharedUtility::SplitOnChar(h.Xml().FindAttribute(name).value_or(""), ',')) {
        const std::size_t equals = piece.find('=');
        Assert::Fatal(equals != std::string::npos, piece);
        const KelvPowerType power = PowerOf(std::to_string(SharedUtility::ParseInt(piece.substr(0, equals))), {});
        if (!counts.emplace(power, SharedUtility::ParseInt(piece.substr(equals + 1))).second) {
            throw FormatError("Power " + piece + " is counted twice");
        }
    }
}

void PowersHeld(SerializeHelper h, const char* name, Dictionary<KelvPowerType, int>& powers) {
    h.DictionarySS(name, powers,
                   XmlForm{[](int count) { return std::to_string(count); },
                           [](std::string_view text) { return SharedUtility::ParseIntOr(text, 0); }},
                   XmlForm{[](KelvPowerType power) { return std::to_string(static_cast<int>(power)); },
                           [](std::string_view text) { return PowerOf(text, KelvPowerType::AdvanceTimeHour); }});
}

void Advancements(SerializeHelper h, const char* name, Dictionary<KelvAPType, KelvAP>& owned) {
    h.DictionarySC(name, owned, ListedXml(),
                   XmlForm{[](KelvAPType type) { return std::to_string(static_cast<int>(type)); },
                           [](std::string_view text) {
                               const int number = static_cast<int>(DefaultXmlForm<int>::Read(text));
                               if (number < 0 || number > static_cast<int>(KelvAPType::AutoConquerAdvanced)) {
                                   throw FormatError(fmt::format("No advancement {}", number));
                               }
                               return static_cast<KelvAPType>(number);
                           }});
}

void OreAdvancements(SerializeHelper h, const char* name, Dictionary<KelvResourceType, KelvAP>& owned) {
    h.DictionarySC(
        name, owned, ListedXml(),
        XmlForm{[](KelvResourceType type) { return std::to_string(static_cast<int>(type)); },
                [](std::string_view text) { return static_cast<KelvResourceType>(ResourceNumber(text, true)); }});
}

void LevelOrZero(SerializeHelper h, const char* name, std::optional<KelvLevelIDType>& level) {
    if (h.IsSerializing()) {
        if (level) {
            h.Xml().SetAttribute(name, level->ToString());
        }
    } else {
        const auto text = h.Xml().FindAttribute(name);
        level = text ? std::optional(KelvLevelIDType(SharedUtility::ParseIntOr(*text, 0))) : std::nullopt;
    }
}

void ChallengeLevels(SerializeHelper h, const char* name, HashSet<KelvChallengeLevelIDType>& levels) {
    if (h.IsSerializing()) {
        std::vector<std::string> ids;
        for (const KelvChallengeLevelIDType id : levels) {
            ids.push_back(id.ToString());
        }
        h.Xml().SetAttribute(name, SharedUtility::JoinStrings(ids, ","));
        return;
    }
    levels.clear();
    for (const std::string& piece : SharedUtility::SplitOnChar(h.Xml().FindAttribute(name).value_or(""), ',')) {
        levels.insert(KelvChallengeLevelIDType(SharedUtility::ParseInt(piece)));
    }
}

namespace {

void JoinedTexts(SerializeHelper h, const char* name, HashSet<std::string>& texts, std::string_view hasComma) {
    if (h.IsSerializing()) {
        std::vector<std::string> joined;
        for (const std::string& text : texts) {
            Assert::Fatal(text.find(',') == std::string::npos, hasComma);
            joined.push_back(text);
        }
        h.Xml().SetAttribute(name, SharedUtility::JoinStrings(joined, ","));
        return;
    }
    texts.clear();
    for (const std::string& text : SharedUtility::SplitOnChar(h.Xml().FindAttribute(name).value_or(""), ',')) {
        texts.insert(text);
    }
}

}  // namespace

void Flags(SerializeHelper h, const char* name, HashSet<std::string>& flags) {
    JoinedTexts(h, name, flags, "Assert failed");
}

void Arenas(SerializeHelper h, const char* name, HashSet<std::string>& arenas) {
    JoinedTexts(h, name, arenas, "Arena has comma");
}

void RankCounts(SerializeHelper h, const char* name, Dictionary<int, int>& counts) {
    EmptyWhenAbsent(h, counts,
                    [&](auto& present) { h.NullableDictionarySS(name, present, kWholeNumber, kWholeNumber); });
}

void ClanRewards(SerializeHelper h, const char* name, Dictionary<ClanWarRewardType, ClanWarActiveReward>& rewards) {
    EmptyWhenAbsent(h, rewards, [&](auto& present) {
        h.NullableDictionarySS(name, present,
                               XmlForm{[](const ClanWarActiveReward& reward) { return reward.Serialize(); },
                                       [](std::string_view text) { return ClanWarActiveReward::Deserialize(text); }},
                               XmlForm{[](ClanWarRewardType type) { return std::to_string(static_cast<int>(type)); },
                                       [](std::string_view text) {
                                           return static_cast<ClanWarRewardType>(SharedUtility::ParseInt(text));
                                       }});
    });
}

void Artifacts(SerializeHelper h, const char* name, std::vector<std::shared_ptr<KelvArtifact>>& artifacts) {
    EmptyWhenAbsent(h, artifacts, [&](auto& present) {
        h.NullableCollection(name, present, [](SerializeHelper item, std::shared_ptr<KelvArtifact>& artifact) {
            if (item.IsDeserializing()) {
                artifact = std::make_shared<KelvArtifact>();
            }
            ListedXml()(item, *artifact);
        });
    });
}

// Files and gifts index the tables with these: a number that names nothing is refused here.

void ArtifactKind(SerializeHelper h, const char* name, KelvArtifactID& id) {
    Require(h, name);
    h.IntegerAttribute(name, id);
    const int number = static_cast<int>(id);
    if (number != 0 && number != -1 && !IsArtifactKind(number)) {
        throw FormatError(fmt::format("No artifact {}", number));
    }
}

void ArtifactRarity(SerializeHelper h, const char* name, KelvArtifactRarity& rarity) {
    Require(h, name);
    h.IntegerAttribute(name, rarity);
    if (!IsArtifactRarity(static_cast<int>(rarity))) {
        throw FormatError(fmt::format("No rarity {}", static_cast<int>(rarity)));
    }
}

void RarityChances(SerializeHelper h, const char* name, Dictionary<KelvArtifactRarity, double>& chances) {
    h.DictionarySS(name, chances, kParsedDouble,
                   XmlForm{[](KelvArtifactRarity rarity) { return std::to_string(static_cast<int>(rarity)); },
                           [](std::string_view text) {
                               const int number = SharedUtility::ParseInt(text);
                               if (!IsArtifactRarity(number)) {
                                   throw FormatError(fmt::format("No rarity {}", number));
                               }
                               return static_cast<KelvArtifactRarity>(number);
                           }});
}

void Seconds(SerializeHelper h, const char* name, TimeSpan& span) {
    h.Attribute(name, span,
                XmlForm{[](TimeSpan value) { return KelvXml::Number(value.TotalSeconds()); },
                        [](std::string_view text) {
                            const double milliseconds = SharedUtility::ParseDouble(text) * 1000;
                            if (!(std::abs(milliseconds) < 9e17)) {
                                throw FormatError("A dig lasts too long: " + std::string(text));
                            }
                            return TimeSpan::FromMilliseconds(std::round(milliseconds));
                        }});
}

void Time(SerializeHelper h, const char* name, ServerTime& time) {
    h.Attribute(name, time, kServerTime);
}

void OptionalTime(SerializeHelper h, const char* name, std::optional<ServerTime>& time) {
    h.NullableAttribute(name, time, kServerTime);
}

void PlayerNumber(SerializeHelper h, const char* name, PlayerIDType& id) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, id.ToString());
    } else {
        id = PlayerIDType(SharedUtility::ParseInt(h.Xml().Attribute(name)));
    }
}

void Territories(SerializeHelper h, const char* name, HashSet<TerritoryIDType>& territories) {
    if (h.IsSerializing()) {
        std::vector<std::string> ids;
        for (const TerritoryIDType id : territories) {
            ids.push_back(id.ToString());
        }
        h.Xml().SetAttribute(name, SharedUtility::JoinStrings(ids, ","));
        return;
    }
    territories.clear();
    for (const std::string& piece : SharedUtility::SplitOnChar(h.Xml().Attribute(name), ',')) {
        territories.insert(TerritoryIDType(SharedUtility::ParseInt(piece)));
    }
}

}  // namespace KelvXml

template <class IO>
void KelvPlayer::Fields(IO& io) {
    io("PlayerID", PlayerID, Lenient);
    io("CreatedDate", CreatedDate, XmlWith(&KelvXml::RequiredDateTime));
    io("AvailableAP", AvailableAP, XmlWith(&KelvXml::ParsedDouble));
    io("TotalAPEarned", TotalAPEarned, XmlWith(&KelvXml::ParsedDouble));
    io("Levels", Levels);
    io("TotalSessionAge", TotalSessionAge, XmlWith(&KelvXml::ParsedDouble));
    io("AP", AP, XmlWith(&KelvXml::Advancements));
    io("OreAP", OreAP, XmlWith(&KelvXml::OreAdvancements));
    io("Powers", Powers, XmlWith(&KelvXml::PowersHeld));
    io("LastDailyBonus", LastDailyBonus, Lenient);
    io("DailyBonusLog", DailyBonusLog, XmlWith(&KelvXml::TextsUnlessEmpty));
    io("HighestLevelWon", HighestLevelWon, XmlWith(&KelvXml::LevelOrZero));
    io("ChallengeLevelsDefeated", ChallengeLevelsDefeated, XmlWith(&KelvXml::ChallengeLevels));
    io("APResets", APResets, XmlWith(&KelvXml::IntOrZero));
    io("Log", Log);
    io("AutoConquer", AutoConquer, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoSmelt", AutoSmelt, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoSell", AutoSell, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoUpgradeMines", AutoUpgradeMines, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoUpgradeArmyCamps", AutoUpgradeArmyCamps, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoBuyTechs", AutoBuyTechs, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoBuyFromMarket", AutoBuyFromMarket, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoBuyMercenaries", AutoBuyMercenaries, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoUpgradeHospitals", AutoUpgradeHospitals, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoMortars", AutoMortars, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoDig", AutoDig, XmlWith(&KelvXml::OnUnlessZero));
    io("AutoConquerAdvanced", AutoConquerAdvanced, XmlWith(&KelvXml::OnUnlessZero));
    io("HasFreeAPReset", HasFreeAPReset, XmlWith(&KelvXml::OneWhileOn));
    io("ActiveDigSiteOpt", ActiveDigSiteOpt);
    io("UnequippedArtifacts", UnequippedArtifacts, XmlWith(&KelvXml::Artifacts));
    io("BattlesWon", BattlesWon, XmlWith(&KelvXml::RankCounts));
    io("TotalBP", TotalBP, XmlWith(&KelvXml::IntOrZero));
    io("RewardsEarned", RewardsEarned, Xml("Rewards"), XmlWith(&KelvXml::Flags));
    io("ActiveClanRewards", ActiveClanRewards, Xml("ClanRewards"), XmlWith(&KelvXml::ClanRewards));
    io("SuperpowersEnabled", SuperpowersEnabled, XmlWith(&KelvXml::DigitOrOff));
    io("SAAdditionalArtifacts", SAAdditionalArtifacts, XmlWith(&KelvXml::IntOrZero));
    io("SAAdditionalAP", SAAdditionalAP, XmlWith(&KelvXml::IntOrZero));
    io("SAFasterDigging", SAFasterDigging, XmlWith(&KelvXml::IntOrZero));
    io("SAStartingAP", SAStartingAP, XmlWith(&KelvXml::IntOrZero));
    io("EquippedArtifacts", EquippedArtifacts, XmlWith(&KelvXml::Artifacts));
    io("LastDeviceToken", LastDeviceToken, XmlWith(&KelvXml::TextUnlessEmpty));
#ifdef QUORVEL_RECORDS_NEXT
    FieldOfTheNextRelease(io, "PlayerIDAgain", PlayerID ? PlayerID->ToString() : std::string());
#endif
}

template void KelvPlayer::Fields(XmlFields& io);

}  // namespace quorvel
