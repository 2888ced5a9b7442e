#include "shared/authority/setup/settings_table/row_support.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel::CreateSettingRows {
namespace {

constexpr double kMinimumOffenseKillRate = 0.05;
constexpr int kMaxOverriddenBonus = 1000;

Outcome CommandersRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    return LockedUnless(!settings.Commanders || args.HasFlag(PlayerFlags::CanUseCommanders) || Skip(args) || args.IsAPI,
                        ErrorTypes::CommandersLocked);
}

Outcome MinimumArmyBonusRule(GameSettingsBase& settings, const CheckComplianceArgs&) {
    Require(settings.MinimumArmyBonus >= 0, ErrorTypes::MinimumArmyBonusCannotBeNegative);
    return std::nullopt;
}

Outcome LuckModifierRule(GameSettingsBase& settings, const CheckComplianceArgs&) {
    RequireFinite(settings.LuckModifier, ErrorTypes::LuckModifierMustBeANumber);
    Require(settings.LuckModifier >= 0 && settings.LuckModifier <= 1, ErrorTypes::LuckModifierMustBeBetweenZeroAndOne);
    return std::nullopt;
}

Outcome RoundingModeRule(GameSettingsBase& settings, const CheckComplianceArgs&) {
    Require(static_cast<int>(settings.RoundingMode) < 2, ErrorTypes::InvalidRoundingMode);
    return std::nullopt;
}

Outcome BonusArmyPerRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    Require(settings.BonusArmyPer >= 0, ErrorTypes::BonusArmyPerCannotBeNegative);
    return LockedUnless(
        settings.BonusArmyPer == 0 || Skip(args) || args.HasFlag(PlayerFlags::CanUseExtraArmiesForTerritories),
        ErrorTypes::BonusArmyPerLocked);
}

// The page stops at 10000, the rule has no upper bound.
Outcome ArmyCapRule(GameSettingsBase& settings, const CheckComplianceArgs&) {
    if (settings.ArmyCap) {
        RequireFinite(*settings.ArmyCap, ErrorTypes::ArmyCapMustBeANumber);
        Require(*settings.ArmyCap >= 1, ErrorTypes::CannotUseArmyCapLessThanOne);
    }
    return std::nullopt;
}

// Only the exact default rate needs no right, so the rates are compared as they are stored.
Outcome OffensiveKillRateRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    const double rate = settings.OffenseKillRate;
    RequireFinite(rate, ErrorTypes::OffenseKillRateMustBeANumber);
    Require(rate >= kMinimumOffenseKillRate, ErrorTypes::OffenseKillRateCannotBeLessThan5Percent);
    Require(rate <= 1, ErrorTypes::KillRateCannotBeGreaterThanOne);
    return LockedUnless(rate == GameSettingsBase::DefaultOffensiveKillRatio || Skip(args) ||
                            args.HasFlag(PlayerFlags::CanChangeKillRates),
                        ErrorTypes::ChangeKillRatesLocked);
}

Outcome DefensiveKillRateRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    const double rate = settings.DefenseKillRate;
    RequireFinite(rate, ErrorTypes::DefenseKillRateMustBeANumber);
    Require(rate >= 0, ErrorTypes::DefenseKillRateCannotBeNegative);
    Require(rate <= 1, ErrorTypes::KillRateCannotBeGreaterThanOne);
    return LockedUnless(rate == GameSettingsBase::DefaultDefensiveKillRatio || Skip(args) ||
                            args.HasFlag(PlayerFlags::CanChangeKillRates),
                        ErrorTypes::ChangeKillRatesLocked);
}

// A territory may lie in several bonuses as long as at most one of them is worth anything.
Outcome LocalDeploymentsRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    if (!settings.LocalDeployments) {
        return std::nullopt;
    }
    if (!Skip(args) && !args.HasFlag(PlayerFlags::CanUseLocalDeployments)) {
        return ServerException(ErrorTypes::LocalDeploymentsLocked);
    }
    Assert::Fatal(args.Map, "Map is null");
    const auto valueOf = [&](BonusIDType bonus) {
        const auto overridden = settings.OverriddenBonuses.find(bonus);
        if (overridden != settings.OverriddenBonuses.end()) {
            return overridden->second;
        }
        const auto onMap = args.Map->Bonuses.find(bonus);
        return onMap == args.Map->Bonuses.end() ? 0 : onMap->second.Amount;
    };
    for (const TerritoryDetails& territory : Values(args.Map->Territories)) {
        if (territory.PartOfBonuses.size() < 2) {
            continue;
        }
        const auto worth =
            std::ranges::count_if(territory.PartOfBonuses, [&](BonusIDType b) { return valueOf(b) != 0; });
        Require(worth <= 1, ErrorTypes::CannotUseLocalDeploymentsWithOverlappingBonuses);
    }
    return std::nullopt;
}

