#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/mapmaker/core/geometry/shape.hpp"

namespace quorvel::mapmaker {

/// Until the map is written, territories and bonuses refer to one another by their positions in the draft's lists.
using Index = size_t;

inline constexpr double kStrokeWidth = 2;

enum class LinkKind { Border, SeaRoute, Wrap };

struct Territory {
    /// 0 until it is numbered.
    int Id = 0;
    std::string Name;
    Shape Area;
    Point Center{};
    Index Bonus = 0;
    std::map<Index, LinkKind> Links;
    /// Its mirror images, which get the same sea routes.
    std::vector<Index> Copies;
};

struct Bonus {
    /// 0 until it is numbered.
    int Id = 0;
    std::string Name;
    std::vector<Index> Members;
    /// Negative until it is valued.
    int Amount = -1;
    /// Made of whole other bonuses.
    bool Encloses = false;
    bool IsWater = false;
    unsigned Color = 0;
    Point Box{};
};

struct Scenario {
    std::string Name;
    std::vector<Index> Members;
};

/// A way to hand out starting territories: one unnamed scenario makes a plain set.
struct Distribution {
    int Id = 0;
    std::string Name;
    std::string Description;
    std::vector<Scenario> Scenarios;
};

/// A map in the making. Each stage fills in its share.
struct Draft {
    int Id = 0;
    int Revision = 0;
    std::string Name;
    std::string Description;
    Point Size{};
    /// Territories connect to their neighbours' neighbours instead of their neighbours.
    bool IsHopscotch = false;
    std::vector<Territory> Territories;
    std::vector<Bonus> Bonuses;
    std::vector<Distribution> Distributions;
    /// The lines of the sea routes.
    std::vector<Path> Routes;

    static constexpr int kUnreachable = 1'000'000;

    void Link(Index a, Index b, LinkKind kind);
    /// The fewest moves from one territory to each, passing only through `within` if that is given.
    std::vector<int> StepsFrom(Index start, const std::vector<Index>& within = {}) const;
    std::vector<Index> AllTerritories() const;
    Shape AreaOf(const std::vector<Index>& territories) const;
    /// Each territory as it is drawn: without slivers, and with each bonus set in by half a stroke, so that both
    /// colours show where two meet.
    std::vector<Shape> DrawnAreas() const;
    /// Whether a territory can be attacked from outside its bonus.
    bool IsOnFrontier(Index territory) const;
    Index BonusNamed(const std::string& name) const;
};

/// The letters and digits of a bonus's name, by which the drawing refers to it.
std::string LinkNameOf(const Bonus& bonus);

}  // namespace quorvel::mapmaker
