/*
 * Maps a session and its players to and from one XML document. The two `Fields` lists at the end
 * pair each stored member with its name and, where the default will not do, a form that covers
 * both writing and reading, so the two rules for a value stay side by side. The number forms
 * differ mainly in what a read does with missing or unreadable text: fall back to 0, keep the
 * present value or clear it. Identifiers and enum numbers are stricter, and several of them throw.
 */
#include "shared/idle/session/kelv_session_forms.hpp"

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/records/next_release_field.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player_forms.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"
#include "shared/idle/saves/kelv_record_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {
namespace {

// Unreadable text becomes 0 here, while `kParsedDouble` below offers no such fallback; pick
// between them by whether a damaged value may pass as nothing.
const auto kDoubleOrZero = XmlForm{[](double value) { return KelvXml::Number(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDoubleOr(text, 0); }};
const auto kParsedDouble = XmlForm{[](double value) { return KelvXml::Number(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDouble(text); }};
const auto kResource =
    XmlForm{[](KelvResourceType type) { return std::to_string(static_cast<int>(type)); },
            [](std::string_view text) { return static_cast<KelvResourceType>(KelvXml::ResourceNumber(text, true)); }};

// Relies on the enum running from 0 to `last` without gaps, since each number in that range is
// cast unseen. With a last value of 3, "3" is accepted while "4" and "-1" throw. A value added
// after `last` can be written but is refused on reading until the caller names the new last one.
template <class Enum>
auto CheckedEnum(Enum last) {
    return XmlForm{[](Enum value) { return std::to_string(static_cast<int>(value)); },
                   [last](std::string_view text) {
                       const int number = static_cast<int>(DefaultXmlForm<int>::Read(text));
                       if (number < 0 || number > static_cast<int>(last)) {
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

// The caller brings the number parser because the two lists of territories use different ones. An
// id that is repeated in the text merges into one entry, so "4,7,4" gives two territories.
template <class Parse>
HashSet<TerritoryIDType> SplitIDs(std::string_view text, const Parse& parse) {
    HashSet<TerritoryIDType> ids;
    for (const std::string& piece : SharedUtility::SplitOnChar(text, ',')) {
        ids.insert(TerritoryIDType(parse(piece)));
    }
    return ids;
}

}  // namespace

namespace KelvXml {

void RequiredNumberOrZero(SerializeHelper h, const char* name, double& value) {
    h.Attribute(name, value, kDoubleOrZero);
}

void NumberOrZero(SerializeHelper h, const char* name, double& value) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, KelvXml::Number(value));
    } else if (const auto text = h.Xml().FindAttribute(name)) {
        // With 5 already in the field, unreadable text leaves 5, whereas a missing attribute sets
        // 0 in the branch below.
        value = SharedUtility::TryParseDouble(*text).value_or(value);
    } else {
        value = 0;
    }
}

void ZeroUnlessNumber(SerializeHelper h, const char* name, double& value) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, KelvXml::Number(value));
    } else {
        // Missing and unreadable text share one path, so unlike in `NumberOrZero` the value held
        // before the read never survives.
        value = SharedUtility::ParseDoubleOr(h.Xml().FindAttribute(name).value_or(""), 0);
    }
}

void OptionalNumber(SerializeHelper h, const char* name, std::optional<double>& value) {
    if (h.IsSerializing()) {
        // Only an absent value leaves the attribute out. A present 0 is written, which keeps the
        // two apart when the document is read.
        if (value) {
            h.Xml().SetAttribute(name, KelvXml::Number(*value));
        }
    } else if (const auto text = h.Xml().FindAttribute(name)) {
        if (const auto parsed = SharedUtility::TryParseDouble(*text)) {
            value = parsed;
        }
    } else {
        value.reset();
    }
}

void SessionIDUnlessEmpty(SerializeHelper h, const char* name, KelvSessionIDTypeNew& id) {
    if (h.IsSerializing()) {
        if (!id.GetValue().empty()) {
            h.Xml().SetAttribute(name, id.GetValue());
        }
    } else {
        id = KelvSessionIDTypeNew(std::string(h.Xml().FindAttribute(name).value_or("")));
    }
}

void TextSetUnlessEmpty(SerializeHelper h, const char* name, HashSet<std::string>& values) {
    // `TextsUnlessEmpty` works on a list, so the set passes through a vector. It is rebuilt only
    // after a read, where repeated texts merge; writing leaves the set untouched.
    std::vector<std::string> texts(values.begin(), values.end());
    TextsUnlessEmpty(h, name, texts);
    if (h.IsDeserializing()) {
        values = HashSet<std::string>(texts.begin(), texts.end());
    }
}

void OptionalTerritories(SerializeHelper h, const char* name, std::optional<HashSet<TerritoryIDType>>& ids) {
    if (h.IsSerializing()) {
        // A set that is present but empty still sets the attribute; only an absent one leaves it
        // out.
        if (ids) {
            h.Xml().SetAttribute(name, JoinIDs(*ids));
        }
    } else if (const auto text = h.Xml().FindAttribute(name)) {
        ids = SplitIDs(*text, [](std::string_view piece) { return SharedUtility::ParseInt(piece); });
    } else {
        ids.reset();
    }
}

void TimesConquered(SerializeHelper h, const char* name, std::optional<Dictionary<TerritoryIDType, int>>& times) {
    if (h.IsSerializing()) {
        if (times) {
            std::vector<std::string> pieces;
            for (const auto& [id, count] : *times) {
                pieces.push_back(fmt::format("{}={}", id.GetValue(), count));
            }
            h.Xml().SetAttribute(name, SharedUtility::JoinStrings(pieces, " "));
        }
        return;
    }
    // Clearing first means a document without the attribute ends with no dictionary at all, while
    // an attribute that is there always yields a present one.
    times.reset();
    if (const auto text = h.Xml().FindAttribute(name)) {
        times.emplace();
        for (const std::string& piece : SharedUtility::SplitOnChar(*text, ' ')) {
            const std::size_t equals = piece.find('=');
            // Without this check a piece such as "12" would slip through: `npos + 1` wraps to 0,
            // so the whole piece would serve as both id and count, and territory 12 would read as
            // conquered 12 times.
            Assert::Fatal(equals != std::string::npos, piece);
            const TerritoryIDType id(SharedUtility::ParseInt(piece.substr(0, equals)));
            // `emplace` keeps the first count and reports false for a repeat, so "5=2 5=3" throws
            // instead of quietly staying at 2.
            if (!times->emplace(id, SharedUtility::ParseInt(piece.substr(equals + 1))).second) {
                throw FormatError(fmt::format("Territory {} is conquered twice over", id.GetValue()));
            }
        }
    }
}

void TerritoryDiscounts(SerializeHelper h, const char* name,
                        std::optional<Dictionary<TerritoryIDType, double>>& discounts) {
    // The form of the values goes before the form of the keys, here as in the other dictionary
    // calls. `kParsedDouble` keeps an unreadable discount from passing as a discount of 0.
    h.NullableDictionarySS(
        name, discounts, kParsedDouble,
        XmlForm{[](TerritoryIDType id) { return id.ToString(); },
                [](std::string_view text) { return TerritoryIDType(SharedUtility::ParseInt(text)); }});
}

void Checkins(SerializeHelper h, const char* name, std::vector<KelvSessionCheckin>& checkins) {
    if (h.IsSerializing()) {
        std::vector<std::string> texts;
        for (const KelvSessionCheckin& checkin : checkins) {
            texts.push_back(checkin.Serialize());
        }
        // Relies on no date or number containing a comma, because the read splits on each comma
        // before `Deserialize` splits a piece on its spaces.
        h.Xml().SetAttribute(name, SharedUtility::JoinStrings(texts, ","));
        return;
    }
    checkins.clear();
    for (const std::string& piece : SharedUtility::SplitOnChar(h.Xml().FindAttribute(name).value_or(""), ',')) {
        checkins.push_back(KelvSessionCheckin::Deserialize(piece));
    }
}

void PowerClaims(SerializeHelper h, const char* name, Dictionary<std::string, KelvPowerClaimStatus>& claims) {
    // A place "t15" is written as "15", and a key that parses as a number is turned back into a
    // territory's place on reading. This holds only while no other kind of place has a key that
    // starts with 't' or parses as a number.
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
                                   // The statuses count from 1, so 0 is refused just as 5 is.
                                   if (number < 1 || number > 4) {
                                       throw FormatError(fmt::format("No power claim status {}", number));
                                   }
                                   return static_cast<KelvPowerClaimStatus>(number);
                               }};
    // The helper takes an optional, so writing hands it a copy that is present even when there are
    // no claims. Reading starts from nothing, so earlier claims cannot linger when the element is
    // missing.
    std::optional<Dictionary<std::string, KelvPowerClaimStatus>> present =
        h.IsSerializing() ? std::optional(claims) : std::nullopt;
    h.NullableDictionarySS(name, present, value, key);
    if (h.IsDeserializing()) {
        claims = present.value_or(Dictionary<std::string, KelvPowerClaimStatus>{});
    }
}