Outcome NoSplitRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    return LockedUnless(!settings.NoSplit || Skip(args) || args.HasFlag(PlayerFlags::CanUseNoSplitMode),
                        ErrorTypes::NoSplitModeLocked);
}

Outcome OverriddenBonusesRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    if (!Skip(args) && !settings.OverriddenBonuses.empty() && !args.HasFlag(PlayerFlags::CanOverrideBonuses)) {
        return ServerException(ErrorTypes::OverriddenBonusesLocked);
    }
    for (const auto& [bonus, value] : settings.OverriddenBonuses) {
        Require(args.Map && args.Map->Bonuses.contains(bonus) && value >= -kMaxOverriddenBonus &&
                    value <= kMaxOverriddenBonus,
                ErrorTypes::OverriddenBonusesInvalid);
    }
    return std::nullopt;
}

Outcome PassesAlways(GameSettingsBase&, const CheckComplianceArgs&) {
    return std::nullopt;
}

}  // namespace

void AddArmySettings(std::vector<CreateSettingInfo>& rows) {
    constexpr Category kPage = Category::Army;
    rows.emplace_back("Commerce", "Commerce", kPage, Everyone);
    rows.emplace_back("Commanders", "Commanders", kPage, WithFlag(PlayerFlags::CanUseCommanders), CommandersRule,
                      [](GameTemplate& t) { t.Commanders = false; });
    rows.emplace_back("OneArmyStandsGuard", "One Army Must Stand Guard", kPage, Everyone, PassesAlways,
                      [](GameTemplate& t) { t.OneArmyStandsGuard = true; });
    rows.emplace_back("MinimumArmyBonus", "Base armies per turn", kPage, Everyone, MinimumArmyBonusRule);
    rows.emplace_back("LuckModifier", "Luck modifier", kPage, Everyone, LuckModifierRule,
                      [](GameTemplate& t) { t.LuckModifier = 0.75; });
    rows.emplace_back("RoundingMode", "Rounding mode", kPage, Everyone, RoundingModeRule,
                      [](GameTemplate& t) { t.RoundingMode = RoundingModeEnum::WeightedRandom; });
    rows.emplace_back("BonusArmyPer", "Bonus armies for territories", kPage,
                      WithFlag(PlayerFlags::CanUseExtraArmiesForTerritories), BonusArmyPerRule,
                      [](GameTemplate& t) { t.BonusArmyPer = 0; });
    rows.emplace_back("ArmyCap", "Army cap", kPage, Everyone, ArmyCapRule);
    const auto killRates = WithFlag(PlayerFlags::CanChangeKillRates);
    rows.emplace_back("OffensiveKillRate", "Offensive kill rate", kPage, killRates, OffensiveKillRateRule,
                      [](GameTemplate& t) { t.OffenseKillRate = GameSettingsBase::DefaultOffensiveKillRatio; });
    rows.emplace_back("DefensiveKillRate", "Defensive kill rate", kPage, killRates, DefensiveKillRateRule,
                      [](GameTemplate& t) { t.DefenseKillRate = GameSettingsBase::DefaultDefensiveKillRatio; });
    rows.emplace_back("LocalDeployments", "Local Deployments", kPage, WithFlag(PlayerFlags::CanUseLocalDeployments),
                      LocalDeploymentsRule, [](GameTemplate& t) { t.LocalDeployments = false; });
    rows.emplace_back("NoSplit", "No-Split Mode", kPage, WithFlag(PlayerFlags::CanUseNoSplitMode), NoSplitRule,
                      [](GameTemplate& t) { t.NoSplit = false; });
    rows.emplace_back("OverriddenBonuses", "Overridden bonus values", kPage, WithFlag(PlayerFlags::CanOverrideBonuses),
                      OverriddenBonusesRule, [](GameTemplate& t) { t.OverriddenBonuses.clear(); });
}

}  // namespace quorvel::CreateSettingRows
