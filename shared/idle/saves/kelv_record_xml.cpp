#include "shared/idle/saves/kelv_record_xml.hpp"

#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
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
#include "shared/idle/resources/kelv_xml_forms.hpp"
#include "shared/idle/techs/kelv_tech.hpp"

namespace quorvel {
namespace {

using Resources = Dictionary<KelvResourceType, double>;

const auto kLenientResource =
    XmlForm{[](KelvResourceType type) { return std::to_string(static_cast<int>(type)); },
            [](std::string_view text) { return static_cast<KelvResourceType>(KelvXml::ResourceNumber(text, false)); }};
const auto kRecordDouble = XmlForm{[](double value) { return KelvXml::Number(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDouble(text); }};
const auto kDoubleOrZero = XmlForm{[](double value) { return KelvXml::Number(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDoubleOr(text, 0); }};
const auto kLenientBool = XmlForm{KelvXml::Bool, [](std::string_view text) { return SharedUtility::ParseBool(text); }};

/// Written out rather than listed: what it makes is "none" or a number, and older files wrote its flag and the
/// resources spent more loosely than the other records.
void DoSmelterOrCrafter(SerializeHelper h, KelvAssetSmelterOrCrafter& sc) {
    h.Attribute("IsSmelter", sc.IsSmelter, kLenientBool);
    h.Attribute("SmelterOrCrafterIndex", sc.SmelterOrCrafterIndex);
    h.Attribute("TicksSmelted", sc.TicksSmelted, kDoubleOrZero);
    if (h.IsSerializing()) {
        h.Xml().SetAttribute("Producing", sc.Producing ? std::to_string(static_cast<int>(*sc.Producing)) : "none");
    } else {
        const auto producing = h.Xml().FindAttribute("Producing");
        sc.Producing = !producing || *producing == "none"
                           ? std::nullopt
                           : std::optional(static_cast<KelvResourceType>(KelvXml::ResourceNumber(*producing, true)));
    }
    KelvXml::OptionalDoubleOrZero(h, "AgeWhenFirstRanOutOfResources", sc.AgeWhenFirstRanOutOfResources);
    h.NullableDictionarySS("ResourcesSpentToStart", sc.ResourcesSpentToStart, kRecordDouble, kLenientResource);
}

/// "resource;rate|resource;rate", in the dictionary's order.
const auto kMarketResources =
    XmlForm{[](const Resources& resources) {
                std::vector<std::string> pieces;
                for (const auto& [type, rate] : resources) {
                    pieces.push_back(std::to_string(static_cast<int>(type)) + ";" + KelvXml::Number(rate));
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
        h.Attribute("Multiplier", market.Multiplier, kRecordDouble);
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
    void (*Xml)(SerializeHelper h, KelvAsset& asset);
};
template <class Asset>
std::shared_ptr<KelvAsset> Blank() {
    return std::make_shared<Asset>();
}
/// A kind's own fields, by its list.
template <class Asset>
void Listed(SerializeHelper h, KelvAsset& asset) {
    ListedXml()(h, static_cast<Asset&>(asset));
}
template <class Asset, void (*Routine)(SerializeHelper, Asset&)>
void Written(SerializeHelper h, KelvAsset& asset) {
    Routine(h, static_cast<Asset&>(asset));
}
constexpr AssetKindRow kAssetKinds[] = {
    {KelvAssetKind::ArmyCamp, "KelvAssetArmyCamp", Blank<KelvAssetArmyCamp>, Listed<KelvAssetArmyCamp>},
    {KelvAssetKind::Mine, "KelvAssetMine", Blank<KelvAssetMine>, Listed<KelvAssetMine>},
    {KelvAssetKind::SmelterOrCrafter, "KelvAssetSmelterOrCrafter", Blank<KelvAssetSmelterOrCrafter>,
     Written<KelvAssetSmelterOrCrafter, DoSmelterOrCrafter>},
    {KelvAssetKind::MercenaryCamp, "KelvAssetMercenaryCamp", Blank<KelvAssetMercenaryCamp>,
     Listed<KelvAssetMercenaryCamp>},
    {KelvAssetKind::Market, "KelvAssetMarket", Blank<KelvAssetMarket>, Written<KelvAssetMarket, DoMarket>},
    {KelvAssetKind::Hospital, "KelvAssetHospital", Blank<KelvAssetHospital>, Listed<KelvAssetHospital>},
    {KelvAssetKind::Mortar, "KelvAssetMortar", Blank<KelvAssetMortar>, Listed<KelvAssetMortar>},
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
    KelvXml::DoubleList(h, "UpgradeCosts", asset.UpgradeCosts);
    for (const AssetKindRow& kind : kAssetKinds) {
        if (kind.Kind == asset.Kind()) {
            if (h.IsSerializing()) {
                h.Xml().SetAttribute("Type", kind.Name);
            }
            kind.Xml(h, asset);
            // Camps, mines and hospitals start at level 1 and only go up: play works from that.
            const bool leveled = kind.Kind == KelvAssetKind::ArmyCamp || kind.Kind == KelvAssetKind::Mine ||
                                 kind.Kind == KelvAssetKind::Hospital;
            if (h.IsDeserializing() && leveled && asset.Level() < 1) {
                throw FormatError(fmt::format("The asset {} is at level {}, below the first", asset.ID, asset.Level()));
            }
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
