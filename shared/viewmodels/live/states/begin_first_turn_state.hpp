#pragma once

#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/states/live_state.hpp"

namespace quorvel {

/// In a game where the fastest player goes first, the map stays under fog until the player starts their clock.
class BeginFirstTurnState final : public LiveState {
public:
    explicit BeginFirstTurnState(LiveVM& root) : LiveState(root, LiveStateKind::BeginFirstTurn) {}

    void BeginClicked(Action contOpt = {});

    void EnterState() override;
    void LeaveState() override;
};

}  // namespace quorvel
