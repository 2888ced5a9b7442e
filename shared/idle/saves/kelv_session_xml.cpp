#include "shared/idle/saves/kelv_session_xml.hpp"

#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/saves/kelv_record_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel::KelvSessionSerialization {
namespace {

const auto kServerTime = XmlForm{[](const ServerTime& time) { return time.Serialize(); },
                                 [](std::string_view text) { return ServerTime::Deserialize(text); }};
const auto kDoubleOrZero = XmlForm{[](double value) { return SharedUtility::DoubleToString(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDoubleOr(text, 0); }};
const auto kParsedDouble = XmlForm{[](double value) { return SharedUtility::DoubleToString(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDouble(text); }};
const auto kResource =
    XmlForm{[](KelvResourceType type) { return std::to_string(static_cast<int>(type)); },
            [](std::string_view text) { return static_cast<KelvResourceType>(KelvXml::ResourceNumber(text, true)); }};

template <class Enum>
auto CheckedEnum(int last) {
    return XmlForm{[](Enum value) { return std::to_string(static_cast<int>(value)); },
                   [last](std::string_view text) {
                       const int number = static_cast<int>(DefaultXmlForm<int>::Read(text));
                       if (number < 0 || number > last) {
                           throw FormatError(fmt::format("No such value {}", number));
                       }
                       return static_cast<Enum>(number);
                   }};
}

std::string JoinIDs(const HashSet<TerritoryIDType>& ids) {
    std::vector<std::string> texts;
    for (const TerritoryIDType id : ids) {
        texts.push_back(id.ToString());
    }
    return SharedUtility::JoinStrings(texts, ",");
}

template <class Parse>
HashSet<TerritoryIDType> SplitIDs(std::string_view text, const Parse& parse) {
    HashSet<TerritoryIDType> ids;
    for (const std::string& piece : SharedUtility::SplitOnChar(text, ',')) {
        ids.insert(TerritoryIDType(parse(piece)));
    }
    return ids;
}

/// Optional doubles and counts that newer versions added: absent reads as `fallback`, bad text leaves the field.
void NumberOr(SerializeHelper h, const char* name, double& value, double fallback) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, SharedUtility::DoubleToString(value));
    } else if (const auto text = h.Xml().FindAttribute(name)) {
        value = SharedUtility::TryParseDouble(*text).value_or(value);
    } else {
        value = fallback;
    }
}

void NullableNumber(SerializeHelper h, const char* name, std::optional<double>& value) {
    if (h.IsSerializing()) {
        if (value) {
            h.Xml().SetAttribute(name, SharedUtility::DoubleToString(*value));
        }
    } else if (const auto text = h.Xml().FindAttribute(name)) {
        if (const auto parsed = SharedUtility::TryParseDouble(*text)) {
            value = parsed;
        }
    } else {
        value.reset();
    }
}

void IntOr(SerializeHelper h, const char* name, int& value, bool writeZero) {
    if (h.IsSerializing()) {
        if (writeZero || value != 0) {
            h.Xml().SetAttribute(name, std::to_string(value));
        }
    } else if (const auto text = h.Xml().FindAttribute(name)) {
        value = SharedUtility::TryParseInt(*text).value_or(value);
    } else {
        value = 0;
    }
}

void DoFieldHospital(SerializeHelper h, FieldHospital& hospital) {
    if (h.IsDeserializing()) {
        h.Xml().Attribute("TerrID");
        h.Xml().Attribute("PercentageSaved");
    }
    h.IntegerAttribute("TerrID", hospital.TerrID);
    h.DoubleAttribute("PercentageSaved", hospital.PercentageSaved);
}

