/*
 * Describes artifacts in two layers: a KelvArtifactTemplate holds what a kind has in common, with
 * one value for each rarity, and a KelvArtifact is one piece with its own rarity and timers. The
 * piece finds its template by ID, so it stores no strength of its own. Its optional finish times
 * are its busy state: a set one means that an upgrade or cooldown is on, and Tick ends those that
 * have run out. The ActivateOn methods aim an active kind at a session, a territory or an asset.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_player_forms.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvAsset;
class KelvAssetArmyCamp;
class KelvAssetHospital;
class KelvAssetMarket;
class KelvAssetMercenaryCamp;
class KelvAssetMine;
class KelvPlayer;
class KelvSessionPlayer;

/// Active kinds act once and cool down; passive kinds act while they sit in a slot.
enum class KelvArtifactID : std::int32_t {
    Destroyed = -1,
    // Zero is also what `ID{}` gives, so a default-built artifact counts as a placeholder.
    Uneqipped = 0,
    Active_AdvanceTimeByMinutes = 1,
    Active_FieldHospital,
    Active_GetMoneyCache,
    Active_GetResourceCache,
    Active_GetArmyCache,
    Active_InspireMercenaries,
    Active_MarketRaid,
    Active_ReduceArmiesNeededToConquerTerritory,
    Active_RevealTerritories,
    Active_SuperchargeArmyCampByMinutes,
    Active_SuperchargeMineByMinutes,
    Active_UpgradeArmyCampForDiscount,
    Active_UpgradeHospitalForDiscount,
    Active_UpgradeMineForDiscount,
    Active_TripleStrike,
    Active_QuadrupleStrike,
    // Numbers 17 to 29 lie unused between the active and the passive kinds. Names without a number
    // count on from the one before, which makes CraftDouble 37, so a kind put in the middle would
    // shift those after it and change what stored numbers mean.
    AllCachesIncreased = 30,
    AlloySellValues,
    ArmyCampUpgradeDiscount,
    ArmyCampProduction,
    CacheArmiesIncreased,
    CacheMoneyIncreased,
    CacheResourcesIncreased,
    CraftDouble,
    CrafterIngredientsReducedBy,
    CrafterSpeedIncreasedBy,
    DraftsIncreasedBy,
    HospitalUpgradeDiscount,
    HospitalSaveAdditional,
    ItemSellValues,
    MaxIdleTime,
    MercenaryDiscount,
    MineUpgradeDiscount,
    MoneyFromBonuses,
    MoneyFromTerritories,
    OreSellValues,
    MineProduction,
    SmeltDouble,
    SmelterIngredientsReduced,
    SmelterSpeedIncreased,
    TechDiscount,
};

std::string RarityName(KelvArtifactRarity rarity);
std::string ArtifactIDName(KelvArtifactID id);
/// Refuse numbers that name no kind or rarity, as files and gifts may hold.
bool IsArtifactKind(int id);
bool IsArtifactRarity(int rarity);

struct KelvArtifactTemplate {
    KelvArtifactID ID{};
    bool Active = false;
    std::string Name;
    std::string DescriptionTemplate;
    std::array<double, 7> Values{};  ///< By rarity.

    static const std::vector<KelvArtifactTemplate>& All();
    static const KelvArtifactTemplate* TryGetByID(KelvArtifactID id);
    /// Throws "No artifact " and the kind.
    static const KelvArtifactTemplate& GetByID(KelvArtifactID id);

    // The rarity's number is the index, so 0 to 6 fit. `at` throws std::out_of_range for anything
    // else, a negative rarity included, since the cast turns it into a huge index.
    double Value(KelvArtifactRarity rarity) const { return Values.at(static_cast<std::size_t>(rarity)); }
    std::string Description(KelvArtifactRarity rarity) const;
    // Takes the player alone, so the length cannot differ by kind or rarity.
    static TimeSpan ActiveCooldown(const KelvPlayer& player);
    static void CooldownModifiers(const KelvPlayer& player, const ModifierAdd& add);
};

/// A field hospital that an artifact puts on an owned territory.
struct FieldHospital {
    TerritoryIDType TerrID;
    double PercentageSaved = 0;

    // A member missing from this list is not passed to `io`, so a new one needs its line here.
    void Fields(auto& io) {
        io("TerrID", TerrID, XmlWith(&KelvXml::RequiredTerritory));
        io("PercentageSaved", PercentageSaved, XmlWith(&KelvXml::RequiredDouble));
    }
};

class KelvArtifact {
public:
    static constexpr int NumPowersToSacrificeToUpgradeLevel = 4;

    KelvArtifactID ID{};
    KelvArtifactRarity Rarity{};
    ServerTime Acquired;
    std::optional<ServerTime> UpgradeFinishedOpt;
    std::optional<ServerTime> CooldownFinishedOpt;
    int TimesUpgraded = 0;

    static std::shared_ptr<KelvArtifact> Create(KelvArtifactID id, KelvArtifactRarity rarity);
    /// The placeholder of an empty slot.
    static std::shared_ptr<KelvArtifact> CreateUnequipped();

    // Destroyed is not a placeholder: only ID 0 counts.
    bool IsPlaceholder() const { return ID == KelvArtifactID::Uneqipped; }
    // Looks at whether a time is set, not at the clock, so an artifact whose time has passed still
    // counts as cooling down until Tick clears it.
    bool IsCoolingDown() const { return CooldownFinishedOpt.has_value(); }
    bool IsUpgrading() const { return UpgradeFinishedOpt.has_value(); }
    // Looked up at each call; an ID without a template throws.
    const KelvArtifactTemplate& Template() const { return KelvArtifactTemplate::GetByID(ID); }
    /// 0 while upgrading.
    double Value() const;

    /// Ends a cooldown or an upgrade that has run out. Tells whether anything changed.
    bool Tick(const KelvPlayer& player);
    void Upgrade();
    static TimeSpan UpgradeTime(KelvArtifactRarity rarity);
    void ValidateActivate() const;
    void Activate(const KelvPlayer& player);

    void ActivateOnTerritory(KelvSessionPlayer& sp, TerritoryIDType terr);
    KelvCache ActivateCache(KelvSessionPlayer& sp);
    void ActivateOnSession(KelvSessionPlayer& sp, bool isBattle);
    double ActivateInspireMercenaries(KelvSessionPlayer& sp, KelvAssetMercenaryCamp& camp);
    Dictionary<KelvResourceType, double> ActivateMarketRaid(KelvSessionPlayer& sp, KelvAssetMarket& market);
    void ActivateOnArmyCamp(KelvSessionPlayer& sp, KelvAssetArmyCamp& camp);
    void ActivateOnMine(KelvSessionPlayer& sp, KelvAssetMine& mine);
    void ActivateOnHospital(KelvSessionPlayer& sp, KelvAssetHospital& hospital);

    std::string ToString() const;

    void Fields(auto& io) {
        io("ID", ID, XmlWith(&KelvXml::ArtifactKind));
        io("Rarity", Rarity, XmlWith(&KelvXml::ArtifactRarity));
        io("Acquired", Acquired, XmlWith(&KelvXml::Time));
        // Being absent is a state of its own for this time and the next, read by IsUpgrading and
        // IsCoolingDown, so both need the optional form where Acquired does not.
        io("UpgradeFinishedOpt", UpgradeFinishedOpt, XmlWith(&KelvXml::OptionalTime));
        io("CooldownFinishedOpt", CooldownFinishedOpt, XmlWith(&KelvXml::OptionalTime));
        io("TimesUpgraded", TimesUpgraded, XmlWith(&KelvXml::RequiredInteger));
    }

private:
    /// An artifact that either upgrades a producing asset at its discount or makes it produce more for its minutes.
    void ActivateOnProducer(KelvSessionPlayer& sp, KelvAsset& asset, std::optional<double>& superchargedUntil,
                            KelvArtifactID upgrade, KelvArtifactID supercharge);
};

}  // namespace quorvel
