#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/numbers/repeated_sum.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/core/kelv_ledger.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/resources/kelv_resource_stats.hpp"
#include "shared/idle/session/kelv_session_checkin.hpp"
#include "shared/idle/techs/kelv_stats.hpp"
#include "shared/idle/techs/kelv_tech.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

class KelvAssetMine;

class KelvAssetMarket;
class KelvPlayer;
class KelvSession;
struct KelvLevel;
struct KelvRecipe;
struct MapDetails;

/// The parts of a smelter's or a crafter's work that the player's techs, advancements and artifacts set.
struct KelvCraftFactors {
    double SpeedTech = 0;
    double SpeedArtifact = 0;
    double SpeedAdvancement = 0;
    double IngredientsKept = 1;  ///< What a recipe's ingredients are multiplied by, before rounding up.
    double DoubleChance = 0;     ///< That an item made comes with a second one.
};

/// What upgrade prices are multiplied by: each factor is one minus a discount.
struct KelvUpgradeFactors {
    double ArmyCamp = 1;  ///< `KelvAssetArmyCamp::CostToUpgradeMultiplier`.
    double MineTech = 1;
    double MineAdvancement = 1;
    double MineArtifact = 1;
    double HospitalTech = 1;
    double HospitalArtifact = 1;

    bool operator==(const KelvUpgradeFactors&) const = default;
};

/// One player of a session: the human, or a computer opponent of a challenge level. It holds all that the player has
/// in the level and runs the player's part of every step.
class KelvSessionPlayer {
public:
    static constexpr int MaxAutoConquerPerTick = 3;

    double Money = 0;  ///< Never negative.
    double Armies = 0;
    Dictionary<std::string, std::shared_ptr<KelvAsset>> AssetsOwned;
    Dictionary<KelvResourceType, double> Resources;
    Dictionary<KelvResourceType, std::shared_ptr<const KelvRecipe>> Recipes;  ///< By product.
    /// Bought through `PurchaseTech`, which marks the values kept from them as changed.
    Dictionary<KelvTechType, KelvTechList> Techs;
    Dictionary<KelvMoneySource, double> MoneySources;
    Dictionary<KelvArmySource, double> ArmySources;
    double ArmiesSavedFromJointStrike = 0;
    double ArmiesSavedFromHospitals = 0;
    // Session ages at which the automatic behaviours with a timer last ran.
    double AutoSellLastRanAt = 0;
    double AutoMercenaryLastRanAt = 0;
    double AutoMarketBuy = 0;
    double AutoMortarLastRanAt = 0;
    std::optional<HashSet<TerritoryIDType>> UnfoggedTerritoriesOpt;
    std::optional<std::vector<std::string>> PowersUsed;
    Dictionary<std::string, KelvPowerClaimStatus> PowerStatus;
    std::vector<KelvSessionCheckin> Checkins;
    double AgeLastDrafted = 0;
    // Session ages at which the bonuses won by watching an advert end.
    std::optional<double> ArmyCampProductionUntil;
    std::optional<double> CrafterBonusUntil;
    std::optional<double> SmelterBonusUntil;
    std::optional<double> OreBonusUntil;
    int AdWatchBonuses = 0;
    std::optional<FieldHospital> FieldHospitalOpt;
    int SupercampLevel = 0;  ///< 0: none.
    double DamageDoneByMortars = 0;
    std::string DoubledMineID;
    double ProfitEarnedFromMarkets = 0;
    std::optional<std::vector<KelvBattleAttack>> AttacksOpt;
    KelvStats Stats;
    PlayerIDType PlayerID;
    /// How the automatic dig starts a dig; the session screen sets it for single-player sessions.
    std::function<void(const KelvDigSite&, const std::string& location, double secondsBehind)> AutoDigOpt;

    /// Its list, as the session document keeps it (`kelv_session_forms.cpp`).
    template <class IO>
    void Fields(IO& io);

