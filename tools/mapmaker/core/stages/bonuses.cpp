/*
 * Completes the draft's bonuses with ids, amounts, colours and places for their boxes. Enclosing
 * bonuses are appended first, because the numbering must count them. One pass in draft order then
 * settles the rest, and each bonus's colour and box depend on those settled before it, so changing
 * the order of the bonuses changes the picture. The list of areas and the BoxPlacer carry that
 * memory through the pass.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

// Deep enough to show against pale neutral land, bright enough to show against the dark sea.
constexpr unsigned kLandColors[] = {0xd1495b, 0x3a9d5d, 0xd98e04, 0x8a5cd0, 0x1f9e9e,
                                    0xc4569e, 0x86991f, 0xd9642b, 0x3f7fd9, 0x9c6b45};
// These share no value with the land colours, so water and land bonuses never compete for a
// colour.
constexpr unsigned kWaterColors[] = {0x0b3c7a, 0x1560a8, 0x2b2f8f, 0x0a5470};
constexpr unsigned kEnclosingColor = 0x4b5563;

/// How far the middle of a box keeps from a coast or route, another box, and a territory's number.
constexpr double kShoreClearance = 20;
constexpr double kBoxClearance = 36;
constexpr double kNumberClearance = 30;
/// How far a box's middle stays from an army count of three digits along x, or else along y.
constexpr Point kNumberBoxClearance{56, 32};

void Enclose(Draft& draft, const Statement& statement) {
    // The amount after "=" is optional. Without it the bonus is worth one for each part, so three
    // parts give 3.
    const auto [name, amount] = SplitOnce(statement.Head, "=").value_or(std::pair(statement.Head, ""));
    const std::vector<std::string> parts = statement.Items();
    Bonus bonus{.Name = name,
                .Amount = static_cast<int>(Phrase(amount).NumberOr(0, static_cast<double>(parts.size()))),
                .Encloses = true,
                .Color = kEnclosingColor};
    for (const std::string& part : parts) {
        // Parts are looked up among the bonuses made so far, so an enclosing bonus can take in one
        // from an earlier statement.
        std::ranges::copy(draft.Bonuses[draft.BonusNamed(part)].Members, std::back_inserter(bonus.Members));
    }
    draft.Bonuses.push_back(bonus);
}

void Number(Draft& draft, const Recipe& recipe) {
    const Statement* exactIds = recipe.Find("bonus-ids");
    // Without "bonus-ids" the pool is 1 to the number of bonuses. The count is checked before
    // "number" statements take ids out, so an exact list must cover the named bonuses too.
    std::vector<int> ids = ParseIds(exactIds != nullptr ? exactIds->Head : fmt::format("1-{}", draft.Bonuses.size()));
    if (ids.size() != draft.Bonuses.size()) {
        throw std::runtime_error(fmt::format("there are {} ids for {} bonuses", ids.size(), draft.Bonuses.size()));
    }
    recipe.ForEach({"number"}, [&](const Statement& statement) {
        const std::vector<int> numbers = ParseIds(statement.Head);
        const std::vector<std::string> names = statement.Items();
        if (numbers.size() != names.size()) {
            throw std::runtime_error("there must be one id for each bonus");
        }
        for (size_t i = 0; i < names.size(); ++i) {
            draft.Bonuses[draft.BonusNamed(names[i])].Id = numbers[i];
            // A number given by name leaves the pool, so that it is not handed out again below.
            // With four bonuses A to D and "number 3: B", the others get 1, 2 and 4 in draft
            // order.
            std::erase(ids, numbers[i]);
        }
    });
    for (auto id = ids.begin(); Bonus & bonus : draft.Bonuses) {
        // An id of 0 means that no "number" statement named the bonus.
        if (bonus.Id == 0) {
            bonus.Id = *id++;
        }
    }
}

// A bonus pays for the territories that must be taken, and a little more for each that must be defended; a map can
// pay a share of that, so that a level's raised bonuses stand out against the rest.
int Worth(const Draft& draft, const Bonus& bonus, int percent) {
    const auto frontier =
        std::ranges::count_if(bonus.Members, [&](Index member) { return draft.IsOnFrontier(member); });
    // The sum is in tenths of the final amount: 0.5 for each member and 0.3 for each one on the
    // frontier.
    const auto deserved = 5 * std::ssize(bonus.Members) + 3 * frontier;
    // Adding 2 before the whole-number division rounds up only from eight tenths. Six members with
    // two on the frontier make 36, which gives 3 at 100 percent; 38 would give 4. The minimum of 1
    // keeps a small bonus from being worth nothing.
    return std::max(1, static_cast<int>((deserved * percent / 100 + 2) / 10));
}

// The colour whose nearest use so far is furthest away.
unsigned ChooseColor(const Draft& draft, const std::vector<Shape>& areas, Index bonus) {
    const auto remoteness = [&](unsigned color) {
        // A colour not used yet keeps this largest value and so beats every used one. Among equals
        // the first in the palette wins.
        double nearest = std::numeric_limits<double>::max();
        // The areas reach only as far as the current bonus, so bonuses still to be coloured do not
        // count.
        for (Index other = 0; other < areas.size(); ++other) {
            if (draft.Bonuses[other].Color == color) {
                nearest = std::min(nearest, areas[bonus].DistanceTo(areas[other]));
            }
        }
        return nearest;
    };
    return draft.Bonuses[bonus].IsWater ? std::ranges::max(kWaterColors, {}, remoteness)
                                        : std::ranges::max(kLandColors, {}, remoteness);
}

/// Finds each bonus's box a place: off its own shore if possible, else on its land between the numbers.
class BoxPlacer {
public:
    explicit BoxPlacer(const Draft& draft) : _draft(draft), _land(draft.AreaOf(draft.AllTerritories())) {}

    // Tries spots on a grid of step 4 around the bonus and keeps the cheapest vacant one. The cost
    // is a small charge for distance from the centroid plus a charge that depends on whether the
    // spot is on the bonus's own area.
    Point Place(const Bonus& bonus, const Shape& area) {
        // The area is widened by 1 before it is cut out, so that no slivers along shared borders
        // pass for foreign land; small leftovers go as specks.
        const Shape foreign = (_land - area.Buffered(1)).WithoutSpecks(30);
        const Shape edge = area.Outline();
        const Point middle = area.Centroid();
        const Bounds bounds = area.Extent().Padded(40);
        std::optional<std::pair<double, Point>> best;
        for (Point spot = bounds.Min; spot.y < bounds.Max.y; spot.y += 4) {
            for (spot.x = bounds.Min.x; spot.x < bounds.Max.x; spot.x += 4) {
                const double travel = 0.12 * glm::distance(spot, middle);
                // Neither cost function goes below zero, so travel alone is a lower bound and a
                // spot that already loses on it can skip the expensive tests. A cost that could be
                // negative would break this shortcut.
                if ((best && travel >= best->first) || !IsVacant(spot)) {
                    continue;
                }
                const double cost =
                    travel + (area.Contains(spot) ? CostOnLand(spot, edge) : CostOutside(spot, edge, foreign));
                if (!best || cost < best->first) {
                    best = {cost, spot};
                }
            }
        }
        if (!best) {
            throw std::runtime_error("there is no room for the box of " + bonus.Name);
        }
        // The spot is remembered, so that later boxes keep clear of it.
        return _boxes.emplace_back(best->second);
    }

private:
    double DistanceToNumber(Point spot) const {
        const auto distance = [&](const Territory& territory) { return glm::distance(territory.Center, spot); };
        return distance(*std::ranges::min_element(_draft.Territories, {}, distance));
    }

    bool CoversNumber(Point spot) const {
        return std::ranges::any_of(_draft.Territories, [&](const Territory& territory) {
            const Point apart = glm::abs(territory.Center - spot);
            // Both distances must be short for a clash: a spot 50 across and 10 down is covered,
            // one 60 across is not.
            return apart.x < kNumberBoxClearance.x && apart.y < kNumberBoxClearance.y;
        });
    }

    bool IsVacant(Point spot) const {
        const auto crowds = [&](const Path& route) {
            const Point along = route[1] - route[0];
            // This is the nearest point of the route as a share of its length, held between 0 and
            // 1 so that a spot past an end is measured from that end. A route is taken as one
            // straight line between two different points.
            const double share = std::clamp(glm::dot(spot - route[0], along) / glm::dot(along, along), 0.0, 1.0);
            return glm::distance(spot, route[0] + share * along) < kShoreClearance;
        };
        // The negative padding shrinks the sheet, which keeps boxes off its edges.
        return Bounds{{}, _draft.Size}.Padded(-kShoreClearance).Contains(spot) &&
               DistanceToNumber(spot) >= kNumberClearance && !CoversNumber(spot) &&
               std::ranges::none_of(_boxes, [&](Point box) { return glm::distance(box, spot) < kBoxClearance; }) &&
               std::ranges::none_of(_draft.Routes, crowds);
    }

    double CostOnLand(Point spot, const Shape& edge) const {
        // The flat 30 makes land the second choice. A spot 40 from the nearest number and 25 from
        // the edge costs 30 + 15 + 0 = 45 before travel.
        return 30 + std::max(0.0, 55 - DistanceToNumber(spot)) +
               3 * std::max(0.0, kShoreClearance - edge.DistanceTo(spot));
    }

    static double CostOutside(Point spot, const Shape& edge, const Shape& foreign) {
        const double fromShore = edge.DistanceTo(spot);
        // With no foreign land the distance counts as endless, which turns the last charge below
        // into 0.
        const double fromOthers = foreign.IsEmpty() ? std::numeric_limits<double>::max() : foreign.DistanceTo(spot);
        // The best spot is 22 off the bonus's own edge, and being too close costs three times as
        // much as being too far: 30 away costs 2 * 8 = 16, 15 away costs 6 * 7 = 42. Foreign land
        // nearer than 40 adds 3 per unit.
        return (fromShore < kShoreClearance ? 6 : 2) * std::abs(fromShore - kShoreClearance - 2) +
               3 * std::max(0.0, 2 * kShoreClearance - fromOthers);
    }

    const Draft& _draft;
    Shape _land;
    Path _boxes;
};

}  // namespace

void FinishBonuses(Draft& draft, const Recipe& recipe) {
    recipe.ForEach({"enclose"}, [&](const Statement& statement) { Enclose(draft, statement); });
    Number(draft, recipe);
    std::vector<Shape> areas;
    BoxPlacer placer(draft);
    const Statement* worth = recipe.Find("worth");
    const int percent = worth != nullptr ? static_cast<int>(Phrase(worth->Head).Number(0)) : 100;
    // The share was cut to a whole number, so 0.5 percent is refused as well.
    if (percent <= 0) {
        throw std::runtime_error("bonuses are worth a share above 0 percent");
    }
    for (Bonus& bonus : draft.Bonuses) {
        // The area must be in the list before ChooseColor runs, which takes the last entry as the
        // current bonus.
        areas.push_back(draft.AreaOf(bonus.Members).Simplified(0.5));
        // A negative amount stands for one that was not given; a given 0 is kept.
        bonus.Amount = bonus.Amount >= 0 ? bonus.Amount : Worth(draft, bonus, percent);
        bonus.Color = bonus.Encloses ? bonus.Color : ChooseColor(draft, areas, areas.size() - 1);
        bonus.Box = placer.Place(bonus, areas.back());
    }
}

}  // namespace quorvel::mapmaker
