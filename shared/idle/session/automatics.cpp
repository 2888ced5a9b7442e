#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/autoplay/auto_conquer_tune_weights.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

// The thirteen automatic behaviours that advancements unlock. Each runs once at the end of every step, given the
// value of its advancement; 0 means the advancement is not bought.

namespace quorvel {
namespace {

std::string Formatted(double number) {
    return LargeNumberFormatter::FormatNumber(number, false, 2, 0, false);
}

/// Neutral territories and those of other players, each group in its own order.
template <class Less>
void SortOthersFirst(std::vector<TerritoryIDType>& territories, const KelvSession& session, const Less& less) {
    const auto heldByOther = [&](TerritoryIDType t) {
        return std::ranges::any_of(session.Players, [&](const auto& entry) { return entry.second->Owns(t); });
    };
    std::ranges::stable_sort(territories, [&](TerritoryIDType a, TerritoryIDType b) {
        const bool ownedA = heldByOther(a);
        const bool ownedB = heldByOther(b);
        if (ownedA != ownedB) {
            return ownedA;
        }
        return less(a, b, ownedA);
    });
}

}  // namespace

bool KelvSessionPlayer::AutoGate(bool switchOn) const {
    return _session->ChallengeLevelID.has_value() || switchOn;
}

bool KelvSessionPlayer::OpponentMayTake(TerritoryIDType terrID) const {
    if (PlayerID == KelvSession::LocalPlayerID) {
        return true;
    }
    return std::ranges::none_of(_session->Players, [&](const auto& entry) {
        return entry.first != KelvSession::LocalPlayerID && entry.second.get() != this && entry.second->Owns(terrID);
    });
}

void KelvSessionPlayer::AutoFired(KelvAPType type, const std::string& message) {
    if (_session->AutoFiredOpt) {
        _session->AutoFiredOpt(PlayerID, type, message);
    }
}

const std::vector<TerritoryIDType>& KelvSessionPlayer::Frontier() {
    if (!_frontier) {
        std::vector<TerritoryIDType> frontier;
        for (const auto& [terrID, details] : Map().Territories) {
            if (CanConquer(terrID, true)) {
                frontier.push_back(terrID);
            }
        }
        _frontier = std::move(frontier);
    }
    return *_frontier;
}

void KelvSessionPlayer::DoAutoDraft(double v) {
    if (v == 0 || !DraftAvailableAt() || _session->Age - AgeLastDrafted < v * 3600) {
        return;
    }
    const double drafted = Draft(true);
    AutoFired(KelvAPType::AutoDraft, "Auto-drafted " + Formatted(drafted) + " armies");
}

void KelvSessionPlayer::DoAutoConquer(double v) {
    if (v == 0 || !AutoGate(_player->AutoConquer)) {
        return;
    }
    if (_player->AutoConquerAdvanced && _player->GetAdvancementValue(KelvAPType::AutoConquerAdvanced) > 0) {
        return;
    }
    if (OwnsWholeMap()) {
        return;
    }
    double budget = Armies;
    std::vector<TerritoryIDType> candidates;
    for (const TerritoryIDType terrID : Frontier()) {
        if (CanConquer(terrID, false) && OpponentMayTake(terrID)) {
            candidates.push_back(terrID);
        }
    }
    SortOthersFirst(candidates, *_session, [&](TerritoryIDType a, TerritoryIDType b, bool owned) {
        const double costA = _session->ActualTerritoryCost(a);
        const double costB = _session->ActualTerritoryCost(b);
        return owned ? costA < costB : costA > costB;
    });
    int conquered = 0;
    for (const TerritoryIDType terrID : candidates) {
        if (!CanConquer(terrID, false) || _session->ActualTerritoryCost(terrID) > budget * v) {
            continue;
        }
        ConquerTerritory(terrID, true, 0);
        AutoFired(KelvAPType::AutoConquer, "Auto-conquered " + Map().Territory(terrID).Name);
        budget = Armies;
        if (++conquered == MaxAutoConquerPerTick) {
            return;
        }
    }
}

void KelvSessionPlayer::DoAutoSmelt(double v) {
    if (v == 0 || !AutoGate(_player->AutoSmelt)) {
        return;
    }
    const double cutoff = _session->Age - v * 60;
    Dictionary<KelvResourceType, double> reserved;
    std::vector<KelvAssetSmelterOrCrafter*> assets;
    for (KelvAsset* asset : AssetsOfKind(KelvAssetKind::SmelterOrCrafter)) {
        auto* sc = static_cast<KelvAssetSmelterOrCrafter*>(asset);
        if (!sc->Producing || (sc->TicksSmelted == 0 && sc->AgeWhenFirstRanOutOfResources &&
                               *sc->AgeWhenFirstRanOutOfResources <= cutoff)) {
            assets.push_back(sc);
        }
    }
    for (KelvAssetSmelterOrCrafter* asset : assets) {
        const KelvRecipe* best = nullptr;
        Dictionary<KelvResourceType, double> bestNeeds;
        for (const auto& [product, recipe] : Recipes) {
            if (recipe->IsSmelted != asset->IsSmelter) {
                continue;
            }
            Dictionary<KelvResourceType, double> needs = recipe->ActualRequires(*this);
            const bool affordable = std::ranges::all_of(needs, [&](const auto& need) {
                return need.second <= SharedUtility::ValueOrZero(Resources, need.first) -
                                          SharedUtility::ValueOrZero(reserved, need.first);
            });
            if (affordable &&
                (!best || Level().BaseSellPrice(recipe->Produces) > Level().BaseSellPrice(best->Produces))) {
                best = recipe.get();
                bestNeeds = std::move(needs);
            }
        }
        if (!best || asset->Producing == best->Produces) {
            continue;
        }
        asset->SetRecipe(*this, best);
        for (const auto& [type, amount] : bestNeeds) {
            reserved[type] += amount;
        }
        AutoFired(KelvAPType::AutoSmelt, std::string("Auto-changed ") + (asset->IsSmelter ? "smelter" : "crafter") +
                                             " to " + KelvResource::Get(best->Produces).Name);
    }
}

void KelvSessionPlayer::DoAutoBuyTechs(double v) {
    if (v == 0 || !AutoGate(_player->AutoBuyTechs)) {
        return;
    }
    // Those that may be bought are picked before any is bought. This runs at every step, so the list is kept until
    // a tech is bought, and the costs are weighed as they are worked out.
    std::vector<const std::shared_ptr<const KelvTech>*>& candidates = _techCandidates;
    if (_techCandidatesFrom != &Level()) {
        candidates.clear();
        for (const auto& [id, tech] : Level().Techs) {
            if (!OwnsTech(*tech) && tech->MeetsPrereqs(*this)) {
                candidates.push_back(&tech);
            }
        }
        _techCandidatesFrom = &Level();
    }
    // The share of what is held that a tech may cost: an advancement of more than the whole would buy what cannot
    // be paid for.
    const double share = std::min(v, 1.0);
    for (const std::shared_ptr<const KelvTech>* const candidate : candidates) {
        const std::shared_ptr<const KelvTech>& tech = *candidate;
        const double multiplier = KelvTech::CostMultiplier(*this);
        const bool cheap = std::ranges::all_of(tech->Cost, [&](const auto& entry) {
            return KelvTech::ActualAmount(entry.second, multiplier) <= ResourceHeld(entry.first) * share;
        });
        if (cheap) {
            PurchaseTech(tech, false);
            AutoFired(KelvAPType::AutoBuyTechs, "Auto-bought tech \"" + tech->Name + "\"");
        }
    }
}

void KelvSessionPlayer::DoAutoSell(double v) {
    if (v == 0 || !AutoGate(_player->AutoSell) || (_session->Age - AutoSellLastRanAt) / 60 < v) {
        return;
    }
    AutoSellLastRanAt = _session->Age;
    std::vector<std::shared_ptr<const KelvTech>> pending;
    for (const auto& [id, tech] : Level().Techs) {
        if (!OwnsTech(*tech) && tech->MeetsPrereqs(*this)) {
            pending.push_back(tech);
        }
    }
    Dictionary<bool, int> assetsOfKind;  // by IsSmelter
    for (const auto& [id, asset] : AssetsOwned) {
        if (asset->Kind() == KelvAssetKind::SmelterOrCrafter) {
            assetsOfKind[static_cast<KelvAssetSmelterOrCrafter*>(asset.get())->IsSmelter] += 1;
        }
    }
    std::vector<std::string> sold;
    const Dictionary<KelvResourceType, double> held = Resources;
    for (const auto& [res, amount] : held) {
        if (amount < 1) {
            continue;
        }
        double reserve = 0;
        for (const auto& [product, recipe] : Recipes) {
            if (recipe->Requires.contains(res)) {
                reserve += SharedUtility::ValueOrZero(recipe->ActualRequires(*this), res) *
                           SharedUtility::ValueOrZero(assetsOfKind, recipe->IsSmelted);
            }
        }
        for (const auto& tech : pending) {
            reserve += SharedUtility::ValueOrZero(tech->ActualCost(*this), res);
        }
        if (amount - reserve > 0) {
            SellResource(res, amount - reserve);
            sold.push_back(KelvResource::Get(res).Name);
        }
    }
    if (!sold.empty()) {
        AutoFired(KelvAPType::AutoSell, "Auto-sold excess " + SharedUtility::AppendInEnglish(sold, "and"));
    }
}

bool KelvSessionPlayer::StillHolds(const CheapestUpgrade& cheapest, const KelvUpgradeFactors& factors,
                                   KelvAssetKind kind, const std::vector<KelvAsset*>& assets) {
    if (cheapest.Factors != factors || cheapest.Assets.size() != assets.size()) {
        return false;
    }
    // Asked at every step: the levels of mines and camps are read where they are kept rather than by a call, and
    // both lists are walked directly, their sizes being the same.
    const auto levelsStay = [&](const auto& levelOf) {
        const std::pair<const KelvAsset*, int>* kept = cheapest.Assets.data();
        for (const KelvAsset* const asset : assets) {
            if (kept->first != asset || kept->second != levelOf(asset)) {
                return false;
            }
            ++kept;
        }
        return true;
    };
    switch (kind) {
        case KelvAssetKind::Mine:
            return levelsStay([](const KelvAsset* a) { return static_cast<const KelvAssetMine*>(a)->MineLevel; });
        case KelvAssetKind::ArmyCamp:
            return levelsStay([](const KelvAsset* a) { return static_cast<const KelvAssetArmyCamp*>(a)->CampLevel; });
        default: return levelsStay([](const KelvAsset* a) { return a->Level(); });
    }
}

void KelvSessionPlayer::AutoUpgrade(double v, bool switchOn, KelvAssetKind kind, KelvAPType type,
                                    std::string_view messagePrefix) {
    if (v == 0 || !AutoGate(switchOn)) {
        return;
    }
    double budget = Money;
    const std::vector<KelvAsset*>& assets = AssetsOfKind(kind);
    // A hospital also waits out its upgrade, so that which of them may be upgraded changes with time alone.
    const bool hospitals = kind == KelvAssetKind::Hospital;
    std::optional<CheapestUpgrade>& cheapest = _cheapestUpgrade.at(static_cast<std::size_t>(kind));
    const KelvUpgradeFactors factors = UpgradeFactors();
    if (!hospitals && cheapest && StillHolds(*cheapest, factors, kind, assets) &&
        !(Money >= cheapest->Cost && budget * v >= cheapest->Cost)) {
        return;
    }
    double lowest = std::numeric_limits<double>::infinity();
    bool bought = false;
    for (KelvAsset* asset : assets) {
        if (hospitals && static_cast<const KelvAssetHospital*>(asset)->TicksLeftInUpgrade != 0) {
            continue;
        }
        const std::optional<double> cost = asset->CostToUpgrade(*this);
        if (cost) {
            lowest = std::min(lowest, *cost);
        }
        if (cost && Money >= *cost && budget * v >= *cost) {
            asset->PurchaseUpgrade(*this, 0);
            budget = Money;
            bought = true;
            AutoFired(type, std::string(messagePrefix) + asset->ID);
        }
    }
    if (hospitals || bought) {
        cheapest.reset();
        return;
    }
    CheapestUpgrade made{.Factors = factors, .Assets = {}, .Cost = lowest};
    made.Assets.reserve(assets.size());
    for (const KelvAsset* asset : assets) {
        made.Assets.emplace_back(asset, asset->Level());
    }
    cheapest = std::move(made);
}

void KelvSessionPlayer::DoAutoUpgradeHospitals(double v) {
    AutoUpgrade(v, _player->AutoUpgradeHospitals, KelvAssetKind::Hospital, KelvAPType::AutoUpgradeHospitals,
                "Auto-upgraded ");
}

void KelvSessionPlayer::DoAutoUpgradeArmyCamps(double v) {
    AutoUpgrade(v, _player->AutoUpgradeArmyCamps, KelvAssetKind::ArmyCamp, KelvAPType::AutoUpgradeArmyCamps,
                "Auto-upgraded army camp ");
}

void KelvSessionPlayer::DoAutoUpgradeMines(double v) {
    AutoUpgrade(v, _player->AutoUpgradeMines, KelvAssetKind::Mine, KelvAPType::AutoUpgradeMines, "Auto-upgraded mine ");
}

void KelvSessionPlayer::DoAutoBuyFromMarket(double v) {
    if (v == 0 || !AutoGate(_player->AutoBuyFromMarket) || (_session->Age - AutoMarketBuy) / 60 < v) {
        return;
    }
    AutoMarketBuy = _session->Age;
    std::vector<std::shared_ptr<KelvAsset>> markets;
    for (const auto& [id, asset] : AssetsOwned) {
        if (asset->Kind() == KelvAssetKind::Market) {
            markets.push_back(asset);
        }
    }
    for (const auto& market : markets) {
        TryAutoBuyFromMarket(static_cast<KelvAssetMarket&>(*market));
    }
}

void KelvSessionPlayer::TryAutoBuyFromMarket(KelvAssetMarket& market) {
    const std::vector<KelvResourceType> offered = market.ResourceTypesAvailable();
    if (offered.empty()) {
        return;
    }
    KelvResourceType res = offered.front();
    for (const KelvResourceType candidate : offered) {
        if (SellMultiplier(candidate, false) > SellMultiplier(res, false)) {
            res = candidate;
        }
    }
    const double s = SellMultiplier(res, false);
    if (market.Multiplier >= s + 1) {
        return;
    }
    const double rise = market.Resources.at(res);
    const double affordable = market.MaxCanAfford(*_session, res, Money);
    const double quantity =
        rise == 0 ? affordable : std::min(std::floor((s + 1 - market.Multiplier) / rise), affordable);
    if (quantity < 1) {
        return;
    }
    // MaxCanAfford may give exactly what the money pays for, so equality is allowed here.
    Assert::Fatal(market.CostToPurchase(*_session, res, quantity) <= Money, "can't afford");
    market.PurchaseItem(*this, res, quantity);
    AutoFired(KelvAPType::AutoBuyFromMarket,
              "Auto-bought " + Formatted(quantity) + " " + KelvResource::Get(res).Name + " from market");
}

void KelvSessionPlayer::DoAutoBuyMercenaries(double v) {
    if (v == 0 || !AutoGate(_player->AutoBuyMercenaries) || (_session->Age - AutoMercenaryLastRanAt) / 60 < v) {
        return;
    }
    AutoMercenaryLastRanAt = _session->Age;
    std::vector<KelvAssetMercenaryCamp*> camps;
    for (const auto& [id, asset] : AssetsOwned) {
        if (asset->Kind() == KelvAssetKind::MercenaryCamp) {
            camps.push_back(static_cast<KelvAssetMercenaryCamp*>(asset.get()));
        }
    }
    std::ranges::stable_sort(camps, {}, &KelvAssetMercenaryCamp::CostPerArmy);
    for (KelvAssetMercenaryCamp* camp : camps) {
        const double n = std::min(camp->NumArmiesLeft, Money / camp->CostPerArmy);
        if (n > 0) {
            camp->PurchaseArmies(*this, n);
            AutoFired(KelvAPType::AutoBuyMercenaries, "Auto-bought " + Formatted(n) + " mercenaries");
        }
    }
}

void KelvSessionPlayer::DoAutoMortars(double v) {
    if (v == 0 || !AutoGate(_player->AutoMortars) || (_session->Age - AutoMortarLastRanAt) / 60 < v) {
        return;
    }
    AutoMortarLastRanAt = _session->Age;
    const auto mortars = [&] {
        std::vector<KelvAssetMortar*> list;
        for (const auto& [id, asset] : AssetsOwned) {
            if (asset->Kind() == KelvAssetKind::Mortar) {
                list.push_back(static_cast<KelvAssetMortar*>(asset.get()));
            }
        }
        return list;
    };
    for (;;) {
        KelvAssetMortar* toLoad = nullptr;
        for (KelvAssetMortar* mortar : mortars()) {
            if (mortar->ShotsRemaining() >= 1 && !mortar->IsLoaded && !mortar->IsLoading() &&
                mortar->CostToLoad() <= Money) {
                toLoad = mortar;
                break;
            }
        }
        if (!toLoad) {
            break;
        }
        toLoad->Load(*this);
    }
    for (KelvAssetMortar* mortar : mortars()) {
        if (!mortar->IsLoaded) {
            continue;
        }
        std::optional<TerritoryIDType> best;
        double bestScore = 0;
        for (const auto& [terrID, details] : Map().Territories) {
            if (Owns(terrID)) {
                continue;
            }
            const std::optional<double> odds = mortar->OddsToHitTerritory(*this, terrID);
            if (!odds) {
                continue;
            }
            const double score = _session->ActualTerritoryCost(terrID) * *odds;
            if (!best || score > bestScore) {
                best = terrID;
                bestScore = score;
            }
        }
        if (!best) {
            continue;
        }
        if (IsFogged(*best)) {
            return;
        }
        mortar->Fire(*this, *best);
        AutoFired(KelvAPType::AutoMortars, "Auto fired mortar");
    }
}

void KelvSessionPlayer::DoAutoDig(double v, double secondsBehind) {
    if (v == 0 || !AutoDigOpt || !_player->AutoDig || _session->ChallengeLevelID || _session->IsMultiPlayer()) {
        return;
    }
    if (_player->ActiveDigSiteOpt && !_player->ActiveDigSiteOpt->IsComplete()) {
        return;
    }
    const double budget = Money * v;
    const KelvDigSite* cheapest = nullptr;
    std::string location;
    for (const auto& [loc, reward] : Level().AllRewardsWithLocations()) {
        if (!reward->DigSite || reward->DigSite->Cost > budget || _session->DigsStarted.contains(loc) ||
            !OwnsLocation(loc)) {
            continue;
        }
        if (!cheapest || reward->DigSite->Cost < cheapest->Cost) {
            cheapest = &*reward->DigSite;
            location = loc;
        }
    }
    if (!cheapest) {
        return;
    }
    AutoDigOpt(*cheapest, location, secondsBehind);
    AutoFired(KelvAPType::AutoDig, "Auto-Dig started digging");
}

void KelvSessionPlayer::DoAutoConquerAdvanced(double v) {
    if (v == 0 || !AutoGate(_player->AutoConquerAdvanced)) {
        return;
    }
    if (OwnsWholeMap()) {
        return;
    }
    const AutoConquerTuneWeights& weights = AutoConquerTuneWeights::Shared();
    const double armiesNow = Armies;
    // Both passes below take only a territory whose cost is within the budget, so that without one there is
    // nothing to weigh. Most steps end here, before anything is gathered.
    bool any = false;
    double cheapest = std::numeric_limits<double>::infinity();
    for (const TerritoryIDType terrID : Frontier()) {
        if (OpponentMayTake(terrID)) {
            any = true;
            cheapest = std::min(cheapest, _session->ActualTerritoryCost(terrID));
        }
    }
    if (!any || armiesNow * v < cheapest) {
        return;
    }
    std::vector<TerritoryIDType> candidates;
    for (const TerritoryIDType terrID : Frontier()) {
        if (OpponentMayTake(terrID)) {
            candidates.push_back(terrID);
        }
    }
    Dictionary<TerritoryIDType, double> cost;
    std::vector<double> seconds;
    const double aps = std::max(1.0, Stats.ArmiesPerSecond);
    for (const TerritoryIDType terrID : candidates) {
        const double c = _session->ActualTerritoryCost(terrID);
        cost[terrID] = c;
        seconds.push_back(c / aps);
    }
    const double median = SharedUtility::MedianD(seconds);
    const auto applyReward = [&](double& w, const KelvReward* reward) {
        if (!reward) {
            return;
        }
        if (reward->Asset) {
            switch (reward->Asset->Kind()) {
                case KelvAssetKind::Mine: w *= weights.IsMine(); break;
                case KelvAssetKind::ArmyCamp: w *= weights.IsArmyCamp(); break;
                case KelvAssetKind::Market: w *= weights.IsMarket(); break;
                case KelvAssetKind::SmelterOrCrafter:
                    w *= static_cast<const KelvAssetSmelterOrCrafter&>(*reward->Asset).IsSmelter ? weights.IsSmelter()
                                                                                                 : weights.IsCrafter();
                    break;
                case KelvAssetKind::MercenaryCamp: w *= weights.IsMercCamp(); break;
                case KelvAssetKind::Hospital: w *= weights.IsHospital(); break;
                case KelvAssetKind::Mortar: w *= weights.IsMortar(); break;
            }
        }
        if (reward->Cache) {
            if (!reward->Cache->Resources.empty()) {
                w *= weights.IsResourceCache();
            }
            if (reward->Cache->Armies != 0) {
                w *= weights.IsArmyCache();
            }
            if (reward->Cache->Money != 0) {
                w *= weights.IsMoneyCache();
            }
        }
        if (reward->Recipe) {
            w *= weights.IsRecipe();
        }
        if (reward->MoneyPerSec > 0) {
            w *= reward->MoneyPerSec;
        }
    };
    const auto weight = [&](TerritoryIDType terrID) {
        double w = 1;
        if (OwnedNeighbours(terrID) > 1) {
            w *= weights.IsJointStrike();
        }
        w += weights.Cost() * (median / (cost.at(terrID) / aps));
        applyReward(w, Level().GetReward(KelvRewardLocation::FromTerritory(terrID)));
        for (const BonusIDType bonusID : Map().Territory(terrID).PartOfBonuses) {
            const KelvReward* bonusReward = Level().GetReward(KelvRewardLocation::FromBonus(bonusID));
            if (!bonusReward) {
                continue;
            }
            const double before = w;
            applyReward(w, bonusReward);
            const std::size_t size = Map().Bonuses.at(bonusID).Territories.size();
            Assert::Fatal(size > 0, "Assert failed");
            w = before + (w - before) / static_cast<double>(size);
        }
        return w;
    };
    Dictionary<TerritoryIDType, double> weightOf;
    for (const TerritoryIDType terrID : candidates) {
        weightOf[terrID] = weight(terrID);
    }
    SortOthersFirst(candidates, *_session,
                    [&](TerritoryIDType a, TerritoryIDType b, bool) { return weightOf.at(a) > weightOf.at(b); });

    int conquered = 0;
    double budget = armiesNow * v;
    const std::vector<TerritoryIDType> freePass = candidates;
    for (const TerritoryIDType terrID : freePass) {
        if (budget < cost.at(terrID)) {
            continue;
        }
        double c = cost.at(terrID);
        ReduceCostToConquer(terrID, c, false);
        if (c > 0) {
            continue;
        }
        ConquerTerritory(terrID, true, 0);
        AutoFired(KelvAPType::AutoConquerAdvanced,
                  "Advanced auto-conquer took free territory " + Map().Territory(terrID).Name);
        if (++conquered == MaxAutoConquerPerTick) {
            return;
        }
        budget = Armies * v;
        std::erase(candidates, terrID);
    }
    const int window = TruncateToInt(weights.TerrsToConsider());
    for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
        const TerritoryIDType terrID = candidates[static_cast<std::size_t>(i)];
        if (!CanConquer(terrID, false) || budget < cost.at(terrID)) {
            if (i >= window - 1) {
                return;
            }
            continue;
        }
        ConquerTerritory(terrID, true, 0);
        AutoFired(KelvAPType::AutoConquerAdvanced, "Advanced auto-conquer took " + Map().Territory(terrID).Name);
        if (++conquered == MaxAutoConquerPerTick) {
            return;
        }
        budget = Armies * v;
    }
}

}  // namespace quorvel
