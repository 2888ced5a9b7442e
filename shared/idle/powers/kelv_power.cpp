/*
 * Looks up the name, text and price of a power in one table and carries out the effects on a
 * player's session. The lookups go through RowOf, which throws for a number outside the table. The
 * Apply functions change the session and note the sizes used through RecordUsedPower. A free cache
 * is made in stages: GenerateCache sizes it from production rates, TryAddResourceCache picks one
 * resource for it, and only then does ApplyFreeCache record and apply it.
 */
#include "shared/idle/powers/kelv_power.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::KelvPower {
namespace {

struct Row {
    const char* Name;
    const char* Description;
    int Cost;
};

// Rows are found by position: the row at index i belongs to the power with enum value i + 1, so
// reordering them would swap names and prices. All and IsPowerType repeat the count of 9 and must
// change with the table.
constexpr Row kRows[] = {
    {"Time Warp", "Advance time by one hour", 100},
    {"Supercharge Army Camp", "An army camp of your choice produces 20x armies for 5 minutes", 50},
    {"Supercharge Mine", "A mine of your choice produces 20x resources for 10 minutes", 20},
    {"Free Cache", "Instantly get a free cache of money, resources, and armies", 50},
    {"Market Raid", "Steal a bunch of resources from a market of your choice", 50},
    {"Fog Buster", "Reveals 150 fogged territories", 40},
    {"Inspire Mercenaries", "Instantly hire all mercenaries from one mercenary camp of your choice for free", 150},
    {"Skip Level", "Can start one level higher on the main menu than you currently can", 200},
    {"Multi Level", "Play another level simultaneously!", 700},
};

// Value 0 becomes index -1 and is rejected along with numbers past the last row; the caller's text
// becomes the exception message.
const Row& RowOf(KelvPowerType power, const char* error) {
    const int index = static_cast<int>(power) - 1;
    if (index < 0 || index >= static_cast<int>(std::size(kRows))) {
        throw std::runtime_error(error);
    }
    return kRows[index];
}

/// Halves to even, in doubles: Idle amounts outgrow 32-bit integers.
double HalfEven(double value) {
    return std::nearbyint(value);
}

std::string Floor(double value) {
    return SharedUtility::DoubleToString(std::floor(value));
}

std::string Amounts(const Dictionary<KelvResourceType, double>& resources) {
    std::vector<std::string> parts;
    for (const auto& [res, amount] : resources) {
        parts.push_back(KelvResource::Get(res).MemberName + "=" + SharedUtility::DoubleToString(amount));
    }
    return SharedUtility::JoinStrings(parts, " ");
}

}  // namespace

std::vector<KelvPowerType> All() {
    std::vector<KelvPowerType> all;
    for (int i = 1; i <= 9; ++i) {
        all.push_back(static_cast<KelvPowerType>(i));
    }
    return all;
}

// Takes the raw number, so a value can be tested before it is cast and passed to a lookup that
// would throw.
bool IsPowerType(int power) {
    return power >= 1 && power <= 9;
}

std::string Name(KelvPowerType power) {
    return RowOf(power, "power name").Name;
}

std::string Description(KelvPowerType power) {
    return RowOf(power, "power desc").Description;
}

int Cost(KelvPowerType power, bool isServer) {
    // The server price of 100 replaces the table's 150, which other callers still get.
    if (power == KelvPowerType::InspireMercenaries && isServer) {
        return 100;
    }
    return RowOf(power, "power desc").Cost;
}

bool SupportsSuperpowers(KelvPowerType power) {
    return power != KelvPowerType::MultiLevel;
}

bool AppliesToSession(KelvPowerType power, const KelvSessionPlayer& sp) {
    // Called only for its exception, so an unknown power fails here instead of reaching the
    // default case, which answers true.
    RowOf(power, "power name");
    const auto owns = [&](KelvAssetKind kind) {
        return std::ranges::any_of(sp.AssetsOwned, [&](const auto& entry) { return entry.second->Kind() == kind; });
    };
    switch (power) {
        case KelvPowerType::SuperchargeMine5m: return owns(KelvAssetKind::Mine);
        case KelvPowerType::MarketRaid50: return owns(KelvAssetKind::Market);
        case KelvPowerType::RemoveFog25:
            return std::ranges::any_of(sp.Map().Territories,
                                       [&](const auto& entry) { return sp.IsFogged(entry.first); });
        case KelvPowerType::InspireMercenaries:
            return std::ranges::any_of(sp.AssetsOwned, [](const auto& entry) {
                // The Kind test must come first, since the static_cast is valid only for a
                // mercenary camp. A camp with no armies left does not count.
                return entry.second->Kind() == KelvAssetKind::MercenaryCamp &&
                       static_cast<const KelvAssetMercenaryCamp&>(*entry.second).NumArmiesLeft > 0;
            });
        case KelvPowerType::SkipLevel: {
            const auto& won = sp.Player().HighestLevelWon;
            return !won || won->GetValue() < 31;
        }
        default: return true;
    }
}