void MoneySources(SerializeHelper h, const char* name, Dictionary<KelvMoneySource, double>& sources) {
    h.DictionarySS(name, sources, kDoubleOrZero, CheckedEnum(KelvMoneySource::Cache));
}

void ArmySources(SerializeHelper h, const char* name, Dictionary<KelvArmySource, double>& sources) {
    h.DictionarySS(name, sources, kDoubleOrZero, CheckedEnum(KelvArmySource::SuperCamp));
}

void Assets(SerializeHelper h, const char* name, Dictionary<std::string, std::shared_ptr<KelvAsset>>& assets) {
    h.DictionarySC(
        name, assets,
        [](SerializeHelper entry, std::shared_ptr<KelvAsset>& asset) {
            // The object has to exist before `DoAsset` can fill it, and its kind comes from the
            // entry's own element. Writing dereferences the pointer as it stands, so the
            // dictionary must hold no null assets.
            if (entry.IsDeserializing()) {
                asset = KelvSessionSerialization::CreateAsset(entry.Xml());
            }
            KelvSessionSerialization::DoAsset(entry, *asset);
        },
        XmlForm{[](const std::string& id) { return id; }, [](std::string_view text) { return std::string(text); }});
}

void Recipes(SerializeHelper h, const char* name,
             Dictionary<KelvResourceType, std::shared_ptr<const KelvRecipe>>& recipes) {
    h.DictionarySC(
        name, recipes,
        [](SerializeHelper entry, std::shared_ptr<const KelvRecipe>& recipe) {
            // The dictionary holds recipes as const, so an entry is filled in a local copy and
            // then replaces the pointer. Anyone still sharing the old recipe sees no change. When
            // writing, the copy is simply dropped.
            KelvRecipe read = recipe ? *recipe : KelvRecipe{};
            KelvSessionSerialization::DoRecipe(entry, read);
            if (entry.IsDeserializing()) {
                recipe = std::make_shared<const KelvRecipe>(std::move(read));
            }
        },
        kResource);
}

