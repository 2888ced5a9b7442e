#include "shared/idle/techs/kelv_tech.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

bool KelvTech::MeetsPrereqs(const KelvSessionPlayer& player) const {
    for (const int id : Prereqs) {
        if (!player.OwnsTech(*player.Level().Techs.at(id))) {
            return false;
        }
    }
    return true;
}

double KelvTech::CostMultiplier(const KelvSessionPlayer& player) {
    return (1 - player.Player().GetAdvancementValue(KelvAPType::TechDiscount)) *
           (1 - player.Player().GetArtifactValue(KelvArtifactID::TechDiscount));
}

Dictionary<KelvResourceType, double> KelvTech::ActualCost(const KelvSessionPlayer& player) const {
    const double multiplier = CostMultiplier(player);
    if (multiplier == 1) {
        return Cost;
    }
    Dictionary<KelvResourceType, double> cost;
    for (const auto& [res, amount] : Cost) {
        cost.emplace(res, ActualAmount(amount, multiplier));
    }
    return cost;
}

void KelvTech::TechDiscountModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.Player().AdvancementModifier(KelvAPType::TechDiscount, add);
    player.Player().ArtifactModifier(KelvArtifactID::TechDiscount, add);
}

std::string KelvTech::Description() const {
    const std::string p = ZkUtility::FormatFloat(Value * 100, 0) + "%";
    switch (Type) {
        case KelvTechType::ArmyCampProduction: return "Increase armies given from army camps by " + p;
        case KelvTechType::MineProduction: return "All mines produce " + p + " more ore";
        case KelvTechType::MoneyFromTerritories: return "Increase money received from all territories by " + p;
        case KelvTechType::MoneyFromBonuses: return "Increase money received from all bonuses by " + p;
        case KelvTechType::SmelterSpeed: return "Increases speed of all smelters by " + p;
        case KelvTechType::CrafterSpeed: return "Increase speed of all crafters by " + p;
        case KelvTechType::SmelterIngredents: return "Decreases ingredients required by smelters by " + p;
        case KelvTechType::CrafterIngredents: return "Decrease ingredients required by crafters by " + p;
        case KelvTechType::SmeltDouble: return p + " chance of smelting two alloys instead of one";
        case KelvTechType::CraftDouble: return p + " chance of crafting two items instead of one";
        case KelvTechType::OreSellValues: return "Increases sell price of all ores by " + p;
        case KelvTechType::ItemSellValues: return "Increase sell price of all items by " + p;
        case KelvTechType::CacheProduction: return "Increase size of caches by " + p;
        case KelvTechType::ArmyCampUpgradeCost: return "Decrease cost of upgrading army camps by " + p;
        case KelvTechType::MineUpgradeCost: return "Decrease cost to upgrade all mines by " + p;
        case KelvTechType::MercenaryDiscount: return "Decrease the cost of mercenaries by " + p;
        case KelvTechType::CanDraft:
            return "Can draft extra armies from your territories.  Tap the icon when you see it to draft.";
        case KelvTechType::DraftValues: return "Draft sizes are increased by " + p;
        case KelvTechType::AlloySellValues: return "Increase sell price of all alloys by " + p;
        case KelvTechType::HospitalUpgradeCost: return "Decrease the cost of upgrading hospitals by " + p;
        case KelvTechType::HospitalEffect: return "Hospitals save " + p + " more armies";
    }
    throw std::runtime_error("Type");
}

std::string KelvTech::ToString() const {
    std::vector<std::string> cost;
    for (const auto& [res, amount] : Cost) {
        cost.push_back(KelvResource::Get(res).MemberName + "=" + SharedUtility::DoubleToString(amount));
    }
    return fmt::format("{} Name={} Type={} Value={} Cost={}", ID, Name, EnumName(Type),
                       SharedUtility::DoubleToString(Value), SharedUtility::JoinStrings(cost, " "));
}

