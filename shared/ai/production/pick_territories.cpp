/*
 * Chooses the territories to start on, best first when they are weighed. A scenario brings its own
 * list; otherwise each available territory is judged by its bonuses, or, when there are too many
 * to judge, a cluster is grown around one of them. To judge a candidate, `Assess` pretends that it
 * is all we hold and goes from a path through the bonus to the turns it takes, and from those to a
 * weight. `GetExpansionWeight` combines these weights, and `PickByWeight` sorts by the result and
 * cuts the list to size.
 */
#include "shared/ai/production/pick_territories.hpp"

#include "shared/ai/common/picking.hpp"
#include "shared/ai/production/map_analysis.hpp"
#include "shared/ai/production/weighted_draws.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr std::string_view kPickArea = "PickTerritories";
constexpr int kMostToWeigh = 300;
constexpr double kPickWeighingSeconds = 10;

/// What a bonus offers to a player who starts on one of its territories. One that is out of reach has no capture.
struct Prospect {
    BonusIDType BonusID;
    // Empty when the bonus has no positive value or cannot be taken from within; `Capture` is then
    // empty too.
    std::optional<BonusPath> Path;
    std::optional<CaptureTerritories> Capture;
    float Weight = 0;
};

struct Candidate {
    TerritoryIDType ID;
    float Weight = 0;
};

std::optional<CaptureTerritories> TurnsToTake(const BotState& bot, TerritoryIDType start, BonusIDType bonusID,
                                              const BonusPath& path) {
    // The start counts as held, so a bonus of 4 territories has 3 defenders. Territories still
    // open to picks are counted with the neutrals they would get if nobody took them.
    const std::vector<int> defenders = Select(ExceptOne(bot.TerritoriesOf(bonusID), start), [&](TerritoryIDType id) {
        return bot.OwnerOf(id) == TerritoryStanding::AvailableForDistribution
                   ? bot.Settings.InitialNeutralsInDistribution
                   : ExpansionHelper::GuessNumberOfArmies(bot, id).DefensePower();
    });
    // Assumes the armies of this one start and the minimum income, with no help from other picks
    // or bonuses.
    return CaptureTerritories::TryFindTurnsToTake(bot, path, bot.Settings.InitialPlayerArmiesPerTerritory,
                                                  bot.Settings.MinimumArmyBonus, defenders);
}

Prospect Assess(const BotState& bot, TerritoryIDType start, BonusIDType bonusID) {
    const TerritoryTest weOwn = [start](TerritoryIDType id) { return id == start; };
    Prospect prospect{bonusID};
    // `WeighBonus` requires a positive value, and without a path there is neither a capture nor a
    // call to it.
    if (bot.BonusValue(bonusID) > 0) {
        prospect.Path = BonusPath::TryCreate(bot, bonusID, weOwn);
    }
    if (prospect.Path) {
        prospect.Capture = TurnsToTake(bot, start, bonusID, *prospect.Path);
    }
    if (prospect.Capture) {
        prospect.Weight = ExpansionHelper::WeighBonus(bot, bonusID, weOwn, prospect.Capture->NumTurns);
    }
    return prospect;
}

std::string Describe(const BotState& bot, const Prospect& prospect) {
    return fmt::format("Bonus {} Weight={} TurnsToTake={} Path={}", bot.BonusString(prospect.BonusID), prospect.Weight,
                       prospect.Capture ? prospect.Capture->ToString() : "",
                       prospect.Path ? prospect.Path->ToString() : "");
}

float GetExpansionWeight(const BotState& bot, TerritoryIDType start) {
    // Candidates that come up after the time limit get 0 and so sort behind those with a positive
    // weight.
    if (bot.PastTime(kPickWeighingSeconds)) {
        return 0;
    }
    const auto prospects = Select(bot.BonusesOf(start), [&](BonusIDType id) { return Assess(bot, start, id); });
    // A bonus out of reach has weight 0, which would pass for the best one if the others were
    // negative, so it is left out.
    const auto inReach = Where(prospects, [](const Prospect& prospect) { return prospect.Capture.has_value(); });
    // Weights of 1000, 500 and -200 combine to 1050: the best plus a tenth of the other positive
    // one.
    const float weight = ExpansionHelper::WeighMultipleBonuses(Select(inReach, &Prospect::Weight));
    if (AILog::IsCapturing()) {
        const auto texts = Select(prospects, [&](const Prospect& prospect) { return Describe(bot, prospect); });
        AILog::Log(kPickArea, "Expansion weight for terr {} is {}. {}", bot.TerrString(start), weight,
                   JoinStrings(texts, ", "));
    }
    return weight;
}

// Only ever shortens the list; `count` must not be negative.
void KeepFirst(std::vector<Candidate>& candidates, int count) {
    candidates.resize(std::min(Count(candidates), count));
}

TerritoryList PickByWeight(const BotState& bot, const TerritoryList& available, int maxPicks) {
    auto candidates = Select(available, [&](TerritoryIDType id) { return Candidate{id, GetExpansionWeight(bot, id)}; });
    SortByDescending(candidates, &Candidate::Weight);
    AILog::Log(kPickArea, "Came up with {} expansion weights: ", candidates.size());
    const auto describe = [&](const Candidate& pick) {
        return fmt::format("{}: {}", bot.TerrString(pick.ID), pick.Weight);
    };
    LogHeaviest(kPickArea, candidates, &Candidate::Weight, describe, 30);

    if (bot.UseRandomness && !candidates.empty()) {
        // Twice as many as needed stay in the draw, so 3 picks are drawn from the best 6, and
        // weaker candidates have no chance.
        KeepFirst(candidates, SaturatingMultiply(2, maxPicks));
        const double weakest = candidates.back().Weight;
        // Measured from the weakest, plus one, so that the last one can still be drawn and
        // negative weights do no harm: 1050, 1000 and 950 become 101, 51 and 1.
        WeightedShuffle(candidates, [weakest](const Candidate& pick) { return pick.Weight - weakest + 1; });
    }
    KeepFirst(candidates, maxPicks);
    return Select(candidates, &Candidate::ID);
}

TerritoryList PickCluster(const BotState& bot, const TerritoryList& available, int maxPicks) {
    // The cluster may come out smaller than `maxPicks`; the remaining places are filled from the
    // available territories in random order.
    return Picking::TopUp(Picking::ClusterOut(bot.Choose(available), *bot.DistributionStanding, bot.Map, maxPicks),
                          RandomUtility::OrderByRandom(available), maxPicks);
}

/// The order that settles ties.
TerritoryList Arrange(const BotState& bot, const TerritoryList& territories) {
    return bot.UseRandomness ? RandomUtility::OrderByRandom(territories) : OrderBy(territories, std::identity());
}

}  // namespace

TerritoryList MakePicks(const BotState& bot) {
    // Checked before the assertion, because a scenario does not need a distribution.
    if (const auto scenario = Picking::ScenarioTerritories(bot)) {
        return Arrange(bot, *scenario);
    }
    Assert::Fatal(bot.DistributionStanding, "There is no distribution to pick from");
    const TerritoryList available = Picking::Available(*bot.DistributionStanding);
    const int maxPicks = Picking::MaxPicks(bot);
    // Exactly 300 territories are still weighed. They are arranged first, which also decides who
    // is weighed before time runs out.
    return Count(available) > kMostToWeigh ? PickCluster(bot, available, maxPicks)
                                           : PickByWeight(bot, Arrange(bot, available), maxPicks);
}

}  // namespace quorvel::Prod
