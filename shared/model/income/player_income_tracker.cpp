/*
 * Charges deployments to the budgets of a PlayerIncome and gives armies back when they are
 * removed. FirstRestrictedBonus picks the bonus that shares in a territory's deployment, RoomIn
 * tells what that bonus has left, and AddFree books the part that falls on the free armies. Free
 * armies are recorded by territory, but armies paid by a bonus are recorded as one sum for the
 * bonus. An income must have been supplied, at construction or later, before anything that
 * consults a budget is called.
 */
#include "shared/model/income/player_income_tracker.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {
namespace {

using SharedUtility::AddTo;
using SharedUtility::ValueOrZero;

template <class ID>
std::string Describe(const Dictionary<ID, int>& records) {
    const auto describe = [](const auto& entry) { return fmt::format("({}/{})", entry.first, entry.second); };
    return SharedUtility::JoinStrings(SharedUtility::Select(records, describe), ",");
}

}  // namespace

PlayerIncomeTracker::PlayerIncomeTracker(std::optional<PlayerIncome> income, const MapDetails& map)
    : _income(std::move(income)), _map(&map) {}

void PlayerIncomeTracker::SupplyIncome(PlayerIncome income) {
    _income = std::move(income);
}

// The income stays, so deployments can be recorded again at once.
void PlayerIncomeTracker::Reset() {
    _armiesUsedOnBonuses.clear();
    _freeArmiesUsedOn.clear();
    _freeArmiesDeployed = 0;
}

DeploymentOutcome PlayerIncomeTracker::TryRecordUsedArmies(TerritoryIDType territoryID, int numArmies,
                                                           bool allowNegative) {
    // Reading the budget first makes a missing income fatal even for a deployment of zero.
    const int freeLeft = FreeArmiesUndeployed();
    // Zero succeeds without a record. A negative number becomes a removal, to which allowNegative
    // makes no difference.
    if (numArmies <= 0) {
        if (numArmies < 0 && !TryRemoveUsedArmies(territoryID, SaturatingSubtract(0, numArmies))) {
            return {.Recorded = false, .Reason = "unspecified"};
        }
        return {};
    }

    const std::optional<BonusIDType> bonusID = FirstRestrictedBonus(territoryID, /*mustHaveRoom=*/true);
    // With room for 3 in the bonus and 4 free armies left, deploying 5 takes 3 from the bonus and
    // 2 free. Deploying 8 would need 5 free, so it is refused with NumShort 1.
    const int fromBonus = bonusID ? std::min(numArmies, RoomIn(*bonusID)) : 0;
    const int fromFree = numArmies - fromBonus;
    // This test comes before both bookings, so that a refusal leaves no half of the deployment
    // behind.
    if (fromFree > freeLeft && !allowNegative) {
        std::string reason =
            bonusID ? fmt::format(
                          "avail < used2 && !allowNegative, avail={} used2={} numArmies={} used={} avail2={} toUse={}",
                          Income().BonusRestrictions.at(*bonusID), fromFree, numArmies, ArmiesDeployedToBonus(*bonusID),
                          freeLeft, fromBonus)
                    : fmt::format("freeAvail < numArmies && !allowNegative  freeAvail={} numArmies={}", freeLeft,
                                  numArmies);
        return {.Recorded = false, .NumShort = SaturatingSubtract(fromFree, freeLeft), .Reason = std::move(reason)};
    }
    if (bonusID) {
        AddTo(_armiesUsedOnBonuses, *bonusID, fromBonus);
    }
    AddFree(territoryID, fromFree);
    return {};
}

// Free armies on the territory go first, and the bonus covers the rest: with 2 free here, removing
// 5 takes 3 from the bonus. False means that nothing was changed.
bool PlayerIncomeTracker::TryRemoveUsedArmies(TerritoryIDType territoryID, int armiesToRemove) {
    Assert::Fatal(_income, "_income is null");
    const int freeHere = ValueOrZero(_freeArmiesUsedOn, territoryID);
    if (freeHere >= armiesToRemove) {
        AddFree(territoryID, SaturatingSubtract(0, armiesToRemove));
        return true;
    }

    const int fromBonus = SaturatingSubtract(armiesToRemove, freeHere);
    // A full bonus must be found too, since it has armies to give back.
    const std::optional<BonusIDType> bonusID = FirstRestrictedBonus(territoryID, /*mustHaveRoom=*/false);
    // The bonus keeps no record by territory, so this compares with all that it has paid for,
    // wherever those armies stand.
    if (!bonusID || ArmiesDeployedToBonus(*bonusID) < fromBonus) {
        return false;
    }
    AddTo(_armiesUsedOnBonuses, *bonusID, -fromBonus);
    // The total has to come down through AddFree before the entry, now zero, is erased.
    AddFree(territoryID, -freeHere);
    _freeArmiesUsedOn.erase(territoryID);
    // The bonus has just got armies back, which may replace free ones spent on its other
    // territories.
    CheckFreeMovingToBonus(*bonusID);
    return true;
}

// With 4 free armies left and room for 3 in the bonus, the answer is 7.
int PlayerIncomeTracker::MaxAdditionalCanDeployOn(TerritoryIDType territoryID) const {
    const std::optional<BonusIDType> bonusID = FirstRestrictedBonus(territoryID, /*mustHaveRoom=*/false);
    return SaturatingAdd(FreeArmiesUndeployed(), bonusID ? RoomIn(*bonusID) : 0);
}