void DoPowerStatus(SerializeHelper h, std::optional<Dictionary<std::string, KelvPowerClaimStatus>>& status) {
    // A territory's place travels as its bare number.
    const auto key =
        XmlForm{[](const std::string& location) { return location.starts_with('t') ? location.substr(1) : location; },
                [](std::string_view text) {
                    return SharedUtility::WillParseToInt(text)
                               ? KelvRewardLocation::FromTerritory(TerritoryIDType(SharedUtility::ParseInt(text)))
                               : std::string(text);
                }};
    const auto value = XmlForm{[](KelvPowerClaimStatus s) { return std::to_string(static_cast<int>(s)); },
                               [](std::string_view text) {
                                   const int number = SharedUtility::ParseInt(text);
                                   if (number < 1 || number > 4) {
                                       throw FormatError(fmt::format("No power claim status {}", number));
                                   }
                                   return static_cast<KelvPowerClaimStatus>(number);
                               }};
    h.NullableDictionarySS("PowerStatus", status, value, key);
}

}  // namespace

void DoPlayer(SerializeHelper h, KelvSessionPlayer& player) {
    XmlElement xml = h.Xml();
    if (h.IsSerializing()) {
        xml.SetAttribute("TerritoriesOwned", JoinIDs(player.TerritoriesOwned()));
    } else {
        player.SetTerritoriesOwned(SplitIDs(xml.Attribute("TerritoriesOwned"),
                                            [](std::string_view piece) { return DefaultXmlForm<int>::Read(piece); }));
    }
    h.Attribute("Money", player.Money, kDoubleOrZero);
    h.Attribute("Armies", player.Armies, kDoubleOrZero);
    h.DictionarySC(
        "AssetsOwned", player.AssetsOwned,
        [](SerializeHelper entry, std::shared_ptr<KelvAsset>& asset) {
            if (entry.IsDeserializing()) {
                asset = CreateAsset(entry.Xml());
            }
            DoAsset(entry, *asset);
        },
        XmlForm{[](const std::string& id) { return id; }, [](std::string_view text) { return std::string(text); }});
    h.DictionarySS("Resources", player.Resources, kParsedDouble, kResource);
    h.DictionarySC(
        "Recipes", player.Recipes,
        [](SerializeHelper entry, std::shared_ptr<const KelvRecipe>& recipe) {
            KelvRecipe read = recipe ? *recipe : KelvRecipe{};
            DoRecipe(entry, read);
            if (entry.IsDeserializing()) {
                recipe = std::make_shared<const KelvRecipe>(std::move(read));
            }
        },
        kResource);
    h.DictionarySC(
        "Techs", player.Techs, [](SerializeHelper entry, KelvTechList& list) { DoTechList(entry, list); },
        CheckedEnum<KelvTechType>(static_cast<int>(KelvTechType::HospitalEffect)));
    h.DictionarySS("MoneySources", player.MoneySources, kDoubleOrZero,
                   CheckedEnum<KelvMoneySource>(static_cast<int>(KelvMoneySource::Cache)));
    h.DictionarySS("ArmySources", player.ArmySources, kDoubleOrZero,
                   CheckedEnum<KelvArmySource>(static_cast<int>(KelvArmySource::SuperCamp)));
    h.Attribute("AutoSellLastRanAt", player.AutoSellLastRanAt, kParsedDouble);
    h.Attribute("AutoMercenaryLastRanAt", player.AutoMercenaryLastRanAt, kParsedDouble);
    h.Attribute("AutoMarketBuy", player.AutoMarketBuy, kParsedDouble);
    NumberOr(h, "AutoMortarLastRanAt", player.AutoMortarLastRanAt, 0);
    if (h.IsSerializing()) {
        if (player.UnfoggedTerritoriesOpt) {
            xml.SetAttribute("UnfoggedTerritories", JoinIDs(*player.UnfoggedTerritoriesOpt));
        }
    } else if (const auto unfogged = xml.FindAttribute("UnfoggedTerritories")) {
        player.UnfoggedTerritoriesOpt =
            SplitIDs(*unfogged, [](std::string_view piece) { return SharedUtility::ParseInt(piece); });
    } else {
        player.UnfoggedTerritoriesOpt.reset();
    }
    h.NullableCollectionS("PowersUsed", player.PowersUsed);
    std::optional<Dictionary<std::string, KelvPowerClaimStatus>> status =
        h.IsSerializing() ? std::optional(player.PowerStatus) : std::nullopt;
    DoPowerStatus(h, status);
    if (h.IsDeserializing()) {
        player.PowerStatus = status.value_or(Dictionary<std::string, KelvPowerClaimStatus>{});
    }
    if (h.IsSerializing()) {
        std::vector<std::string> texts;
        for (const KelvSessionCheckin& checkin : player.Checkins) {
            texts.push_back(checkin.Serialize());
        }
        xml.SetAttribute("Checkins", SharedUtility::JoinStrings(texts, ","));
    } else {
        player.Checkins.clear();
        for (const std::string& piece : SharedUtility::SplitOnChar(xml.FindAttribute("Checkins").value_or(""), ',')) {
            player.Checkins.push_back(KelvSessionCheckin::Deserialize(piece));
        }
    }
    if (h.IsSerializing()) {
        xml.SetAttribute("AgeLastDrafted", SharedUtility::DoubleToString(player.AgeLastDrafted));
    } else {
        player.AgeLastDrafted = SharedUtility::ParseDoubleOr(xml.FindAttribute("AgeLastDrafted").value_or(""), 0);
    }
    NullableNumber(h, "ArmyCampProduction25PercentUntil", player.ArmyCampProductionUntil);
    NumberOr(h, "ArmiesSavedFromJointStrike", player.ArmiesSavedFromJointStrike, 0);
    IntOr(h, "ArmyCampProductionBonuses", player.AdWatchBonuses, true);
    NullableNumber(h, "CrafterBonusUntil", player.CrafterBonusUntil);
    NullableNumber(h, "SmelterBonusUntil", player.SmelterBonusUntil);
    NullableNumber(h, "OreBonusUntil", player.OreBonusUntil);
    NumberOr(h, "ArmiesSavedFromHospitals", player.ArmiesSavedFromHospitals, 0);
    h.NullableChildObject("FieldHospital", player.FieldHospitalOpt, DoFieldHospital);
    IntOr(h, "SupercampLevel", player.SupercampLevel, false);
    NumberOr(h, "DamageDoneByMortars", player.DamageDoneByMortars, 0);
    if (h.IsSerializing()) {
        if (!player.DoubledMineID.empty()) {
            xml.SetAttribute("DoubledMineID", player.DoubledMineID);
        }
    } else {
        player.DoubledMineID = std::string(xml.FindAttribute("DoubledMineID").value_or(""));
    }
    NumberOr(h, "ProfitEarnedFromMarkets", player.ProfitEarnedFromMarkets, 0);
}

