/*
 * Scores territories for expansion, defence, attack and flanking, and sorts them by those scores.
 * A full pass first refreshes the expansion values of the bonuses, then values each territory,
 * reading one map and writing to another that may be the same. Facts about bonuses are gathered
 * once per pass and shared by the scoring functions, which holds as long as a pass changes no
 * owner or army. The keeper repeats a full pass when it must and otherwise revalues just the
 * territories that a change can reach. The sorting functions read stored scores, so the values
 * have to be written before they are called.
 */
#include "shared/ai/search_bot/evaluation/territory_values.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::Veduridevev::TerritoryValueCalculator {
namespace {

// Distances of 0 and of 4 or more both give nothing.
int DistanceBonus(int distance) {
    switch (distance) {
        case 1: return 30;
        case 2: return 20;
        case 3: return 10;
        default: return 0;
    }
}

int CountOpponentNeighbors(const BotTerritory& territory) {
    return static_cast<int>(std::ranges::count_if(territory.Neighbors(), &BotTerritory::IsOpponent));
}

// The two distances add up: 1 to an opponent bonus and 3 to an own one give 30 + 10 = 40.
int DistanceBonus(const BotTerritory& territory) {
    return DistanceBonus(territory.DistanceToOpponentBonus) + DistanceBonus(territory.DistanceToOwnBonus);
}

// Compares pointers, so the list and the territory must come from the same map.
bool IsIn(const TerritoryRefs& list, const BotTerritory* territory) {
    return std::ranges::find(list, territory) != list.end();
}

/// What the values ask of each bonus of one map, worked out the first time it is asked. Working out the values
/// changes no owner and no army, so within one pass every bonus gives the same answers each time.
class BonusFacts {
public:
    // Neutrals is the defence power of the neutral armies in the bonus, not a count of neutral
    // territories.
    struct Facts {
        int Amount = 0;
        int Neutrals = 0;
        bool OwnedByMyself = false;
        bool OwnedByAnyOpponent = false;
        bool HasOwnedTerritories = false;
        bool OpponentPresence = false;
    };

    // Facts are stored by the bonus's Position, which must therefore be its index within this map.
    // The map is kept by reference and has to outlive this object.
    explicit BonusFacts(const BotMap& map) : _map(map), _facts(map.Bonuses().size()) {}

    // The reference for a bonus of another map points to a single shared slot, which the next such
    // call overwrites. Copy it if it is needed for longer.
    const Facts& Of(const BotBonus& bonus) {
        if (bonus.Parent != &_map) {
            _other = Gather(bonus);
            return _other;
        }
        std::optional<Facts>& facts = _facts[bonus.Position];
        if (!facts) {
            facts = Gather(bonus);
        }
        return *facts;
    }

    bool AlreadyFlanked(const BotBonus& bonus) {
        if (bonus.Parent != &_map) {
            return IsBonusAlreadyFlanked(bonus);
        }
        // The flanking answers get their storage when first asked for. Each entry is -1 until
        // worked out, then 0 or 1.
        if (_flanked.empty()) {
            _flanked.assign(_facts.size(), -1);
        }
        std::int8_t& flanked = _flanked[bonus.Position];
        if (flanked < 0) {
            flanked = IsBonusAlreadyFlanked(bonus) ? 1 : 0;
        }
        return flanked != 0;
    }

private:
    static Facts Gather(const BotBonus& bonus) {
        Facts facts;
        facts.Amount = bonus.Amount();
        facts.Neutrals = bonus.NeutralArmies().DefensePower();
        facts.OwnedByMyself = bonus.IsOwnedByMyself();
        facts.OwnedByAnyOpponent = bonus.IsOwnedByAnyOpponent();
        facts.OpponentPresence = bonus.ContainsOpponentPresence();
        facts.HasOwnedTerritories =
            std::ranges::any_of(bonus.Territories(), [](const BotTerritory* t) { return t->IsOwned(); });
        return facts;
    }