bool KelvTechList::IsShare(KelvTechType type) {
    switch (type) {
        case KelvTechType::SmelterSpeed:
        case KelvTechType::CrafterSpeed:
        case KelvTechType::SmelterIngredents:
        case KelvTechType::CrafterIngredents:
        case KelvTechType::SmeltDouble:
        case KelvTechType::CraftDouble:
        case KelvTechType::ArmyCampUpgradeCost:
        case KelvTechType::MineUpgradeCost:
        case KelvTechType::MercenaryDiscount:
        case KelvTechType::HospitalUpgradeCost: return true;
        default: return false;
    }
}

double KelvTechList::Value(KelvTechType type) const {
    if (IsShare(type)) {
        if (List.empty()) {
            return 0;
        }
        double kept = 1;
        for (const auto& [id, tech] : List) {
            kept *= 1 - tech->Value;
        }
        return 1 - kept;
    }
    double sum = 0;
    for (const auto& [id, tech] : List) {
        sum += tech->Value;
    }
    return sum;
}

namespace {

struct Node {
    int Column;
    const char* Name;
    KelvTechType Type;
    double Value;
    int Parent;  ///< Steps back; 0 for a root.
};

using T = KelvTechType;
constexpr Node kNodes[] = {
    {0, "Drafting", T::CanDraft, 1, 0},
    {0, "Basic Recruitment", T::ArmyCampProduction, 0.1, 1},
    {1, "Increase Taxes on Corporations", T::MoneyFromBonuses, 0.2, 1},
    {0, "Billboards", T::ArmyCampProduction, 0.15, 2},
    {0, "Radio Commercials", T::ArmyCampProduction, 0.15, 1},
    {1, "Mandatory draft", T::DraftValues, 0.2, 1},
    {0, "TV Commercials", T::ArmyCampProduction, 0.2, 2},
    {0, "College Recruiters", T::ArmyCampProduction, 0.2, 1},
    {1, "Tariffs", T::MoneyFromBonuses, 0.2, 1},
    {0, "High School Recruiters", T::ArmyCampProduction, 0.25, 2},
    {0, "Middle School Recruiters", T::ArmyCampProduction, 0.25, 1},
    {1, "Enforce Mandatory draft", T::DraftValues, 0.2, 1},
    {0, "Offer Veteran Benefits", T::ArmyCampProduction, 0.3, 2},
    {0, "I WANT YOU posters", T::ArmyCampProduction, 0.3, 1},
    {1, "Close loopholes", T::MoneyFromBonuses, 0.2, 1},
    {0, "Soldier Cloning", T::ArmyCampProduction, 0.35, 2},
    {0, "Quantum Cloning", T::ArmyCampProduction, 0.35, 1},
    {2, "Barehand Mining", T::MineProduction, 0.1, 0},
    {2, "Pickaxes", T::MineProduction, 0.1, 1},
    {2, "Torches", T::MineProduction, 0.15, 1},
    {2, "Mine Carts", T::MineProduction, 0.15, 1},
    {2, "Lanterns", T::MineProduction, 0.2, 1},
    {2, "Headlamps", T::MineProduction, 0.2, 1},
    {2, "Drills", T::MineProduction, 0.2, 1},
    {2, "TNT", T::MineProduction, 0.25, 1},
    {2, "Mega TNT", T::MineProduction, 0.25, 1},
    {3, "Increase Taxes on the Rich", T::MoneyFromTerritories, 0.25, 8},
    {3, "Increase Sales Tax", T::MoneyFromTerritories, 0.3, 7},
    {3, "Enforce the Use Tax", T::MoneyFromTerritories, 0.35, 6},
    {3, "Increase Taxes on the Poor", T::MoneyFromTerritories, 0.4, 5},
    {4, "Faster Smelters", T::SmelterSpeed, 0.1, 0},
    {4, "Faster Crafters", T::CrafterSpeed, 0.1, 1},
    {4, "Efficient Smelters", T::SmelterIngredents, 0.1, 1},
    {4, "Efficient Crafters", T::CrafterIngredents, 0.1, 1},
    {4, "Smelt Dupe", T::SmeltDouble, 0.1, 1},
    {4, "Craft Dupe", T::CraftDouble, 0.1, 1},
    {4, "Smelt Smelt Smelt", T::SmelterSpeed, 0.1, 1},
    {4, "Craft Craft Craft", T::CrafterSpeed, 0.1, 1},
    {4, "Bigger Smelter", T::SmelterSpeed, 0.1, 1},
    {4, "Crunch time", T::CrafterSpeed, 0.1, 1},
    {5, "Basic negotiations", T::MercenaryDiscount, 0.1, 8},
    {5, "Advanced negotiations", T::MercenaryDiscount, 0.15, 1},
    {5, "Assert dominance", T::MercenaryDiscount, 0.15, 1},
    {5, "Break a few shins", T::MercenaryDiscount, 0.15, 1},
    {6, "Basic Marketing", T::OreSellValues, 0.15, 0},
    {6, "Intern Salesman", T::AlloySellValues, 0.15, 1},
    {6, "Incentive Program", T::OreSellValues, 0.15, 1},
    {6, "Price Collusion", T::AlloySellValues, 0.15, 1},
    {6, "Faster Construction", T::HospitalUpgradeCost, 0.1, 1},
    {6, "Prefab Assembly", T::HospitalUpgradeCost, 0.1, 1},
    {7, "Window display on busy street", T::ItemSellValues, 0.15, 4},
    {7, "Bait and switch tactics", T::ItemSellValues, 0.15, 1},
    {7, "Medicine Refinement", T::HospitalEffect, 0.1, 1},
    {7, "Tell your workers that it's cash", T::CacheProduction, 0.5, 1},
    {7, "Hire Actual Doctors", T::HospitalEffect, 0.1, 1},
    {8, "Infrastructure Upgrades", T::ArmyCampUpgradeCost, 0.1, 10},
    {8, "Cost Cutting", T::ArmyCampUpgradeCost, 0.1, 1},
    {8, "Drill Sergeant pay cuts", T::ArmyCampUpgradeCost, 0.1, 1},
    {8, "Cut Veteran's Benefits", T::ArmyCampUpgradeCost, 0.1, 1},
    {9, "Logistics", T::MineUpgradeCost, 0.1, 4},
    {9, "Better Trucks", T::MineUpgradeCost, 0.1, 1},
    {9, "Bigger Trucks", T::MineUpgradeCost, 0.1, 1},
    {9, "Something about Trucks", T::MineUpgradeCost, 0.1, 1},
    {9, "Mother Trucker", T::MineUpgradeCost, 0.1, 1},
};

}  // namespace

