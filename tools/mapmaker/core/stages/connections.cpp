/*
 * Decides which territories are connected and draws the routes between those that do not touch.
 * Land borders come first; a hopscotch map replaces them with its own links and stops there.
 * Otherwise a Navigator adds the recipe's routes and wraps, then the crossings that are needed or
 * worth their while, and last mends borders that cannot be seen. Each step reads the links and
 * routes left by the steps before it, so their order shapes the result.
 */
#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

/// Anything shorter looks like a corner.
constexpr double kShortestBorder = 6;
/// Shores this close look joined, so they always are.
constexpr double kNarrowStrait = 4.5;
/// Outlines further apart than this do not look like neighbours.
constexpr double kWidestSeam = 6;
// Applies when the recipe has no "crossings" statement.
constexpr double kUsualReach = 12;
// Pairs whose landings' bounds are further apart than this are not considered for automatic
// crossings.
constexpr double kLongestCrossing = 420;
/// A route ends this far inside its territory, to leave no doubt which is meant.
constexpr double kLandingDepth = 7;
constexpr double kNumberRadius = 14;
/// An optional crossing must save a walk this long; a second one between the same bonuses, twice that.
constexpr int kWorthwhileDetour = 4;

// A planned connection over water. The line starts and ends inside the territories, so it is
// usually longer than the gap.
struct Crossing {
    Index From = 0;
    Index To = 0;
    Path Line;
    /// The width of the water.
    double Gap = 0;
};

class Navigator {
public:
    explicit Navigator(Draft& draft) : _draft(draft) {
        for (const Territory& territory : draft.Territories) {
            // Where routes may end: well inside the territory and clear of its number. The list
            // runs parallel to draft.Territories, so territories must not be added or reordered
            // while a Navigator is in use.
            const Shape inland = territory.Area.Buffered(-kLandingDepth) - Shape::Disc(territory.Center, kNumberRadius);
            // A territory too small for that offers the outline of its slightly shrunken area
            // instead.
            _landings.push_back(inland.IsEmpty() ? territory.Area.Buffered(-2).Outline() : inland);
        }
    }

    void AddRoute(Index from, Index to) {
        if (from == to || _draft.Territories[from].Links.contains(to)) {
            throw std::runtime_error(fmt::format("{} and {} are already connected", _draft.Territories[from].Name,
                                                 _draft.Territories[to].Name));
        }
        // A route from the recipe is drawn even if no clear way was found; automatic crossings are
        // dropped in that case.
        Add(BestCrossing(from, to));
    }

    /// A border on a spit or islet too small to be drawn would be a connection that nobody can see. It becomes a
    /// route, or goes if another territory lies between.
    void MendUnseenBorders() {
        const std::vector<Shape> drawn = _draft.DrawnAreas();
        for (const Index from : _draft.AllTerritories()) {
            // The links are copied because the loop erases from and adds to the originals.
            for (const auto links = _draft.Territories[from].Links; const auto& [to, kind] : links) {
                // Skipping lower indices handles each pair once, from its lower side.
                if (kind != LinkKind::Border || to < from || drawn[from].DistanceTo(drawn[to]) <= kWidestSeam) {
                    continue;
                }
                _draft.Territories[from].Links.erase(to);
                _draft.Territories[to].Links.erase(from);
                // BestCrossing can return a blocked line, so it has to be tested again. If it is
                // blocked, the two stay unconnected.
                if (const Crossing crossing = BestCrossing(from, to); IsClear(crossing)) {
                    Add(crossing);
                }
            }
        }
    }

    /// Leaves the map on the left from `west` and comes back on the right to `east`.
    void AddWrap(Index west, Index east) {
        const double level = (_draft.Territories[west].Center.y + _draft.Territories[east].Center.y) / 2;
        // A small disc at the side of the sheet, level with the middle of both territories, serves
        // as the target for finding where each stub starts.
        const auto edge = [&](double x) { return Shape::Disc({x, level}, 1); };
        const Point start = _landings[west].NearestPoints(edge(0)).first;
        const Point end = _landings[east].NearestPoints(edge(_draft.Size.x)).first;
        // Both stubs reach the sides at the same height, so that they read as one line: starts at
        // 100 and 140 meet at 120. They are two drawn routes but a single link.
        const double y = (start.y + end.y) / 2;
        _draft.Routes.push_back({start, {3, y}});
        _draft.Routes.push_back({end, {_draft.Size.x - 3, y}});
        _draft.Link(west, east, LinkKind::Wrap);
    }