    static std::unique_ptr<KelvSessionPlayer> Create(KelvSession& session, KelvPlayer& player, PlayerIDType playerID,
                                                     const HashSet<TerritoryIDType>& startingTerritories);
    /// A player to be filled from a save, then attached by `PostDeserialize`.
    static std::unique_ptr<KelvSessionPlayer> CreateForDeserialize();
    void PostDeserialize(KelvSession& session, KelvPlayer& player, PlayerIDType playerID);
    /// Throws `FormatError` for a value that play cannot start from: a negative amount held, price or time left, or a
    /// tech that takes 100% or more off a price or a time.
    void CheckPlayable() const;

    KelvSession& Session() const { return *_session; }
    const KelvLevel& Level() const;
    const MapDetails& Map() const;
    KelvPlayer& Player() const { return *_player; }

    // Territories: change them only through these, which keep the income of a step up to date.
    const HashSet<TerritoryIDType>& TerritoriesOwned() const { return _territoriesOwned; }
    bool Owns(TerritoryIDType terrID) const { return _territoriesOwned.contains(terrID); }
    void AddTerritory(TerritoryIDType terrID);
    void RemoveTerritory(TerritoryIDType terrID);
    void SetTerritoriesOwned(HashSet<TerritoryIDType> territories);

    double TotalMoneyEarned() const;
    double TotalArmiesEarned() const;

    // The step.
    void TickInternal(double numSeconds, bool skipAutos, double secondsBehind);
    double ActualTerritoryMoneyPerSec(TerritoryIDType terrID) const;
    double ActualBonusMoneyPerSec(BonusIDType bonusID) const;
    void AwardMoney(double money, KelvMoneySource source);
    void AwardArmies(double armies, KelvArmySource source);
    void AwardResources(KelvResourceType type, double amount);
    /// `AwardResources` with the award's share of the step's rate, `amount / Stats.Tick`, already worked out.
    void AwardResourcesAt(KelvResourceType type, double amount, double perSecond);
    /// How much of a resource the player holds, 0 for none, and its entry in `Resources`, added when missing; both
    /// find the entry where it last stood rather than by hashing, since every smelter and crafter asks each step.
    double ResourceHeld(KelvResourceType type) {
        if (auto entry = HintedEntry(Resources, _resourceHints, type); entry != Resources.end()) {
            return entry->second;
        }
        return ResourceFound(type);
    }
    double& ResourceEntry(KelvResourceType type) { return EntryOf(Resources, _resourceHints, type); }
    /// The recipe that the player knows for a product, or nothing, found the same way.
    const KelvRecipe* RecipeFor(KelvResourceType product) {
        if (auto entry = HintedEntry(Recipes, _recipeHints, product); entry != Recipes.end()) {
            return entry->second.get();
        }
        return RecipeFound(product);
    }
    void ConsumeMoney(double amount, KelvMoneyDestination destination);
    /// Inline while the kind's value is kept, as a step asks for a dozen of them.
    double TechsValue(KelvTechType type) const {
        const auto number = static_cast<std::size_t>(type);
        if (number < kTechKinds && (_techValuesKept & (1U << number)) != 0) {
            return _techValues[number];
        }
        return TechsValueFound(type);
    }
    /// What the army camps' production is multiplied by (`KelvAssetArmyCamp::Multiplier`), what a mine's output of an
    /// ore is multiplied by before the mine's own boosts, and what techs, advancements and artifacts make of smelting
    /// or crafting: worked out once while a step ticks the assets, which change none of them.
    double ArmyCampMultiplier() const;
    double MineMultiplier(KelvResourceType ore) const;
    KelvCraftFactors CraftFactors(bool smelted) const;
    /// The recipe ticks that `numSeconds` make for a smelter or crafter, with or without the ad bonus: the same for
    /// every one of them in a step.
    double CraftTicks(bool smelted, bool bonus, double numSeconds) const;
    /// Worked out once while the automatic upgrades run, which change none of them.
    KelvUpgradeFactors UpgradeFactors() const;
    void TickSuperCamp(double numSeconds);
    double SuperCampArmiesPerSecond(int level) const;
    void MoneyFromTerritoriesModifiers(const ModifierAdd& add) const;
    void MoneyFromBonusesModifiers(const ModifierAdd& add) const;
    void StartsWithTechModifiers(const ModifierAdd& add) const;
    void SupercampModifiers(const ModifierAdd& add) const;
    void TechModifiers(KelvTechType type, const ModifierAdd& add) const;
    /// Appends a line for each thing that contradicts the level or the map.
    void HealthCheck(std::string& sb, int level) const;
    std::string ToString() const;

