/*
 * Cuts land into territories and roughens coasts. For wild borders, claimants race over a raster
 * whose cells take time to cross, and what each reaches first is warped, traced and clipped to the
 * land; Divide repeats the race to even out the shares, while ShareAmong runs it once from given
 * points. Paved pieces come from relaxed Voronoi cells, ruled ones from repeated straight cuts,
 * and HexCells lays a grid. All these ways of dividing pass through MergeScraps, which hands stray
 * bits to a neighbour. Random choices hang on the seeds alone.
 */
#include "tools/mapmaker/core/geometry/partition.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <queue>
#include <stdexcept>

#include <glm/trigonometric.hpp>

#include "tools/mapmaker/core/geometry/raster.hpp"

namespace quorvel::mapmaker {
namespace {

// Room around the area on the raster, so that a race can also go round a coast by water.
constexpr double kMargin = 30;
/// Real islands go with their countries. In invented lands, dear water makes rivers into borders.
constexpr double kRealSeaCost = 3;
constexpr double kInventedSeaCost = 16;
/// Hills bend borders. Claimants whose points are given get gentler ones, since nothing evens out their shares.
constexpr double kSteepHills = 1.0;
constexpr double kGentleHills = 0.45;
constexpr int kBalancingRounds = 10;
constexpr int kRelaxingRounds = 30;

// Compares squared distances, which order points as distances do. `points` must not be empty; of
// equally near points the first wins.
size_t Nearest(const Path& points, Point to) {
    return std::ranges::min_element(points, {}, [&](Point point) { return glm::dot(point - to, point - to); }) -
           points.begin();
}

/// An area as ground to be walked over: slow on hills, slower at sea, and with a toll for going abroad.
class Ground {
public:
    // `_spacing` is the side of a square as large as the mean share: 90000 of land among 9
    // claimants gives 100. Tolls, delays and the width of hills and meanders scale with it.
    // `_country` copies `_land` while that is still blank, so both share one grid.
    Ground(const Shape& area, size_t claimants, const Terrain& terrain, double hilliness)
        : _area(area),
          _seed(terrain.Seed),
          _spacing(std::sqrt(area.Area() / static_cast<double>(claimants))),
          _land(area.Extent().Padded(kMargin)),
          _country(_land) {
        _land.Paint(area, 0);
        for (int i = 0; const Shape& country : terrain.Countries) {
            if (country.Extent().Overlaps(area.Extent())) {
                _country.Paint(country, i++);
            }
        }
        const double seaCost = terrain.Countries.size() > 1 ? kRealSeaCost : kInventedSeaCost;
        const Noise hills{_seed, std::min(_spacing * 0.8, 130.0), 0.6};
        for (int cell = 0; cell < _land.Size(); ++cell) {
            // The exponential keeps every cost above zero, as Race needs. With a hilliness of 1,
            // noise from -1 to 1 gives costs from about 0.37 to 2.7.
            _cost.push_back(IsLand(cell) ? std::exp(hilliness * hills.At(_land.CenterOf(cell))) : seaCost);
        }
    }

    /// Who reaches each cell first, when claimant i sets out `delays[i]` late.
    Raster Race(const std::vector<Path>& claimants, const std::vector<double>& delays) const {
        // Dijkstra's algorithm from many starts at once. The copy only supplies the grid: its
        // cells are all joined and all costs are finite, so every cell, at sea too, ends up with
        // an owner. Balance relies on that when it uses owners as indices.
        Raster owners = _land;
        std::vector<double> arrival(owners.Size(), std::numeric_limits<double>::infinity());
        std::priority_queue<std::pair<double, int>, std::vector<std::pair<double, int>>, std::greater<>> front;
        const auto reach = [&](int cell, int owner, double time) {
            // Only a strictly earlier arrival takes a cell, so in a tie whoever was there first
            // keeps it.
            if (time < arrival[cell]) {
                arrival[cell] = time;
                owners[cell] = owner;
                front.emplace(time, cell);
            }
        };
        for (size_t i = 0; i < claimants.size(); ++i) {
            for (const Point start : claimants[i]) {
                reach(owners.CellAt(start), static_cast<int>(i), delays[i]);
            }
        }
        while (!front.empty()) {
            const auto [time, cell] = front.top();
            front.pop();
            // A cell is queued again whenever someone reaches it sooner. Entries that no longer
            // match its arrival time are out of date and are skipped.
            if (time == arrival[cell]) {
                const int owner = owners[cell];
                ForEachStep(cell, [&](int next, double cost) {
                    reach(next, owner, time + cost + Toll(cell, next, claimants[owner]));
                });
            }
        }
        return owners;
    }