    const BotMap& _map;
    std::vector<std::optional<Facts>> _facts;
    std::vector<std::int8_t> _flanked;
    Facts _other;
};

/// The borders of `territory` to bonuses that it is not part of and that `owned` says are held, counted once for
/// each neighbour: to bonuses of its own owner and to those of an opponent.
struct Borders {
    int ToOwnBonus = 0;
    int ToOpponentBonus = 0;
};

// A neighbour that shares any bonus with the territory counts for nothing, even if it also lies in
// a foreign held bonus. A neighbour in two opponent bonuses adds 1, and one in a bonus of the bot
// and a bonus of an opponent adds 1 to each side.
Borders BordersToBonuses(const BotTerritory& territory, BonusFacts& facts) {
    Borders borders;
    for (const BotTerritory* neighbor : territory.Neighbors()) {
        const bool sharesBonus = std::ranges::any_of(neighbor->Bonuses(), [&](const BotBonus* bonus) {
            return std::ranges::find(territory.Bonuses(), bonus) != territory.Bonuses().end();
        });
        if (sharesBonus) {
            continue;
        }
        bool own = false;
        bool opponent = false;
        for (const BotBonus* bonus : neighbor->Bonuses()) {
            const BonusFacts::Facts& of = facts.Of(*bonus);
            own = own || of.OwnedByMyself;
            opponent = opponent || of.OwnedByAnyOpponent;
        }
        borders.ToOwnBonus += own ? 1 : 0;
        borders.ToOpponentBonus += opponent ? 1 : 0;
    }
    return borders;
}

// The values are sums of large weights. They saturate: a sum that wrapped would turn a rich bonus into a worthless one.
int Add(int a, std::int64_t b) {
    // The addition runs in 64 bits before the clamp: 2,000,000,000 plus 1,000,000,000 gives
    // 2,147,483,647 instead of wrapping.
    return SaturateToInt(a + b);
}

/// The records of `listed` that the sort of the whole map would hold, in its order: highest key first, equal keys in
/// the map's order, each once. It is that sort with all but the listed left out, at the cost of the listed alone.
template <class Belongs, class Key>
TerritoryRefs SortListedAsTheMap(const BotMap& map, const TerritoryRefs& listed, Belongs belongs, Key key) {
    TerritoryRefs kept;
    for (BotTerritory* territory : listed) {
        // Records of another map are dropped even when they stand for the same territory, since a
        // sort of this map would not hold them.
        if (territory->Parent == &map && belongs(*territory)) {
            kept.push_back(territory);
        }
    }
    const auto position = [](const BotTerritory* t) { return t->Position; };
    // Sorting by position restores map order and brings duplicates together, which the removal of
    // repeats below depends on. Positions 7, 3, 7 become 3, 7.
    std::ranges::sort(kept, {}, position);
    kept.erase(std::ranges::unique(kept).begin(), kept.end());
    return SelectionSort(kept, key);
}

bool IsDefended(const BotTerritory& t) {
    return t.IsOwned() && t.HasOpponentNeighbor();
}

// Values of 0 and below share the key 0, so they tie and keep their given order: -5 does not fall
// behind 0.
int DefenceKey(const BotTerritory* t) {
    return std::max(0, t->DefenceTerritoryValue);
}

int AttackKey(const BotTerritory* t) {
    return std::max(0, t->AttackTerritoryValue);
}

}  // namespace

