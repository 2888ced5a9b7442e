/*
 * Builds the totals for the modifiers dialog by calling the rules' own modifier functions with a
 * callback that records each label and value. GetAll pairs a description and a way of combining
 * with a reporter, runs the reporters in table order, then adds one production total for each ore
 * found in the session player's resources. SumString later folds the recorded parts into one text.
 * The type set in the table picks its formula, so it must fit what the reporter passes: fractions
 * for PercentSum and Multiplied, plain numbers for RawSum.
 */
#include "shared/idle/breakdowns/modifier_breakdown.hpp"

#include <functional>
#include <stdexcept>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/techs/kelv_tech.hpp"

namespace quorvel {

// The result is a snapshot. Labels and values are copied into it, so it neither follows later
// changes of the session nor refers to it afterwards.
std::vector<ModifierBreakdown> ModifierBreakdown::GetAll(const KelvSession& session) {
    const KelvSessionPlayer& sp = session.SP();
    const KelvPlayer& p = sp.Player();
    using Type = ModifierBreakdownType;
    using Reporter = std::function<void(const ModifierAdd&)>;
    // The table is rebuilt on each call because its lambdas hold references to this call's sp and
    // p. They all run before the function returns, so a static table would be left with dangling
    // references. The order of the rows is the order of the result.
    const std::vector<std::tuple<std::string, Type, Reporter>> rows = {
        {"Army Camp Production", Type::PercentSum, [&](auto& add) { KelvAssetArmyCamp::ProductionModifiers(sp, add); }},
        {"Army Camp Discount", Type::Multiplied,
         [&](auto& add) { KelvAssetArmyCamp::UpgradeDiscountModifiers(sp, add); }},
        {"Additional Mercenaries", Type::PercentSum,
         [&](auto& add) { KelvAssetMercenaryCamp::IncreasedMercenaries(sp, add); }},
        {"Mercenary Discount", Type::Multiplied,
         [&](auto& add) { KelvAssetMercenaryCamp::DiscountModifiers(sp, add); }},
        {"Hospital Effect", Type::PercentSum, [&](auto& add) { KelvAssetHospital::SaveModifiers(sp, add); }},
        {"Hospital Discount", Type::Multiplied, [&](auto& add) { KelvAssetHospital::UpgradeModifiers(sp, add); }},
        {"Supercamp Production", Type::PercentSum, [&](auto& add) { sp.SupercampModifiers(add); }},
        {"Arena Rewards", Type::PercentSum, [&](auto& add) { p.ArenaModifiers(add); }},
        {"Increased AP", Type::PercentSum, [&](auto& add) { p.APBoostModifiers(add); }},
        {"Battle Protection", Type::Multiplied, [&](auto& add) { p.BattleProtectionModifiers(add); }},
        {"Digging Speed", Type::Multiplied, [&](auto& add) { KelvDigSite::DigDurationModifiers(p, add); }},
        {"Artifact Cooldown Speed", Type::Multiplied,
         [&](auto& add) { KelvArtifactTemplate::CooldownModifiers(p, add); }},
        {"Draft Size Increased", Type::PercentSum, [&](auto& add) { sp.DraftModifiers(add); }},
        {"Tech Discount", Type::Multiplied, [&](auto& add) { KelvTech::TechDiscountModifiers(sp, add); }},
        {"Joint Strike", Type::Multiplied,
         [&](auto& add) { p.AdvancementModifier(KelvAPType::MultiBorderConquerRefund, add); }},
        {"Extra Idle Minutes", Type::RawSum, [&](auto& add) { p.IdleTimeModifiers(add); }},
        {"Starts with Techs", Type::RawSum, [&](auto& add) { sp.StartsWithTechModifiers(add); }},
        {"Money from Bonuses", Type::PercentSum, [&](auto& add) { sp.MoneyFromBonusesModifiers(add); }},
        {"Money from Territories", Type::PercentSum, [&](auto& add) { sp.MoneyFromTerritoriesModifiers(add); }},
        {"Ore Sell Values", Type::PercentSum, [&](auto& add) { sp.OreSellPriceModifiers(add); }},
        {"Alloy Sell Values", Type::PercentSum, [&](auto& add) { sp.AlloySellPriceModifiers(add); }},
        {"Item Sell Values", Type::PercentSum, [&](auto& add) { sp.ItemSellPriceModifiers(add); }},
        {"Cache Money", Type::PercentSum, [&](auto& add) { KelvCache::MoneyModifiers(sp, add); }},
        {"Cache Resources", Type::PercentSum, [&](auto& add) { KelvCache::ResourceModifiers(sp, add); }},
        {"Cache Armies", Type::PercentSum, [&](auto& add) { KelvCache::ArmyModifiers(sp, add); }},
        {"Smelter Speed", Type::Multiplied, [&](auto& add) { KelvRecipe::SmeltSpeedModifiers(sp, add); }},
        {"Crafter Speed", Type::Multiplied, [&](auto& add) { KelvRecipe::CraftSpeedModifiers(sp, add); }},
        {"Smelter Ingredients Reduction", Type::Multiplied,
         [&](auto& add) { KelvRecipe::SmeltIngredientModifiers(sp, add); }},
        {"Crafter Ingredients Reduction", Type::Multiplied,
         [&](auto& add) { KelvRecipe::CraftIngredientModifiers(sp, add); }},
        {"Chance of Smelting Double", Type::Multiplied,
         [&](auto& add) { KelvAssetSmelterOrCrafter::SmeltDoubleModifiers(sp, add); }},
        {"Chance of Crafting Double", Type::Multiplied,
         [&](auto& add) { KelvAssetSmelterOrCrafter::CraftDoubleModifiers(sp, add); }},
        {"Mortar Damage", Type::Multiplied, [&](auto& add) { KelvAssetMortar::DamageModifiers(sp, add); }},
        {"Mine Discount", Type::Multiplied, [&](auto& add) { KelvAssetMine::UpgradeModifiers(sp, add); }},
    };
    std::vector<ModifierBreakdown> all;
    // Runs one reporter and appends what it reported. A reporter that reports nothing still yields
    // an entry, with no parts and a total of zero.
    const auto build = [&](std::string description, Type type, const Reporter& report) {
        ModifierBreakdown breakdown{type, std::move(description), {}};
        // The callback writes into the local breakdown by reference, so a reporter may call it
        // only while it runs and must not keep it. The label arrives as a view that may end with
        // the call, hence the copy into a string.
        report(
            [&](std::string_view label, double value) { breakdown.Modifiers.emplace_back(std::string(label), value); });
        // The move has to come after the report, since the callback fills this same object.
        all.push_back(std::move(breakdown));
    };
    for (const auto& [description, type, report] : rows) {
        build(description, type, report);
    }
    // Ores follow the fixed rows, in the order of KelvResource::All(). The test is for an entry in
    // Resources and not for its amount, so an ore whose stock has fallen to zero is still listed.
    for (const KelvResource& resource : KelvResource::All()) {
        if (resource.Kind == KelvResourceKind::Ore && sp.Resources.contains(resource.ID)) {
            build(resource.Name + " Production", Type::PercentSum,
                  [&](auto& add) { KelvAssetMine::ProductionModifiers(sp, resource.ID, add); });
        }
    }
    return all;
}

// Works the total out from Modifiers on every call, so it stays right if the parts are changed
// after GetAll.
std::string ModifierBreakdown::SumString() const {
    switch (Type) {
        case ModifierBreakdownType::PercentSum: {
            double sum = 0;
            for (const auto& [label, value] : Modifiers) {
                sum += value;
            }
            // Parts of 0.25 and 0.5 add up to 0.75, shown as 75%.
            return std::to_string(SharedUtility::Round(sum * 100, true)) + "%";
        }
        case ModifierBreakdownType::Multiplied: {
            // kept is the share left after every part has taken its cut from what the earlier ones
            // left. Parts of 0.2 and 0.5 leave 0.8 * 0.5 = 0.4, so the total is 60% and not 70%. A
            // single part of 1 leaves nothing and makes the total 100%, whatever the others are.
            double kept = 1;
            for (const auto& [label, value] : Modifiers) {
                kept *= 1 - value;
            }
            return std::to_string(SharedUtility::Round((1 - kept) * 100, true)) + "%";
        }
        case ModifierBreakdownType::RawSum: {
            double sum = 0;
            for (const auto& [label, value] : Modifiers) {
                sum += value;
            }
            // These parts are amounts and not fractions, so there is no factor of 100 and no
            // percent sign: 30 and 60 give 90.
            return SharedUtility::DoubleToString(sum);
        }
    }
    // Each enumerator returns above, so only a value outside the enum gets here. A new enumerator
    // needs a case of its own, or its totals will throw.
    throw std::runtime_error("Modifier type");
}

}  // namespace quorvel
