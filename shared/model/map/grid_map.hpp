#pragma once

#include "shared/model/map/map_details.hpp"

namespace quorvel {

struct GridMapOptions {
    int Territories = 36;
    /// 0 makes the grid about square.
    int Columns = 0;
    /// Each block of this size is a bonus, worth half its territories rounded up.
    int BonusWidth = 3;
    int BonusHeight = 2;
    MapIDType ID{1};
};

/// A playable map of any size, for simulations and tests. Territories are numbered from 1, row by row, and border
/// those beside, above and below them; bonuses are numbered the same way.
MapDetails CreateGridMap(const GridMapOptions& options = {});

}  // namespace quorvel
