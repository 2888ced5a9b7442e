#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/live_dialogs/charts/line_chart.hpp"
#include "client/live_dialogs/end_game/end_game_choices.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/viewmodels/live/end_game_window_vm.hpp"

namespace quorvel {

class LiveVM;

/// How the game ended for the viewer, with what the viewer did and earned, a chart of the armies over the turns, and
/// the ways onward: the history, the graphs, a rematch, the next level or another try.
class EndGameDialog final : public Dialog {
public:
    /// Records a game of this device first. Nothing shows for a spectator.
    static void Open(StackRef stack, LiveVM& root);
    /// The same window again, for a game that is over.
    static void OpenSummary(StackRef stack, LiveVM& root);
    /// Closes the window that is open over the game, and opens this one.
    static EndGameDialog& Launch(StackRef stack, std::shared_ptr<EndGameWindowVM> vm);

    /// Without a game, as in the gallery, the graph is the one given.
    EndGameDialog(StackRef stack, std::shared_ptr<EndGameWindowVM> vm, EndGameChoices choices,
                  std::optional<Statistics::Graph> graphOpt = std::nullopt);

    engine::LabelRef MainText;
    engine::LabelRef SubText;
    engine::ObjectRef GoldStarImage;
    engine::ObjectRef CheckMarkImage;
    engine::ObjectRef DefeatSplosionImage;
    engine::ObjectRef WinSaveContainer;
    engine::ObjectRef LikeContainer;
    engine::ButtonRef LikeButton;
    engine::LabelRef LikeText;
    engine::LabelRef StatNumTurns;
    engine::LabelRef StatHighestIncome;
    engine::LabelRef StatArmiesProduced;
    engine::LabelRef StatArmiesLost;
    engine::LabelRef StatArmiesKilled;
    engine::ObjectRef GraphContainer;
    engine::ObjectRef Graph;
    engine::ObjectRef GraphLoading;
    engine::Handle<LineChart> Chart;
    /// Does what the X does.
    engine::ButtonRef FooterCloseBtn;
    engine::ButtonRef HistoryBtn;
    engine::ButtonRef AllGraphsBtn;
    engine::ButtonRef RateThisMapBtn;
    engine::ButtonRef ExportToYouTubeBtn;
    engine::ButtonRef ViewTournamentBtn;
    engine::ButtonRef ViewLadderBtn;
    engine::ButtonRef RematchBtn;
    engine::ButtonRef FinishVersusAIBtn;
    engine::ButtonRef TryAgainBtn;
    engine::ButtonRef NextLevelBtn;

    const EndGameWindowVM& VM() const { return *_vm; }
    const EndGameChoices& Choices() const { return _choices; }
    /// "NotInGame", "Won", "VTE" or "Lost".
    std::string IsWinString() const;
    /// Draws the graph again in the players' colours. Nothing before the history has loaded.
    void ColorChange(PlayerIDType playerID);
    void Close() override;

private:
    void Build() override;
    /// The coin wheel, by its own rules, once the window is gone.
    void OfferCoinWheel();
    engine::Node Outcome();
    engine::Node Earnings();
    engine::Node Figures();
    engine::Node Links();
    engine::Node WaysOnward();
    void Wire();
    void SetStats();
    void LoadGraph();
    void DrawGraph();
    void ShowGraph(const Statistics::Graph& graph);

    void HistoryClicked();
    void AllGraphsClicked();
    void FinishVersusAIClicked();
    void NextLevelClicked();
    void LikeClicked();
    void RateThisMapClicked();

    std::shared_ptr<EndGameWindowVM> _vm;
    EndGameChoices _choices;
    std::optional<Statistics::Graph> _graph;
    bool _historyLoaded = false;
    Lifetime _lifetime;
};

}  // namespace quorvel
