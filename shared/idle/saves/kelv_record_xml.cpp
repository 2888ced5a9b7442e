#include "shared/idle/saves/kelv_record_xml.hpp"

#include <stdexcept>
#include <vector>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/techs/kelv_tech.hpp"

namespace quorvel {
namespace {

using Resources = Dictionary<KelvResourceType, double>;

const auto kStrictResource =
    XmlForm{[](KelvResourceType type) { return std::to_string(static_cast<int>(type)); },
            [](std::string_view text) { return static_cast<KelvResourceType>(KelvXml::ResourceNumber(text, true)); }};
const auto kLenientResource =
    XmlForm{[](KelvResourceType type) { return std::to_string(static_cast<int>(type)); },
            [](std::string_view text) { return static_cast<KelvResourceType>(KelvXml::ResourceNumber(text, false)); }};
const auto kParsedDouble = XmlForm{[](double value) { return SharedUtility::DoubleToString(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDouble(text); }};
const auto kDoubleOrZero = XmlForm{[](double value) { return SharedUtility::DoubleToString(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDoubleOr(text, 0); }};
const auto kLenientBool = XmlForm{KelvXml::Bool, [](std::string_view text) { return SharedUtility::ParseBool(text); }};

/// Doubles with one blank between them.
const auto kDoubles = XmlForm{[](const std::vector<double>& values) {
                                  std::vector<std::string> texts;
                                  for (const double value : values) {
                                      texts.push_back(SharedUtility::DoubleToString(value));
                                  }
                                  return SharedUtility::JoinStrings(texts, " ");
                              },
                              [](std::string_view text) {
                                  std::vector<double> values;
                                  for (const std::string& piece : SharedUtility::SplitOnChar(text, ' ')) {
                                      values.push_back(SharedUtility::ParseDouble(piece));
                                  }
                                  return values;
                              }};

void ResourceDictionary(SerializeHelper h, const char* name, Resources& resources) {
    KelvXml::Resources(h, name, resources);
}

void SuperchargedUntil(SerializeHelper h, std::optional<double>& until) {
    h.NullableAttribute("SuperchargedUntil", until, kDoubleOrZero);
}

/// "resource;rate|resource;rate", in the dictionary's order.
const auto kMarketResources = XmlForm{
    [](const Resources& resources) {
        std::vector<std::string> pieces;
        for (const auto& [type, rate] : resources) {
            pieces.push_back(std::to_string(static_cast<int>(type)) + ";" + SharedUtility::DoubleToString(rate));
        }
        return SharedUtility::JoinStrings(pieces, "|");
    },
    [](std::string_view text) {
        Resources resources;
        for (const std::string& piece : SharedUtility::SplitOnChar(text, '|')) {
            const std::vector<std::string> parts = SharedUtility::SplitOnChar(piece, ';');
            if (parts.size() != 2) {
                throw FormatError("A market's resource needs a number and a rate: " + piece);
            }
            const auto type = static_cast<KelvResourceType>(KelvXml::ResourceNumber(parts[0], true));
            if (!resources.emplace(type, SharedUtility::ParseDouble(parts[1])).second) {
                throw FormatError("A market lists resource " + parts[0] + " twice");
            }
        }
        return resources;
    }};

void DoMarket(SerializeHelper h, KelvAssetMarket& market) {
    h.Attribute("MarketIndex", market.MarketIndex);
    if (h.IsSerializing() || h.Xml().FindAttribute("Resources")) {
        h.Attribute("Resources", market.Resources, kMarketResources);
        h.Attribute("Multiplier", market.Multiplier, kParsedDouble);
        if (h.IsSerializing()) {
            std::vector<std::string> types;
            for (const auto& [type, rate] : market.Resources) {
                types.push_back(std::to_string(static_cast<int>(type)));
            }
            h.Xml().SetAttribute("ResourceTypesAvailable", SharedUtility::JoinStrings(types, ","));
        }
        return;
    }
    // The older form knew what a market sold but not at what rise.
    market.Resources.clear();
    for (const std::string& piece : SharedUtility::SplitOnChar(h.Xml().Attribute("ResourceTypesAvailable"), ',')) {
        if (!market.Resources.emplace(static_cast<KelvResourceType>(KelvXml::ResourceNumber(piece, false)), 0).second) {
            throw FormatError("A market lists resource " + piece + " twice");
        }
    }
    market.Multiplier = 7.0;
}

/// Each kind of asset once: its "Type" in files and how a blank one is made.
struct AssetKindRow {
    KelvAssetKind Kind;
    const char* Name;
    std::shared_ptr<KelvAsset> (*Create)();
};
template <class Asset>
std::shared_ptr<KelvAsset> Blank() {
    return std::make_shared<Asset>();
}
constexpr AssetKindRow kAssetKinds[] = {
    {KelvAssetKind::ArmyCamp, "KelvAssetArmyCamp", Blank<KelvAssetArmyCamp>},
    {KelvAssetKind::Mine, "KelvAssetMine", Blank<KelvAssetMine>},
    {KelvAssetKind::SmelterOrCrafter, "KelvAssetSmelterOrCrafter", Blank<KelvAssetSmelterOrCrafter>},
    {KelvAssetKind::MercenaryCamp, "KelvAssetMercenaryCamp", Blank<KelvAssetMercenaryCamp>},
    {KelvAssetKind::Market, "KelvAssetMarket", Blank<KelvAssetMarket>},
    {KelvAssetKind::Hospital, "KelvAssetHospital", Blank<KelvAssetHospital>},
    {KelvAssetKind::Mortar, "KelvAssetMortar", Blank<KelvAssetMortar>},
};
}  // namespace

namespace KelvSessionSerialization {

std::shared_ptr<KelvAsset> CreateAsset(XmlElement xml) {
    const std::string_view type = xml.Attribute("Type");
    for (const AssetKindRow& kind : kAssetKinds) {
        if (type == kind.Name) {
            return kind.Create();
        }
    }
    throw std::runtime_error("AssetType " + std::string(type));
}

void DoAsset(SerializeHelper h, KelvAsset& asset) {
    h.Attribute("ID", asset.ID);
    h.Attribute("UpgradeCosts", asset.UpgradeCosts, kDoubles);
    if (h.IsSerializing()) {
        for (const AssetKindRow& kind : kAssetKinds) {
            if (kind.Kind == asset.Kind()) {
                h.Xml().SetAttribute("Type", kind.Name);
            }
        }
    }
    switch (asset.Kind()) {
        case KelvAssetKind::ArmyCamp: {
            auto& camp = static_cast<KelvAssetArmyCamp&>(asset);
            h.Attribute("CampLevel", camp.CampLevel);
            h.Attribute("CampIndex", camp.CampIndex);
            h.Attribute("BaseLevel", camp.BaseLevel);
            SuperchargedUntil(h, camp.SuperchargedUntil);
            return;
        }
        case KelvAssetKind::Mine: {
            auto& mine = static_cast<KelvAssetMine&>(asset);
            h.Attribute("MineIndex", mine.MineIndex);
            h.Attribute("MineLevel", mine.MineLevel);
            ResourceDictionary(h, "Resources", mine.Resources);
            SuperchargedUntil(h, mine.SuperchargedUntil);
            return;
        }
        case KelvAssetKind::SmelterOrCrafter: {
            auto& sc = static_cast<KelvAssetSmelterOrCrafter&>(asset);
            h.Attribute("IsSmelter", sc.IsSmelter, kLenientBool);
            h.Attribute("SmelterOrCrafterIndex", sc.SmelterOrCrafterIndex);
            h.Attribute("TicksSmelted", sc.TicksSmelted, kDoubleOrZero);
            if (h.IsSerializing()) {
                h.Xml().SetAttribute("Producing",
                                     sc.Producing ? std::to_string(static_cast<int>(*sc.Producing)) : "none");
            } else {
                const auto producing = h.Xml().FindAttribute("Producing");
                sc.Producing =
                    !producing || *producing == "none"
                        ? std::nullopt
                        : std::optional(static_cast<KelvResourceType>(KelvXml::ResourceNumber(*producing, true)));
            }
            h.NullableAttribute("AgeWhenFirstRanOutOfResources", sc.AgeWhenFirstRanOutOfResources, kDoubleOrZero);
            h.NullableDictionarySS("ResourcesSpentToStart", sc.ResourcesSpentToStart, kParsedDouble, kLenientResource);
            return;
        }
        case KelvAssetKind::MercenaryCamp: {
            auto& camp = static_cast<KelvAssetMercenaryCamp&>(asset);
            h.Attribute("CostPerArmy", camp.CostPerArmy, kParsedDouble);
            h.Attribute("NumArmiesLeft", camp.NumArmiesLeft, kParsedDouble);
            return;
        }
        case KelvAssetKind::Market: DoMarket(h, static_cast<KelvAssetMarket&>(asset)); return;
        case KelvAssetKind::Hospital: {
            auto& hospital = static_cast<KelvAssetHospital&>(asset);
            h.Attribute("HospitalLevel", hospital.HospitalLevel);
            h.Attribute("HospitalIndex", hospital.HospitalIndex);
            h.Attribute("TicksLeftInUpgrade", hospital.TicksLeftInUpgrade, kParsedDouble);
            h.Attribute("BaseArmiesSaved", hospital.BaseArmiesSaved, kParsedDouble);
            return;
        }
        case KelvAssetKind::Mortar: {
            auto& mortar = static_cast<KelvAssetMortar&>(asset);
            h.Attribute("ShotCosts", mortar.ShotCosts, kDoubles);
            h.Attribute("IsLoaded", mortar.IsLoaded,
                        XmlForm{[](bool loaded) { return std::string(loaded ? "1" : "0"); },
                                [](std::string_view text) { return text == "1"; }});
            h.Attribute("TicksRemainingToLoad", mortar.TicksRemainingToLoad, kParsedDouble);
            return;
        }
    }
    throw std::logic_error("Not implemented: an asset of kind " + std::to_string(static_cast<int>(asset.Kind())));
}

void DoRecipe(SerializeHelper h, KelvRecipe& recipe) {
    ListedXml()(h, recipe);
}

void DoTechList(SerializeHelper h, KelvTechList& list) {
    h.DictionarySC("List", list.List, [](SerializeHelper entry, std::shared_ptr<const KelvTech>& tech) {
        KelvTech read = tech ? *tech : KelvTech{};
        DoTech(entry, read);
        if (entry.IsDeserializing()) {
            tech = std::make_shared<const KelvTech>(std::move(read));
        }
    });
}

void DoTech(SerializeHelper h, KelvTech& tech) {
    ListedXml()(h, tech);
    if (h.IsDeserializing()) {
        tech.Name = TechNameBackcompat(tech.Name);
    }
    if (static_cast<int>(tech.Type) < 0 ||
        static_cast<int>(tech.Type) > static_cast<int>(KelvTechType::HospitalEffect)) {
        throw FormatError("No tech type " + std::to_string(static_cast<int>(tech.Type)));
    }
}

std::string TechNameBackcompat(std::string_view name) {
    return ReplaceAll(name, "Solider", "Soldier");
}

}  // namespace KelvSessionSerialization
}  // namespace quorvel
