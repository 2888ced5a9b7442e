#pragma once

#include <optional>
#include <string_view>

#include "engine/scene/event.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel {

/// For players who look into reports: how many are waiting, which the account control shows.
class VantorAdmin {
public:
    static VantorAdmin& Get();

    std::optional<int> Tier1;
    std::optional<int> Tier2;
    Event<> AdminRefresh;

    /// Asks the server, if this player may and it has not been asked lately.
    void Tick();
    void Clear();

private:
    void Apply(std::string_view reply);

    std::optional<Stopwatch> _sinceLastRequest;
    Lifetime _lifetime;
};

}  // namespace quorvel