void ApplyAdvanceTime(KelvSessionPlayer& sp, TimeSpan span) {
    sp.RecordUsedPower("AdvanceTime", Floor(span.TotalSeconds()));
    sp.Session().Tick(span.TotalSeconds(), false, false, TickType::TimeWarp);
    sp.Player().TimeWarp(span);
}

void ApplySuperchargeArmyCamp(KelvSessionPlayer& sp, KelvAssetArmyCamp& camp, TimeSpan span) {
    sp.RecordUsedPower("SuperchargeArmyCamp",
                       fmt::format("{},{},{}", camp.ID, camp.Level(), Floor(span.TotalSeconds())));
    // The end is measured in session age, and a stored end is extended, not replaced: at age 1000
    // a 300-second charge ends at 1300, and a second one moves that to 1600.
    camp.SuperchargedUntil = camp.SuperchargedUntil.value_or(sp.Session().Age) + span.TotalSeconds();
}

void ApplySuperchargeMine(KelvSessionPlayer& sp, KelvAssetMine& mine, TimeSpan span) {
    sp.RecordUsedPower("SuperchargeMine", fmt::format("{},{},{}", mine.ID, mine.Level(), Floor(span.TotalSeconds())));
    mine.SuperchargedUntil = mine.SuperchargedUntil.value_or(sp.Session().Age) + span.TotalSeconds();
}

// Draws a separate random factor for each part in a fixed order, so moving a draw changes what a
// given generator yields. Armies at 2 a second for 1800 seconds with a factor of 1.1 come to 3960.
// The resource part and its draw are skipped when no rate is nonzero.
KelvCache GenerateCache(KelvSessionPlayer& sp, double armiesSec, double moneySec, double resourceSec, Rng& random,
                        bool fast) {
    KelvCache cache = KelvCache::Create();
    const KelvResourceStats& stats = sp.ResourceStats(std::nullopt, false);
    const double b1 = RandomUtility::BellRandom(0.7, 1.3, random);
    const double b2 = RandomUtility::BellRandom(0.7, 1.3, random);
    cache.Armies = HalfEven(sp.Stats.ArmiesPerSecond * armiesSec * b1);
    // With spending above income the money part is nothing, not a negative cache.
    cache.Money = std::max(0.0, HalfEven(sp.Stats.MoneyPerSecond * moneySec * b2));
    if (resourceSec > 0 && std::ranges::any_of(stats.ReceivesPerSec, [](const auto& e) { return e.second != 0; })) {
        const double b3 = RandomUtility::BellRandom(0.7, 1.3, random);
        // The first try wants at least 10 units; if no resource reaches that, the second accepts
        // amounts from 0 up with the same factor. The fast path ignores the minimum.
        if (!TryAddResourceCache(sp, stats, resourceSec, cache.Resources, 10, b3, fast)) {
            TryAddResourceCache(sp, stats, resourceSec, cache.Resources, 0, b3, fast);
        }
    }
    return cache;
}

// Adds to one resource on success and leaves the dictionary alone on failure. The fast path picks
// by the general rates and asks for emphasised statistics once; the other asks for them per
// resource and ranks by those rates.
bool TryAddResourceCache(KelvSessionPlayer& sp, const KelvResourceStats& stats, double resourceSec,
                         Dictionary<KelvResourceType, double>& addToOnSuccess, double minimumQuantity, double rnd,
                         bool fast) {
    // Copied: the emphasised statistics built below may not outlive this walk otherwise.
    const Dictionary<KelvResourceType, double> rates = stats.ReceivesPerSec;
    if (fast) {
        std::optional<KelvResourceType> best;
        double bestValue = 0;
        for (const auto& [res, rate] : rates) {
            if (rate <= 0.001) {
                continue;
            }
            const double value = rate * sp.ActualSellPrice(res, false);
            if (!best || value > bestValue) {
                best = res;
                bestValue = value;
            }
        }
        if (!best) {
            return false;
        }
        const double r = SharedUtility::ValueOrZero(sp.ResourceStats(*best, false).ReceivesPerSec, *best);
        addToOnSuccess[*best] += std::max(1.0, HalfEven(r * resourceSec * rnd));
        return true;
    }
    std::vector<std::pair<KelvResourceType, double>> candidates;
    for (const auto& [res, rate] : rates) {
        candidates.emplace_back(res, SharedUtility::ValueOrZero(sp.ResourceStats(res, false).ReceivesPerSec, res));
    }
    // Most valuable production comes first, and equal values keep the order of the rates.
    std::ranges::stable_sort(candidates, [&](const auto& a, const auto& b) {
        return a.second * sp.ActualSellPrice(a.first, false) > b.second * sp.ActualSellPrice(b.first, false);
    });
    for (const auto& [res, r] : candidates) {
        const double amount = HalfEven(r * resourceSec * rnd);
        // Takes the first candidate that is large enough: with 4 units of the top one and 50 of
        // the next, a minimum of 10 picks the 50 and a minimum of 0 picks the 4. An amount of 0 is
        // raised to 1.
        if (amount >= minimumQuantity) {
            addToOnSuccess[res] += std::max(1.0, amount);
            return true;
        }
    }
    return false;
}

