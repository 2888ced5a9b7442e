/*
 * Holds a turn's armies as a free pool plus amounts tied to bonuses, and cuts them down evenly.
 * ApplyArmyCap works out the excess and hands it to SubtractArmies, which calls SubtractOne round
 * by round and takes what is left from the free pool. Private counters remember what the free pool
 * and the bonuses have lost, so a second subtraction carries on evenly from the first. IncomeMod's
 * conversion to and from JSON is here too.
 */
#include "shared/model/income/player_income.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {
namespace {

std::string Describe(const Dictionary<BonusIDType, int>& amounts) {
    const auto describe = [](const auto& entry) { return fmt::format("{}={}", entry.first, entry.second); };
    return SharedUtility::JoinToStrings(SharedUtility::Select(amounts, describe), ", ");
}

}  // namespace

// Summed in 64 bits and clamped once at the end, so large amounts can't overflow on the way.
int PlayerIncome::Total() const {
    std::int64_t total = FreeArmies;
    for (const int armies : Values(BonusRestrictions)) {
        total += armies;
    }
    return SaturateToInt(total);
}

void PlayerIncome::AddBonusArmies(BonusIDType bonusID, int armies) {
    if (armies == 0) {
        return;
    }
    Assert::Fatal(armies > 0, "armies negative 2");
    // Enters the bonus with nothing lost yet, which is what makes it take part in the rounds of
    // SubtractOne.
    SharedUtility::Add(_bonusSubtractedFrom, bonusID, 0);
    SharedUtility::AddTo(BonusRestrictions, bonusID, armies);
}

void PlayerIncome::SubtractArmies(int numToSubtract) {
    // Taking everything, or more, empties the income rather than leaving it negative.
    if (numToSubtract >= Total()) {
        FreeArmies = 0;
        _freeArmiesSubtracted = 0;
        BonusRestrictions.clear();
        _bonusSubtractedFrom.clear();
        return;
    }
    // An income modifier may have removed a restriction behind our back.
    SharedUtility::RemoveWhere(_bonusSubtractedFrom,
                               [this](const auto& entry) { return !BonusRestrictions.contains(entry.first); });
    // With 5 free and bonuses A and B at 3 each, subtracting 4 takes one from A and one from B,
    // then one free and one more from A. That leaves 4 free, A at 1 and B at 2.
    while (numToSubtract > 0 && !_bonusSubtractedFrom.empty()) {
        numToSubtract -= SubtractOne(numToSubtract);
    }
    // The minimum keeps the free armies from going below zero when part of the total lies in
    // restrictions that are not in the rounds.
    SubtractFree(std::min(numToSubtract, FreeArmies));
}

// One round: an army from each bonus that has lost the fewest, after one free army if those have lost fewer still.
int PlayerIncome::SubtractOne(int numLeftToSubtract) {
    const int fewestLost = std::ranges::min(Values(_bonusSubtractedFrom));
    int removed = 0;
    if (_freeArmiesSubtracted < fewestLost && FreeArmies > 0) {
        SubtractFree(1);
        ++removed;
    }
    // Sorting fixes who loses first when a round runs short, whatever the dictionary's order, and
    // lets entries be erased during the loop.
    for (const BonusIDType bonusID : SharedUtility::OrderBy(Keys(_bonusSubtractedFrom), std::identity())) {
        if (removed == numLeftToSubtract || _bonusSubtractedFrom.at(bonusID) != fewestLost) {
            continue;
        }
        ++removed;
        ++_bonusSubtractedFrom.at(bonusID);
        // A spent bonus leaves both dictionaries together, as the next round looks up each
        // remaining key in both.
        if (--BonusRestrictions.at(bonusID) <= 0) {
            BonusRestrictions.erase(bonusID);
            _bonusSubtractedFrom.erase(bonusID);
        }
    }
    return removed;
}

void PlayerIncome::SubtractFree(int armies) {
    FreeArmies -= armies;
    _freeArmiesSubtracted = SaturatingAdd(_freeArmiesSubtracted, armies);
}

int PlayerIncome::ApplyArmyCap(int maxIncome) {
    Assert::Fatal(maxIncome >= 0);
    if (Total() <= maxIncome) {
        return 0;
    }
    // An income of 20 under a limit of 10 has an excess of 10 and returns -10.
    const int excess = Total() - maxIncome;
    SubtractArmies(excess);
    _armyCapInEffect = true;
    return -excess;
}

std::string PlayerIncome::ToString() const {
    return fmt::format(
        "FreeArmies={}, _armyCapInEffect={}, _freeArmiesSubtracted={}, Restrictions={}, _subtractedFrom={}", FreeArmies,
        SharedUtility::TextOf(_armyCapInEffect), _freeArmiesSubtracted, Describe(BonusRestrictions),
        Describe(_bonusSubtractedFrom));
}

JsonValue IncomeMod::Serialize() const {
    JsonValue json = {{"Mod", Mod}, {"PlayerID", PlayerID.GetValue()}, {"Message", Message}};
    // The key is left out when the mod has no bonus, and Deserialize reads its absence the same
    // way.
    if (BonusID) {
        json["BonusID"] = BonusID->GetValue();
    }
    return json;
}

IncomeMod IncomeMod::Deserialize(const JsonValue& json) {
    using namespace JsonValueUtility;
    // The braces fill the fields in declaration order, so reordering them in the struct would
    // break this.
    IncomeMod mod{PlayerIDType(GetIntOrThrow(json, "PlayerID")), GetIntOrThrow(json, "Mod"),
                  GetStringOrThrow(json, "Message")};
    if (FindMember(json, "BonusID")) {
        mod.BonusID = BonusIDType(GetIntOrThrow(json, "BonusID"));
    }
    return mod;
}

std::string IncomeMod::ToString() const {
    return fmt::format("PlayerID={} Mod={} BonusID={} Message={}", PlayerID, Mod, SharedUtility::TextOf(BonusID),
                       Message);
}

}  // namespace quorvel