    // Conquering, drafting and fog.
    bool CanConquer(TerritoryIDType terrID, bool skipCostCheck) const;
    void ConquerTerritory(TerritoryIDType terrID, bool isAutoConquer, double percentageDiscount);
    void ReduceCostToConquer(TerritoryIDType terrID, double& cost, bool recordSavedCosts);
    void GrantReward(KelvReward& reward, const std::string& location, KelvSessionPlayer* takingFromOpt);
    bool OwnsLocation(const std::string& location) const;
    double PercentOfTerritoriesCaptured() const;
    std::optional<TerritoryIDType> DraftAvailableAt();
    double Draft(bool isAutoDraft);
    void DraftModifiers(const ModifierAdd& add) const;
    bool IsFogged(TerritoryIDType terrID) const;
    bool AdvancementMakesThisVisible(TerritoryIDType terrID) const;
    bool AdvancementMakesThisVisible(TerritoryIDType terrID, const KelvRecipe* recipe, const KelvAsset* asset,
                                     const KelvCache* cache) const;
    /// How many of the player's territories border the one given.
    int OwnedNeighbours(TerritoryIDType terrID) const;
    /// The territories that border the player's and are not the player's, each once, in the order of the player's
    /// territories and then of their connections; kept until ownership changes, since a screen shows them at every
    /// step.
    const std::vector<TerritoryIDType>& BorderingTerritories() const;

    // The automatic behaviours, each given the value of its advancement.
    void DoAutoDraft(double v);
    void DoAutoConquer(double v);
    void DoAutoSmelt(double v);
    void DoAutoBuyTechs(double v);
    void DoAutoSell(double v);
    void DoAutoUpgradeHospitals(double v);
    void DoAutoUpgradeArmyCamps(double v);
    void DoAutoUpgradeMines(double v);
    void DoAutoBuyFromMarket(double v);
    void TryAutoBuyFromMarket(KelvAssetMarket& market);
    void DoAutoBuyMercenaries(double v);
    void DoAutoMortars(double v);
    void DoAutoDig(double v, double secondsBehind);
    void DoAutoConquerAdvanced(double v);

    // Purchases, selling, powers and check-ins.
    void PurchaseTech(const std::shared_ptr<const KelvTech>& tech, bool free);
    bool OwnsTech(const KelvTech& tech) const;
    double SellMultiplier(KelvResourceType resource, bool ignoreAdvancements) const;
    double ActualSellPrice(KelvResourceType resource, bool ignoreAdvancements) const;
    void SellResource(KelvResourceType res, double amount);
    void OreSellPriceModifiers(const ModifierAdd& add) const;
    void AlloySellPriceModifiers(const ModifierAdd& add) const;
    void ItemSellPriceModifiers(const ModifierAdd& add) const;
    std::optional<double> CostToUpgradeSuperCamp() const;
    void UpgradeSuperCamp();
    void StartDig(const std::string& location, double secondsBehind);
    double ArenaMultiplier() const;
    void CompleteArena(const KelvArena& arena);
    Dictionary<std::string, KelvPowerClaimStatus> InitializePowerStatus() const;
    bool ClaimPower(const std::string& location);
    void RecordUsedPower(const std::string& power, const std::optional<std::string>& argsCommaDelimited = std::nullopt);
    void Checkin();
    const KelvResourceStats& ResourceStats(std::optional<KelvResourceType> emphasize, bool includeFromCaches);
    GameColor OpponentColor(GameColor ourColor) const;

private:
    KelvSessionPlayer() = default;

