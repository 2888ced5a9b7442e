#pragma once

#include <memory>
#include <optional>

#include "shared/viewmodels/live/history/perspective_cache.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"
#include "shared/viewmodels/live/states/history_or_watching_latest_turn_state.hpp"

namespace quorvel {

/// Shows the turn that has just been played, then hands over to building the next.
class WatchingLatestTurnState final : public HistoryOrWatchingLatestTurnState {
public:
    explicit WatchingLatestTurnState(LiveVM& root)
        : HistoryOrWatchingLatestTurnState(root, LiveStateKind::WatchingLatestTurn) {}

    /// Made on the first entry. Null before it, and without a screen.
    WatchingLatestTurnCurrentStatusVM* CurrentStatus() const { return _currentStatus.get(); }
    void Dispose();

    /// Plays or pauses.
    void WatchTurnClick();
    void WatchTurnHotkey() { WatchTurnClick(); }
    void NextOrderClick();
    void PrevOrderClick();
    /// Shows all orders at once.
    void SelectAllClick();
    void SkipToEndClick();

    /// Keeps the turn from being offered again.
    void RecordLatestTurnWatched();

    void TurnAdvanced();
    void EnterState() override;

private:
    ITurnSource& Source() override;
    void SetPlayingButton() override;
    bool AdvancePastEndOfTurn() override;
    void ShownOrderChanged() override;

    /// Carries out a click on the panel, unless the replay has ended just before it.
    void Control(const Action& action);
    void EndWatching();
    void AnnounceReceivedCards();

    /// A finished game comes without fog, but its players should see the last turn as they saw the others.
    std::optional<PerspectiveCache> _simulatedFog;
    std::unique_ptr<WatchingLatestTurnCurrentStatusVM> _currentStatus;
};

}  // namespace quorvel
