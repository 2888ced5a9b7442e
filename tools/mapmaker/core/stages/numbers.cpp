#include <algorithm>
#include <vector>

#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

/// The room that an army count of three digits takes on a map seen at its own size, with a little space around it.
constexpr Point kNumberRoom{74, 34};
/// How close to its border a number that moves may come.
constexpr double kBorderRoom = 10;
constexpr int kRounds = 40;

/// The moves of the second number away from the first, along x and along y, that would part the two; the shorter
/// first. None when they do not touch.
std::vector<Point> Partings(Point first, Point second) {
    const Point gap = kNumberRoom - glm::abs(second - first);
    if (gap.x <= 0 || gap.y <= 0) {
        return {};
    }
    const Point alongX{second.x >= first.x ? gap.x : -gap.x, 0};
    const Point alongY{0, second.y >= first.y ? gap.y : -gap.y};
    return gap.x < gap.y ? std::vector{alongX, alongY} : std::vector{alongY, alongX};
}

class Spreader {
public:
    explicit Spreader(Draft& draft) : _draft(draft) {
        for (const Territory& territory : draft.Territories) {
            _outlines.push_back(territory.Area.Outline());
        }
    }

    /// Moves numbers that would be drawn over each other apart, as far as their territories leave room.
    void Spread() {
        for (int round = 0; round < kRounds; ++round) {
            bool moved = false;
            for (Index first = 0; first < _draft.Territories.size(); ++first) {
                for (Index second = first + 1; second < _draft.Territories.size(); ++second) {
                    const auto partings = Partings(_draft.Territories[first].Center, _draft.Territories[second].Center);
                    if (std::ranges::any_of(partings, [&](Point push) { return Separate(first, second, push); })) {
                        moved = true;
                    }
                }
            }
            if (!moved) {
                return;
            }
        }
    }

private:
    bool Separate(Index first, Index second, Point push) {
        // Half each, or all of it on one side; a little less when that does not fit.
        for (const double share : {1.0, 0.5, 0.25}) {
            const Point step = push * share;
            if (TryMove(first, -step / 2.0) + TryMove(second, step / 2.0) > 0) {
                return true;
            }
            if (TryMove(second, step) || TryMove(first, -step)) {
                return true;
            }
        }
        return false;
    }

    /// 1 when the number moved, else 0.
    int TryMove(Index index, Point step) {
        Territory& territory = _draft.Territories[index];
        const Point to = territory.Center + step;
        const double room = std::min(kBorderRoom, _outlines[index].DistanceTo(territory.Center));
        if (!territory.Area.Contains(to) || _outlines[index].DistanceTo(to) < room) {
            return 0;
        }
        territory.Center = to;
        return 1;
    }

    Draft& _draft;
    std::vector<Shape> _outlines;
};

}  // namespace

void SpreadNumbers(Draft& draft) {
    Spreader(draft).Spread();
}

}  // namespace quorvel::mapmaker
