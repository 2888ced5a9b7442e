#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class HistoryCurrentStatusVM;
class HistoryState;
class Live;
struct GameTurn;

/// The past of the game: where it stands and when, a slider over every position, steps by turn and by order,
/// playback, and whose picks or whose fog to see.
class HistoryCurrentStatus final : public engine::View {
public:
    engine::ButtonRef ExitHistoryBtn;
    engine::LabelRef HistoryInfoLabel;
    engine::SliderRef HistorySlider;
    engine::LabelRef TurnDateLabel;
    engine::ButtonRef FirstTurnButton;
    engine::ButtonRef PrevTurnButton;
    engine::ButtonRef PrevOrderButton;
    engine::ButtonRef PlayButton;
    engine::ButtonRef NextOrderButton;
    engine::ButtonRef NextTurnButton;
    engine::ButtonRef LastTurnButton;
    /// Whose territory picks the map shows, while it shows the distribution.
    engine::ButtonRef ViewPicksButton;
    /// Through whose fog a finished game is seen.
    engine::ButtonRef ViewPerspectiveButton;

    std::unique_ptr<HistoryCurrentStatusVM> Init(Live& live, HistoryState& state);
    /// The slider's range follows the number of turns.
    void UpdateMaxTurns();
    /// "d" for the distribution, "s" for the start, "e" for now, and the turn's number otherwise.
    std::string TickLabel(int position) const;
    void SetSliderValue(float value);
    void SliderChanged(float value);

private:
    void Build() override;
    void ClearState();
    void UpdateDistributionState();
    void UpdateGameStart();
    void UpdateFinal();
    void UpdateTurn(const GameTurn& turn);
    void ShowChoosers(bool picks, bool perspective);
    bool ManualDistribution() const;
    int MaxPosition() const;

    Live* _live = nullptr;
    HistoryState* _state = nullptr;
    bool _updatingSlider = false;
};

}  // namespace quorvel