    double AutoValue(KelvAPType type) const;
    bool AutoGate(bool switchOn) const;
    bool OpponentMayTake(TerritoryIDType terrID) const;
    void AutoFired(KelvAPType type, const std::string& message);
    void AutoUpgrade(double v, bool switchOn, KelvAssetKind kind, KelvAPType type, std::string_view messagePrefix);
    /// Then nothing is left to conquer.
    bool OwnsWholeMap() const;
    void SellPriceModifiers(KelvResourceKind kind, const ModifierAdd& add) const;
    void OwnershipChanged() {
        _income.reset();
        _ownsWholeMap.reset();
        _frontier.reset();
        _bordering.reset();
        // Assets are gained and lost only with the places that hold them.
        _cheapestUpgrade = {};
    }
    void BuildVisibilityRanks() const;

    KelvSession* _session = nullptr;
    KelvPlayer* _player = nullptr;
    HashSet<TerritoryIDType> _territoriesOwned;
    std::optional<TerritoryIDType> _draftTerritory;

    /// The rewards whose money flows every step: those of owned territories and of completed bonuses. Rebuilt when
    /// ownership changes, so that a step does not test every bonus of the map anew.
    /// The awards of one list of rates for a step, which stay the same from step to step while the multiplier and
    /// the step's length do: only the sums of money and of money earned go on growing.
    struct Awards {
        double Multiplier = 0;
        double Seconds = 0;
        double Tick = 0;
        double PerSecondBefore = 0;
        double PerSecondAfter = 0;
        /// Added to the money and to the money earned, in turn, at every step.
        RepeatedSum Amounts;
        bool AnyNegative = false;
    };
    struct Income {
        std::vector<double> TerritoryRates;
        std::vector<double> BonusRates;
        std::optional<Awards> TerritoryAwards;
        std::optional<Awards> BonusAwards;
    };
    std::optional<Income> _income;
    Income& CurrentIncome();
    void AwardIncome(const std::vector<double>& rates, std::optional<Awards>& awards, double multiplier,
                     double numSeconds, KelvMoneySource source);