namespace {

std::vector<KelvTechTemplate> BuildTemplates(const std::vector<KelvTechTemplate>* fullList) {
    std::vector<KelvTechTemplate> list;
    HashSet<std::string> names;
    for (const Node& node : kNodes) {
        if (!names.insert(node.Name).second) {
            throw std::invalid_argument(fmt::format("Duplicate tech template {}", node.Name));
        }
        list.push_back({node.Column, node.Name, node.Parent == 0 ? std::nullopt : std::optional(node.Parent), node.Type,
                        node.Value, fullList});
    }
    return list;
}

const std::vector<KelvTechTemplate>& SharedTemplates() {
    static std::vector<KelvTechTemplate> list;
    [[maybe_unused]] static const bool built = [] {
        list = BuildTemplates(&list);
        return true;
    }();
    return list;
}

}  // namespace

std::vector<KelvTechTemplate> KelvTechTemplate::Create() {
    return SharedTemplates();
}

const KelvTechTemplate* KelvTechTemplate::TryGetByName(std::string_view name) {
    for (const KelvTechTemplate& node : SharedTemplates()) {
        if (node.Name == name) {
            return &node;
        }
    }
    return nullptr;
}

std::string KelvTechTemplate::ToString() const {
    return fmt::format("Name={} Col={} Type={} Value={}", Name, ColumnIndex, EnumName(Type),
                       SharedUtility::DoubleToString(Value));
}

}  // namespace quorvel
