#include "shared/idle/saves/kelv_level_xml.hpp"

#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/records/next_release_field.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player_forms.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/saves/kelv_document_checks.hpp"
#include "shared/idle/saves/kelv_record_xml.hpp"

namespace quorvel::KelvLevelSerialization {
namespace {

const auto kParsedDouble = XmlForm{[](double value) { return SharedUtility::DoubleToString(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDouble(text); }};

/// Keys that older parts of the format read leniently, as `SharedUtility.ParseInt` does.
template <class ID>
auto LenientID() {
    return XmlForm{[](ID id) { return id.ToString(); },
                   [](std::string_view text) { return ID(SharedUtility::ParseInt(text)); }};
}

/// Cache resources are keyed by member name; a number names the member of that value.
const auto kResourceName = XmlForm{[](KelvResourceType type) { return KelvResource::Get(type).MemberName; },
                                   [](std::string_view text) {
                                       for (const KelvResource& resource : KelvResource::All()) {
                                           if (resource.MemberName == text) {
                                               return resource.ID;
                                           }
                                       }
                                       if (SharedUtility::WillParseToInt(text)) {
                                           return static_cast<KelvResourceType>(KelvXml::ResourceNumber(text, false));
                                       }
                                       throw FormatError("No resource named " + std::string(text));
                                   }};

const auto kRarity = XmlForm{[](KelvArtifactRarity rarity) { return std::to_string(static_cast<int>(rarity)); },
                             [](std::string_view text) {
                                 const int number = SharedUtility::ParseInt(text);
                                 if (number < 0 || number > static_cast<int>(KelvArtifactRarity::Insane)) {
                                     throw FormatError("No rarity " + std::string(text));
                                 }
                                 return static_cast<KelvArtifactRarity>(number);
                             }};

/// Territory ids joined by ",". Reading keeps empty pieces, so that an empty text or a doubled comma is refused.
std::string JoinIDs(const auto& ids) {
    std::vector<std::string> texts;
    for (const TerritoryIDType id : ids) {
        texts.push_back(id.ToString());
    }
    return SharedUtility::JoinStrings(texts, ",");
}

std::vector<TerritoryIDType> SplitIDs(std::string_view text) {
    std::vector<TerritoryIDType> ids;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? text.size() - start : comma - start);
        ids.emplace_back(DefaultXmlForm<int>::Read(piece));
        if (comma == std::string_view::npos) {
            return ids;
        }
        start = comma + 1;
    }
}

void DoCache(SerializeHelper h, KelvCache& cache) {
    h.DictionarySS("Resources", cache.Resources, kParsedDouble, kResourceName);
    h.Attribute("Money", cache.Money, kParsedDouble);
    h.Attribute("Armies", cache.Armies, kParsedDouble);
}

void DoArena(SerializeHelper h, KelvArena& arena) {
    h.Attribute("TemplateID", arena.TemplateID);
    h.Attribute("ID", arena.ID);
    if (h.IsDeserializing()) {
        arena.Reward = KelvCache::Create();
    }
    DoCache(h, arena.Reward);
}

void DoDigSite(SerializeHelper h, KelvDigSite& dig) {
    h.DictionarySS("Probabilities", dig.Probabilities, kParsedDouble, kRarity);
    if (h.IsDeserializing() && dig.Probabilities.empty()) {
        // Claiming draws the artifact's rarity from these.
        throw FormatError("A dig site lists no odds");
    }
    KelvXml::Seconds(h, "DigDuration", dig.DigDuration);
    h.Attribute("Cost", dig.Cost, kParsedDouble);
}

int CheckedAttack(int attack) {
    Assert::Fatal(attack != 0, "Attack is {}", attack);
    if (attack < 1 || attack > static_cast<int>(KelvBattleAttack::SmelterCrafters)) {
        throw FormatError(fmt::format("No attack {}", attack));
    }
    return attack;
}

KelvPowerType CheckedPower(int power) {
    if (!KelvPower::IsPowerType(power)) {
        throw FormatError(fmt::format("No power {}", power));
    }
    return static_cast<KelvPowerType>(power);
}

std::shared_ptr<KelvAsset> ReadAsset(XmlElement xml) {
    std::shared_ptr<KelvAsset> asset = KelvSessionSerialization::CreateAsset(xml);
    KelvSessionSerialization::DoAsset(SerializeHelper::Reading(xml), *asset);
    return asset;
}

std::shared_ptr<const KelvRecipe> ReadRecipe(XmlElement xml) {
    KelvRecipe recipe;
    KelvSessionSerialization::DoRecipe(SerializeHelper::Reading(xml), recipe);
    return std::make_shared<const KelvRecipe>(std::move(recipe));
}

/// The oldest form kept each part of the territories' rewards in an element of its own under the root.
Dictionary<TerritoryIDType, KelvReward> DeserializeRewardsBackcompat(XmlElement root) {
    Dictionary<TerritoryIDType, KelvReward> rewards;
    const auto each = [&](const char* name, bool required, const auto& take) {
        const std::optional<XmlElement> list = required ? std::optional(root.Child(name)) : root.FindChild(name);
        if (!list) {
            return;
        }
        HashSet<TerritoryIDType> seen;
        for (const XmlElement entry : list->Children()) {
            const TerritoryIDType id(SharedUtility::ParseInt(entry.Attribute("__k")));
            if (!seen.insert(id).second) {
                throw FormatError(fmt::format("Territory {} is listed twice under {}", id.GetValue(), name));
            }
            take(rewards[id], entry);
        }
    };
    each("Arenas", false, [](KelvReward& reward, XmlElement entry) {
        KelvArena arena;
        DoArena(SerializeHelper::Reading(entry), arena);
        reward.Arena = std::move(arena);
    });
    each("TerritoryAssets", true, [](KelvReward& reward, XmlElement entry) { reward.Asset = ReadAsset(entry); });
    each("TerritoryMoneyPerSec", true, [](KelvReward& reward, XmlElement entry) {
        reward.MoneyPerSec = SharedUtility::ParseDouble(entry.Attribute("__v"));
    });
    each("Recipes", true, [](KelvReward& reward, XmlElement entry) { reward.Recipe = ReadRecipe(entry); });
    each("Caches", true, [](KelvReward& reward, XmlElement entry) {
        KelvCache cache;
        DoCache(SerializeHelper::Reading(entry), cache);
        reward.Cache = std::move(cache);
    });
    each("Powers", false, [](KelvReward& reward, XmlElement entry) {
        reward.Power = CheckedPower(SharedUtility::ParseInt(entry.Attribute("__v")));
    });
    return rewards;
}

Dictionary<BonusIDType, KelvReward> BonusMoneyBackcompat(XmlElement list) {
    Dictionary<BonusIDType, KelvReward> rewards;
    for (const XmlElement entry : list.Children()) {
        const BonusIDType id(SharedUtility::ParseInt(entry.Attribute("__k")));
        if (!rewards.emplace(id, KelvReward::CreateMoneyPerSec(SharedUtility::ParseDouble(entry.Attribute("__v"))))
                 .second) {
            throw FormatError(fmt::format("Bonus {} is listed twice", id.GetValue()));
        }
    }
    return rewards;
}

const auto kSupercampPair =
    XmlForm{[](const std::pair<double, double>& pair) {
                return SharedUtility::DoubleToString(pair.first) + "|" + SharedUtility::DoubleToString(pair.second);
            },
            [](std::string_view text) {
                const std::size_t separator = text.find('|');
                Assert::Fatal(separator != std::string_view::npos, "sep not found");
                return std::pair(SharedUtility::ParseDouble(text.substr(0, separator)),
                                 SharedUtility::ParseDouble(text.substr(separator + 1)));
            }};

void ZeroUnlessWhole(SerializeHelper h, const char* name, int& value) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, std::to_string(value));
    } else {
        const auto text = h.Xml().FindAttribute(name);
        value = text ? SharedUtility::ParseIntOr(*text, 0) : 0;
    }
}

