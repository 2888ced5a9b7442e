#pragma once

#include <cmath>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

class KelvSessionPlayer;
struct XmlAttributeOrder;
struct KelvCraftFactors;

/// One run of a smelter (`IsSmelted`) or a crafter: ingredients in, one unit of the product out.
struct KelvRecipe {
    KelvResourceType Produces{};
    Dictionary<KelvResourceType, double> Requires;  ///< Base amounts per run.
    double Ticks = 0;                               ///< Base seconds per run.
    bool IsSmelted = false;

    /// A run lasts `Ticks` times this; speed bonuses make it smaller.
    double TicksModifier(const KelvSessionPlayer& player, bool ignoreAdvancements) const;
    double TicksForDisplay(const KelvSessionPlayer& player, bool ignoreAdvancements) const;
    /// The same from the factors, with the ad-watch bonus given as the share it takes off, or 0.
    static double TicksModifier(const KelvCraftFactors& factors, bool ignoreAdvancements, double adWatch);
    /// Each amount after the reductions, rounded up, so never below 1.
    Dictionary<KelvResourceType, double> ActualRequires(const KelvSessionPlayer& player) const;
    /// One ingredient's amount, given what the reductions keep of it.
    static double ActualAmount(double kept, double amount) { return std::ceil(kept * amount); }
    std::string ToString() const;

    static void SmeltSpeedModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void CraftSpeedModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void SmeltIngredientModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void CraftIngredientModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);

    void Fields(auto& io) {
        io("Produces", Produces, XmlWith(&KelvXml::StrictResource));
        io("Requires", Requires, XmlWith(&KelvXml::Resources));
        io("Ticks", Ticks, XmlWith(&KelvXml::ParsedDouble));
        io("IsSmelted", IsSmelted, XmlWith(&KelvXml::StrictBoolean));
    }
    /// Files have always written the product, how and how long before the ingredients.
    static const XmlAttributeOrder& XmlOrder();
};

}  // namespace quorvel