    struct StepFactors {
        double ArmyCamp = 0;
        double MineTech = 0;
        double MineArtifact = 0;
        KelvCraftFactors Smelting;
        KelvCraftFactors Crafting;
        mutable std::array<std::optional<double>, KelvResource::OreCount + 1> MineByOre;  ///< Filled on first use.
        /// By smelted and bonus, the seconds that they were worked out for and the ticks; filled on first use.
        mutable std::array<std::optional<std::pair<double, double>>, 4> CraftTicks;
    };
    /// The factors of the step that runs, or null between steps; they stand in `_stepFactorsKept`, which each step
    /// fills again in place.
    StepFactors* _stepFactors = nullptr;
    StepFactors _stepFactorsKept;
    /// The value of each kind of tech, kept from its first use until a tech is bought or the techs are loaded
    /// again; a set bit of `_techValuesKept`, by the kind's number, says that its value is kept.
    static constexpr std::size_t kTechKinds = static_cast<std::size_t>(KelvTechType::HospitalEffect) + 1;
    mutable std::array<double, kTechKinds> _techValues{};
    mutable std::uint32_t _techValuesKept = 0;
    /// Finds a kind's value and keeps it.
    double TechsValueFound(KelvTechType type) const;
    void TechsChanged() {
        _techValuesKept = 0;
        _techCandidatesFrom = nullptr;
    }
    static_assert(kTechKinds <= 32);
    /// Where each key's entry last stood in a table of awards, by the key's number, so that an award finds it
    /// without hashing; a hint is used only while the entry there is still that key's.
    template <std::size_t N>
    using EntryHints = std::array<std::uint32_t, N>;
    EntryHints<256> _resourceHints{};
    EntryHints<8> _armySourceHints{};
    EntryHints<256> _recipeHints{};
    const KelvRecipe* RecipeFound(KelvResourceType product);
    double ResourceFound(KelvResourceType type);
    /// The entry of a key where its hint says, or the table's end when it stands elsewhere.
    template <class Table, class Key, std::size_t N>
    static typename Table::iterator HintedEntry(Table& table, const EntryHints<N>& hints, Key key) {
        static_assert((N & (N - 1)) == 0);
        const std::uint32_t hint = hints[static_cast<std::uint32_t>(key) & (N - 1)];
        if (hint < table.size()) {
            auto entry = table.begin() + hint;
            if (entry->first == key) {
                return entry;
            }
        }
        return table.end();
    }
    template <class Key, std::size_t N>
    static double& EntryOf(Dictionary<Key, double>& table, EntryHints<N>& hints, Key key);
    /// `EntryOf` for a key that is not where its hint says.
    template <class Key, std::size_t N>
    static double& EntryAdded(Dictionary<Key, double>& table, EntryHints<N>& hints, Key key);
    double ArmyCampMultiplierNow() const;
    double MineMultiplierNow(KelvResourceType ore) const;
    /// Works out an ore's multiplier and, during a step, keeps it for the step.
    double MineMultiplierKept(KelvResourceType ore) const;
    KelvCraftFactors CraftFactorsNow(bool smelted) const;
    double CraftTicksKept(bool smelted, bool bonus, double numSeconds) const;
    /// Whether the player holds every territory of the map; rebuilt when ownership changes.
    mutable std::optional<bool> _ownsWholeMap;
    /// The territories that border ours and have a cost, which are those that may be conquered when the armies
    /// suffice, in the map's order; kept until ownership changes.
    std::optional<std::vector<TerritoryIDType>> _frontier;
    const std::vector<TerritoryIDType>& Frontier();
    mutable std::optional<std::vector<TerritoryIDType>> _bordering;
    std::optional<KelvUpgradeFactors> _upgradeFactors;
    KelvUpgradeFactors UpgradeFactorsNow() const;

    /// The assets of each kind, in the order held: sorted again by a step that finds the held assets changed, for
    /// its automatic behaviours, and valid while `_assetsSorted`; any other caller sorts them anew.
    std::array<std::vector<KelvAsset*>, KelvAssetKindCount> _assetsByKind;
    /// The assets, in the order held, that `_assetsByKind` was sorted from; held here, so that an asset given up
    /// since cannot be mistaken for a new one made where it stood.
    std::vector<std::shared_ptr<KelvAsset>> _assetsSortedFrom;
    /// The mines, smelters and crafters, in the order held, sorted with the others: a step ticks them in turn, since
    /// the mines make what the smelters and crafters use. The other kinds touch nothing that these do, and markets
    /// and mercenary camps make nothing in a step.
    std::vector<std::pair<KelvAssetKind, KelvAsset*>> _assetsTickedInTurn;
    /// Whether `_assetsSortedFrom` is still the assets held, in the order held.
    bool AssetsStillSorted() const;
    /// The army camps' step, in the order held. Nothing else that a step ticks touches the armies, so the camps go
    /// on apart from the other assets, with the armies and their sums held in locals.
    void TickArmyCamps(double numSeconds);
    /// What the mines of a step share.
    struct MinesStep {
        std::optional<int> LevelRevision;
        double Age = 0;
        double AdWatchModifier = 0;  ///< Read while the ad bonus runs.
    };
    /// A mine's step: its ores at its rate, and then the boosts that have run out end.
    void TickMine(KelvAssetMine& mine, double numSeconds, const MinesStep& step);
    /// The cheapest upgrade of a kind's assets when it was last worked out, with all that its price depends on: the
    /// price factors and each asset at its level. While they stay, an automatic upgrade that cannot pay for it has
    /// nothing to buy.
    struct CheapestUpgrade {
        KelvUpgradeFactors Factors;
        std::vector<std::pair<const KelvAsset*, int>> Assets;
        double Cost = 0;  ///< Infinite when none can be upgraded.
    };
    std::array<std::optional<CheapestUpgrade>, KelvAssetKindCount> _cheapestUpgrade;
    static bool StillHolds(const CheapestUpgrade& cheapest, const KelvUpgradeFactors& factors, KelvAssetKind kind,
                           const std::vector<KelvAsset*>& assets);
    /// The techs that the automatic buying weighs in a step, kept between steps for their room alone.
    std::vector<const std::shared_ptr<const KelvTech>*> _techCandidates;
    /// The level that `_techCandidates` were picked from, or null once a tech is bought or the techs are loaded
    /// again, since which techs may be bought depends only on those owned.
    const KelvLevel* _techCandidatesFrom = nullptr;
    bool _assetsSorted = false;
    const std::vector<KelvAsset*>& AssetsOfKind(KelvAssetKind kind);
    void SortAssetsByKind();
    void RunAutosOverSortedAssets();