void TextOrEmpty(SerializeHelper h, const char* name, std::string& value) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, value);
    } else {
        value = std::string(h.Xml().FindAttribute(name).value_or(""));
    }
}

/// Always written; absent, or text that is no number, reads as 1.
void OneUnlessNumber(SerializeHelper h, const char* name, double& value) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, SharedUtility::DoubleToString(value));
    } else {
        const auto text = h.Xml().FindAttribute(name);
        value = text ? SharedUtility::ParseDoubleOr(*text, 1) : 1;
    }
}

void Costs(SerializeHelper h, const char* name, Dictionary<TerritoryIDType, double>& costs) {
    h.DictionarySS(name, costs, kParsedDouble);
}

void StartingIDs(SerializeHelper h, const char* name, HashSet<TerritoryIDType>& ids) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, JoinIDs(ids));
        return;
    }
    ids.clear();
    for (const TerritoryIDType id : SplitIDs(h.Xml().Attribute(name))) {
        if (!ids.insert(id).second) {
            throw FormatError("Duplicate key: " + id.ToString());
        }
    }
}

void OrderOfIDs(SerializeHelper h, const char* name, std::vector<TerritoryIDType>& ids) {
    if (h.IsSerializing()) {
        h.Xml().SetAttribute(name, JoinIDs(ids));
    } else {
        ids = SplitIDs(h.Xml().Attribute(name));
    }
}