    /// Moves each site towards the middle of what it won, and holds back those that won too much.
    /// Returns the size of the smallest share.
    size_t Balance(const Raster& owners, std::vector<Path>& sites, std::vector<double>& delays) const {
        std::vector<Path> won(sites.size());
        for (int cell = 0; cell < owners.Size(); ++cell) {
            if (IsLand(cell)) {
                won[owners[cell]].push_back(owners.CenterOf(cell));
            }
        }
        for (size_t i = 0; i < sites.size(); ++i) {
            const auto cells = static_cast<double>(won[i].size());
            // A share is measured as the side of a square. At a spacing of 100, a share 120 wide
            // sets out 5 later next time and one 80 wide 5 earlier, so delays can fall below zero.
            // A quarter of the gap per round keeps the shares from swinging back and forth.
            delays[i] += 0.25 * (std::sqrt(cells) * Raster::kCellSize - _spacing);
            if (!won[i].empty()) {
                // The middle of a crescent can lie outside it, so the site goes to the nearest
                // cell that was won. A claimant that won nothing stays where it is and gets only
                // the earlier start.
                sites[i] = {won[i][Nearest(won[i], std::accumulate(won[i].begin(), won[i].end(), Point()) / cells)]};
            }
        }
        return std::ranges::min(won, {}, &Path::size).size();
    }

    std::vector<Shape> Outlines(const Raster& owners, size_t count) const {
        // Borders meander, except those that follow a real frontier.
        const Noise meanders{_seed + 1, std::clamp(0.55 * _spacing, 48.0, 100.0), 0.58};
        // Borders swing in proportion to the wavelength: meanders 60 wide get a swing of 10.
        const double swing = meanders.Wavelength / 6;
        Raster warped = owners.Warped(meanders, swing);
        const Raster warpedCountry = _country.Warped(meanders, swing);
        for (int cell = 0; cell < owners.Size(); ++cell) {
            // Where warping would carry a cell across a frontier, the owner from the race stands.
            if (warpedCountry[cell] != _country[cell]) {
                warped[cell] = owners[cell];
            }
        }
        std::vector<Shape> areas = warped.Trace(static_cast<int>(count));
        for (Shape& area : areas) {
            // The race covers the sea as well, so each outline is cut back to the land.
            area = area & _area;
        }
        MergeScraps(areas);
        return areas;
    }

private:
    bool IsLand(int cell) const { return _land[cell] != Raster::kBlank; }

    // Charged on entering a country where the claimant has no home, also when coming ashore from
    // blank cells. Moving within a country or out into blank cells is free. At a spacing of 100
    // the toll is 80, on top of the cost of the ground.
    double Toll(int from, int to, const Path& homes) const {
        const auto isHome = [&](Point home) { return _country[_country.CellAt(home)] == _country[to]; };
        const bool isFree =
            _country[to] == _country[from] || _country[to] == Raster::kBlank || std::ranges::any_of(homes, isHome);
        return isFree ? 0 : 0.8 * _spacing;
    }

    void ForEachStep(int cell, auto visit) const {
        const int column = cell % _land.Width();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int next = cell + dy * _land.Width() + dx;
                // The column test keeps a step off the right edge from landing at the left of the
                // next row. The cell itself is visited too, to no effect, as its cost above zero
                // makes the arrival later.
                if (next >= 0 && next < _land.Size() && column + dx >= 0 && column + dx < _land.Width()) {
                    const double length = Raster::kCellSize * (dx != 0 && dy != 0 ? std::sqrt(2.0) : 1);
                    visit(next, length * _cost[next]);
                }
            }
        }
    }