    std::map<std::string, KelvResourceStats> _resourceStatsCache;  // References to entries stay valid.
    double _resourceStatsAge = -1;

    struct VisibilityRanks {
        Dictionary<std::string, int> MercenaryCamps;  ///< By asset id.
        Dictionary<KelvResourceType, int> Recipes;
        Dictionary<TerritoryIDType, int> Caches;
    };
    mutable std::optional<VisibilityRanks> _visibility;
};

// Asked for by every asset in every step, so found without a call while the step's figures are kept.

inline double KelvSessionPlayer::ArmyCampMultiplier() const {
    return _stepFactors ? _stepFactors->ArmyCamp : ArmyCampMultiplierNow();
}

inline double KelvSessionPlayer::MineMultiplier(KelvResourceType ore) const {
    const int number = static_cast<int>(ore);
    if (_stepFactors && number >= 1 && number <= KelvResource::OreCount) {
        if (const std::optional<double>& kept = _stepFactors->MineByOre[static_cast<std::size_t>(number)]; kept) {
            return *kept;
        }
    }
    return MineMultiplierKept(ore);
}

inline KelvCraftFactors KelvSessionPlayer::CraftFactors(bool smelted) const {
    if (_stepFactors) {
        return smelted ? _stepFactors->Smelting : _stepFactors->Crafting;
    }
    return CraftFactorsNow(smelted);
}

inline double KelvSessionPlayer::CraftTicks(bool smelted, bool bonus, double numSeconds) const {
    if (_stepFactors) {
        const std::optional<std::pair<double, double>>& kept =
            _stepFactors->CraftTicks[(smelted ? 2U : 0U) + (bonus ? 1U : 0U)];
        if (kept && kept->first == numSeconds) {
            return kept->second;
        }
    }
    return CraftTicksKept(smelted, bonus, numSeconds);
}

// Every camp awards armies, and every mine, smelter and crafter resources, at every step.
inline void KelvSessionPlayer::AwardArmies(double armies, KelvArmySource source) {
    Armies += armies;
    if (source == KelvArmySource::ArmyCamp || source == KelvArmySource::SuperCamp) {
        Stats.ArmiesPerSecond += armies / Stats.Tick;
    }
    EntryOf(ArmySources, _armySourceHints, source) += armies;
}

inline void KelvSessionPlayer::AwardResources(KelvResourceType type, double amount) {
    AwardResourcesAt(type, amount, amount / Stats.Tick);
}

inline void KelvSessionPlayer::AwardResourcesAt(KelvResourceType type, double amount, double perSecond) {
    if (!KelvResource::Exists(type)) {
        KelvResource::Get(type);
    }
    EntryOf(Resources, _resourceHints, type) += amount;
    Stats.ResourceRate(type) += perSecond;
}

template <class Key, std::size_t N>
double& KelvSessionPlayer::EntryOf(Dictionary<Key, double>& table, EntryHints<N>& hints, Key key) {
    if (auto entry = HintedEntry(table, hints, key); entry != table.end()) {
        return entry.value();
    }
    return EntryAdded(table, hints, key);
}

}  // namespace quorvel
