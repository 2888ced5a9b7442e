#pragma once

#include <memory>

#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"
#include "shared/viewmodels/live/states/live_state.hpp"

namespace quorvel {

/// In a game where the fastest player goes first, the map stays under fog until the player starts their clock.
class BeginFirstTurnState final : public LiveState {
public:
    explicit BeginFirstTurnState(LiveVM& root);

    /// Null without a screen.
    BeginFirstTurnCurrentStatusVM* CurrentStatus() const { return _currentStatus.get(); }

    /// Starts the player's clock and brings the first standing.
    void BeginClicked(Action contOpt = {});

    void EnterState() override;
    void LeaveState() override;
    void Dispose();

private:
    std::unique_ptr<BeginFirstTurnCurrentStatusVM> _currentStatus;
};

}  // namespace quorvel