    Shape _area;
    uint64_t _seed;
    double _spacing;
    Raster _land;
    Raster _country;
    std::vector<double> _cost;
};

// Draws points from the bounding box and keeps those on land, which spreads them evenly whatever
// the shape.
Path SamplePoints(const Shape& area, size_t count, Dice& dice) {
    const Bounds bounds = area.Extent();
    Path samples;
    // Land in slivers and specks spread far apart would take all but forever to hit.
    for (size_t tries = 0; samples.size() < count; ++tries) {
        // For 2500 samples the limit is 1,100,000 tries.
        if (tries > 400 * count + 100000) {
            throw std::runtime_error("there is too little land for so many territories");
        }
        const Point point = bounds.Min + bounds.Size() * Point{dice.Fraction(), dice.Fraction()};
        if (area.Contains(point)) {
            samples.push_back(point);
        }
    }
    return samples;
}

// Sites spread evenly over an area: each starts as far as it can from the others, then k-means settles them.
Path Scatter(const Shape& area, int count, uint64_t seed) {
    Dice dice(seed);
    // An islet is too small to be a piece of its own.
    const Shape mainland = area.WithoutSpecks(std::min(0.4 * area.Area() / count, 0.9 * area.Parts().front().Area()));
    // Cut to the area once more, so that each sample, and so each site, lies on land.
    const Path samples = SamplePoints(mainland & area, 250 * count, dice);
    Path sites{samples.front()};
    while (std::ssize(sites) < count) {
        // Takes the sample whose nearest site is farthest away.
        sites.push_back(std::ranges::max(
            samples, {}, [&](Point sample) { return glm::distance(sample, sites[Nearest(sites, sample)]); }));
    }
    for (int round = 0; round < kRelaxingRounds; ++round) {
        std::vector<Path> groups(count);
        for (const Point sample : samples) {
            groups[Nearest(sites, sample)].push_back(sample);
        }
        for (int i = 0; i < count; ++i) {
            // A site that drew no samples stays put, which also avoids dividing by zero.
            if (const Path& group = groups[i]; !group.empty()) {
                sites[i] = std::accumulate(group.begin(), group.end(), Point()) / static_cast<double>(group.size());
            }
        }
    }
    for (Point& site : sites) {
        // A mean can fall in a bay, so each site ends on a real sample.
        site = samples[Nearest(samples, site)];
    }
    return sites;
}

std::vector<Shape> DivideWild(const Shape& area, int count, const Terrain& terrain) {
    const Ground ground(area, count, terrain, kSteepHills);
    std::vector<Path> sites;
    for (const Point site : Scatter(area, count, terrain.Seed)) {
        sites.push_back({site});
    }
    std::vector<double> delays(count);
    std::optional<std::pair<size_t, Raster>> fairest;
    for (int round = 0; round < kBalancingRounds; ++round) {
        const Raster owners = ground.Race(sites, delays);
        // Balance counts the shares of this race before it moves the sites for the next. Later
        // rounds may come out worse, so the race whose smallest share is largest is kept, the
        // earlier one in a tie.
        if (const size_t smallest = ground.Balance(owners, sites, delays); !fairest || smallest > fairest->first) {
            fairest = {smallest, owners};
        }
    }
    return ground.Outlines(fairest->second, count);
}

std::vector<Shape> DividePaved(const Shape& area, int count, uint64_t seed) {
    std::vector<Shape> cells = Shape::Voronoi(Scatter(area, count, seed), area);
    // Lloyd's relaxation: each round makes the cells' centroids the new sites, which evens out the
    // cells.
    for (int round = 0; round < 4 * kRelaxingRounds; ++round) {
        Path sites;
        std::ranges::transform(cells, std::back_inserter(sites), &Shape::Centroid);
        cells = Shape::Voronoi(sites, area);
    }
    MergeScraps(cells);
    return cells;
}

