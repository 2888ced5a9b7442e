#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

class KelvSessionPlayer;

enum class KelvTechType : std::int32_t {
    ArmyCampProduction,
    MineProduction,
    MoneyFromTerritories,
    MoneyFromBonuses,
    SmelterSpeed,
    CrafterSpeed,
    SmelterIngredents,
    CrafterIngredents,
    SmeltDouble,
    CraftDouble,
    OreSellValues,
    ItemSellValues,
    CacheProduction,
    ArmyCampUpgradeCost,
    MineUpgradeCost,
    MercenaryDiscount,
    CanDraft,
    DraftValues,
    AlloySellValues,
    HospitalUpgradeCost,
    HospitalEffect,
};

/// One tech of a level, bought once per session with resources.
struct KelvTech {
    int ID = 0;
    std::string Name;  ///< Also what places it in the tech tree.
    KelvTechType Type{};
    double Value = 0;  ///< A fraction; 1 for `CanDraft`.
    std::vector<int> Prereqs;
    Dictionary<KelvResourceType, double> Cost;

    bool MeetsPrereqs(const KelvSessionPlayer& player) const;
    /// The cost after the tech discounts, each amount rounded up to a whole number.
    Dictionary<KelvResourceType, double> ActualCost(const KelvSessionPlayer& player) const;
    /// What the player's discounts leave of a tech's cost, and one amount of it after them.
    static double CostMultiplier(const KelvSessionPlayer& player);
    static double ActualAmount(double amount, double multiplier) {
        return multiplier == 1 ? amount : std::ceil(amount * multiplier);
    }
    static void TechDiscountModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    std::string Description() const;
    std::string ToString() const;

    void Fields(auto& io) {
        io("ID", ID);
        io("Name", Name);
        io("Type", Type);
        io("Value", Value, XmlWith(&KelvXml::ParsedDouble));
        io("Prereqs", Prereqs, XmlWith(&KelvXml::IntList));
        io("Cost", Cost, XmlWith(&KelvXml::Resources));
    }
};

/// The techs of one kind that a session player owns.
struct KelvTechList {
    Dictionary<int, std::shared_ptr<const KelvTech>> List;

    static KelvTechList Create() { return {}; }
    /// Discount-like kinds combine as 1 - the product of (1 - each), so that they stay below 100 %; others add up.
    double Value(KelvTechType type) const;
    /// A kind whose value is a share of a cost or a time taken off, below 100 % for each tech.
    static bool IsShare(KelvTechType type);
};

/// A node of the tech tree's layout, which places a level's techs by name.
struct KelvTechTemplate {
    int ColumnIndex = 0;
    std::string Name;
    /// The parent lies this many entries earlier in the list; absent for a root.
    std::optional<int> DependsOn;
    KelvTechType Type{};
    double Value = 0;
    /// The whole list, the same for every node, in which `DependsOn` counts back.
    const std::vector<KelvTechTemplate>* FullList = nullptr;

    /// The 64 nodes in order, each holding the one shared list in `FullList`.
    static std::vector<KelvTechTemplate> Create();
    static const KelvTechTemplate* TryGetByName(std::string_view name);
    std::string ToString() const;
};

}  // namespace quorvel
