#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {

/// The armies on each territory that have already moved or fought this turn, and so cannot again.
class UsedArmies {
public:
    explicit UsedArmies(const GameSettings& settings) : _settings(settings) {}

    /// Those that can still leave.
    Armies Available(const TerritoryStanding& territory) const;

    void MarkUsed(TerritoryIDType territoryID, const Armies& armies);
    /// Marks the armies that an order's result takes, as soon as the result is worked out: what a mod then skips or
    /// changes does not give them back.
    void Record(const GameOrder& order, const GameOrderResult& result);

private:
    const GameSettings& _settings;
    Dictionary<TerritoryIDType, Armies> _storage;
};

}  // namespace quorvel