void Go(SerializeHelper h, KelvSession& session, bool maintainNullSessionID) {
    XmlElement xml = h.Xml();
    const bool writing = h.IsSerializing();
    h.NullableIntegerAttribute("PlayerID", session.PlayerID);
    if (writing) {
        if (!session.ID.GetValue().empty()) {
            xml.SetAttribute("ID", session.ID.GetValue());
        }
    } else if (const auto id = xml.FindAttribute("ID")) {
        session.ID = KelvSessionIDTypeNew(std::string(*id));
    } else {
        session.ID = maintainNullSessionID ? KelvSessionIDTypeNew() : KelvSession::GenerateID();
    }
    h.NullableAttribute("LevelRevision", session.LevelRevision);
    h.NullableAttribute("LevelID", session.LevelID);
    h.Attribute("StartDate", session.StartDate, kServerTime);
    h.NullableAttribute("FinishedDateOpt", session.FinishedDateOpt, kServerTime);
    h.Attribute("Age", session.Age, kDoubleOrZero);
    h.Attribute("LastTick", session.LastTick, kServerTime);
    h.DictionarySC("Players", session.Players, [](SerializeHelper entry, std::unique_ptr<KelvSessionPlayer>& player) {
        if (entry.IsDeserializing()) {
            player = KelvSessionPlayer::CreateForDeserialize();
        }
        DoPlayer(entry, *player);
    });
    if (writing) {
        if (session.TimesConqueredOpt) {
            std::vector<std::string> pieces;
            for (const auto& [id, times] : *session.TimesConqueredOpt) {
                pieces.push_back(fmt::format("{}={}", id.GetValue(), times));
            }
            xml.SetAttribute("TimesConqueredOpt", SharedUtility::JoinStrings(pieces, " "));
        }
        std::vector<std::string> arenas;
        for (const std::string& arena : session.ArenasCompleted) {
            Assert::Fatal(arena.find(',') == std::string::npos, "Arena has comma");
            arenas.push_back(arena);
        }
        xml.SetAttribute("ArenasCompleted", SharedUtility::JoinStrings(arenas, ","));
    } else {
        session.TimesConqueredOpt.reset();
        if (const auto times = xml.FindAttribute("TimesConqueredOpt")) {
            session.TimesConqueredOpt.emplace();
            for (const std::string& piece : SharedUtility::SplitOnChar(*times, ' ')) {
                const std::size_t equals = piece.find('=');
                Assert::Fatal(equals != std::string::npos, piece);
                const TerritoryIDType id(SharedUtility::ParseInt(piece.substr(0, equals)));
                if (!session.TimesConqueredOpt->emplace(id, SharedUtility::ParseInt(piece.substr(equals + 1))).second) {
                    throw FormatError(fmt::format("Territory {} is conquered twice over", id.GetValue()));
                }
            }
        }
        session.ArenasCompleted.clear();
        for (const std::string& arena :
             SharedUtility::SplitOnChar(xml.FindAttribute("ArenasCompleted").value_or(""), ',')) {
            session.ArenasCompleted.insert(arena);
        }
    }
    NumberOr(h, "TotalWarp", session.TotalWarp, 0);
    std::optional<std::vector<std::string>> digs;
    if (writing && !session.DigsStarted.empty()) {
        digs.emplace(session.DigsStarted.begin(), session.DigsStarted.end());
    }
    h.NullableCollectionS("DigsStarted", digs);
    if (!writing) {
        session.DigsStarted.clear();
        for (const std::string& dig : digs.value_or(std::vector<std::string>{})) {
            session.DigsStarted.insert(dig);
        }
    }
    h.NullableDictionarySS(
        "TerritoryDiscountOpt", session.TerritoryDiscountOpt, kParsedDouble,
        XmlForm{[](TerritoryIDType id) { return id.ToString(); },
                [](std::string_view text) { return TerritoryIDType(SharedUtility::ParseInt(text)); }});
}