namespace {

// Rewards a territory for touching unseen land in a bonus that an opponent holds and the bot has
// not yet flanked. Such a neighbour adds the amounts of all its bonuses, and the sum runs per
// neighbour: two unseen neighbours in one held bonus worth 4 give 8.
void FlankingValue(const BotTerritory& territory, BotMap& mapToWriteIn, BonusFacts& facts) {
    std::int64_t value = 0;
    for (const BotTerritory* neighbor : territory.Neighbors()) {
        if (neighbor->IsVisible()) {
            continue;
        }
        const bool flanks = std::ranges::any_of(neighbor->Bonuses(), [&](const BotBonus* bonus) {
            return facts.Of(*bonus).OwnedByAnyOpponent && !facts.AlreadyFlanked(*bonus);
        });
        if (flanks) {
            for (const BotBonus* bonus : neighbor->Bonuses()) {
                value += facts.Of(*bonus).Amount;
            }
        }
    }
    // Written even when it is 0, so that a value from an earlier pass does not linger.
    mapToWriteIn.Territory(territory.ID).FlankingTerritoryValue = SaturateToInt(value);
}

// Builds the value in tiers, so that held bonuses normally outweigh borders, and borders outweigh
// distance. A territory in a bot-held bonus of 5 without neutrals, with one border to a held bonus
// and distances of 1 and 4, gets 1000 + 30 + 5,000,000 + 10 = 5,001,040 before the final factor.
void DefenseTerritoryValue(const BotTerritory& territory, BotMap& mapToWriteIn, double bestExpansionValue,
                           BonusFacts& facts) {
    const Borders borders = BordersToBonuses(territory, facts);
    int value = Add(1000 * (borders.ToOwnBonus + borders.ToOpponentBonus), DistanceBonus(territory));
    for (const BotBonus* bonus : territory.Bonuses()) {
        const BonusFacts::Facts& of = facts.Of(*bonus);
        // Kept in 64 bits because a million times an amount of 2148 no longer fits an int.
        const std::int64_t amount = of.Amount;
        if (of.OwnedByMyself) {
            value = Add(value, 1000000 * amount);
        }
        if (of.OwnedByAnyOpponent) {
            value = Add(value, 1000000 * amount);
        }
        const int neutrals = of.Neutrals;
        // Fewer neutral armies score higher: 3 give 7 points, and 10 or more give none.
        value = Add(value, std::max(0, 10 - neutrals));
        // No bonus of the visible map has a greater expansion value.
        const bool isBest = !(bestExpansionValue > bonus->ExpansionValue);
        // One extra point goes to the most promising bonus that is worth something, is lightly
        // held by neutrals and has no opponent in it. It decides little more than ties.
        if (isBest && amount >= 1 && !of.OwnedByMyself && !of.OpponentPresence && neutrals < 8) {
            value = Add(value, 1);
        }
    }
    mapToWriteIn.Territory(territory.ID).DefenceTerritoryValue =
        SaturateToInt(std::int64_t{DEFENSE_ADJUSTMENT_FACTOR} * value);
}

// Combines borders, held bonuses, nearly cleared bonuses, distances and signs of recent opponent
// expansion. It reads the territory passed in and writes to the record with the same ID on the
// other map.
void AttackTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn, BonusFacts& facts) {
    std::int64_t bonusSum = 0;
    bool opponentBonus = false;
    for (const BotBonus* bonus : territory.Bonuses()) {
        const BonusFacts::Facts& of = facts.Of(*bonus);
        // The amounts of all the territory's bonuses are summed, and the whole sum counts once an
        // opponent holds any of them: amounts of 3 and 4, with just the first held, give
        // 7,000,000.
        bonusSum += of.Amount;
        opponentBonus = opponentBonus || of.OwnedByAnyOpponent;
    }
    const Borders borders = BordersToBonuses(territory, facts);
    int value = Add(1000 * (borders.ToOwnBonus + borders.ToOpponentBonus), opponentBonus ? 1000000 * bonusSum : 0);
    // The value that the territory holds already is added, not replaced.
    value = Add(value, territory.AttackTerritoryValue);
    for (const BotBonus* bonus : territory.Bonuses()) {
        const BonusFacts::Facts& of = facts.Of(*bonus);
        // One or two neutral defence left, and nothing of the bot inside, means that the bonus is
        // close to being completed by someone else. An amount of 4 adds 4000, as much as four
        // borders.
        if ((of.Neutrals == 1 || of.Neutrals == 2) && !of.HasOwnedTerritories) {
            value = Add(value, 1000 * std::int64_t{of.Amount});
        }
    }
    value = Add(value, DistanceBonus(territory) + CountOpponentNeighbors(territory));
    for (const BotBonus* bonus : territory.Bonuses()) {
        const BonusFacts::Facts& of = facts.Of(*bonus);
        const int neutrals = of.Neutrals;
        value = Add(value, std::max(0, 10 - neutrals));
        // The check below compares with last turn, so it needs a previous turn and its map.
        // Bonuses that are worthless, already held by an opponent or partly the bot's are left out
        // as well.
        if (state.NumberOfTurns < 1 || of.HasOwnedTerritories || of.Amount < 1 || of.OwnedByAnyOpponent ||
            !state.LastVisibleMapX) {
            continue;
        }
        // A territory seen as neutral last turn and held by an opponent now shows that the
        // opponent has begun taking this bonus.
        const bool started = std::ranges::any_of(bonus->GetVisibleOpponentTerritories(), [&](const BotTerritory* t) {
            const BotTerritory& before = state.LastVisibleMapX->Territory(t->ID);
            return before.IsVisible() && before.IsNeutral();
        });
        if (started) {
            // The fewer neutrals remain, the heavier the sign weighs: 4 neutral defence and an
            // amount of 5 add 10 * 5 = 50.
            const int weight = neutrals <= 2 ? 30 : neutrals <= 4 ? 10 : 5;
            value = Add(value, std::int64_t{weight} * of.Amount);
        }
    }
    mapToWriteIn.Territory(territory.ID).AttackTerritoryValue =
        SaturateToInt(std::int64_t{ATTACK_ADJUSTMENT_FACTOR} * value);
}

}  // namespace