// Halves the area across its longer side again and again. A cut that would just miss a corner goes through it.
void DivideRuled(const Shape& area, int count, std::vector<Shape>& pieces) {
    if (count == 1) {
        return pieces.push_back(area);
    }
    const Bounds bounds = area.Extent();
    const int axis = bounds.Size().x >= bounds.Size().y ? 0 : 1;
    const auto before = [&](double position) {
        // Padded so that the box reaches past the area on the sides that are not cut.
        Bounds half = bounds.Padded(1);
        half.Max[axis] = position;
        return area & Shape::Box(half);
    };
    // Odd counts split unevenly: 5 pieces become 2 and 3, and the first part gets two fifths of
    // the area.
    const int first = count / 2;
    double cut = bounds.Center()[axis];
    // A binary search for the cut. On a side of 400 it starts at 200 and moves by 100, 50, 25 and
    // so on, up while the part before the cut is too small and down otherwise.
    for (double step = bounds.Size()[axis] / 4; step > 0.05; step /= 2) {
        cut += before(cut).Area() < area.Area() * first / count ? step : -step;
    }

    const double corner =
        std::ranges::min(area.Corners(), {}, [&](Point point) { return std::abs(point[axis] - cut); })[axis];
    const Shape half = before(std::abs(corner - cut) < 14 ? corner : cut);
    DivideRuled(half, first, pieces);
    // The rest is what the first half left over, so the two leave no gap even when the cut moved
    // to a corner.
    DivideRuled(area - half, count - first, pieces);
}

}  // namespace

std::vector<Shape> ShareAmong(const Shape& area, const std::vector<Path>& claimants, const Terrain& terrain) {
    const Ground ground(area, claimants.size(), terrain, kGentleHills);
    // One race with everyone setting out at once. The claimants' points are never moved, and the
    // shapes are not sorted as they are in Divide.
    return ground.Outlines(ground.Race(claimants, std::vector<double>(claimants.size())), claimants.size());
}

std::vector<Shape> Divide(const Shape& area, int count, BorderStyle style, const Terrain& terrain) {
    if (area.IsEmpty()) {
        throw std::runtime_error("there is no land to divide");
    }
    std::vector<Shape> pieces;
    // A single piece needs no borders, so whatever the style it takes the ruled way, which returns
    // the area whole.
    if (count == 1 || style == BorderStyle::Ruled) {
        DivideRuled(area, count, pieces);
        MergeScraps(pieces);
    } else {
        pieces = style == BorderStyle::Wild ? DivideWild(area, count, terrain) : DividePaved(area, count, terrain.Seed);
    }
    if (std::ranges::any_of(pieces, &Shape::IsEmpty)) {
        throw std::runtime_error("there is too little land for so many territories");
    }
    // Roughly row by row, as y weighs four times as much as x: a piece centred on (100, 0) scores
    // 100 and comes after (0, 20) with 80, but before (0, 30) with 120.
    std::ranges::stable_sort(pieces, {}, [](const Shape& piece) { return glm::dot(piece.Centroid(), Point(1, 4)); });
    return pieces;
}

