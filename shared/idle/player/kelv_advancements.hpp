#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/idle/player/kelv_player_forms.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

enum class KelvAPType : std::int32_t {
    ArmyCampProduction,
    OreProduction,
    SmelterSpeed,
    CrafterSpeed,
    MoneyFromBonuses,
    MineUpgradeDiscount,
    MultiBorderConquerRefund,
    ArmyCampDiscount,
    MercenaryDiscount,
    IncreaseMercenariesAvailable,
    OreSellValuesIncreased,
    AlloySellValuesIncreased,
    ItemSellValuesIncreased,
    TechDiscount,
    CacheArmiesIncreased,
    CacheMoneyIncreased,
    CacheResourceIncreased,
    APIncreased,
    StartWithTech,
    MaxIdleTimeIncreased,
    SkipLevels,
    CanSeeMines,
    CanSeeSmelterOrCrafters,
    CanSeeRecipes,
    CanSeeMercenaryCamps,
    CanSeeMarkets,
    CanSeeCaches,
    AutoConquer,
    AutoSmelt,
    AutoSell,
    AutoUpgradeMines,
    AutoUpgradeArmyCamps,
    AutoBuyTechs,
    AutoBuyFromMarket,
    AutoBuyMercenaries,
    MultiLevel,
    DraftValues,
    AutoDraft,
    Statistics,
    HospitalEffect,
    AutoUpgradeHospitals,
    DigSpeed,
    MortarDamageIncreased,
    AutoMortars,
    ClanRequestsAmount,
    AutoDig,
    AutoConquerAdvanced,
};

/// One kind of advancement, bought with AP and then upgraded towards its bound.
struct KelvAPTemplate {
    KelvAPType ID{};
    int Phase = 1;
    std::string Name;
    std::string DescriptionTemplate;
    std::optional<KelvResourceType> ResourceType;  ///< The ore of an ore-production template.
    double InitialValue = 0;
    /// Negative for kinds whose value falls towards a lower bound.
    double ValueIncreasesBy = 0;
    std::optional<double> MaximumValue;  ///< Absent: upgrades without end.
    double APToUnlock = 0;
    double APFirstUpgrade = 0;
    double APEachUpgradeAdds = 0;
    std::optional<std::string> AdditionalInfoOpt;

    static constexpr int MaxMultiLevels = 5;

    /// The 56 templates, phase by phase.
    static const std::vector<KelvAPTemplate>& All();
    /// Never an ore-production template.
    static const KelvAPTemplate* TryGetByType(KelvAPType type);
    static const KelvAPTemplate* TryGetOre(KelvResourceType ore);
    /// The AP that must have been spent in the phase before to open it.
    static double APToUnlockPhase(int phase);

    std::string Description() const;
    bool IsPercentage() const;
    bool VisibilityTemplate() const;
    std::string ToString() const;
};

/// An advancement that a player owns.
struct KelvAP {
    double Value = 0;
    int TimesUpgraded = 0;
    double APSpentToUnlock = 0;
    double TotalAPSpentUpgrading = 0;
    DateTime DateUnlocked;
    DateTime LastDateUpgraded;

    double TotalAPSpent() const { return APSpentToUnlock + TotalAPSpentUpgrading; }
    double CostToUpgrade(const KelvAPTemplate& apTemplate) const {
        return apTemplate.APFirstUpgrade + apTemplate.APEachUpgradeAdds * TimesUpgraded;
    }
    std::string ToString() const;
    bool operator==(const KelvAP&) const = default;

    void Fields(auto& io) {
        io("Value", Value, XmlWith(&KelvXml::ParsedDouble));
        io("TimesUpgraded", TimesUpgraded);
        io("APSpentToUnlock", APSpentToUnlock, XmlWith(&KelvXml::ParsedDouble));
        io("TotalAPSpentUpgrading", TotalAPSpentUpgrading, XmlWith(&KelvXml::ParsedDouble));
        io("DateUnlocked", DateUnlocked, XmlWith(&KelvXml::RequiredDateTime));
        io("LastDateUpgraded", LastDateUpgraded, XmlWith(&KelvXml::RequiredDateTime));
    }
};

}  // namespace quorvel