namespace {

// Two maps decide which values are written: neutrality for expansion and flanking comes from the
// territory passed in, the other roles from the visible map. A territory that is neutral on the
// visible map but already the bot's on the map in use still gets an attack value, but no expansion
// value. Where no role applies, nothing is written and the old values stay.
void ValueTerritory(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn, double bestExpansionValue,
                    BonusFacts& facts) {
    if (territory.IsNeutral()) {
        CalculateExpansionTerritoryValue(territory, mapToWriteIn);
        FlankingValue(territory, mapToWriteIn, facts);
    } else if (IsOwnedBorderTerritory(state, territory.ID)) {
        DefenseTerritoryValue(territory, mapToWriteIn, bestExpansionValue, facts);
    }
    if (IsOpponentTerritory(state, territory.ID) || IsNeutralTerritory(state, territory.ID)) {
        AttackTerritoryValue(state, territory, mapToWriteIn, facts);
    }
}

// Compares bits rather than numbers. 0.0 and -0.0 therefore count as different, which at worst
// causes an extra full valuation.
bool SameValue(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

void CalculateTerritoryValues(BotMain& state, BotMap& mapToWriteIn, BotMap& mapToUse) {
    // This has to come before the loop over the territories, because the defence value compares
    // each bonus's expansion value with the best one.
    for (BotBonus* bonus : mapToUse.Bonuses()) {
        bonus->SetMyExpansionValueHeuristic();
    }
    // Nothing below changes an expansion value, so the best of the visible map is the same for every territory.
    const double bestExpansionValue = BestExpansionValue(*state.VisibleMap);
    BonusFacts facts(mapToUse);
    for (const BotTerritory* territory : mapToUse.Territories()) {
        ValueTerritory(state, *territory, mapToWriteIn, bestExpansionValue, facts);
    }
}

// Nothing is calculated here; the first Refresh does a full pass. The state and both maps are held
// by reference and must outlive the keeper.
TerritoryValueKeeper::TerritoryValueKeeper(BotMain& state, BotMap& mapToWriteIn, BotMap& mapToUse)
    : _state(state), _write(mapToWriteIn), _use(mapToUse) {}

// Records owners and armies by position. These are what Refresh compares to find the territories
// that have changed.
void TerritoryValueKeeper::Snapshot() {
    const TerritoryRefs& territories = _use.Territories();
    _owners.resize(territories.size());
    _armies.resize(territories.size());
    for (const BotTerritory* territory : territories) {
        _owners[territory->Position] = territory->OwnerPlayerID;
        _armies[territory->Position] = territory->Armies;
    }
}

void TerritoryValueKeeper::ValueEverything() {
    CalculateTerritoryValues(_state, _write, _use);
    // Taken after the pass, since the pass itself may have rewritten the expansion values of the
    // visible map.
    _bestExpansionValue = BestExpansionValue(*_state.VisibleMap);
    Snapshot();
    _valued = true;
}

// Works out which territories a change can reach and values those again, falling back to a full
// pass when the best expansion value moves.
void TerritoryValueKeeper::Refresh() {
    // With a single map for reading and writing, the stored attack value feeds into the next one.
    // A partial update would then treat changed and unchanged territories differently, so the full
    // pass is repeated.
    if (!_valued || &_write == &_use) {
        ValueEverything();
        return;
    }
    const TerritoryRefs& territories = _use.Territories();
    const BonusRefs& bonuses = _use.Bonuses();
    std::vector<std::size_t> changed;
    for (const BotTerritory* territory : territories) {
        const std::size_t at = territory->Position;
        // The snapshot is brought up to date while comparing, so the next call sees just what
        // changes after this one.
        if (territory->OwnerPlayerID != _owners[at] || !(territory->Armies == _armies[at])) {
            changed.push_back(at);
            _owners[at] = territory->OwnerPlayerID;
            _armies[at] = territory->Armies;
        }
    }
    // If the best expansion value alone has changed, the code goes on with nothing marked and ends
    // in the full pass further down.
    if (changed.empty() && SameValue(BestExpansionValue(*_state.VisibleMap), _bestExpansionValue)) {
        return;
    }
    // Reverses the neighbour lists once, on first need. A change must reach those who read the
    // territory, which are the ones that list it as a neighbour, and not necessarily the ones it
    // lists itself.
    if (_listedBy.empty()) {
        _listedBy.resize(territories.size());
        for (const BotTerritory* territory : territories) {
            for (const BotTerritory* neighbor : territory->Neighbors()) {
                _listedBy[neighbor->Position].push_back(territory->Position);
            }
        }
        _neighborOf.resize(bonuses.size());
        for (const BotBonus* bonus : bonuses) {
            for (const BotBonus* neighbor : bonus->GetNeighborBonuses()) {
                _neighborOf[neighbor->Position].push_back(bonus->Position);
            }
        }
    }

    // A territory's values read the owners up to two steps away (the neighbours' own neighbours say whether they are
    // seen), and the answers of its bonuses and of its neighbours' bonuses. A bonus's answers read the owners and
    // armies of its territories, of those up to two steps away (whether it is already flanked), and of the
    // territories of its neighbour bonuses (its expansion value).
    std::vector<char> territoryDirty(territories.size(), 0);
    std::vector<char> bonusDirty(bonuses.size(), 0);
    std::vector<std::size_t> near;
    // The flag keeps a territory from entering the list twice when several paths lead to it.
    const auto markNear = [&](std::size_t at) {
        if (!territoryDirty[at]) {
            territoryDirty[at] = 1;
            near.push_back(at);
        }
    };
    // Marks the changed territory, those that list it, and those that list them in turn.
    for (const std::size_t at : changed) {
        markNear(at);
        for (const std::size_t one : _listedBy[at]) {
            markNear(one);
            for (const std::size_t two : _listedBy[one]) {
                markNear(two);
            }
        }
        // Expansion values also read the territories of neighbour bonuses, so the bonuses that
        // list this one as a neighbour go stale too, even if they lie more than two steps away.
        for (const BotBonus* bonus : territories[at]->Bonuses()) {
            for (const std::size_t neighbor : _neighborOf[bonus->Position]) {
                bonusDirty[neighbor] = 1;
            }
        }
    }
    for (const std::size_t at : near) {
        for (const BotBonus* bonus : territories[at]->Bonuses()) {
            bonusDirty[bonus->Position] = 1;
        }
    }
    for (BotBonus* bonus : bonuses) {
        if (!bonusDirty[bonus->Position]) {
            continue;
        }
        // The expansion value is renewed before any territory is valued, in the same order as in
        // the full pass.
        bonus->SetMyExpansionValueHeuristic();
        for (const BotTerritory* territory : bonus->Territories()) {
            // These marks bypass the list of near territories and so make no further bonus dirty.
            // That stops the spread after one round.
            territoryDirty[territory->Position] = 1;
            for (const std::size_t neighbor : _listedBy[territory->Position]) {
                territoryDirty[neighbor] = 1;
            }
        }
    }

    // Read after the bonuses above are renewed, because the map in use may be the visible map
    // itself.
    const double bestExpansionValue = BestExpansionValue(*_state.VisibleMap);
    if (!SameValue(bestExpansionValue, _bestExpansionValue)) {
        // Every owned border territory reads the best expansion value.
        ValueEverything();
        return;
    }
    // Starts afresh on each refresh, as facts gathered before the owners or armies changed would
    // be stale.
    BonusFacts facts(_use);
    for (const BotTerritory* territory : territories) {
        // Unmarked territories keep what an earlier pass wrote, so the written values must not be
        // cleared between refreshes.
        if (territoryDirty[territory->Position]) {
            ValueTerritory(_state, *territory, _write, bestExpansionValue, facts);
        }
    }
}

// Favours neutrals that open up their own bonus. With two neutral neighbours in the same bonus,
// one of them out of the bot's reach, one opponent neighbour and three neutral neighbours outside
// the bonus, the value is 200 + 1000 + 10 + 3 = 1213.
void CalculateExpansionTerritoryValue(const BotTerritory& territory, BotMap& mapToWriteIn) {
    const TerritoryRefs sameBonus = territory.GetNeighborsWithinSameBonus();
    int value = 0;
    for (const BotTerritory* neighbor : sameBonus) {
        if (neighbor->IsNeutral()) {
            value += 100;
            // No territory of the bot borders this neighbour yet, so taking the valued territory
            // would open the way to it.
            if (!neighbor->HasOwnedNeighbor()) {
                value += 1000;
            }
        }
    }
    value += 10 * CountOpponentNeighbors(territory);
    for (const BotTerritory* neighbor : territory.Neighbors()) {
        // Neighbours within the same bonus have been counted above and must not score again.
        if (neighbor->IsNeutral() && !IsIn(sameBonus, neighbor)) {
            value += 1;
        }
    }
    mapToWriteIn.Territory(territory.ID).ExpansionTerritoryValue = value;
}

void CalculateFlankingValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn) {
    (void)state;
    // The facts last for this one call, so valuing many territories this way gathers them anew
    // each time.
    BonusFacts facts(*territory.Parent);
    FlankingValue(territory, mapToWriteIn, facts);
}

// True once the bot borders at least two different opponent territories of the bonus. The set
// removes repeats: three bot territories touching the same opponent territory count as one.
bool IsBonusAlreadyFlanked(const BotBonus& opponentBonus) {
    HashSet<TerritoryIDType> seen;
    for (const BotTerritory* ours : opponentBonus.GetOwnedNeighborTerritories()) {
        for (const BotTerritory* theirs : ours->GetOpponentNeighbors()) {
            if (std::ranges::find(theirs->Details().PartOfBonuses, opponentBonus.ID) !=
                theirs->Details().PartOfBonuses.end()) {
                seen.insert(theirs->ID);
            }
        }
    }
    return seen.size() > 1;
}

// Without any comparable value the result is minus infinity, which beats no bonus, so each one
// then counts as the best.
double BestExpansionValue(const BotMap& map) {
    // No value is greater than a NaN, nor a NaN than any value: it is left out, as the comparison of each leaves it.
    double best = -std::numeric_limits<double>::infinity();
    for (const BotBonus* bonus : map.Bonuses()) {
        if (bonus->ExpansionValue > best) {
            best = bonus->ExpansionValue;
        }
    }
    return best;
}

void CalculateDefenseTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn) {
    // This scans the visible map's bonuses on every call; a caller with many territories can work
    // out the best value once and use the other overload.
    CalculateDefenseTerritoryValue(state, territory, mapToWriteIn, BestExpansionValue(*state.VisibleMap));
}

void CalculateDefenseTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn,
                                    double bestExpansionValue) {
    (void)state;
    BonusFacts facts(*territory.Parent);
    DefenseTerritoryValue(territory, mapToWriteIn, bestExpansionValue, facts);
}

// Adds to the value the territory already holds, so calling it twice on the same map does not give
// the same result as calling it once.
void CalculateAttackTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn) {
    BonusFacts facts(*territory.Parent);
    AttackTerritoryValue(state, territory, mapToWriteIn, facts);
}

// Like the two checks below, this looks the ID up on the visible map, whichever map is being
// valued.
bool IsOwnedBorderTerritory(const BotMain& state, TerritoryIDType territoryId) {
    const BotTerritory& territory = state.VisibleMap->Territory(territoryId);
    return territory.IsOwned() && territory.HasOpponentNeighbor();
}

bool IsOpponentTerritory(const BotMain& state, TerritoryIDType territoryId) {
    return state.VisibleMap->Territory(territoryId).IsOpponent();
}

bool IsNeutralTerritory(const BotMain& state, TerritoryIDType territoryId) {
    return state.VisibleMap->Territory(territoryId).IsNeutral();
}

// Ranks by the stronger of the two values: attack 10 with defence 50 comes before attack 40 with
// defence 0.
TerritoryRefs SortTerritoriesAttackDefense(const TerritoryRefs& unsortedTerritories) {
    return SelectionSort(unsortedTerritories, [](const BotTerritory* t) {
        return std::max(t->AttackTerritoryValue, t->DefenceTerritoryValue);
    });
}

