/*
 * Carries out a player's moves on the map: taking territories, collecting what they give, drafting
 * armies and working out what lies in fog. A conquest runs in a fixed sequence of check, price,
 * payment, change of owner, reward, bonuses and finally the session's callback. The session's
 * LastOwnedBy map ties these steps together: it decides whether a reward is fresh, stripped of
 * consumables or moved over from another player, and the fog checks read it too. Bordering
 * territories, whole-map ownership, visibility ranks and the draft's spot are worked out on first
 * need and kept in optional members.
 */
#include <algorithm>
#include <stdexcept>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

// Conquering, drafting and fog.

namespace quorvel {

int KelvSessionPlayer::OwnedNeighbours(TerritoryIDType terrID) const {
    int count = 0;
    for (const auto& [neighbour, connection] : Map().Territory(terrID).ConnectedTo) {
        count += Owns(neighbour) ? 1 : 0;
    }
    return count;
}

// Returns a reference into the _bordering cache, so a caller must not hold it across anything that
// resets or refills that member. An empty result is cached as well, because the optional and not
// the vector's size tells whether the work has been done.
const std::vector<TerritoryIDType>& KelvSessionPlayer::BorderingTerritories() const {
    if (!_bordering) {
        std::vector<TerritoryIDType> bordering;
        HashSet<TerritoryIDType> seen;
        for (const TerritoryIDType owned : _territoriesOwned) {
            for (const TerritoryIDType next : Keys(Map().Territories.at(owned).ConnectedTo)) {
                // A territory that touches several owned ones is met once for each of them; the
                // insert into seen succeeds only the first time, so the list has no duplicates.
                if (!Owns(next) && seen.insert(next).second) {
                    bordering.push_back(next);
                }
            }
        }
        _bordering = std::move(bordering);
    }
    return *_bordering;
}

bool KelvSessionPlayer::OwnsWholeMap() const {
    if (!_ownsWholeMap) {
        // Comparing the counts first spares the walk over the whole map while the player still
        // owns fewer territories than it has.
        _ownsWholeMap = _territoriesOwned.size() >= Map().Territories.size() &&
                        std::ranges::all_of(Map().Territories, [&](const auto& entry) { return Owns(entry.first); });
    }
    return *_ownsWholeMap;
}

// Tells whether the territory is unowned by this player, priced by the level and next to something
// the player owns. With skipCostCheck the armies in hand are ignored, so a caller can test reach
// and affordability apart.
bool KelvSessionPlayer::CanConquer(TerritoryIDType terrID, bool skipCostCheck) const {
    // The price lookup has to come after this test: ActualTerritoryCost reads the level's price
    // with at(), which throws for a territory that has none.
    if (Owns(terrID) || !Level().TerritoryCost.contains(terrID)) {
        return false;
    }
    if (!skipCostCheck && Armies < _session->ActualTerritoryCost(terrID)) {
        return false;
    }
    return OwnedNeighbours(terrID) > 0;
}

// Takes the territory or throws before anything has changed. percentageDiscount is a fraction, so
// 0.25 turns a price of 400 into 300, and zero or less leaves the price alone.
void KelvSessionPlayer::ConquerTerritory(TerritoryIDType terrID, bool isAutoConquer, double percentageDiscount) {
    const std::string loc = KelvRewardLocation::FromTerritory(terrID);
    // The cost check is skipped here because the discount is not yet applied; a player who can
    // afford only the discounted price must still get through.
    Assert::Fatal(CanConquer(terrID, true), "Can't conquer");
    double cost = _session->ActualTerritoryCost(terrID);
    if (percentageDiscount > 0) {
        cost = (1 - percentageDiscount) * cost;
    }
    // The armies in hand must cover the price as it stands before hospitals and other savings;
    // those lower what is paid, not what is needed to start.
    if (Armies < cost) {
        throw std::runtime_error("Not enough armies");
    }
    // Lowers cost in place, so the payment and the statistics below all use the reduced figure.
    ReduceCostToConquer(terrID, cost, true);
    Armies -= cost;
    AddTerritory(terrID);
    Stats.ArmiesSpentConqueringTerritories += std::max(0.0, cost);
    Stats.ArmiesSpentConqueringEmptyTerritories += Level().IsEmpty(terrID) ? std::max(0.0, cost) : 0;
    // The count goes up after the price was taken, so this conquest pays the old price and the
    // next one pays double.
    if (_session->IsMultiPlayer()) {
        if (!_session->TimesConqueredOpt) {
            _session->TimesConqueredOpt.emplace();
        }
        (*_session->TimesConqueredOpt)[terrID] += 1;
    }

    // This lookup must precede the write to LastOwnedBy further down, which would otherwise make
    // every territory look as if this player had already held it.
    const auto lastOwner = _session->LastOwnedBy.find(loc);
    KelvReward reward = Level().TerritoryReward.at(terrID);
    if (lastOwner != _session->LastOwnedBy.end()) {
        reward = reward.WithoutConsumables();
    }
    // Stays null for a territory without an earlier owner and for one that this player held last;
    // in both cases the reward is granted as a new copy and not moved.
    KelvSessionPlayer* takingFrom =
        lastOwner != _session->LastOwnedBy.end() && lastOwner->second != this ? lastOwner->second : nullptr;
    if (takingFrom) {
        takingFrom->RemoveTerritory(terrID);
    }
    _session->LastOwnedBy[loc] = this;
    int owners = 0;
    // Counts owners over the whole session, which is why the former owner has to lose the
    // territory first. Anything but exactly one owner stops the conquest before rewards are handed
    // out.
    for (const auto& [id, player] : _session->Players) {
        owners += player->Owns(terrID) ? 1 : 0;
    }
    Assert::Fatal(owners == 1 && Owns(terrID), "Not owner");

    GrantReward(reward, loc, takingFrom);
    // Built after GrantReward because that call rewrites reward: it swaps in the asset the player
    // really holds and drops a recipe already known.
    std::vector<KelvConquerData> conquests{{PlayerID, loc, reward, takingFrom}};
    for (const BonusIDType bonusID : Map().Territory(terrID).PartOfBonuses) {
        const BonusDetails& bonus = Map().Bonuses.at(bonusID);
        // Only bonuses containing the new territory are looked at, as no other bonus can have been
        // completed by this conquest.
        if (!std::ranges::all_of(bonus.Territories, [&](TerritoryIDType t) { return Owns(t); })) {
            continue;
        }
        const auto bonusReward = Level().BonusReward.find(bonusID);
        if (bonusReward == Level().BonusReward.end()) {
            continue;
        }
        const std::string bonusLoc = KelvRewardLocation::FromBonus(bonusID);
        const auto bonusOwner = _session->LastOwnedBy.find(bonusLoc);
        KelvSessionPlayer* from = bonusOwner == _session->LastOwnedBy.end() ? nullptr : bonusOwner->second;
        // A player who lost part of a bonus and wins it back gets nothing again, as long as nobody
        // else was granted it in between.
        if (from == this) {
            continue;
        }
        KelvReward granted = from ? bonusReward->second.WithoutConsumables() : bonusReward->second;
        GrantReward(granted, bonusLoc, from);
        conquests.push_back({PlayerID, bonusLoc, granted, from});
        _session->LastOwnedBy[bonusLoc] = this;
    }
    // Called last, so the listener sees the territory, the rewards and LastOwnedBy in their final
    // state. The first entry is the territory, followed by the bonuses it completed.
    if (_session->TerritoryConqueredOpt) {
        _session->TerritoryConqueredOpt(conquests, isAutoConquer);
    }
}

// Lowers cost through three savings in turn, each working on what the one before left. With a cost
// of 1000, hospitals saving 200, a field hospital at 0.25 and a refund of 0.1, it goes 1000, 800,
// 600, 540. Passing recordSavedCosts as false gives an estimate that leaves the saved-armies
// totals untouched.
void KelvSessionPlayer::ReduceCostToConquer(TerritoryIDType terrID, double& cost, bool recordSavedCosts) {
    std::vector<KelvAssetHospital*> hospitals;
    for (const auto& [id, asset] : AssetsOwned) {
        if (asset->Kind() == KelvAssetKind::Hospital) {
            // The cast relies on Kind() being Hospital only for objects of this class.
            hospitals.push_back(static_cast<KelvAssetHospital*>(asset.get()));
        }
    }
    // Sorting by index makes the order of use independent of how AssetsOwned is arranged.
    std::ranges::stable_sort(hospitals, {}, &KelvAssetHospital::HospitalIndex);
    for (KelvAssetHospital* hospital : hospitals) {
        if (cost < 0) {
            continue;
        }
        // Capped at the remaining cost, so a large hospital brings the price down to zero but not
        // below it.
        const double saved =
            std::min(hospital->ArmiesSaved(*this, hospital->IsCloseBy(*this, terrID), std::nullopt), cost);
        cost -= saved;
        if (recordSavedCosts) {
            ArmiesSavedFromHospitals += std::max(0.0, saved);
        }
    }
    if (FieldHospitalOpt && Map().Territory(terrID).ConnectsTo(FieldHospitalOpt->TerrID) && cost > 0) {
        const double saved = cost * FieldHospitalOpt->PercentageSaved;
        cost -= saved;
        if (recordSavedCosts) {
            ArmiesSavedFromHospitals += std::max(0.0, saved);
        }
    }
    const double v = _player->GetAdvancementValue(KelvAPType::MultiBorderConquerRefund);
    // Needs two or more owned neighbours, counted before the territory itself changes hands.
    if (v > 0 && OwnedNeighbours(terrID) >= 2 && cost > 0) {
        const double saved = v * cost;
        cost -= saved;
        if (recordSavedCosts) {
            ArmiesSavedFromJointStrike += std::max(0.0, saved);
        }
    }
}

// Hands a reward to this player and rewrites it to match what was really given, so callers must
// use reward after the call and not a copy made earlier. takingFromOpt is the player who loses the
// asset, or null when the reward is new to the game.
void KelvSessionPlayer::GrantReward(KelvReward& reward, const std::string& location, KelvSessionPlayer* takingFromOpt) {
    if (reward.Asset) {
        const std::string id = reward.Asset->ID;
        _assetsSorted = false;
        if (takingFromOpt) {
            takingFromOpt->_assetsSorted = false;
            // The very same object changes hands, keeping its state. The former owner must still
            // hold it under this ID, since at() throws otherwise.
            std::shared_ptr<KelvAsset> moved = takingFromOpt->AssetsOwned.at(id);
            takingFromOpt->AssetsOwned.erase(id);
            AssetsOwned[id] = moved;
            reward = reward.WithAsset(moved);
        } else {
            // The level's asset is shared, so each session plays with a clone. Acquired runs only
            // for such a new clone, not for one taken from another player, and only once it is
            // stored in AssetsOwned.
            std::shared_ptr<KelvAsset> clone = reward.Asset->Clone();
            AssetsOwned[id] = clone;
            reward = reward.WithAsset(clone);
            clone->Acquired(*this);
        }
    }
    if (reward.Recipe) {
        // Recipes are keyed by what they produce; a second one for the same product is removed
        // from the reward, so it is not reported as gained.
        if (Recipes.contains(reward.Recipe->Produces)) {
            reward = reward.WithRecipe(nullptr);
        } else {
            Recipes[reward.Recipe->Produces] = reward.Recipe;
        }
    }
    if (reward.Cache) {
        reward.Cache->Apply(*this, 1.0);
    }
    if (reward.Power) {
        const auto status = PowerStatus.find(location);
        if (status != PowerStatus.end()) {
            // A power can be settled only once per location: a status of Earned or
            // NeedsToBeClaimed here means it was granted before and is fatal.
            Assert::Fatal(status->second == KelvPowerClaimStatus::Available ||
                              status->second == KelvPowerClaimStatus::AlreadyBeenEarnedTooManyTimes,
                          "powerStatus");
            if (status->second == KelvPowerClaimStatus::AlreadyBeenEarnedTooManyTimes) {
                reward = reward.WithPower(std::nullopt);
            } else if (SharedUtility::ValueOrZero(_player->Powers, *reward.Power) < _player->MaxPowersCanHold) {
                _player->Powers[*reward.Power] += 1;
                if (_session->LevelID) {
                    _player->GetLevel(*_session->LevelID).PowersEarned[*reward.Power] += 1;
                }
                PowerStatus[location] = KelvPowerClaimStatus::Earned;
            } else {
                PowerStatus[location] = KelvPowerClaimStatus::NeedsToBeClaimed;
            }
        }
    }
    if (reward.Attack) {
        if (!AttacksOpt) {
            AttacksOpt.emplace();
        }
        Assert::Fatal(static_cast<int>(*reward.Attack) != 0, "Attack is 0");
        AttacksOpt->push_back(*reward.Attack);
    }
}

// A bonus counts as owned only when all its territories are; one with an empty list would count as
// owned too.
bool KelvSessionPlayer::OwnsLocation(const std::string& location) const {
    const KelvRewardLocation loc(location);
    return loc.SwitchAndReturn<bool>([&](TerritoryIDType t) { return Owns(t); },
                                     [&](BonusIDType b) {
                                         return std::ranges::all_of(Map().Bonuses.at(b).Territories,
                                                                    [&](TerritoryIDType t) { return Owns(t); });
                                     });
}

// Returns a fraction from 0 to 1 and leaves the starting territories out of both sides. On a map
// of 50 with 2 starting territories, owning 14 gives 12 / 48 = 0.25.
double KelvSessionPlayer::PercentOfTerritoriesCaptured() const {
    const double starting = static_cast<double>(Level().StartingTerritories.size());
    const double captured = static_cast<double>(_territoriesOwned.size()) - starting;
    const double capturable = static_cast<double>(Map().Territories.size()) - starting;
    return SharedUtility::Clamp(captured / capturable, 0, 1);
}

// Returns where a draft can be taken now, or nothing if the tech is lacking, the wait is not over
// or no owned territory is empty. The spot is drawn once and kept until Draft clears it, so
// repeated calls give the same answer.
std::optional<TerritoryIDType> KelvSessionPlayer::DraftAvailableAt() {
    if (!Techs.contains(KelvTechType::CanDraft)) {
        return std::nullopt;
    }
    const bool ready = _session->OverrideReadyForDraftOpt
                           ? _session->OverrideReadyForDraftOpt()
                           : _session->Age >= AgeLastDrafted + KelvSession::AgeBetweenDrafts;
    if (!ready) {
        return std::nullopt;
    }
    if (!_draftTerritory) {
        std::vector<TerritoryIDType> candidates;
        std::vector<TerritoryIDType> preferred;
        for (const TerritoryIDType terrID : _territoriesOwned) {
            if (!Level().IsEmpty(terrID)) {
                continue;
            }
            candidates.push_back(terrID);
            const auto& neighbours = Map().Territory(terrID).ConnectedTo;
            // Territories surrounded entirely by the player's own are preferred; the others are
            // used only if there is no such one.
            if (std::ranges::all_of(neighbours, [&](const auto& entry) { return Owns(entry.first); })) {
                preferred.push_back(terrID);
            }
        }
        if (candidates.empty()) {
            return std::nullopt;
        }
        _draftTerritory = RandomUtility::Random(preferred.empty() ? candidates : preferred);
    }
    return _draftTerritory;
}

// Pays out a draft in two parts, one that tops up the casual share of all armies earned and one
// fixed at 90 seconds of income. Calling it while DraftAvailableAt returns nothing is fatal.
double KelvSessionPlayer::Draft(bool isAutoDraft) {
    const std::optional<TerritoryIDType> at = DraftAvailableAt();
    Assert::Fatal(at.has_value(), "No draft");
    // A session without a level revision gets the lower rate, like revisions from 11 on.
    const double rate = _session->LevelRevision && *_session->LevelRevision < 11 ? 0.17 : 0.15;
    const double aps = Stats.ArmiesPerSecond;
    const auto casualSoFar = ArmySources.find(KelvArmySource::DraftCasual);
    // Half the gap between the target share and what casual drafts gave so far. With 100000
    // earned, a rate of 0.15 and 5000 so far it is (15000 - 5000) * 0.5 = 5000.
    double casual = (rate * TotalArmiesEarned() - (casualSoFar == ArmySources.end() ? 0 : casualSoFar->second)) * 0.5;
    // Limited to an hour of income, and to zero when earlier drafts already passed the target. At
    // 2 armies per second the cap is 7200, so 5000 stands; with a multiplier of 1.2 the draft pays
    // 6000 + 216 = 6216.
    casual = std::max(std::min(casual, aps * 3600), 0.0);
    const double mult = 1 + TechsValue(KelvTechType::DraftValues) +
                        _player->GetAdvancementValue(KelvAPType::DraftValues) +
                        _player->GetArtifactValue(KelvArtifactID::DraftsIncreasedBy);
    AgeLastDrafted = _session->Age;
    AwardArmies(casual * mult, KelvArmySource::DraftCasual);
    AwardArmies(aps * 90 * mult, KelvArmySource::DraftFixed);
    // Cleared so that the next draft picks a new spot; the callback below still has this one in
    // at.
    _draftTerritory.reset();
    const double total = casual * mult + aps * 90 * mult;
    if (_session->DraftOpt) {
        _session->DraftOpt(PlayerID, total, *at, isAutoDraft);
    }
    return total;
}

// Lists the same three sources that Draft adds into its multiplier; a source added to one belongs
// in the other.
void KelvSessionPlayer::DraftModifiers(const ModifierAdd& add) const {
    _player->AdvancementModifier(KelvAPType::DraftValues, add);
    _player->ArtifactModifier(KelvArtifactID::DraftsIncreasedBy, add);
    TechModifiers(KelvTechType::DraftValues, add);
}

// Multiplayer has no fog. Otherwise a territory is clear if it is owned, explicitly unfogged, next
// to an owned one, or revealed by an advancement, with the costliest test last.
bool KelvSessionPlayer::IsFogged(TerritoryIDType terrID) const {
    if (_session->IsMultiPlayer()) {
        return false;
    }
    if (Owns(terrID) || (UnfoggedTerritoriesOpt && UnfoggedTerritoriesOpt->contains(terrID)) ||
        OwnedNeighbours(terrID) > 0) {
        return false;
    }
    return !AdvancementMakesThisVisible(terrID);
}

bool KelvSessionPlayer::AdvancementMakesThisVisible(TerritoryIDType terrID) const {
    // Once anyone has held the territory, its recipe and cache no longer count as reasons to show
    // it, so they are passed as null. Its asset is still passed.
    const bool seen = Owns(terrID) || _session->LastOwnedBy.contains(KelvRewardLocation::FromTerritory(terrID));
    const KelvReward& reward = Level().TerritoryReward.at(terrID);
    return AdvancementMakesThisVisible(terrID, seen ? nullptr : reward.Recipe.get(), reward.Asset.get(),
                                       seen || !reward.Cache ? nullptr : &*reward.Cache);
}

void KelvSessionPlayer::BuildVisibilityRanks() const {
    if (_visibility) {
        return;
    }
    VisibilityRanks ranks;
    std::vector<const KelvAssetMercenaryCamp*> camps;
    for (const auto& asset : Level().AllAssets()) {
        if (asset->Kind() == KelvAssetKind::MercenaryCamp) {
            camps.push_back(static_cast<const KelvAssetMercenaryCamp*>(asset.get()));
        }
    }
    // The cheapest camp gets rank 1, and the stable sort leaves camps of equal cost in the level's
    // order. An advancement value of 2 thus shows the two cheapest camps.
    std::ranges::stable_sort(camps, {}, &KelvAssetMercenaryCamp::CostPerArmy);
    for (std::size_t i = 0; i < camps.size(); ++i) {
        ranks.MercenaryCamps.emplace(camps[i]->ID, static_cast<int>(i) + 1);
    }
    int caches = 0;
    for (const TerritoryIDType terrID : Level().TerritoryOrder) {
        const auto reward = Level().TerritoryReward.find(terrID);
        if (reward == Level().TerritoryReward.end()) {
            continue;
        }
        // Recipes are ranked by the first territory in TerritoryOrder that gives their product.
        // Products met as iron, gold, iron get 1 for iron and 2 for gold, and the repeat takes no
        // rank.
        if (reward->second.Recipe && !ranks.Recipes.contains(reward->second.Recipe->Produces)) {
            ranks.Recipes.emplace(reward->second.Recipe->Produces, static_cast<int>(ranks.Recipes.size()) + 1);
        }
        if (reward->second.Cache) {
            ranks.Caches.emplace(terrID, caches++);
        }
    }
    _visibility = std::move(ranks);
}

// Checks the asset, then the recipe, then the cache, and returns true at the first that an
// advancement reveals; a null argument skips its check.
bool KelvSessionPlayer::AdvancementMakesThisVisible(TerritoryIDType terrID, const KelvRecipe* recipe,
                                                    const KelvAsset* asset, const KelvCache* cache) const {
    const auto value = [&](KelvAPType type) { return _player->GetAdvancementValue(type); };
    if (asset) {
        switch (asset->Kind()) {
            case KelvAssetKind::Mine:
                // The advancement's value is the highest index it shows: 3 reveals mines with an
                // index up to 3. The test for v > 0 keeps mines hidden from a player without the
                // advancement, whatever their index.
                if (const double v = value(KelvAPType::CanSeeMines);
                    v > 0 && static_cast<const KelvAssetMine*>(asset)->MineIndex <= v) {
                    return true;
                }
                break;
            case KelvAssetKind::SmelterOrCrafter:
                if (const double v = value(KelvAPType::CanSeeSmelterOrCrafters);
                    v > 0 && static_cast<const KelvAssetSmelterOrCrafter*>(asset)->SmelterOrCrafterIndex <= v) {
                    return true;
                }
                break;
            case KelvAssetKind::Market:
                if (const double v = value(KelvAPType::CanSeeMarkets);
                    v > 0 && static_cast<const KelvAssetMarket*>(asset)->MarketIndex <= v) {
                    return true;
                }
                break;
            case KelvAssetKind::MercenaryCamp:
                if (const double v = value(KelvAPType::CanSeeMercenaryCamps); v > 0) {
                    // Ranks are built only once a player holds an advancement that needs them.
                    BuildVisibilityRanks();
                    const auto rank = _visibility->MercenaryCamps.find(asset->ID);
                    if (rank != _visibility->MercenaryCamps.end() && rank->second <= v) {
                        return true;
                    }
                }
                break;
            default: break;
        }
    }
    if (recipe) {
        if (const double v = value(KelvAPType::CanSeeRecipes); v > 0) {
            BuildVisibilityRanks();
            const auto rank = _visibility->Recipes.find(recipe->Produces);
            if (rank != _visibility->Recipes.end() && v >= rank->second) {
                return true;
            }
        }
    }
    if (cache) {
        if (const double v = value(KelvAPType::CanSeeCaches); v > 0) {
            BuildVisibilityRanks();
            const auto rank = _visibility->Caches.find(terrID);
            if (rank != _visibility->Caches.end() && v >= rank->second) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace quorvel