void LevelTechs(SerializeHelper h, const char* name, Dictionary<int, std::shared_ptr<const KelvTech>>& techs) {
    h.DictionarySC(name, techs, [](SerializeHelper entry, std::shared_ptr<const KelvTech>& tech) {
        KelvTech read = tech ? *tech : KelvTech{};
        KelvSessionSerialization::DoTech(entry, read);
        if (entry.IsDeserializing()) {
            tech = std::make_shared<const KelvTech>(std::move(read));
        }
    });
}

void SellPrices(SerializeHelper h, const char* name, Dictionary<KelvResourceType, double>& prices) {
    h.DictionarySS(name, prices,
                   XmlForm{[](double price) { return SharedUtility::DoubleToString(price); },
                           [](std::string_view text) { return SharedUtility::ParseDoubleOr(text, 0); }},
                   XmlForm{[](KelvResourceType type) { return std::to_string(static_cast<int>(type)); },
                           [](std::string_view text) {
                               return static_cast<KelvResourceType>(KelvXml::ResourceNumber(text, false));
                           }});
}

/// The oldest form kept each part of the territories' rewards in an element of its own under the root.
void TerritoryRewards(SerializeHelper h, const char* name, Dictionary<TerritoryIDType, KelvReward>& rewards) {
    if (h.IsDeserializing() && h.Xml().FindChild("Recipes")) {
        rewards = DeserializeRewardsBackcompat(h.Xml());
    } else {
        h.DictionarySC(name, rewards, DoReward, LenientID<TerritoryIDType>());
    }
}

/// The oldest form knew only money for bonuses.
void BonusRewards(SerializeHelper h, const char* name, Dictionary<BonusIDType, KelvReward>& rewards) {
    if (const auto old = h.IsSerializing() ? std::nullopt : h.Xml().FindChild("BonusMoneyPerSec")) {
        rewards = BonusMoneyBackcompat(*old);
    } else {
        h.DictionarySC(name, rewards, DoReward);
    }
}

}  // namespace

void SerializeKelvReward(KelvReward& reward, XmlElement xml) {
    if (reward.Arena) {
        DoArena(SerializeHelper::Writing(xml.AddChild("Arena")), *reward.Arena);
    }
    if (reward.Asset) {
        KelvSessionSerialization::DoAsset(SerializeHelper::Writing(xml.AddChild("Asset")), *reward.Asset);
    }
    if (reward.Cache) {
        DoCache(SerializeHelper::Writing(xml.AddChild("Cache")), *reward.Cache);
    }
    if (reward.Recipe) {
        KelvSessionSerialization::DoRecipe(SerializeHelper::Writing(xml.AddChild("Recipe")),
                                           const_cast<KelvRecipe&>(*reward.Recipe));
    }
    if (reward.MoneyPerSec != 0) {
        xml.SetAttribute("MoneyPerSec", SharedUtility::DoubleToString(reward.MoneyPerSec));
    }
    if (reward.Power) {
        xml.SetAttribute("Power", std::to_string(static_cast<int>(*reward.Power)));
    }
    if (reward.DigSite) {
        DoDigSite(SerializeHelper::Writing(xml.AddChild("DigSite")), *reward.DigSite);
    }
    if (reward.Attack) {
        xml.SetAttribute("Attack", std::to_string(CheckedAttack(static_cast<int>(*reward.Attack))));
    }
}

