#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quorvel {

struct MapDetails;

/// How much a map may hold. A map leaves development only within the first few; the server refuses to keep a map in
/// development past the rest, so that no designer's save grows a stored map without end. No real map meets any.
namespace MapLimits {

/// A playable map's names of territories, bonuses and distribution modes, in UTF-16 units.
inline constexpr int kLongestPlayableName = 50;
inline constexpr std::size_t kMostDistributionModes = 30;
inline constexpr std::size_t kMostBonuses = 1500;

/// A map in development may hold names that it must shorten before it leaves, but not without end.
inline constexpr int kLongestName = 1000;
inline constexpr int kLongestDescription = 4000;
inline constexpr std::size_t kMostTerritories = 20'000;
inline constexpr std::size_t kMostBordersOfATerritory = 1000;
inline constexpr std::size_t kMostScenariosOfADistribution = 1000;

/// The first of a map's lists or texts that holds more than its bound allows, as the bound and what it counts
/// ("bonuses in a map").
struct Overflow {
    std::size_t Most = 0;
    std::string What;
};

/// For a map that `MapDetails::FindDamage` finds whole. A bonus's, a territory's and a distribution's lists of
/// territories and bonuses need no bound of their own there, as such a map names each of them at most once in each.
std::optional<Overflow> FindOverflow(const MapDetails& map);

}  // namespace MapLimits
}  // namespace quorvel