// Keeps each territory it is given and compares the raw values, unlike SortDefenseValue, which
// filters its input and treats negative values as 0.
TerritoryRefs SortDefenseValueFullReturn(const TerritoryRefs& inTerritories) {
    return SelectionSort(inTerritories, [](const BotTerritory* t) { return t->DefenceTerritoryValue; });
}

TerritoryRefs SortExpansionValue(const TerritoryRefs& inTerritories) {
    return SelectionSort(inTerritories, [](const BotTerritory* t) { return t->ExpansionTerritoryValue; });
}

// Reads the scores held by the visible map, so flanking values written to another map have no
// effect here. Territories with a score below 1 are left out.
TerritoryRefs GetSortedFlankingValueTerritories(const BotMain& state) {
    TerritoryRefs flanking;
    for (BotTerritory* territory : state.VisibleMap->GetVisibleNeutralTerritories()) {
        if (territory->FlankingTerritoryValue >= 1) {
            flanking.push_back(territory);
        }
    }
    return SelectionSort(flanking, [](const BotTerritory* t) { return t->FlankingTerritoryValue; });
}

TerritoryRefs GetSortedAttackValueTerritories(const BotMain& state) {
    // Those above 0 first, by value; the others keep their map order behind them.
    return SelectionSort(state.VisibleMap->AllOpponentTerritories(), AttackKey);
}

TerritoryRefs GetSortedDefenceValueTerritories(const BotMain& state) {
    return SelectionSort(state.VisibleMap->GetOpponentBorderingTerritories(), DefenceKey);
}

// The result can be shorter than the input: repeats, records of other maps and territories not
// held by an opponent are dropped.
TerritoryRefs SortAttackValue(const BotMain& state, const TerritoryRefs& inTerritories) {
    return SortListedAsTheMap(*state.VisibleMap, inTerritories, std::mem_fn(&BotTerritory::IsOpponent), AttackKey);
}

// Keeps just the bot's territories that border an opponent on the visible map, under the same
// rules for repeats and records of other maps.
TerritoryRefs SortDefenseValue(const BotMain& state, const TerritoryRefs& inTerritories) {
    return SortListedAsTheMap(*state.VisibleMap, inTerritories, IsDefended, DefenceKey);
}

}  // namespace quorvel::Veduridevev::TerritoryValueCalculator
