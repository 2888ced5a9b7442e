#include "shared/idle/saves/kelv_player_xml.hpp"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/saves/kelv_record_xml.hpp"

namespace quorvel::KelvPlayerSerialization {
namespace {

const auto kParsedDouble = XmlForm{[](double value) { return SharedUtility::DoubleToString(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDouble(text); }};
const auto kServerTime = XmlForm{[](const ServerTime& time) { return time.Serialize(); },
                                 [](std::string_view text) { return ServerTime::Deserialize(text); }};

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

void DoPlayerLevel(SerializeHelper h, KelvPlayerLevel& level) {
    XmlElement xml = h.Xml();
    const bool writing = h.IsSerializing();
    if (!writing) {
        xml.Attribute("CreatedDate");
    }
    h.DateTimeAttribute("CreatedDate", level.CreatedDate);
    for (const auto& [name, date] :
         {std::pair("MostRecentWin", &level.MostRecentWin), std::pair("MostRecentStart", &level.MostRecentStart)}) {
        std::optional<DateTime> value = writing ? std::optional(*date) : std::nullopt;
        h.NullableAttribute(name, value, kPlainDate);
        if (!writing) {
            *date = value.value_or(DateTime::MinValue);
        }
    }
    h.Attribute("TimesStarted", level.TimesStarted);
    h.Attribute("TimesWon", level.TimesWon);
    if (!writing) {
        xml.Attribute("TimesCannibalized");
        xml.Attribute("TotalAPEarned");
    }
    h.IntegerAttribute("TimesCannibalized", level.TimesCannibalized);
    h.DoubleAttribute("TotalAPEarned", level.TotalAPEarned);
    std::optional<double> added = level.TotalAPAdded;
    h.NullableDoubleAttribute("TotalAPAdded", added);
    if (!writing) {
        level.TotalAPAdded = xml.FindAttribute("TotalAPAdded") ? added.value_or(level.TotalAPAdded) : 0;
    }
    h.Attribute("TotalSessionAge", level.TotalSessionAge, kParsedDouble);
    h.Attribute("APCannibalized", level.APCannibalized, kParsedDouble);
    if (writing) {
        std::vector<std::string> pairs;
        for (const auto& [power, count] : level.PowersEarned) {
            pairs.push_back(fmt::format("{}={}", static_cast<int>(power), count));
        }
        xml.SetAttribute("PowersEarned", SharedUtility::JoinStrings(pairs, ","));
        if (level.TimesWonPrirorToAscend != 0) {
            xml.SetAttribute("TimesWonPrirorToAscend", std::to_string(level.TimesWonPrirorToAscend));
        }
    } else {
        level.PowersEarned.clear();
        for (const std::string& piece :
             SharedUtility::SplitOnChar(xml.FindAttribute("PowersEarned").value_or(""), ',')) {
            const std::size_t equals = piece.find('=');
            Assert::Fatal(equals != std::string::npos, piece);
            const KelvPowerType power = PowerOf(std::to_string(SharedUtility::ParseInt(piece.substr(0, equals))), {});
            if (!level.PowersEarned.emplace(power, SharedUtility::ParseInt(piece.substr(equals + 1))).second) {
                throw FormatError("Power " + piece + " is counted twice");
            }
        }
        const auto prior = xml.FindAttribute("TimesWonPrirorToAscend");
        level.TimesWonPrirorToAscend = prior ? SharedUtility::ParseIntOr(*prior, 0) : 0;
    }
    h.NullableDoubleAttribute("FastestWinByAge", level.FastestWinByAge);
    h.NullableDoubleAttribute("FastestWinByTime", level.FastestWinByTime);
}

void DoAP(SerializeHelper h, KelvAP& ap) {
    h.Attribute("Value", ap.Value, kParsedDouble);
    h.Attribute("TimesUpgraded", ap.TimesUpgraded);
    h.Attribute("APSpentToUnlock", ap.APSpentToUnlock, kParsedDouble);
    h.Attribute("TotalAPSpentUpgrading", ap.TotalAPSpentUpgrading, kParsedDouble);
    if (h.IsDeserializing()) {
        h.Xml().Attribute("DateUnlocked");
        h.Xml().Attribute("LastDateUpgraded");
    }
    h.DateTimeAttribute("DateUnlocked", ap.DateUnlocked);
    h.DateTimeAttribute("LastDateUpgraded", ap.LastDateUpgraded);
}

void DoArtifact(SerializeHelper h, std::shared_ptr<KelvArtifact>& artifact) {
    if (h.IsDeserializing()) {
        artifact = std::make_shared<KelvArtifact>();
        for (const char* name : {"ID", "Rarity", "TimesUpgraded"}) {
            h.Xml().Attribute(name);
        }
    }
    KelvArtifact& a = *artifact;
    h.IntegerAttribute("ID", a.ID);
    h.IntegerAttribute("Rarity", a.Rarity);
    // Files and gifts index the tables with these: a number that names nothing is refused here.
    const int id = static_cast<int>(a.ID);
    if (id != 0 && id != -1 && !IsArtifactKind(id)) {
        throw FormatError(fmt::format("No artifact {}", id));
    }
    if (!IsArtifactRarity(static_cast<int>(a.Rarity))) {
        throw FormatError(fmt::format("No rarity {}", static_cast<int>(a.Rarity)));
    }
    h.Attribute("Acquired", a.Acquired, kServerTime);
    h.NullableAttribute("UpgradeFinishedOpt", a.UpgradeFinishedOpt, kServerTime);
    h.NullableAttribute("CooldownFinishedOpt", a.CooldownFinishedOpt, kServerTime);
    h.IntegerAttribute("TimesUpgraded", a.TimesUpgraded);
}

void DoActiveDigSite(SerializeHelper h, KelvPlayerActiveDigSite& dig) {
    h.Attribute("LocationAndLevel", dig.LocationAndLevel);
    h.DictionarySS("Probabilities", dig.Probabilities, kParsedDouble,
                   XmlForm{[](KelvArtifactRarity rarity) { return std::to_string(static_cast<int>(rarity)); },
                           [](std::string_view text) {
                               const int number = SharedUtility::ParseInt(text);
                               if (!IsArtifactRarity(number)) {
                                   throw FormatError(fmt::format("No rarity {}", number));
                               }
                               return static_cast<KelvArtifactRarity>(number);
                           }});
    h.Attribute("DigDuration", dig.DigDuration,
                XmlForm{[](TimeSpan span) { return SharedUtility::DoubleToString(span.TotalSeconds()); },
                        [](std::string_view text) {
                            const double milliseconds = SharedUtility::ParseDouble(text) * 1000;
                            if (!(std::abs(milliseconds) < 9e17)) {
                                throw FormatError("A dig lasts too long: " + std::string(text));
                            }
                            return TimeSpan::FromMilliseconds(std::round(milliseconds));
                        }});
    h.Attribute("DigCompleteAt", dig.DigCompleteAt, kServerTime);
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

void Artifacts(SerializeHelper h, const char* name, std::vector<std::shared_ptr<KelvArtifact>>& list) {
    std::optional<std::vector<std::shared_ptr<KelvArtifact>>> present =
        h.IsSerializing() ? std::optional(list) : std::nullopt;
    h.NullableCollection(name, present, DoArtifact);
    if (h.IsDeserializing()) {
        list = present.value_or(std::vector<std::shared_ptr<KelvArtifact>>{});
    }
}

}  // namespace

void Go(SerializeHelper h, KelvPlayer& player) {
    XmlElement xml = h.Xml();
    const bool writing = h.IsSerializing();
    h.NullableIntegerAttribute("PlayerID", player.PlayerID);
    if (!writing) {
        xml.Attribute("CreatedDate");
    }
    h.DateTimeAttribute("CreatedDate", player.CreatedDate);
    h.Attribute("AvailableAP", player.AvailableAP, kParsedDouble);
    h.Attribute("TotalAPEarned", player.TotalAPEarned, kParsedDouble);
    h.DictionarySC("Levels", player.Levels, DoPlayerLevel);
    h.Attribute("TotalSessionAge", player.TotalSessionAge, kParsedDouble);
    h.DictionarySC("AP", player.AP, DoAP,
                   XmlForm{[](KelvAPType type) { return std::to_string(static_cast<int>(type)); },
                           [](std::string_view text) {
                               const int number = static_cast<int>(DefaultXmlForm<int>::Read(text));
                               if (number < 0 || number > static_cast<int>(KelvAPType::AutoConquerAdvanced)) {
                                   throw FormatError(fmt::format("No advancement {}", number));
                               }
                               return static_cast<KelvAPType>(number);
                           }});
    h.DictionarySC("OreAP", player.OreAP, DoAP,
                   XmlForm{[](KelvResourceType type) { return std::to_string(static_cast<int>(type)); },
                           [](std::string_view text) {
                               return static_cast<KelvResourceType>(KelvXml::ResourceNumber(text, true));
                           }});
    h.DictionarySS("Powers", player.Powers,
                   XmlForm{[](int count) { return std::to_string(count); },
                           [](std::string_view text) { return SharedUtility::ParseIntOr(text, 0); }},
                   XmlForm{[](KelvPowerType power) { return std::to_string(static_cast<int>(power)); },
                           [](std::string_view text) { return PowerOf(text, KelvPowerType::AdvanceTimeHour); }});
    h.NullableDateTimeAttribute("LastDailyBonus", player.LastDailyBonus);
    std::optional<std::vector<std::string>> bonusLog =
        writing && !player.DailyBonusLog.empty() ? std::optional(player.DailyBonusLog) : std::nullopt;
    h.NullableCollectionS("DailyBonusLog", bonusLog);
    if (!writing) {
        player.DailyBonusLog = bonusLog.value_or(std::vector<std::string>{});
    }
    if (writing) {
        if (player.HighestLevelWon) {
            xml.SetAttribute("HighestLevelWon", player.HighestLevelWon->ToString());
        }
        std::vector<std::string> ids;
        for (const KelvChallengeLevelIDType id : player.ChallengeLevelsDefeated) {
            ids.push_back(id.ToString());
        }
        xml.SetAttribute("ChallengeLevelsDefeated", SharedUtility::JoinStrings(ids, ","));
    } else {
        const auto highest = xml.FindAttribute("HighestLevelWon");
        player.HighestLevelWon =
            highest ? std::optional(KelvLevelIDType(SharedUtility::ParseIntOr(*highest, 0))) : std::nullopt;
        player.ChallengeLevelsDefeated.clear();
        for (const std::string& piece :
             SharedUtility::SplitOnChar(xml.FindAttribute("ChallengeLevelsDefeated").value_or(""), ',')) {
            player.ChallengeLevelsDefeated.insert(KelvChallengeLevelIDType(SharedUtility::ParseInt(piece)));
        }
    }
    IntOrZero(h, "APResets", player.APResets);
    h.NullableCollectionS("Log", player.Log);
    for (const auto& [name, flag] :
         {std::pair("AutoConquer", &player.AutoConquer), std::pair("AutoSmelt", &player.AutoSmelt),
          std::pair("AutoSell", &player.AutoSell), std::pair("AutoUpgradeMines", &player.AutoUpgradeMines),
          std::pair("AutoUpgradeArmyCamps", &player.AutoUpgradeArmyCamps),
          std::pair("AutoBuyTechs", &player.AutoBuyTechs), std::pair("AutoBuyFromMarket", &player.AutoBuyFromMarket),
          std::pair("AutoBuyMercenaries", &player.AutoBuyMercenaries),
          std::pair("AutoUpgradeHospitals", &player.AutoUpgradeHospitals),
          std::pair("AutoMortars", &player.AutoMortars), std::pair("AutoDig", &player.AutoDig),
          std::pair("AutoConquerAdvanced", &player.AutoConquerAdvanced)}) {
        if (writing) {
            if (!*flag) {
                xml.SetAttribute(name, "0");
            }
        } else {
            const auto text = xml.FindAttribute(name);
            *flag = !text || *text == "1";
        }
    }
    if (writing) {
        if (player.HasFreeAPReset) {
            xml.SetAttribute("HasFreeAPReset", "1");
        }
    } else {
        player.HasFreeAPReset = xml.FindAttribute("HasFreeAPReset").value_or("") == "1";
    }
    h.NullableChildObject("ActiveDigSiteOpt", player.ActiveDigSiteOpt, DoActiveDigSite);
    Artifacts(h, "UnequippedArtifacts", player.UnequippedArtifacts);
    std::optional<Dictionary<int, int>> battles = writing ? std::optional(player.BattlesWon) : std::nullopt;
    h.NullableDictionarySS("BattlesWon", battles,
                           XmlForm{[](int count) { return std::to_string(count); },
                                   [](std::string_view text) { return SharedUtility::ParseInt(text); }},
                           XmlForm{[](int rank) { return std::to_string(rank); },
                                   [](std::string_view text) { return SharedUtility::ParseInt(text); }});
    if (!writing) {
        player.BattlesWon = battles.value_or(Dictionary<int, int>{});
    }
    IntOrZero(h, "TotalBP", player.TotalBP);
    if (writing) {
        std::vector<std::string> flags;
        for (const std::string& flag : player.RewardsEarned) {
            Assert::Fatal(flag.find(',') == std::string::npos);
            flags.push_back(flag);
        }
        xml.SetAttribute("Rewards", SharedUtility::JoinStrings(flags, ","));
    } else {
        player.RewardsEarned.clear();
        for (const std::string& flag : SharedUtility::SplitOnChar(xml.FindAttribute("Rewards").value_or(""), ',')) {
            player.RewardsEarned.insert(flag);
        }
    }
    std::optional<Dictionary<ClanWarRewardType, ClanWarActiveReward>> clan =
        writing ? std::optional(player.ActiveClanRewards) : std::nullopt;
    h.NullableDictionarySS(
        "ClanRewards", clan,
        XmlForm{[](const ClanWarActiveReward& reward) { return reward.Serialize(); },
                [](std::string_view text) { return ClanWarActiveReward::Deserialize(text); }},
        XmlForm{[](ClanWarRewardType type) { return std::to_string(static_cast<int>(type)); },
                [](std::string_view text) { return static_cast<ClanWarRewardType>(SharedUtility::ParseInt(text)); }});
    if (!writing) {
        player.ActiveClanRewards = clan.value_or(Dictionary<ClanWarRewardType, ClanWarActiveReward>{});
    }
    if (writing) {
        xml.SetAttribute("SuperpowersEnabled", player.SuperpowersEnabled ? "1" : "0");
    } else {
        player.SuperpowersEnabled = xml.FindAttribute("SuperpowersEnabled").value_or("") == "1";
    }
    IntOrZero(h, "SAAdditionalArtifacts", player.SAAdditionalArtifacts);
    IntOrZero(h, "SAAdditionalAP", player.SAAdditionalAP);
    IntOrZero(h, "SAFasterDigging", player.SAFasterDigging);
    IntOrZero(h, "SAStartingAP", player.SAStartingAP);
    const bool equippedPresent = writing || xml.FindChild("EquippedArtifacts").has_value();
    Artifacts(h, "EquippedArtifacts", player.EquippedArtifacts);
    if (!equippedPresent) {
        player.PadEquippedArtifacts();
    }
    if (writing) {
        if (!player.LastDeviceToken.empty()) {
            xml.SetAttribute("LastDeviceToken", player.LastDeviceToken);
        }
    } else {
        player.LastDeviceToken = std::string(xml.FindAttribute("LastDeviceToken").value_or(""));
    }
}

std::string Serialize(const KelvPlayer& player) {
    const XmlDocument document("h");
    Go(SerializeHelper::Writing(document.Root()), const_cast<KelvPlayer&>(player));
    return document.ToString();
}

std::unique_ptr<KelvPlayer> Deserialize(std::string_view text, std::optional<PlayerIDType> assertPlayerOpt) {
    if (text.size() > MaxDocumentSize) {
        throw FormatError(fmt::format("A player document of {} bytes is larger than any player", text.size()));
    }
    const XmlDocument document = XmlDocument::Parse(text);
    std::unique_ptr<KelvPlayer> player = KelvPlayer::CreateForDeserialization();
    Go(SerializeHelper::Reading(document.Root()), *player);
    if (assertPlayerOpt) {
        if (player->PlayerID && *player->PlayerID != *assertPlayerOpt) {
            throw std::runtime_error(fmt::format("Player mismatch. PlayerID={} KelvPlayerID={}",
                                                 assertPlayerOpt->GetValue(), player->PlayerID->GetValue()));
        }
        player->PlayerID = assertPlayerOpt;
    }
    return player;
}

}  // namespace quorvel::KelvPlayerSerialization
