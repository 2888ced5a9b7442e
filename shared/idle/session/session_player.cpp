#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

// A session player's state, its creation and one step of its simulation.

namespace quorvel {

std::unique_ptr<KelvSessionPlayer> KelvSessionPlayer::Create(KelvSession& session, KelvPlayer& player,
                                                             PlayerIDType playerID,
                                                             const HashSet<TerritoryIDType>& startingTerritories) {
    std::unique_ptr<KelvSessionPlayer> created(new KelvSessionPlayer());
    KelvSessionPlayer& sp = *created;
    sp._session = &session;
    sp._player = &player;
    sp.PlayerID = playerID;
    sp._territoriesOwned = startingTerritories;
    const KelvLevel& level = session.Level();
    for (const TerritoryIDType terrID : startingTerritories) {
        const auto reward = level.TerritoryReward.find(terrID);
        if (reward != level.TerritoryReward.end() && reward->second.Asset) {
            sp.AssetsOwned[reward->second.Asset->ID] = reward->second.Asset->Clone();
        }
    }
    const int freeTechs = TruncateToInt(player.GetAdvancementValue(KelvAPType::StartWithTech));
    std::vector<std::shared_ptr<const KelvTech>> byKey;
    for (const auto& [id, tech] : level.Techs) {
        byKey.push_back(tech);
    }
    std::ranges::stable_sort(byKey, {}, &KelvTech::ID);
    for (int i = 0; i < freeTechs && i < static_cast<int>(byKey.size()); ++i) {
        sp.PurchaseTech(byKey[static_cast<std::size_t>(i)], true);
    }
    sp.PowerStatus = sp.InitializePowerStatus();
    return created;
}

std::unique_ptr<KelvSessionPlayer> KelvSessionPlayer::CreateForDeserialize() {
    return std::unique_ptr<KelvSessionPlayer>(new KelvSessionPlayer());
}

void KelvSessionPlayer::PostDeserialize(KelvSession& session, KelvPlayer& player, PlayerIDType playerID) {
    _session = &session;
    _player = &player;
    PlayerID = playerID;
    // What was worked out from the territories before the level and its map were known is worked out anew.
    OwnershipChanged();
    _visibility.reset();
    // A saved player's techs become the level's own again, as buying them made them.
    TechsChanged();
    for (auto list = Techs.begin(); list != Techs.end(); ++list) {
        for (auto tech = list.value().List.begin(); tech != list.value().List.end(); ++tech) {
            if (const auto own = session.Level().Techs.find(tech->first); own != session.Level().Techs.end()) {
                tech.value() = own->second;
            }
        }
    }
}

void KelvSessionPlayer::CheckPlayable() const {
    const auto refuse = [this](std::string_view what, double value) {
        throw FormatError(fmt::format("Player {} of the session has {} {}, which play cannot start from",
                                      PlayerID.GetValue(), what, SharedUtility::DoubleToString(value)));
    };
    // Amounts held, prices and the time left on a timer only ever count down to nothing.
    const auto amount = [&](std::string_view what, double value) {
        if (!(value >= 0)) {
            refuse(what, value);
        }
    };
    amount("money", Money);
    amount("armies", Armies);
    for (const auto& [type, held] : Resources) {
        amount(fmt::format("resource {}", static_cast<int>(type)), held);
    }
    // A recipe takes its ingredients and its time: one that takes less than nothing makes stock out of nothing, and
    // one that takes no time would make its items without end.
    for (const auto& [produces, recipe] : Recipes) {
        for (const auto& [type, needed] : recipe->Requires) {
            amount(fmt::format("a recipe of {} requiring resource {} at", static_cast<int>(produces),
                               static_cast<int>(type)),
                   needed);
        }
        if (!(recipe->Ticks > 0)) {
            refuse(fmt::format("a recipe of {} taking ticks", static_cast<int>(produces)), recipe->Ticks);
        }
    }
    for (const auto& [type, list] : Techs) {
        for (const auto& [id, tech] : list.List) {
            const std::string what = fmt::format("tech {} worth", id);
            amount(what, tech->Value);
            // A share of a price or a time of 100% or more would leave nothing to pay or to wait for.
            if (KelvTechList::IsShare(type) && !(tech->Value < 1)) {
                refuse(what, tech->Value);
            }
        }
    }
    for (const auto& [id, asset] : AssetsOwned) {
        for (const double cost : asset->UpgradeCosts) {
            amount("an upgrade of " + id + " costing", cost);
        }
        switch (asset->Kind()) {
            case KelvAssetKind::MercenaryCamp: {
                const auto& camp = static_cast<const KelvAssetMercenaryCamp&>(*asset);
                amount("mercenaries left at " + id, camp.NumArmiesLeft);
                amount("mercenaries costing", camp.CostPerArmy);
                break;
            }
            case KelvAssetKind::Market: {
                const auto& market = static_cast<const KelvAssetMarket&>(*asset);
                amount("a market multiplier", market.Multiplier);
                for (const auto& [type, rise] : market.Resources) {
                    amount("a market rise", rise);
                }
                break;
            }
            case KelvAssetKind::Hospital: {
                const auto& hospital = static_cast<const KelvAssetHospital&>(*asset);
                amount("armies saved by " + id, hospital.BaseArmiesSaved);
                amount("an upgrade under way for", hospital.TicksLeftInUpgrade);
                break;
            }
            case KelvAssetKind::Mortar: {
                const auto& mortar = static_cast<const KelvAssetMortar&>(*asset);
                for (const double cost : mortar.ShotCosts) {
                    amount("a shot costing", cost);
                }
                amount("a mortar loading for", mortar.TicksRemainingToLoad);
                break;
            }
            case KelvAssetKind::SmelterOrCrafter: {
                const auto& smelter = static_cast<const KelvAssetSmelterOrCrafter&>(*asset);
                amount("an item under way for", smelter.TicksSmelted);
                // What a change of recipe gives back: less than nothing would take a stock below it.
                for (const auto& [type, spent] :
                     smelter.ResourcesSpentToStart.value_or(Dictionary<KelvResourceType, double>{})) {
                    amount(fmt::format("resource {} spent to start {}", static_cast<int>(type), id), spent);
                }
                break;
            }
            case KelvAssetKind::Mine:
                for (const auto& [type, share] : static_cast<const KelvAssetMine&>(*asset).Resources) {
                    amount("a mine's share", share);
                }
                break;
            case KelvAssetKind::ArmyCamp: break;
        }
    }
}

const KelvLevel& KelvSessionPlayer::Level() const {
    return _session->Level();
}

const MapDetails& KelvSessionPlayer::Map() const {
    return _session->Map();
}

void KelvSessionPlayer::AddTerritory(TerritoryIDType terrID) {
    _territoriesOwned.insert(terrID);
    OwnershipChanged();
}

void KelvSessionPlayer::RemoveTerritory(TerritoryIDType terrID) {
    _territoriesOwned.erase(terrID);
    OwnershipChanged();
}

void KelvSessionPlayer::SetTerritoriesOwned(HashSet<TerritoryIDType> territories) {
    _territoriesOwned = std::move(territories);
    OwnershipChanged();
}

double KelvSessionPlayer::TotalMoneyEarned() const {
    double total = 0;
    for (const auto& [source, amount] : MoneySources) {
        total += amount;
    }
    return total;
}

double KelvSessionPlayer::TotalArmiesEarned() const {
    double total = 0;
    for (const auto& [source, amount] : ArmySources) {
        total += amount;
    }
    return total;
}

KelvSessionPlayer::Income& KelvSessionPlayer::CurrentIncome() {
    if (!_income) {
        Income income;
        const KelvLevel& level = Level();
        for (const TerritoryIDType terrID : _territoriesOwned) {
            const auto reward = level.TerritoryReward.find(terrID);
            income.TerritoryRates.push_back(reward == level.TerritoryReward.end() ? 0 : reward->second.MoneyPerSec);
        }
        for (const auto& [bonusID, bonus] : Map().Bonuses) {
            const auto reward = level.BonusReward.find(bonusID);
            if (reward != level.BonusReward.end() &&
                std::ranges::all_of(bonus.Territories, [&](TerritoryIDType t) { return Owns(t); })) {
                income.BonusRates.push_back(reward->second.MoneyPerSec);
            }
        }
        _income = std::move(income);
    }
    return *_income;
}

void KelvSessionPlayer::AwardIncome(const std::vector<double>& rates, std::optional<Awards>& awards, double multiplier,
                                    double numSeconds, KelvMoneySource source) {
    if (rates.empty()) {
        return;
    }
    const double tick = Stats.Tick;
    if (!awards || awards->Multiplier != multiplier || awards->Seconds != numSeconds || awards->Tick != tick ||
        awards->PerSecondBefore != Stats.MoneyPerSecond) {
        Awards made{
            .Multiplier = multiplier, .Seconds = numSeconds, .Tick = tick, .PerSecondBefore = Stats.MoneyPerSecond};
        std::vector<double> amounts;
        amounts.reserve(rates.size());
        double perSecond = Stats.MoneyPerSecond;
        for (const double rate : rates) {
            const double award = (rate < 0 ? rate : rate * multiplier) * numSeconds;
            amounts.push_back(award);
            made.AnyNegative |= std::signbit(award);
            perSecond += award / tick;
        }
        made.PerSecondAfter = perSecond;
        made.Amounts = RepeatedSum(std::move(amounts));
        awards = std::move(made);
    }
    // The same sums in the same order. Without a negative award the money cannot fall to 0 or below it, so that it
    // need not be held at 0, and the awards add to it as a whole (`RepeatedSum`).
    double& earnedSoFar = MoneySources[source];
    double money = Money;
    double earned = earnedSoFar;
    if (awards->AnyNegative) {
        for (const double award : awards->Amounts.Amounts()) {
            const double sum = money + award;
            money = sum <= 0 ? 0 : sum;
            earned += award;
        }
    } else {
        money = awards->Amounts.AddTo(money);
        earned = awards->Amounts.AddTo(earned);
    }
    Money = money;
    Stats.MoneyPerSecond = awards->PerSecondAfter;
    earnedSoFar = earned;
}

[[gnu::always_inline]] inline void KelvSessionPlayer::TickMine(KelvAssetMine& mine, double numSeconds,
                                                               const MinesStep& step) {
    const double levelRate = KelvAssetMine::ResourcesPerSecForLevel(mine.MineLevel, 0, step.LevelRevision);
    const KelvAssetMine::Boosts boosts{.Supercharged = mine.SuperchargedUntil.has_value(),
                                       .Doubled = DoubledMineID == mine.ID,
                                       .AdWatch = OreBonusUntil ? std::optional(step.AdWatchModifier) : std::nullopt};
    std::size_t index = 0;
    for (const auto& [ore, share] : mine.Resources) {
        const double award = KelvAssetMine::Rate(levelRate, share, MineMultiplier(ore), boosts) * numSeconds;
        AwardResourcesAt(
            ore, award,
            index < mine._perSecond.size() ? mine._perSecond[index].Of(award, Stats.Tick) : award / Stats.Tick);
        ++index;
    }
    // The ad bonus, once ended by a mine, no longer counts for the mines after it.
    if (mine.SuperchargedUntil && *mine.SuperchargedUntil < step.Age) {
        mine.SuperchargedUntil.reset();
    }
    if (OreBonusUntil && *OreBonusUntil < step.Age) {
        OreBonusUntil.reset();
    }
}

void KelvSessionPlayer::TickInternal(double numSeconds, bool skipAutos, double secondsBehind) {
    Assert::Fatal(Money >= 0, "Money={}", Money);
    Assert::Fatal(Armies >= 0, "Armies={}", Armies);
    Stats.ResetStats(numSeconds);
    // The resources that the last step made and this one did not leave the table of rates as the step ends, even
    // when it ends by an exception.
    struct EndsStep {
        KelvStats& Stats;
        ~EndsStep() { Stats.EndStep(); }
    } const endsStep{Stats};

    // Each territory and bonus is awarded in turn, as `AwardMoney` would, with the multipliers that are the same
    // for all of them worked out once for the step.
    Income& income = CurrentIncome();
    const double territoryMultiplier = 1 + TechsValue(KelvTechType::MoneyFromTerritories) +
                                       _player->GetArtifactValue(KelvArtifactID::MoneyFromTerritories);
    const double bonusMultiplier = 1 + TechsValue(KelvTechType::MoneyFromBonuses) +
                                   _player->GetAdvancementValue(KelvAPType::MoneyFromBonuses) +
                                   _player->GetArtifactValue(KelvArtifactID::MoneyFromBonuses);
    AwardIncome(income.TerritoryRates, income.TerritoryAwards, territoryMultiplier, numSeconds,
                KelvMoneySource::Territories);
    AwardIncome(income.BonusRates, income.BonusAwards, bonusMultiplier, numSeconds, KelvMoneySource::Bonuses);
    {
        const double armyCamp = KelvAssetArmyCamp::Multiplier(*this);
        const double mineTech = 1 + TechsValue(KelvTechType::MineProduction);
        const double mineArtifact = _player->GetArtifactValue(KelvArtifactID::MineProduction);
        const KelvCraftFactors smelting = CraftFactorsNow(true);
        const KelvCraftFactors crafting = CraftFactorsNow(false);
        StepFactors& factors = _stepFactorsKept;
        factors.MineByOre.fill(std::nullopt);
        factors.CraftTicks.fill(std::nullopt);
        factors.ArmyCamp = armyCamp;
        factors.MineTech = mineTech;
        factors.MineArtifact = mineArtifact;
        factors.Smelting = smelting;
        factors.Crafting = crafting;
        _stepFactors = &factors;
    }
    // The assets sorted by kind, for the automatic behaviours after them and for the step itself, stay sorted while
    // the player holds the same assets in the same order.
    if (!AssetsStillSorted()) {
        SortAssetsByKind();
    }
    // The step walks the lists by kind, which stay as they are while it runs, whatever its hooks ask for.
    _assetsSorted = true;
    try {
        TickArmyCamps(numSeconds);
        const MinesStep mines{.LevelRevision = _session->Level().LevelRevision,
                              .Age = _session->Age,
                              .AdWatchModifier = OreBonusUntil ? _player->AdWatchModifier() : 0};
        for (const auto& [kind, asset] : _assetsTickedInTurn) {
            if (kind == KelvAssetKind::Mine) {
                TickMine(static_cast<KelvAssetMine&>(*asset), numSeconds, mines);
            } else {
                static_cast<KelvAssetSmelterOrCrafter*>(asset)->Tick(*this, numSeconds);
            }
        }
        // The hospitals and mortars wait out timers of their own, which nothing else in a step reads, and most of
        // them have none running: a step passes over those, as their own steps would do.
        for (KelvAsset* const asset : _assetsByKind[static_cast<std::size_t>(KelvAssetKind::Hospital)]) {
            if (auto& hospital = static_cast<KelvAssetHospital&>(*asset); !(hospital.TicksLeftInUpgrade <= 0)) {
                hospital.Tick(*this, numSeconds);
            }
        }
        for (KelvAsset* const asset : _assetsByKind[static_cast<std::size_t>(KelvAssetKind::Mortar)]) {
            if (auto& mortar = static_cast<KelvAssetMortar&>(*asset); !(mortar.TicksRemainingToLoad <= 0)) {
                mortar.Tick(*this, numSeconds);
            }
        }
    } catch (...) {
        _stepFactors = nullptr;
        _assetsSorted = false;
        throw;
    }
    _stepFactors = nullptr;
    _assetsSorted = false;
    TickSuperCamp(numSeconds);
    if (skipAutos) {
        return;
    }
    RunAutosOverSortedAssets();
    DoAutoBuyFromMarket(AutoValue(KelvAPType::AutoBuyFromMarket));
    DoAutoBuyMercenaries(AutoValue(KelvAPType::AutoBuyMercenaries));
    DoAutoMortars(AutoValue(KelvAPType::AutoMortars));
    DoAutoDig(AutoValue(KelvAPType::AutoDig), secondsBehind);
    DoAutoConquerAdvanced(AutoValue(KelvAPType::AutoConquerAdvanced));
}

void KelvSessionPlayer::RunAutosOverSortedAssets() {
    // The assets were sorted as they ticked, and stay so until one is gained, which only conquering does. Between
    // the smelters and the upgrades none is gained or lost, and the upgrades buy no tech, so that the upgrades share
    // one set of price factors too.
    _assetsSorted = true;
    try {
        DoAutoDraft(AutoValue(KelvAPType::AutoDraft));
        DoAutoConquer(AutoValue(KelvAPType::AutoConquer));
        if (!_assetsSorted) {
            SortAssetsByKind();
            _assetsSorted = true;
        }
        DoAutoSmelt(AutoValue(KelvAPType::AutoSmelt));
        DoAutoBuyTechs(AutoValue(KelvAPType::AutoBuyTechs));
        DoAutoSell(AutoValue(KelvAPType::AutoSell));
        _upgradeFactors = UpgradeFactorsNow();
        DoAutoUpgradeHospitals(AutoValue(KelvAPType::AutoUpgradeHospitals));
        DoAutoUpgradeArmyCamps(AutoValue(KelvAPType::AutoUpgradeArmyCamps));
        DoAutoUpgradeMines(AutoValue(KelvAPType::AutoUpgradeMines));
    } catch (...) {
        _assetsSorted = false;
        _upgradeFactors.reset();
        throw;
    }
    _assetsSorted = false;
    _upgradeFactors.reset();
}

void KelvSessionPlayer::SortAssetsByKind() {
    for (std::vector<KelvAsset*>& list : _assetsByKind) {
        list.clear();
    }
    _assetsSortedFrom.clear();
    _assetsTickedInTurn.clear();
    for (const auto& [id, asset] : AssetsOwned) {
        const KelvAssetKind kind = asset->Kind();
        _assetsByKind.at(static_cast<std::size_t>(kind)).push_back(asset.get());
        _assetsSortedFrom.push_back(asset);
        if (kind == KelvAssetKind::Mine || kind == KelvAssetKind::SmelterOrCrafter) {
            _assetsTickedInTurn.emplace_back(kind, asset.get());
        }
    }
}

bool KelvSessionPlayer::AssetsStillSorted() const {
    if (_assetsSortedFrom.size() != AssetsOwned.size()) {
        return false;
    }
    const std::shared_ptr<KelvAsset>* sortedFrom = _assetsSortedFrom.data();
    for (const auto& [id, asset] : AssetsOwned) {
        if (*sortedFrom++ != asset) {
            return false;
        }
    }
    return true;
}

void KelvSessionPlayer::TickArmyCamps(double numSeconds) {
    const std::vector<KelvAsset*>& camps = _assetsByKind[static_cast<std::size_t>(KelvAssetKind::ArmyCamp)];
    if (camps.empty()) {
        return;
    }
    // Each camp awards its armies as `AwardArmies` would, in the same order, and then ends the boosts that have
    // run out: the ad bonus, once ended by a camp, no longer counts for the camps after it.
    const std::optional<int> revision = _session->LevelRevision;
    const double multiplier = ArmyCampMultiplier();
    const double age = _session->Age;
    const double tick = Stats.Tick;
    const double adWatchModifier = ArmyCampProductionUntil ? _player->AdWatchModifier() : 0;
    double& madeSoFar = EntryOf(ArmySources, _armySourceHints, KelvArmySource::ArmyCamp);
    double armies = Armies;
    double perSecond = Stats.ArmiesPerSecond;
    double made = madeSoFar;
    for (KelvAsset* const asset : camps) {
        auto& camp = static_cast<KelvAssetArmyCamp&>(*asset);
        const double award =
            camp.RateWith(KelvAssetArmyCamp::ArmiesPerSecondForLevel(camp.CampLevel, camp.BaseLevel, revision),
                          multiplier, ArmyCampProductionUntil ? std::optional(adWatchModifier) : std::nullopt) *
            numSeconds;
        armies += award;
        perSecond += camp._perSecond.Of(award, tick);
        made += award;
        if (camp.SuperchargedUntil && *camp.SuperchargedUntil < age) {
            camp.SuperchargedUntil.reset();
        }
        if (ArmyCampProductionUntil && *ArmyCampProductionUntil < age) {
            ArmyCampProductionUntil.reset();
        }
    }
    Armies = armies;
    Stats.ArmiesPerSecond = perSecond;
    madeSoFar = made;
}

const std::vector<KelvAsset*>& KelvSessionPlayer::AssetsOfKind(KelvAssetKind kind) {
    if (!_assetsSorted) {
        SortAssetsByKind();
    }
    return _assetsByKind.at(static_cast<std::size_t>(kind));
}

KelvUpgradeFactors KelvSessionPlayer::UpgradeFactors() const {
    return _upgradeFactors ? *_upgradeFactors : UpgradeFactorsNow();
}

KelvUpgradeFactors KelvSessionPlayer::UpgradeFactorsNow() const {
    return {.ArmyCamp = KelvAssetArmyCamp::CostToUpgradeMultiplier(*this),
            .MineTech = 1 - TechsValue(KelvTechType::MineUpgradeCost),
            .MineAdvancement = 1 - _player->GetAdvancementValue(KelvAPType::MineUpgradeDiscount),
            .MineArtifact = 1 - _player->GetArtifactValue(KelvArtifactID::MineUpgradeDiscount),
            .HospitalTech = 1 - TechsValue(KelvTechType::HospitalUpgradeCost),
            .HospitalArtifact = 1 - _player->GetArtifactValue(KelvArtifactID::HospitalUpgradeDiscount)};
}

double KelvSessionPlayer::ArmyCampMultiplierNow() const {
    return KelvAssetArmyCamp::Multiplier(*this);
}

double KelvSessionPlayer::MineMultiplierKept(KelvResourceType ore) const {
    const int number = static_cast<int>(ore);
    if (!_stepFactors || number < 1 || number > KelvResource::OreCount) {
        return MineMultiplierNow(ore);
    }
    std::optional<double>& kept = _stepFactors->MineByOre[static_cast<std::size_t>(number)];
    if (!kept) {
        kept = MineMultiplierNow(ore);
    }
    return *kept;
}

double KelvSessionPlayer::MineMultiplierNow(KelvResourceType ore) const {
    const double tech = _stepFactors ? _stepFactors->MineTech : 1 + TechsValue(KelvTechType::MineProduction);
    const double artifact =
        _stepFactors ? _stepFactors->MineArtifact : _player->GetArtifactValue(KelvArtifactID::MineProduction);
    const bool levelReward =
        KelvResource::IsOre(ore) && _player->RewardsEarned.contains(KelvLevelInfo::LevelOreRewardString(ore));
    return tech + _player->GetValueResource(ore) + artifact +
           (levelReward ? KelvLevelInfo::LevelOreRewardMultiplier : 0);
}

double KelvSessionPlayer::CraftTicksKept(bool smelted, bool bonus, double numSeconds) const {
    const double ticks =
        numSeconds / KelvRecipe::TicksModifier(CraftFactors(smelted), false, bonus ? _player->AdWatchModifier() : 0);
    if (_stepFactors) {
        _stepFactors->CraftTicks.at((smelted ? 2U : 0U) + (bonus ? 1U : 0U)).emplace(numSeconds, ticks);
    }
    return ticks;
}

KelvCraftFactors KelvSessionPlayer::CraftFactorsNow(bool smelted) const {
    KelvCraftFactors factors{
        .SpeedTech = TechsValue(smelted ? KelvTechType::SmelterSpeed : KelvTechType::CrafterSpeed),
        .SpeedArtifact = _player->GetArtifactValue(smelted ? KelvArtifactID::SmelterSpeedIncreased
                                                           : KelvArtifactID::CrafterSpeedIncreasedBy),
        .SpeedAdvancement = _player->GetAdvancementValue(smelted ? KelvAPType::SmelterSpeed : KelvAPType::CrafterSpeed),
        .IngredientsKept =
            (1 - TechsValue(smelted ? KelvTechType::SmelterIngredents : KelvTechType::CrafterIngredents)) *
            (1 - _player->GetArtifactValue(smelted ? KelvArtifactID::SmelterIngredientsReduced
                                                   : KelvArtifactID::CrafterIngredientsReducedBy)),
        .DoubleChance = TechsValue(smelted ? KelvTechType::SmeltDouble : KelvTechType::CraftDouble)};
    if (const double a = _player->GetArtifactValue(smelted ? KelvArtifactID::SmeltDouble : KelvArtifactID::CraftDouble);
        a > 0) {
        factors.DoubleChance = 1 - (1 - a) * (1 - factors.DoubleChance);
    }
    return factors;
}

double KelvSessionPlayer::ActualTerritoryMoneyPerSec(TerritoryIDType terrID) const {
    const auto reward = Level().TerritoryReward.find(terrID);
    if (reward == Level().TerritoryReward.end()) {
        return 0;
    }
    const double m = reward->second.MoneyPerSec;
    if (m < 0) {
        return m;
    }
    return m * (1 + TechsValue(KelvTechType::MoneyFromTerritories) +
                _player->GetArtifactValue(KelvArtifactID::MoneyFromTerritories));
}

double KelvSessionPlayer::ActualBonusMoneyPerSec(BonusIDType bonusID) const {
    const auto reward = Level().BonusReward.find(bonusID);
    if (reward == Level().BonusReward.end()) {
        return 0;
    }
    const double m = reward->second.MoneyPerSec;
    if (m < 0) {
        return m;
    }
    return m * (1 + TechsValue(KelvTechType::MoneyFromBonuses) +
                _player->GetAdvancementValue(KelvAPType::MoneyFromBonuses) +
                _player->GetArtifactValue(KelvArtifactID::MoneyFromBonuses));
}

void KelvSessionPlayer::AwardMoney(double money, KelvMoneySource source) {
    const double sum = Money + money;
    Money = sum <= 0 ? 0 : sum;
    if (source == KelvMoneySource::Territories || source == KelvMoneySource::Bonuses) {
        Stats.MoneyPerSecond += money / Stats.Tick;
    }
    MoneySources[source] += money;
}

template <class Key, std::size_t N>
double& KelvSessionPlayer::EntryAdded(Dictionary<Key, double>& table, EntryHints<N>& hints, Key key) {
    // Not yet in the table, or moved by an erase: looked up, and added at the end if missing.
    double& value = table[key];
    hints[static_cast<std::uint32_t>(key) & (N - 1)] = static_cast<std::uint32_t>(table.find(key) - table.begin());
    return value;
}
// The awards of resources and armies, inlined wherever they are made, reach it from other files.
template double& KelvSessionPlayer::EntryAdded(Dictionary<KelvResourceType, double>&, EntryHints<256>&,
                                               KelvResourceType);
template double& KelvSessionPlayer::EntryAdded(Dictionary<KelvArmySource, double>&, EntryHints<8>&, KelvArmySource);

double KelvSessionPlayer::ResourceFound(KelvResourceType type) {
    const auto found = Resources.find(type);
    if (found == Resources.end()) {
        return 0;
    }
    _resourceHints[static_cast<std::uint32_t>(type) & (_resourceHints.size() - 1)] =
        static_cast<std::uint32_t>(found - Resources.begin());
    return found->second;
}

const KelvRecipe* KelvSessionPlayer::RecipeFound(KelvResourceType product) {
    const auto found = Recipes.find(product);
    if (found == Recipes.end()) {
        return nullptr;
    }
    _recipeHints[static_cast<std::uint32_t>(product) & (_recipeHints.size() - 1)] =
        static_cast<std::uint32_t>(found - Recipes.begin());
    return found->second.get();
}

void KelvSessionPlayer::ConsumeMoney(double amount, KelvMoneyDestination destination) {
    Assert::Fatal(amount > 0, "ConsumeMoney negative");
    Assert::Fatal(amount <= Money, "Money about to go negative");
    Money -= amount;
    Stats.MoneySpentOn[destination] += amount;
}

double KelvSessionPlayer::TechsValueFound(KelvTechType type) const {
    const auto number = static_cast<std::size_t>(type);
    const std::uint32_t bit = number < kTechKinds ? 1U << number : 0;
    const auto found = Techs.find(type);
    const double value = found == Techs.end() ? 0 : found->second.Value(type);
    if (bit != 0) {
        _techValues[number] = value;
        _techValuesKept |= bit;
    }
    return value;
}

void KelvSessionPlayer::TickSuperCamp(double numSeconds) {
    if (SupercampLevel > 0) {
        AwardArmies(SuperCampArmiesPerSecond(SupercampLevel) * numSeconds, KelvArmySource::SuperCamp);
    }
}

double KelvSessionPlayer::SuperCampArmiesPerSecond(int level) const {
    return Level().SupercampData.value().at(static_cast<std::size_t>(level - 1)).second *
           KelvAssetArmyCamp::Multiplier(*this) * (_player->Supercamp10() ? 1.1 : 1.0);
}

void KelvSessionPlayer::MoneyFromTerritoriesModifiers(const ModifierAdd& add) const {
    TechModifiers(KelvTechType::MoneyFromTerritories, add);
    _player->ArtifactModifier(KelvArtifactID::MoneyFromTerritories, add);
}

void KelvSessionPlayer::MoneyFromBonusesModifiers(const ModifierAdd& add) const {
    _player->AdvancementModifier(KelvAPType::MoneyFromBonuses, add);
    TechModifiers(KelvTechType::MoneyFromBonuses, add);
    _player->ArtifactModifier(KelvArtifactID::MoneyFromBonuses, add);
}

void KelvSessionPlayer::StartsWithTechModifiers(const ModifierAdd& add) const {
    _player->AdvancementModifier(KelvAPType::StartWithTech, add);
}

void KelvSessionPlayer::SupercampModifiers(const ModifierAdd& add) const {
    if (_player->Supercamp10()) {
        add("Hardened Level Reward", 0.1);
    }
}

void KelvSessionPlayer::TechModifiers(KelvTechType type, const ModifierAdd& add) const {
    const auto found = Techs.find(type);
    if (found == Techs.end()) {
        return;
    }
    for (const auto& [id, tech] : found->second.List) {
        add("Tech: " + tech->Name, tech->Value);
    }
}

void KelvSessionPlayer::HealthCheck(std::string& sb, int level) const {
    const auto line = [&](const std::string& text) {
        sb += text;
        sb += '\n';
    };
    const KelvLevel& lvl = Level();

    HashSet<std::string> assets;
    for (const auto& [id, asset] : AssetsOwned) {
        assets.insert(id);
    }
    for (const auto& [location, asset] : lvl.AllAssetsWithLocations()) {
        if (OwnsLocation(location)) {
            if (!assets.erase(asset->ID)) {
                line(fmt::format("We conquered {} but we don't own asset {} or it was duplicate", location, asset->ID));
            }
        } else if (AssetsOwned.contains(asset->ID)) {
            line(fmt::format("We never conquered {} but we own asset {}", location, asset->ID));
        }
    }
    if (!assets.empty()) {
        line("We have mystery assets: " +
             SharedUtility::JoinStrings(std::vector<std::string>(assets.begin(), assets.end()), ", "));
    }

    // A recipe is learnt by whoever takes its place first and is not handed on: where places change hands, as in a
    // challenge, a place and its recipe may have different owners.
    if (_session->Players.size() == 1) {
        HashSet<KelvResourceType> recipes;
        for (const auto& [product, recipe] : Recipes) {
            recipes.insert(product);
        }
        for (const auto& [location, recipe] : lvl.AllRecipesWithLocations()) {
            const std::string& name = KelvResource::Get(recipe->Produces).MemberName;
            if (OwnsLocation(location)) {
                if (!recipes.erase(recipe->Produces)) {
                    line(fmt::format("We conquered {} but we don't own recipe {} or it's duplicate", location, name));
                }
            } else if (Recipes.contains(recipe->Produces)) {
                line(fmt::format("We never conquered {} but we own recipe {}", location, name));
            }
        }
        if (!recipes.empty()) {
            std::vector<std::string> names;
            for (const KelvResourceType type : recipes) {
                names.push_back(KelvResource::Get(type).MemberName);
            }
            line("We have mystery recipes: " + SharedUtility::JoinStrings(names, ", "));
        }
    }

    std::vector<std::string> ownedIDs;
    HashSet<int> owned;
    bool duplicates = false;
    for (const auto& [type, list] : Techs) {
        for (const auto& [id, tech] : list.List) {
            ownedIDs.push_back(std::to_string(id));
            duplicates |= !owned.insert(id).second;
        }
    }
    if (duplicates) {
        line("Duplicate tech IDs: " + SharedUtility::JoinStrings(ownedIDs, ","));
    }
    std::vector<std::string> levelTechs;
    for (const auto& [key, tech] : lvl.Techs) {
        levelTechs.push_back(fmt::format("{}={}", key, tech->ID));
        if (level <= 1) {
            Assert::Fatal(KelvTechTemplate::TryGetByName(tech->Name) != nullptr,
                          "No template found named " + tech->Name);
        }
        if (OwnsTech(*tech)) {
            if (!owned.erase(tech->ID)) {
                line("Tech owned but not in list, possibly duplicate. " + tech->ToString());
            }
            if (!tech->MeetsPrereqs(*this)) {
                line("We own tech but we don't meet its prereqs: " + tech->ToString());
            }
        }
    }
    if (!owned.empty()) {
        std::vector<std::string> left;
        for (const int id : owned) {
            left.push_back(std::to_string(id));
        }
        line("Mystery techs: " + SharedUtility::JoinStrings(left, ",") + " LevelTechs=" +
             SharedUtility::JoinStrings(levelTechs, ",") + " OurTechs=" + SharedUtility::JoinStrings(ownedIDs, ","));
    }

    for (const TerritoryIDType terrID : _territoriesOwned) {
        if (!Map().Territories.contains(terrID)) {
            line(fmt::format("Invalid territory {}", terrID.GetValue()));
        }
    }
}

std::string KelvSessionPlayer::ToString() const {
    std::vector<std::string> resources;
    for (const auto& [type, amount] : Resources) {
        resources.push_back(KelvResource::Get(type).MemberName + "=" + ZkUtility::FormatFloat(amount, 0));
    }
    std::vector<std::string> assets;
    for (const auto& [id, asset] : AssetsOwned) {
        assets.push_back(asset->ToString());
    }
    return fmt::format("Terrs={}/{} Money={} perSec={} Armies={} perSec={} Resources={} Assets={}",
                       _territoriesOwned.size(), Map().Territories.size(), ZkUtility::FormatFloat(Money, 0),
                       ZkUtility::FormatFloat(Stats.MoneyPerSecond, 1), ZkUtility::FormatFloat(Armies, 0),
                       ZkUtility::FormatFloat(Stats.ArmiesPerSecond, 1), SharedUtility::JoinStrings(resources, ","),
                       SharedUtility::JoinStrings(assets, ", "));
}

double KelvSessionPlayer::AutoValue(KelvAPType type) const {
    return _player->GetAdvancementValue(type);
}

}  // namespace quorvel