void TechLists(SerializeHelper h, const char* name, Dictionary<KelvTechType, KelvTechList>& techs) {
    h.DictionarySC(
        name, techs,
        [](SerializeHelper entry, KelvTechList& list) { KelvSessionSerialization::DoTechList(entry, list); },
        CheckedEnum(KelvTechType::HospitalEffect));
}

void SessionPlayers(SerializeHelper h, const char* name,
                    Dictionary<PlayerIDType, std::unique_ptr<KelvSessionPlayer>>& players) {
    h.DictionarySC(name, players, [](SerializeHelper entry, std::unique_ptr<KelvSessionPlayer>& player) {
        // A player is made blank and then filled from its own list. The session as a whole still
        // needs `PostDeserialize` before it can be played.
        if (entry.IsDeserializing()) {
            player = KelvSessionPlayer::CreateForDeserialize();
        }
        ListedXml()(entry, *player);
    });
}

}  // namespace KelvXml

// One list serves both directions. The string is the name in the document unless `Xml` gives
// another, so renaming it changes the format of saves, while the C++ member can be renamed freely.
template <class IO>
void KelvSessionPlayer::Fields(IO& io) {
    // Setting the territories also brings the income of a step up to date.
    io("TerritoriesOwned", _territoriesOwned,
       XmlWith([this](SerializeHelper h, const char* name, HashSet<TerritoryIDType>& owned) {
           if (h.IsSerializing()) {
               h.Xml().SetAttribute(name, JoinIDs(owned));
           } else {
               // Goes through the setter on `this` and leaves `owned` alone: that reference is
               // `_territoriesOwned` itself, and assigning it directly would skip the setter's
               // update of the income.
               SetTerritoriesOwned(SplitIDs(h.Xml().Attribute(name),
                                            [](std::string_view piece) { return DefaultXmlForm<int>::Read(piece); }));
           }
       }));
    io("Money", Money, XmlWith(&KelvXml::RequiredNumberOrZero));
    io("Armies", Armies, XmlWith(&KelvXml::RequiredNumberOrZero));
    io("AssetsOwned", AssetsOwned, XmlWith(&KelvXml::Assets));
    io("Resources", Resources, XmlWith(&KelvXml::Resources));
    io("Recipes", Recipes, XmlWith(&KelvXml::Recipes));
    io("Techs", Techs, XmlWith(&KelvXml::TechLists));
    io("MoneySources", MoneySources, XmlWith(&KelvXml::MoneySources));
    io("ArmySources", ArmySources, XmlWith(&KelvXml::ArmySources));
    io("AutoSellLastRanAt", AutoSellLastRanAt, XmlWith(&KelvXml::ParsedDouble));
    io("AutoMercenaryLastRanAt", AutoMercenaryLastRanAt, XmlWith(&KelvXml::ParsedDouble));
    io("AutoMarketBuy", AutoMarketBuy, XmlWith(&KelvXml::ParsedDouble));
    io("AutoMortarLastRanAt", AutoMortarLastRanAt, XmlWith(&KelvXml::NumberOrZero));
    io("UnfoggedTerritoriesOpt", UnfoggedTerritoriesOpt, Xml("UnfoggedTerritories"),
       XmlWith(&KelvXml::OptionalTerritories));
    io("PowersUsed", PowersUsed);
    io("PowerStatus", PowerStatus, XmlWith(&KelvXml::PowerClaims));
    io("Checkins", Checkins, XmlWith(&KelvXml::Checkins));
    io("AgeLastDrafted", AgeLastDrafted, XmlWith(&KelvXml::ZeroUnlessNumber));
    // The stored name differs from the member's. If it were changed, `OptionalNumber` would find
    // no attribute in an existing save and clear the value without any error.
    io("ArmyCampProductionUntil", ArmyCampProductionUntil, Xml("ArmyCampProduction25PercentUntil"),
       XmlWith(&KelvXml::OptionalNumber));
    io("ArmiesSavedFromJointStrike", ArmiesSavedFromJointStrike, XmlWith(&KelvXml::NumberOrZero));
    io("AdWatchBonuses", AdWatchBonuses, Xml("ArmyCampProductionBonuses"), XmlWith(&KelvXml::IntOrZero));
    io("CrafterBonusUntil", CrafterBonusUntil, XmlWith(&KelvXml::OptionalNumber));
    io("SmelterBonusUntil", SmelterBonusUntil, XmlWith(&KelvXml::OptionalNumber));
    io("OreBonusUntil", OreBonusUntil, XmlWith(&KelvXml::OptionalNumber));
    io("ArmiesSavedFromHospitals", ArmiesSavedFromHospitals, XmlWith(&KelvXml::NumberOrZero));
    io("FieldHospitalOpt", FieldHospitalOpt, Xml("FieldHospital"));
    // A blank player holds 0, so text that is no number reads as it.
    io("SupercampLevel", SupercampLevel, XmlWith(&KelvXml::IntUnlessZero));
    io("DamageDoneByMortars", DamageDoneByMortars, XmlWith(&KelvXml::NumberOrZero));
    io("DoubledMineID", DoubledMineID, XmlWith(&KelvXml::TextUnlessEmpty));
    io("ProfitEarnedFromMarkets", ProfitEarnedFromMarkets, XmlWith(&KelvXml::NumberOrZero));
}