KelvReward DeserializeKelvReward(XmlElement xml) {
    KelvReward read;
    if (const auto arena = xml.FindChild("Arena")) {
        read.Arena.emplace();
        DoArena(SerializeHelper::Reading(*arena), *read.Arena);
    }
    if (const auto asset = xml.FindChild("Asset")) {
        read.Asset = ReadAsset(*asset);
    }
    if (const auto cache = xml.FindChild("Cache")) {
        read.Cache.emplace();
        DoCache(SerializeHelper::Reading(*cache), *read.Cache);
    }
    if (const auto recipe = xml.FindChild("Recipe")) {
        read.Recipe = ReadRecipe(*recipe);
    }
    if (const auto power = xml.FindAttribute("Power")) {
        read.Power = CheckedPower(SharedUtility::ParseInt(*power));
    }
    if (const auto money = xml.FindAttribute("MoneyPerSec")) {
        read.MoneyPerSec = SharedUtility::ParseDouble(*money);
    }
    if (const auto dig = xml.FindChild("DigSite")) {
        read.DigSite.emplace();
        DoDigSite(SerializeHelper::Reading(*dig), *read.DigSite);
    }
    if (const auto attack = xml.FindAttribute("Attack")) {
        read.Attack = static_cast<KelvBattleAttack>(CheckedAttack(SharedUtility::ParseInt(*attack)));
    }
    return read;
}

void DoReward(SerializeHelper h, KelvReward& reward) {
    if (h.IsSerializing()) {
        SerializeKelvReward(reward, h.Xml());
    } else {
        reward = DeserializeKelvReward(h.Xml());
    }
}

void Go(SerializeHelper h, KelvLevel& level) {
    ListedXml()(h, level);
}

std::string Serialize(const KelvLevel& level) {
    return WriteXml("h", level, [](SerializeHelper h, KelvLevel& l) { Go(h, l); });
}

std::shared_ptr<const KelvLevel> Deserialize(std::string_view text) {
    FuzzSeeds::Keep("idle_level", text);
    if (text.size() > MaxDocumentSize) {
        throw FormatError(fmt::format("A level document of {} bytes is larger than any level", text.size()));
    }
    auto level = std::make_shared<KelvLevel>(ReadXml<KelvLevel>(text, [](SerializeHelper h, KelvLevel& l) {
        KelvDocumentChecks::RequireFiniteNumbers(h.Xml());
        Go(h, l);
    }));
    return level;
}

}  // namespace quorvel::KelvLevelSerialization

namespace quorvel {

template <class IO>
void KelvLevel::Fields(IO& io) {
    io("ID", ID, Xml("LevelID"));
    io("LevelRevision", LevelRevision);
    io("Version", Version, XmlWith(&KelvLevelSerialization::ZeroUnlessWhole));
    io("MapID", MapID);
    io("Name", Name, XmlWith(&KelvLevelSerialization::TextOrEmpty));
    io("TerritoryCost", TerritoryCost, XmlWith(&KelvLevelSerialization::Costs));
    io("StartingTerritories", StartingTerritories, XmlWith(&KelvLevelSerialization::StartingIDs));
    io("TerritoryOrder", TerritoryOrder, XmlWith(&KelvLevelSerialization::OrderOfIDs));
    io("Techs", Techs, XmlWith(&KelvLevelSerialization::LevelTechs));
    io("ItemSellPrices", ItemSellPrices, XmlWith(&KelvLevelSerialization::SellPrices));
    io("OreSellMultiplier", OreSellMultiplier, XmlWith(&KelvLevelSerialization::OneUnlessNumber));
    // A text that is no number leaves the modifier at 1, which changes nothing.
    io("EmptyTerritoryModifier", EmptyTerritoryModifier, XmlWith(&KelvLevelSerialization::OneUnlessNumber));
    io("TerritoryReward", TerritoryReward, XmlWith(&KelvLevelSerialization::TerritoryRewards));
    io("BonusReward", BonusReward, XmlWith(&KelvLevelSerialization::BonusRewards));
    io("SupercampData", SupercampData, XmlAs(KelvLevelSerialization::kSupercampPair));
#ifdef QUORVEL_RECORDS_NEXT
    FieldOfTheNextRelease(io, "LevelIDAgain", ID ? ID->ToString() : std::string());
#endif
}

template void KelvLevel::Fields(XmlFields& io);

}  // namespace quorvel