std::string Serialize(const KelvSession& session) {
    const XmlDocument document("s");
    Go(SerializeHelper::Writing(document.Root()), const_cast<KelvSession&>(session), false);
    return document.Root().ToIndentedString();
}

std::unique_ptr<KelvSession> Deserialize(std::string_view serialized, std::optional<PlayerIDType> assertPlayerOpt,
                                         bool maintainNullSessionID) {
    if (serialized.size() > MaxDocumentSize) {
        throw FormatError(fmt::format("A session document of {} bytes is larger than any session", serialized.size()));
    }
    const XmlDocument document = XmlDocument::Parse(serialized);
    std::unique_ptr<KelvSession> session = KelvSession::CreateForDeserialize();
    Go(SerializeHelper::Reading(document.Root()), *session, maintainNullSessionID);
    if (assertPlayerOpt) {
        if (session->PlayerID && *session->PlayerID != *assertPlayerOpt) {
            throw std::runtime_error(fmt::format("Player mismatch. PlayerID={} KelvPlayerID={}",
                                                 assertPlayerOpt->GetValue(), session->PlayerID->GetValue()));
        }
        session->PlayerID = assertPlayerOpt;
    }
    return session;
}

std::unique_ptr<KelvSession> TryDeserialize(std::string_view serialized, std::optional<PlayerIDType> assertPlayerOpt,
                                            bool maintainNullSessionID) {
    try {
        XmlDocument::Parse(serialized);
    } catch (const XmlParseError&) {
        return nullptr;
    }
    return Deserialize(serialized, assertPlayerOpt, maintainNullSessionID);
}

}  // namespace quorvel::KelvSessionSerialization
