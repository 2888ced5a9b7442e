#include "shared/idle/resources/kelv_recipe.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

const XmlAttributeOrder& KelvRecipe::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"Produces", "IsSmelted", "Ticks"}, .Children = {"Requires"}};
    return order;
}

double KelvRecipe::TicksModifier(const KelvSessionPlayer& player, bool ignoreAdvancements) const {
    const KelvCraftFactors factors = player.CraftFactors(IsSmelted);
    const bool bonus = IsSmelted ? player.SmelterBonusUntil.has_value() : player.CrafterBonusUntil.has_value();
    return TicksModifier(factors, ignoreAdvancements,
                         bonus && !ignoreAdvancements ? player.Player().AdWatchModifier() : 0);
}

double KelvRecipe::TicksModifier(const KelvCraftFactors& factors, bool ignoreAdvancements, double adWatch) {
    const double v = ignoreAdvancements ? 0 : factors.SpeedAdvancement;
    const double factor = (1 - factors.SpeedArtifact) * ((1 - factors.SpeedTech) * (1 - v)) * (1 - adWatch);
    Assert::Fatal(factor > 0, "ret <= 0");
    return factor;
}

double KelvRecipe::TicksForDisplay(const KelvSessionPlayer& player, bool ignoreAdvancements) const {
    return std::max(1.0, std::ceil(Ticks * TicksModifier(player, ignoreAdvancements)));
}

Dictionary<KelvResourceType, double> KelvRecipe::ActualRequires(const KelvSessionPlayer& player) const {
    const double kept = player.CraftFactors(IsSmelted).IngredientsKept;
    Dictionary<KelvResourceType, double> actual;
    for (const auto& [res, amount] : Requires) {
        actual.emplace(res, ActualAmount(kept, amount));
    }
    return actual;
}

std::string KelvRecipe::ToString() const {
    std::vector<std::string> ingredients;
    for (const auto& [res, amount] : Requires) {
        ingredients.push_back(KelvResource::Get(res).MemberName + "=" + SharedUtility::DoubleToString(amount));
    }
    return fmt::format("Recipe Produces={} Requires={} Ticks={} IsSmelted={}", KelvResource::Get(Produces).MemberName,
                       SharedUtility::JoinStrings(ingredients, ","), SharedUtility::DoubleToString(Ticks),
                       IsSmelted ? "True" : "False");
}

namespace {

void SpeedModifiers(const KelvSessionPlayer& player, bool smelt, const ModifierAdd& add) {
    const KelvPlayer& lasting = player.Player();
    lasting.AdvancementModifier(smelt ? KelvAPType::SmelterSpeed : KelvAPType::CrafterSpeed, add);
    player.TechModifiers(smelt ? KelvTechType::SmelterSpeed : KelvTechType::CrafterSpeed, add);
    lasting.ArtifactModifier(smelt ? KelvArtifactID::SmelterSpeedIncreased : KelvArtifactID::CrafterSpeedIncreasedBy,
                             add);
    if (smelt ? player.SmelterBonusUntil.has_value() : player.CrafterBonusUntil.has_value()) {
        add("Ad-watch bonus", lasting.AdWatchModifier());
    }
}

}  // namespace

void KelvRecipe::SmeltSpeedModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    SpeedModifiers(player, true, add);
}

void KelvRecipe::CraftSpeedModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    SpeedModifiers(player, false, add);
}

void KelvRecipe::SmeltIngredientModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.TechModifiers(KelvTechType::SmelterIngredents, add);
    player.Player().ArtifactModifier(KelvArtifactID::SmelterIngredientsReduced, add);
}

void KelvRecipe::CraftIngredientModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.TechModifiers(KelvTechType::CrafterIngredents, add);
    player.Player().ArtifactModifier(KelvArtifactID::CrafterIngredientsReducedBy, add);
}

}  // namespace quorvel