std::vector<Shape> HexCells(const Shape& area, double width) {
    // Pointed tops, and every other row shifted by half a hexagon.
    const double radius = width / std::sqrt(3.0);
    // Rows of pointed hexagons interlock, so they lie 1.5 radii apart and not 2.
    const double rowStep = 1.5 * radius;
    const Bounds bounds = area.Extent();
    std::vector<Shape> cells;
    // Rows and columns start early and run past the bounds, since a hexagon centred outside can
    // still reach in.
    for (int row = static_cast<int>(std::floor(bounds.Min.y / rowStep)) - 1; row * rowStep <= bounds.Max.y + radius;
         ++row) {
        const double shift = (row & 1) != 0 ? width / 2 : 0;
        for (int column = static_cast<int>(std::floor((bounds.Min.x - shift) / width)) - 1;
             column * width + shift <= bounds.Max.x + width; ++column) {
            const Point center(column * width + shift, row * rowStep);
            Path corners;
            for (int corner = 0; corner < 6; ++corner) {
                const double angle = glm::radians(30.0 + 60.0 * corner);
                corners.push_back(center + radius * Point(std::cos(angle), std::sin(angle)));
            }
            const Shape hexagon = Shape::Polygon(corners);
            if (area.Intersects(hexagon)) {
                if (Shape cell = area & hexagon; !cell.IsEmpty()) {
                    cells.push_back(cell);
                }
            }
        }
    }
    // Three tenths of a full hexagon, whose area is 1.5 * sqrt(3) * radius². At a width of 60 that
    // is about 935 of 3118.
    const double sliver = 0.3 * 1.5 * std::sqrt(3.0) * radius * radius;
    for (Shape& cell : cells) {
        if (cell.Area() >= sliver) {
            continue;
        }
        const auto border = [&](const Shape& other) {
            return &other == &cell || other.IsEmpty() || !other.Extent().Padded(1).Overlaps(cell.Extent())
                       ? 0
                       : SharedBorder(cell, other);
        };
        // With no neighbour the maximum is 0 and falls on an arbitrary cell, hence the second
        // test; such a sliver stays a cell of its own.
        if (Shape& neighbor = *std::ranges::max_element(cells, {}, border); border(neighbor) > 0) {
            // Grown by 0.02 so that the two overlap and join without a seam.
            neighbor = neighbor + cell.Buffered(0.02);
            // Emptied but not erased, because erasing would upset the loop over `cells`; the empty
            // ones go afterwards.
            cell = Shape();
        }
    }
    std::erase_if(cells, [](const Shape& cell) { return cell.IsEmpty(); });
    MergeScraps(cells);
    std::erase_if(cells, [](const Shape& cell) { return cell.IsEmpty(); });
    std::ranges::stable_sort(cells, {}, [](const Shape& cell) { return glm::dot(cell.Centroid(), Point(1, 4)); });
    return cells;
}

Shape Roughen(const Shape& plain, uint64_t seed) {
    // Bumps grow with the land up to a radius of 190, where the strength is 41. A radius of 100
    // gives a strength of 23 and wavelengths of 110 and 180.
    const double girth = std::min(plain.LargestCircle().Radius, 190.0);
    const double strength = 3 + girth * 0.2;
    // The two warps have strengths that add up to 2.3 times `strength`, so the padding leaves room
    // for the coast to move outwards.
    Raster raster(plain.Extent().Padded(4 * strength));
    raster.Paint(plain, 0);
    // Warping twice curls the first pass's bumps into headlands.
    raster = raster.Warped({seed, 20 + girth * 0.9, 0.52}, strength)
                 .Warped({seed + 1, 30 + girth * 1.5, 0.5}, 1.3 * strength);
    const Shape rough = raster.Trace(1).front();
    // Growing by 2 closes inlets narrower than 4, shrinking by 4 removes necks narrower than 4,
    // and growing by 2 restores the size.
    return rough.Buffered(2).Buffered(-4).Buffered(2).WithoutSpecks(140).Simplified(0.2);
}

void MergeScraps(std::vector<Shape>& areas) {
    for (Shape& area : areas) {
        // A list made beforehand, so that taking parts away from the area does not disturb the
        // loop. The first part always stays.
        const std::vector<Shape> parts = area.Parts();
        for (size_t i = 1; i < parts.size(); ++i) {
            const auto border = [&](const Shape& other) {
                // The quick tests come first, so that the distance is measured only for shapes
                // whose bounds come close.
                const bool touches = &other != &area && !other.IsEmpty() &&
                                     other.Extent().Padded(1).Overlaps(parts[i].Extent()) &&
                                     other.DistanceTo(parts[i]) < 0.1;
                return touches ? SharedBorder(parts[i], other) : 0;
            };
            Shape& neighbor = *std::ranges::max_element(areas, {}, border);
            // Beside a first part of 5000, anything under 1000 is a scrap; beside one of 1000, the
            // floor of 400 applies.
            const bool isScrap = parts[i].Area() < std::max(0.2 * parts[0].Area(), 400.0);
            // A scrap that borders nobody is an islet and stays with its area.
            if (isScrap && border(neighbor) > 0) {
                neighbor = neighbor + parts[i].Buffered(0.02);
                area = area - parts[i];
            }
        }
    }
}

}  // namespace quorvel::mapmaker