// The level, the map, the generator, the callbacks, `ChallengeLevelID` and `LastOwnedBy` are not
// listed, so a save does not carry them. `PostDeserialize` is handed the level and the map again
// by its caller.
template <class IO>
void KelvSession::Fields(IO& io) {
    io("PlayerID", PlayerID, Lenient);
    io("ID", ID, XmlWith(&KelvXml::SessionIDUnlessEmpty));
    io("LevelRevision", LevelRevision);
    io("LevelID", LevelID);
    io("StartDate", StartDate, XmlWith(&KelvXml::Time));
    io("FinishedDateOpt", FinishedDateOpt, XmlWith(&KelvXml::OptionalTime));
    // The players' timers, such as `AgeLastDrafted`, are points on this clock, so they mean
    // something only together with the age saved here.
    io("Age", Age, XmlWith(&KelvXml::RequiredNumberOrZero));
    io("LastTick", LastTick, XmlWith(&KelvXml::Time));
    io("Players", Players, XmlWith(&KelvXml::SessionPlayers));
    io("TimesConqueredOpt", TimesConqueredOpt, XmlWith(&KelvXml::TimesConquered));
    io("ArenasCompleted", ArenasCompleted, XmlWith(&KelvXml::Arenas));
    io("TotalWarp", TotalWarp, XmlWith(&KelvXml::NumberOrZero));
    io("DigsStarted", DigsStarted, XmlWith(&KelvXml::TextSetUnlessEmpty));
    io("TerritoryDiscountOpt", TerritoryDiscountOpt, XmlWith(&KelvXml::TerritoryDiscounts));
#ifdef QUORVEL_RECORDS_NEXT
    FieldOfTheNextRelease(io, "IDAgain", ID.ToString());
#endif
}

// The bodies of both templates are in this source file, so other sources can link only to the
// instantiations made here. A further IO type needs its own pair of lines.
template void KelvSessionPlayer::Fields(XmlFields& io);
template void KelvSession::Fields(XmlFields& io);

}  // namespace quorvel
