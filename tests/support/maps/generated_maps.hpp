#pragma once

#include <memory>
#include <utility>

#include "client/map/vision/format/vantor_custom_vision.hpp"

namespace quorvel::test {

struct GeneratedMap {
    std::shared_ptr<const MapDetails> Details;
    std::shared_ptr<const VantorCustomVision> Vision;
};

/// A map of as many territories as asked, octagons in rows, each joined to its neighbours, in bonuses of ten; a
/// territory is `Cell` units across. With `ringFirst` the first territory is a ring around a hole of open sea.
GeneratedMap GridOfTerritories(int count, bool ringFirst = false);

inline constexpr float kGeneratedCell = 60;

}  // namespace quorvel::test
