#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "shared/viewmodels/live/history/perspective_cache.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"
#include "shared/viewmodels/live/states/history_or_watching_latest_turn_state.hpp"

namespace quorvel {

struct GamePlayer;

/// Browses a game's past. Moving about enters the state and downloads the history as needed; the moves forward work
/// only from within.
class HistoryState final : public HistoryOrWatchingLatestTurnState {
public:
    explicit HistoryState(LiveVM& root) : HistoryOrWatchingLatestTurnState(root, LiveStateKind::History) {}

    /// Made on the first entry. Null before it, and without a screen.
    HistoryCurrentStatusVM* CurrentStatus() const { return _currentStatus.get(); }
    void Dispose();
    /// History never leaves by itself at its last position.
    static constexpr bool LeaveStateOnLastTurn = false;

    /// The first position: the picks, if there were any.
    int LowestTurnNumber() const;
    /// The last position.
    TurnCounter LatestTurn() const;
    int NumVisibleTurns() const;
    /// Whether every order of the turn is selected.
    bool HighlightOrders() const;

    /// `contOpt` always runs, and is told whether the first position is showing.
    void FirstTurnClick(std::function<void(bool)> contOpt = {});
    void PrevTurnClick();
    void PrevOrderClick();
    void NextOrderClick();
    void NextTurnClick();
    void LastTurnClick();
    void PlayPauseClick();
    void SetByTurnCounter(int position);
    /// Shows a turn by its number, which counts from 0.
    void LaunchHistory(int turnNumber);
    void TurnOffHistory();

    /// Under fog, only those of the viewer's team until the game is over.
    std::vector<const GamePlayer*> PlayersWhosePicksWeCanAccess() const;
    /// Shows the player's picks, fetching them first when they are not kept; `shown` runs once they are on show, and
    /// never for a player who picked nothing.
    void ShowPlayersPicks(PlayerIDType playerID, Action shown = {});
    void DisplayNoPicks() { DisplayPicks({}, {}); }

    std::optional<PlayerIDType> CurrentPerspective() const;
    /// Shows a finished game with the fog that a player saw, or without any, at the same moment.
    void SwitchPerspective(std::optional<PlayerIDType> playerID);

    void EnterState() override;
    void LeaveState() override;

private:
    ITurnSource& Source() override;
    void SetPlayingButton() override;
    bool AdvancePastEndOfTurn() override;
    bool HideOrders() const override;

    bool HasPast() const;
    /// Runs the move once the state is current and the history is loaded.
    void Navigate(Action move, Action failedOpt = {});
    /// Shows a position with all its orders.
    void JumpToTurn(int position, bool forceRefreshOrdersList = false);
    void JumpToSpot(TurnCounter position, int ordersApplied, bool forceRefreshOrdersList, bool selectAllIfStartOfTurn);
    void ShowPosition(TurnCounter position, bool forceRefreshOrdersList);
    void StepBack();
    /// False when the picks are no longer wanted on show.
    bool DisplayPicks(const std::vector<TerritoryIDType>& picks, PlayerIDType playerID);
    PerspectiveCache& GetPerspective(PlayerIDType playerID);

    std::map<PlayerIDType, std::vector<TerritoryIDType>> _cachedPicks;
    std::map<PlayerIDType, PerspectiveCache> _perspectives;
    PerspectiveCache* _currentPerspective = nullptr;
    std::unique_ptr<HistoryCurrentStatusVM> _currentStatus;
};

}  // namespace quorvel