KelvCache ApplyFreeCache(KelvSessionPlayer& sp, double multiplier) {
    // A multiplier of 2 gives 3600 seconds of production for each part.
    const double s = multiplier * BaseCacheSeconds;
    KelvCache cache = GenerateCache(sp, s, s, s, sp.Session().Random(), true);
    sp.RecordUsedPower("FreeCache",
                       fmt::format("{},{},{}", Floor(cache.Money), Floor(cache.Armies), Amounts(cache.Resources)));
    cache.Apply(sp, 1);
    return cache;
}

Dictionary<KelvResourceType, double> ApplyMarketRaid(KelvSessionPlayer& sp, KelvAssetMarket& market, double size,
                                                     bool min) {
    // A size of 1 is a day of production: at 0.01 a second, size 0.5 gives 43200 * 0.01 = 432.
    const double secs = 86400 * size;
    Dictionary<KelvResourceType, double> amounts;
    for (const KelvResourceType res : market.ResourceTypesAvailable()) {
        double amount = HalfEven(secs * SharedUtility::ValueOrZero(sp.ResourceStats(res, false).ReceivesPerSec, res));
        // The floor is the whole part of size, so 2.7 guarantees 2 of each resource and a size
        // below 1 raises nothing from zero.
        if (min && amount < std::trunc(size)) {
            amount = std::trunc(size);
        }
        amounts[res] = amount;
    }
    // A raid that would yield nothing gives 1 of the cheapest resource instead; on equal prices
    // the earlier one stays. The empty test is needed because all_of is true for no entries and
    // begin() would have none to read.
    if (!amounts.empty() && std::ranges::all_of(amounts, [](const auto& e) { return e.second == 0; })) {
        KelvResourceType cheapest = amounts.begin()->first;
        for (const auto& [res, amount] : amounts) {
            if (sp.ActualSellPrice(res, false) < sp.ActualSellPrice(cheapest, false)) {
                cheapest = res;
            }
        }
        amounts[cheapest] = 1;
    }
    for (const auto& [res, amount] : amounts) {
        sp.AwardResources(res, amount);
    }
    sp.RecordUsedPower("MarketRaid", market.ID + "," + Amounts(amounts));
    return amounts;
}

// Clears fog in the level's TerritoryOrder until enough territories are uncovered or the order
// ends. If 2 are asked for and positions 3 and 5 are the first fogged ones, it records count 2,
// first 3 and last 5; with no fog left it records nothing.
int ApplyRemoveFog(KelvSessionPlayer& sp, int numTerrsToUnfog) {
    if (!sp.UnfoggedTerritoriesOpt) {
        sp.UnfoggedTerritoriesOpt.emplace();
    }
    int count = 0;
    int first = -1;
    int last = -1;
    const auto& order = sp.Level().TerritoryOrder;
    for (int i = 0; i < static_cast<int>(order.size()) && count < numTerrsToUnfog; ++i) {
        const TerritoryIDType terrID = order[static_cast<std::size_t>(i)];
        if (sp.IsFogged(terrID)) {
            sp.UnfoggedTerritoriesOpt->insert(terrID);
            ++count;
            first = first < 0 ? i : first;
            last = i;
        }
    }
    if (count > 0) {
        sp.RecordUsedPower("RemoveFog", fmt::format("{},{},{},{}", numTerrsToUnfog, count, first, last));
    }
    return count;
}

double ApplyInspireMercenaries(KelvSessionPlayer& sp, KelvAssetMercenaryCamp& camp, double percent, double multiplier) {
    const double taken = camp.NumArmiesLeft * percent;
    camp.NumArmiesLeft -= taken;
    sp.AwardArmies(taken * multiplier, KelvArmySource::MercenaryCamp);
    sp.RecordUsedPower("InspireMercenaries",
                       fmt::format("{},{},{},{}", camp.ID, Floor(taken * multiplier),
                                   SharedUtility::DoubleToString(percent), SharedUtility::DoubleToString(multiplier)));
    return taken * multiplier;
}

}  // namespace quorvel::KelvPower