// Budgets are checked one by one, because an overdraft in one could hide armies left in another.
bool PlayerIncomeTracker::FullyDeployed() const {
    return FreeArmiesUndeployed() == 0 &&
           std::ranges::all_of(Keys(Income().BonusRestrictions), [this](BonusIDType id) { return RoomIn(id) == 0; });
}

bool PlayerIncomeTracker::OverDeployedStrict() const {
    return FreeArmiesUndeployed() < 0 ||
           std::ranges::any_of(Keys(Income().BonusRestrictions), [this](BonusIDType id) { return RoomIn(id) < 0; });
}

// Compares sums only. With 7 of 5 free armies and 1 of 3 bonus armies deployed, both sums are 8,
// so this is false while OverDeployedStrict is true.
bool PlayerIncomeTracker::OverDeployed() const {
    return TotalArmiesDeployed() > Income().Total();
}

// Overdrafts offset what is left elsewhere: 2 free armies too many and 2 unspent in a bonus come
// to 0.
int PlayerIncomeTracker::RemainingUndeployed() const {
    int remaining = FreeArmiesUndeployed();
    for (const BonusIDType bonusID : Keys(Income().BonusRestrictions)) {
        remaining = SaturatingAdd(remaining, RoomIn(bonusID));
    }
    return remaining;
}

int PlayerIncomeTracker::TotalArmiesDeployed() const {
    int total = _freeArmiesDeployed;
    // Goes through what was paid rather than the income's restrictions, so armies still count
    // after SupplyIncome brings an income without their bonus.
    for (const int armies : Values(_armiesUsedOnBonuses)) {
        total = SaturatingAdd(total, armies);
    }
    return total;
}

int PlayerIncomeTracker::FreeArmiesUndeployed() const {
    return SaturatingSubtract(Income().FreeArmies, _freeArmiesDeployed);
}

int PlayerIncomeTracker::ArmiesDeployedToBonus(BonusIDType bonusID) const {
    return ValueOrZero(_armiesUsedOnBonuses, bonusID);
}

std::vector<PlayerIncomeProgress> PlayerIncomeTracker::RestrictedBonusProgress() const {
    // Driven by the income, so a bonus with no deployments yet is listed with 0.
    return SharedUtility::Select(Income().BonusRestrictions, [this](const auto& restriction) {
        return PlayerIncomeProgress{restriction.first, ArmiesDeployedToBonus(restriction.first), restriction.second};
    });
}

std::pair<int, int> PlayerIncomeTracker::FreeProgress() const {
    return {_freeArmiesDeployed, Income().FreeArmies};
}

std::string PlayerIncomeTracker::ToString() const {
    // Works without an income, for which it prints nothing.
    return fmt::format("_income={}; _freeArmiesUsedOn={}; _armiesUsedOnBonuses={}", _income ? _income->ToString() : "",
                       Describe(_freeArmiesUsedOn), Describe(_armiesUsedOnBonuses));
}

// The methods that need a budget come through here, so a missing income stops them at the
// assertion instead of reading an empty optional.
const PlayerIncome& PlayerIncomeTracker::Income() const {
    Assert::Fatal(_income, "_income is null");
    return *_income;
}

// The bonus must have a restriction, or the lookup throws. The result is negative if a newly
// supplied income allows less than was already deployed.
int PlayerIncomeTracker::RoomIn(BonusIDType bonusID) const {
    return Income().BonusRestrictions.at(bonusID) - ArmiesDeployedToBonus(bonusID);
}

// The order of PartOfBonuses decides between several restricted bonuses. The territory must be on
// the map, though it isn't looked up when the income has no restrictions.
std::optional<BonusIDType> PlayerIncomeTracker::FirstRestrictedBonus(TerritoryIDType territoryID,
                                                                     bool mustHaveRoom) const {
    const auto& restrictions = Income().BonusRestrictions;
    if (!restrictions.empty()) {
        for (const BonusIDType bonusID : _map->Territories.at(territoryID).PartOfBonuses) {
            if (restrictions.contains(bonusID) && (!mustHaveRoom || RoomIn(bonusID) > 0)) {
                return bonusID;
            }
        }
    }
    return std::nullopt;
}

// Changes the territory's count and the total together, which keeps the total equal to the sum.
// Negative armies are given back.
void PlayerIncomeTracker::AddFree(TerritoryIDType territoryID, int armies) {
    int& usedHere = _freeArmiesUsedOn[territoryID];
    usedHere = SaturatingAdd(usedHere, armies);
    _freeArmiesDeployed = SaturatingAdd(_freeArmiesDeployed, armies);
}

// Now that the bonus has room again, it pays for the free armies that were put on its territories while it was full.
void PlayerIncomeTracker::CheckFreeMovingToBonus(BonusIDType bonusID) {
    Assert::Fatal(RoomIn(bonusID) > 0, "CheckFreeMovingToBonus called with 0 armies available to move");
    for (const TerritoryIDType territoryID : _map->Bonuses.at(bonusID).Territories) {
        // The room is read again for each territory, as every move uses some up. If a bonus of 3
        // was full with 2 free armies on its other territories, removing 1 lets it take over one
        // of those, and one free army can be spent again.
        const int moved = std::min(ValueOrZero(_freeArmiesUsedOn, territoryID), RoomIn(bonusID));
        if (moved > 0) {
            AddFree(territoryID, -moved);
            AddTo(_armiesUsedOnBonuses, bonusID, moved);
        }
    }
}

}  // namespace quorvel