    /// Adds what is needed to join each bonus and then the map, and shortcuts across water narrower than `reach`.
    void AddCrossings(double reach) {
        // The candidates come shortest first, so the narrowest water is used before wider ones.
        // Steps are measured afresh for each, since every added crossing can make later ones
        // needless.
        const std::vector<Crossing> crossings = FindCrossings();
        for (const Crossing& crossing : crossings) {
            const Index bonus = _draft.Territories[crossing.From].Bonus;
            // Only walks through the bonus's own members count here, and `reach` plays no part: a
            // split bonus is joined however wide the water, as long as the way is clear.
            if (bonus == _draft.Territories[crossing.To].Bonus &&
                _draft.StepsFrom(crossing.From, _draft.Bonuses[bonus].Members)[crossing.To] == Draft::kUnreachable &&
                IsClear(crossing)) {
                Add(crossing);
            }
        }
        for (const Crossing& crossing : crossings) {
            // The smallest detour asked for is 2, so a pair linked in the meantime, at 1 step, is
            // not joined twice.
            if (_draft.StepsFrom(crossing.From)[crossing.To] >= WorthwhileDetour(crossing, reach) &&
                IsClear(crossing)) {
                Add(crossing);
            }
        }
    }

private:
    /// How many moves a crossing must save to be drawn.
    int WorthwhileDetour(const Crossing& crossing, double reach) const {
        // Water narrower than 9 ignores `reach`: below 4.5 the crossing is added for any pair not
        // yet linked, and from there up to 9 it must save a walk of 3.
        if (crossing.Gap < 2 * kNarrowStrait) {
            return crossing.Gap < kNarrowStrait ? 2 : 3;
        }
        const auto leadsThere = [&](const auto& link) {
            return link.second == LinkKind::SeaRoute &&
                   _draft.Territories[link.first].Bonus == _draft.Territories[crossing.To].Bonus;
        };
        const bool isSecond = std::ranges::any_of(
            _draft.Bonuses[_draft.Territories[crossing.From].Bonus].Members,
            [&](Index member) { return std::ranges::any_of(_draft.Territories[member].Links, leadsThere); });
        // With a reach of 12, a gap of 10 needs a walk of 4, or 8 if a sea route already leads
        // from the one bonus to the other. A gap of 15 is bridged only where there is no way at
        // all.
        return crossing.Gap >= reach ? Draft::kUnreachable : isSecond ? 2 * kWorthwhileDetour : kWorthwhileDetour;
    }

    Crossing Plan(Index from, Index to) const {
        const auto [start, end] = _landings[from].NearestPoints(_landings[to]);
        // The line joins the landings, but the gap is measured between the areas themselves, since
        // it stands for the water.
        return {from, to, {start, end}, _draft.Territories[from].Area.DistanceTo(_draft.Territories[to].Area)};
    }

    /// The shortest crossing between the same territories that passes no other, or `blocked` if there is none.
    Crossing FindWayAround(const Crossing& blocked) const {
        // Simplifying first keeps the number of corner pairs down, as every pair becomes a
        // candidate.
        const Path ends = _landings[blocked.To].Simplified(1).Corners();
        std::vector<Crossing> ways;
        for (const Point start : _landings[blocked.From].Simplified(1).Corners()) {
            for (const Point end : ends) {
                // Here the gap is the length of the line, which serves to sort the ways.
                ways.push_back({blocked.From, blocked.To, {start, end}, glm::distance(start, end)});
            }
        }
        std::ranges::stable_sort(ways, {}, &Crossing::Gap);
        const auto clear = std::ranges::find_if(ways, [&](const Crossing& way) { return IsClear(way); });
        // Returning the blocked crossing leaves the choice to the caller: draw it anyway or test
        // it and give up.
        return clear != ways.end() ? *clear : blocked;
    }

    std::vector<Crossing> FindCrossings() const {
        std::vector<Crossing> crossings;
        for (Index from = 0; from < _landings.size(); ++from) {
            // Comparing bounds is a cheap filter before Plan measures real shapes.
            const Bounds reach = _landings[from].Extent().Padded(kLongestCrossing);
            for (Index to = from + 1; to < _landings.size(); ++to) {
                if (reach.Overlaps(_landings[to].Extent()) && !_draft.Territories[from].Links.contains(to)) {
                    crossings.push_back(Plan(from, to));
                }
            }
        }
        // Territories this close touch, if only at a corner, so there is no water to cross.
        std::erase_if(crossings, [](const Crossing& crossing) { return crossing.Gap < 0.5; });
        std::ranges::stable_sort(crossings, {}, &Crossing::Gap);
        return crossings;
    }

