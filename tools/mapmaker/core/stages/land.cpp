/*
 * Turns the recipe's land and bonus statements into bonuses and the territories that make them up.
 * Surveyor reads the statements into plots, shares out land that several plots claim, tidies the
 * areas, and settles how many territories each plot gets before cutting it. Each step works on the
 * areas and counts left by the one before, so their order is fixed. Ground goes to whoever takes
 * it first. At the end, thin territories are swollen and a centre is found for each.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "tools/mapmaker/core/geometry/partition.hpp"
#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

/// A territory is swollen into the sea until a circle of this radius fits, so that its number has room.
constexpr double kSmallestRadius = 12;
/// An island further than this from the rest of its territory would not be taken for a part of it.
constexpr double kFarthestIsland = 26;
// Where a plot without a count of its own starts.
constexpr int kSmallestBonus = 3;
// Not a hard limit: plots this full get more once no open plot is below it.
constexpr int kLargestBonus = 8;

/// Land of one bonus that is to be cut into territories.
struct Plot {
    Index Bonus = 0;
    /// Set when the plot is a single territory with a given name.
    std::string Name;
    /// 0 when it depends on the plot's size.
    int Count = 0;
    BorderStyle Style = BorderStyle::Wild;
    /// Above 0 when the plot is made of whole hexagons this wide, each of them a territory.
    double HexWidth = 0;
    // Filled by SnapToHexagons; empty for a plot that Divide is to cut.
    std::vector<Shape> Cells;
    /// Where the plot spreads from, unless it has a shape of its own.
    Path Anchors;
    // Known at once for a plot with a shape and for scattered bonuses; empty until Share for one
    // with anchors.
    Shape Area;
};

/// A `land` statement and the plots that share it.
struct SharedLand {
    Shape Area;
    // Indices into the surveyor's plots rather than pointers, because that vector still grows
    // while statements are read.
    std::vector<size_t> Plots;
};

// Starts from the first part and adds those near enough to the land kept so far, or to an anchor;
// the rest is dropped.
Shape WithoutStrayIslands(const Shape& area, const Path& anchors) {
    std::vector<Shape> parts = area.WithoutSpecks(20).Parts();
    // Land that is nothing but specks is returned whole rather than lost.
    if (parts.empty()) {
        return area;
    }
    Shape kept = parts.front();
    const double largest = kept.Area();
    const auto adopt = [&](const Shape& part) {
        const bool isMeant = std::ranges::any_of(anchors, [&](Point anchor) { return part.DistanceTo(anchor) < 10; });
        // An island of more than a fifth of the first part's area may lie up to 26 * 2.5 = 65
        // away.
        const bool belongs =
            isMeant || part.DistanceTo(kept) < kFarthestIsland * (part.Area() > 0.2 * largest ? 2.5 : 1);
        kept = belongs ? kept + part : kept;
        return belongs;
    };
    // Repeated because each adopted island extends the reach: of two in a row, 20 and 40 away, the
    // farther may be passed over before the nearer has joined.
    while (std::erase_if(parts, adopt) > 0) {
    }
    return kept;
}

class Surveyor {
public:
    Surveyor(Draft& draft, const Recipe& recipe, const Canvas& canvas)
        : _draft(draft), _recipe(recipe), _canvas(canvas) {
        if (canvas.Geography()) {
            for (const auto& [name, country] : canvas.Geography()->Countries()) {
                _countries.push_back(country);
            }
        }
    }

    void LayOut() {
        // The sea is taken before anything else, wherever it stands in the recipe, so that no plot
        // is given any of it.
        _recipe.ForEach({"sea"}, [&](const Statement& sea) { _taken = _taken + _canvas.Draw(sea.Body); });
        _recipe.ForEach({"style", "land", "bonus", "bonuses"}, [&](const Statement& statement) { Read(statement); });
        for (const SharedLand& land : _lands) {
            Share(land);
        }
        TidyPlots();
        SnapToHexagons();
        Apportion();
        for (const Plot& plot : _plots) {
            Cut(plot);
        }
        // Has to wait until the territories are all cut, as Swell looks at the others. The centre
        // comes second because swelling changes the area.
        for (Territory& territory : _draft.Territories) {
            Swell(territory);
            territory.Center = CenterOf(territory.Area);
        }
    }

private:
    Terrain NextTerrain(bool isWater = false) {
        // Each call gets a new seed, 1007 and then 2007 for seed 7, so an extra call changes the
        // terrain of those after it.
        return {_canvas.Seed() + 1000 * ++_terrains, isWater ? std::vector<Shape>() : _countries};
    }

    void Read(const Statement& statement) {
        if (statement.Keyword == "style") {
            SetStyle(statement.Head);
        } else if (statement.Keyword == "land") {
            // Drawn but not yet taken: plots with a shape, even those read later, claim their
            // ground before Share divides what remains.
            _lands.push_back({_canvas.Draw(statement.Body)});
        } else if (statement.Keyword == "bonuses") {
            ScatterBonuses(statement.Items());
        } else {
            const Index bonus = FindOrAddBonus(statement.Head);
            for (const std::string& item : statement.Items()) {
                ReadPlot(bonus, item);
            }
        }
    }

    void SetStyle(const std::string& head) {
        static const std::map<std::string, BorderStyle> kStyles = {{"wild", BorderStyle::Wild},
                                                                   {"water", BorderStyle::Wild},
                                                                   {"paved", BorderStyle::Paved},
                                                                   {"ruled", BorderStyle::Ruled},
                                                                   {"hexes", BorderStyle::Wild}};
        const Phrase style(head);
        if (!kStyles.contains(style.Words)) {
            throw std::runtime_error("a style is wild, water, paved, ruled or hexes");
        }
        // These settings hold for the statements that follow, until the next style. One other than
        // hexes puts the width back to 0.
        _style = kStyles.at(style.Words);
        _isWater = style.Words == "water";
        _hexWidth = style.Words == "hexes" ? style.Number(0) : 0;
        if (style.Words == "hexes" && _hexWidth < 2 * kSmallestRadius) {
            throw std::runtime_error("hexagons are too small for their numbers");
        }
    }

    Index FindOrAddBonus(const std::string& head) {
        // "Name=5" gives an amount of 5; without "=" the amount is -1.
        const auto [name, amount] = SplitOnce(head, "=").value_or(std::pair(head, "-1"));
        // The first mention fixes the amount and whether the bonus is water; later ones just find
        // it.
        if (std::ranges::count(_draft.Bonuses, name, &Bonus::Name) == 0) {
            _draft.Bonuses.push_back(
                {.Name = name, .Amount = static_cast<int>(Phrase(amount).Number(0)), .IsWater = _isWater});
        }
        return _draft.BonusNamed(name);
    }

    SharedLand& CurrentLand() {
        if (_lands.empty()) {
            throw std::runtime_error("a \"land\" statement must come first");
        }
        return _lands.back();
    }

    // Returns what is still free of the area and marks the whole as taken. The free part is worked
    // out first, or the area would be subtracted from itself.
    Shape Take(const Shape& area) {
        const Shape free = area - _taken;
        _taken = _taken + area;
        return free;
    }

    // "[count or name] in SHAPE", "[count] at POSITIONS" or "name POSITIONS".
    void ReadPlot(Index bonus, const std::string& item) {
        // The space in front lets an item match that begins with "in" or "at", having neither
        // count nor name.
        const auto shaped = SplitOnce(" " + item, " in ");
        const auto anchored = SplitOnce(" " + item, " at ");
        const Phrase what(shaped ? shaped->first : anchored ? anchored->first : Phrase(item).Words);
        // "5 at ..." asks for 5 territories, a name means a single one, and neither gives 0, which
        // Apportion settles.
        Plot plot{bonus, what.Words, what.Words.empty() ? static_cast<int>(what.NumberOr(0, 0)) : 1, _style, _hexWidth};
        if (shaped) {
            plot.Area = Take(_canvas.Draw(shaped->second));
        } else {
            plot.Anchors = _canvas.Locate(Phrase(item).Points());
            // The index that the plot is about to get from the push_back below.
            CurrentLand().Plots.push_back(_plots.size());
        }
        _plots.push_back(plot);
    }

    void ScatterBonuses(const std::vector<std::string>& names) {
        const std::vector<Shape> areas = Divide(Take(CurrentLand().Area), std::ssize(names), _style, NextTerrain());
        for (size_t i = 0; i < names.size(); ++i) {
            _plots.push_back(
                {.Bonus = FindOrAddBonus(names[i]), .Style = _style, .HexWidth = _hexWidth, .Area = areas[i]});
        }
    }

    void Share(const SharedLand& land) {
        // Unclaimed land is not marked as taken and uses up no terrain seed.
        if (land.Plots.empty()) {
            return;
        }
        std::vector<Path> claimants;
        for (const size_t plot : land.Plots) {
            claimants.push_back(_plots[plot].Anchors);
        }
        // The first plot's bonus decides for the whole land.
        const bool isWater = _draft.Bonuses[_plots[land.Plots.front()].Bonus].IsWater;
        const std::vector<Shape> areas = ShareAmong(Take(land.Area), claimants, NextTerrain(isWater));
        for (size_t i = 0; i < areas.size(); ++i) {
            _plots[land.Plots[i]].Area = areas[i];
        }
    }

    void TidyPlots() {
        std::vector<Shape> areas;
        std::ranges::transform(_plots, std::back_inserter(areas), &Plot::Area);
        // The areas keep the order of the plots, so that the results can be written back by index.
        MergeScraps(areas);
        for (size_t i = 0; i < areas.size(); ++i) {
            if (areas[i].IsEmpty()) {
                throw std::runtime_error(
                    fmt::format("no land is left for {} {}", _draft.Bonuses[_plots[i].Bonus].Name, _plots[i].Name));
            }
            // A plot without anchors, such as one drawn with a shape, keeps its separate islands
            // at this step.
            _plots[i].Area = _plots[i].Anchors.empty() ? areas[i] : WithoutStrayIslands(areas[i], _plots[i].Anchors);
        }
    }

    // Each hexagon of a grid goes whole to the plot that holds most of it, so that bonuses meet along hexagons' sides.
    void SnapToHexagons() {
        // Plots of different widths get separate grids. Pointers will do here, as no plot is added
        // any more.
        std::map<double, std::vector<Plot*>> byWidth;
        for (Plot& plot : _plots) {
            if (plot.HexWidth > 0) {
                byWidth[plot.HexWidth].push_back(&plot);
            }
        }
        for (const auto& [width, plots] : byWidth) {
            std::vector<Shape> areas;
            std::ranges::transform(plots, std::back_inserter(areas), &Plot::Area);
            for (const Shape& cell : HexCells(Shape::Union(areas), width)) {
                const auto overlap = [&](const Plot* plot) {
                    return plot->Area.Intersects(cell) ? (plot->Area & cell).Area() : 0.0;
                };
                std::ranges::max(plots, {}, overlap)->Cells.push_back(cell);
            }
            for (Plot* plot : plots) {
                if (plot->Cells.empty()) {
                    throw std::runtime_error(
                        fmt::format("no hexagon is left for {}", _draft.Bonuses[plot->Bonus].Name));
                }
                plot->Area = Shape::Union(plot->Cells);
                // A count above 0 makes Apportion leave the plot alone. The name is cleared
                // because it would be repeated on every hexagon.
                plot->Count = static_cast<int>(plot->Cells.size());
                plot->Name.clear();
            }
        }
    }

    // Hands the territories that are still to be made, one by one, to the plot whose territories are largest.
    void Apportion() {
        std::vector<Plot*> open;
        int total = 0;
        for (Plot& plot : _plots) {
            if (plot.Count == 0) {
                plot.Count = kSmallestBonus;
                open.push_back(&plot);
            }
            total += plot.Count;
        }
        // Below 8 territories the need is positive, and from 8 on negative, so full plots come
        // last and the least full of them first. With areas 10000 and 5000 at 3 each, the needs
        // are about 453 and 260; the larger plot rises to 6, where its need is about 244, before
        // the smaller gets its fourth.
        const auto need = [](const Plot* plot) {
            return plot->Count < kLargestBonus ? std::pow(plot->Area.Area(), 0.8) / (plot->Count + 0.5) : -plot->Count;
        };
        // Without open plots there is nobody to give to, and the recipe needs no "territories"
        // statement. Nothing is added either when the counts already reach the number.
        const double wanted = open.empty() ? 0 : Phrase(_recipe.Require("territories").Head).Number(0);
        for (; total < wanted; ++total) {
            ++std::ranges::max(open, {}, need)->Count;
        }
    }

    void Cut(const Plot& plot) {
        for (const Shape& area :
             plot.Cells.empty() ? Divide(plot.Area, plot.Count, plot.Style, NextTerrain()) : plot.Cells) {
            // The size before the push is the index of the territory added next.
            _draft.Bonuses[plot.Bonus].Members.push_back(_draft.Territories.size());
            _draft.Territories.push_back(
                {.Name = plot.Name, .Area = WithoutStrayIslands(area, plot.Anchors), .Bonus = plot.Bonus});
        }
    }

    // Grows a thin territory outwards without taking land from the others. Territories swell one
    // after another, so later ones meet the grown areas of earlier ones.
    void Swell(Territory& territory) {
        const double shortfall = kSmallestRadius - territory.Area.LargestCircle().Radius;
        if (shortfall <= 0) {
            return;
        }
        // Grows by what the radius lacks, up to 6: a radius of 9 gives 3, and a radius of 2 gives
        // 6 rather than 10.
        Shape swollen = territory.Area.Buffered(std::min(shortfall, 6.0));
        for (const Territory& other : _draft.Territories) {
            if (&other != &territory && other.Area.Extent().Padded(6).Overlaps(swollen.Extent())) {
                // A neighbour that already shares a border loses nothing and may be touched.
                // Others are kept 6 away, so that swelling makes no new borders.
                swollen = swollen - other.Area.Buffered(SharedBorder(territory.Area, other.Area) > 0 ? 0 : 6);
            }
        }
        territory.Area = (territory.Area + swollen).WithoutSpecks(20);
    }

    // The centre of gravity where there is room around it, since the roomiest spot of a long area may be at one end.
    static Point CenterOf(const Shape& area) {
        const Circle roomiest = area.LargestCircle();
        // What is left are the points with at least 85% of the largest circle's room, such as 17
        // for a radius of 20. The one nearest the centroid is chosen.
        const Shape roomy = area.Buffered(-0.85 * roomiest.Radius);
        return roomy.IsEmpty() ? roomiest.Center : roomy.NearestPoints(Shape::Disc(area.Centroid(), 0.1)).first;
    }

    Draft& _draft;
    const Recipe& _recipe;
    const Canvas& _canvas;
    std::vector<Shape> _countries;
    std::vector<Plot> _plots;
    std::vector<SharedLand> _lands;
    // The sea and the ground handed out so far; it never shrinks.
    Shape _taken;
    BorderStyle _style = BorderStyle::Wild;
    double _hexWidth = 0;
    bool _isWater = false;
    uint64_t _terrains = 0;
};

}  // namespace

void LayOutLand(Draft& draft, const Recipe& recipe, const Canvas& canvas) {
    Surveyor(draft, recipe, canvas).LayOut();
}

}  // namespace quorvel::mapmaker
