#pragma once

#include <string>

#include "client/live_dialogs/charts/line_chart.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "shared/viewmodels/live/end_game_window_vm.hpp"

namespace quorvel {

class LiveVM;

/// All that the window at the end of a game shows, worked out once its history has loaded.
struct EndGameSummary {
    std::string HeaderText;
    std::string SubText;
    int NumTurns = 0;
    EndGameWindowVM::HistoryStats Stats;
    /// The armies of every player, turn by turn.
    Statistics::Graph Armies;
    bool Won = false;

    static EndGameSummary From(LiveVM& root);
};

/// How the game ended for the viewer, with what the viewer did and a chart of everyone's armies.
class EndGameDialog final : public Dialog {
public:
    /// Loads the history first. Nothing shows for a spectator.
    static void Open(StackRef stack, LiveVM& root);

    EndGameDialog(StackRef stack, EndGameSummary summary);

    engine::Handle<LineChart> Graph;

private:
    void Build() override;

    EndGameSummary _summary;
};

}  // namespace quorvel