    bool IsClear(const Crossing& crossing) const {
        const Shape line = Shape::Line(crossing.Line);
        for (Index other = 0; other < _landings.size(); ++other) {
            if (other != crossing.From && other != crossing.To && _draft.Territories[other].Area.Intersects(line)) {
                return false;
            }
        }
        return std::ranges::none_of(_draft.Routes, [&](const Path& route) {
            // Routes that start from the very same point may meet there; any other contact counts
            // as a crossing of lines. The answer depends on the routes drawn so far, so it can
            // change after each Add.
            const bool sharesLanding = std::ranges::find_first_of(route, crossing.Line) != route.end();
            return !sharesLanding && line.Intersects(Shape::Line(route));
        });
    }

    Crossing BestCrossing(Index from, Index to) const {
        const Crossing shortest = Plan(from, to);
        return IsClear(shortest) ? shortest : FindWayAround(shortest);
    }

    void Add(const Crossing& crossing) {
        // The drawn line and the link are added together, so that no sea route lacks its line.
        _draft.Routes.push_back(crossing.Line);
        _draft.Link(crossing.From, crossing.To, LinkKind::SeaRoute);
    }

    Draft& _draft;
    std::vector<Shape> _landings;
};

void ConnectNeighbors(Draft& draft) {
    for (Index a = 0; a < draft.Territories.size(); ++a) {
        for (Index b = a + 1; b < draft.Territories.size(); ++b) {
            if (SharedBorder(draft.Territories[a].Area, draft.Territories[b].Area) > kShortestBorder) {
                draft.Link(a, b, LinkKind::Border);
            }
        }
    }
}

void SkipNeighbors(Draft& draft) {
    // Steps are measured on this untouched copy, because the loop rewrites the links as it goes.
    const Draft adjacent = draft;
    for (const Index from : draft.AllTerritories()) {
        const std::vector<int> steps = adjacent.StepsFrom(from);
        draft.Territories[from].Links.clear();
        for (const Index to : draft.AllTerritories()) {
            // Exactly two steps: in a row A, B, C, A is linked to C and no longer to B.
            if (steps[to] == 2) {
                draft.Territories[from].Links[to] = LinkKind::Border;
            }
        }
    }
}

}  // namespace

void ConnectTerritories(Draft& draft, const Recipe& recipe, const Canvas& canvas) {
    ConnectNeighbors(draft);
    if (draft.IsHopscotch) {
        // A hopscotch map leaves here, so its route, wrap and crossings statements are not
        // applied.
        return SkipNeighbors(draft);
    }
    Navigator navigator(draft);
    recipe.ForEach({"route", "wrap"}, [&](const Statement& statement) {
        for (const std::string& item : statement.Items()) {
            // The spaces belong to the separator, so a name such as "Porto" is not cut in two.
            const auto ends = SplitOnce(item, " to ");
            if (!ends) {
                throw std::runtime_error(fmt::format("\"{}\" does not say from where to where", item));
            }
            const Index from = FindTerritory(draft, canvas, ends->first);
            const Index to = FindTerritory(draft, canvas, ends->second);
            // Both methods take the same arguments, so the choice is made once and serves the
            // copies below as well.
            const auto add = statement.Keyword == "wrap" ? &Navigator::AddWrap : &Navigator::AddRoute;
            (navigator.*add)(from, to);
            const std::vector<Index>& fromCopies = draft.Territories[from].Copies;
            const std::vector<Index>& toCopies = draft.Territories[to].Copies;
            // Copies are joined in pairs by position, the first with the first; those left over on
            // the longer side get nothing.
            for (size_t copy = 0; copy < std::min(fromCopies.size(), toCopies.size()); ++copy) {
                (navigator.*add)(fromCopies[copy], toCopies[copy]);
            }
        }
    });
    const Statement* crossings = recipe.Find("crossings");
    // A reach of 0 leaves only narrow crossings and those without which parts of the map would be
    // cut off.
    navigator.AddCrossings(crossings != nullptr ? Phrase(crossings->Head).Number(0) : kUsualReach);
    // This comes last, so until now a border that cannot be seen still counted as a connection,
    // and its replacement has to avoid every route already drawn.
    navigator.MendUnseenBorders();
}

}  // namespace quorvel::mapmaker
