#include "client/live_dialogs/end_game/end_game_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel {

using namespace engine;

EndGameSummary EndGameSummary::From(LiveVM& root) {
    const GameLinks& links = root.Links;
    const GameZk& game = links.GameDetails();
    const GamePlayer& us = links.RequireUs();
    EndGameSummary summary{.HeaderText = EndGameWindowVM::HeaderText(us),
                           .SubText = EndGameWindowVM::SubText(game, us, links.Settings->SinglePlayer),
                           .NumTurns = EndGameWindowVM::NumTurns(game),
                           .Won = us.State == GamePlayerState::Won};
    summary.Stats =
        EndGameWindowVM::HistoryStats::Compute(game, root.PastTurns(), us.ID(), links.Settings->MinimumArmyBonus);
    std::vector<PlayerIDType> players;
    for (const auto& [id, player] : game.Players) {
        if (!ZkUtility::RemovedAtLobby(player.State)) {
            players.push_back(id);
        }
    }
    summary.Armies = Statistics::RenderGraph(game, root.PastTurns(), 0, game.NumberOfTurns,
                                             Statistics::GraphMetric::ArmiesControlled, players, std::nullopt,
                                             links.Settings->CommerceGame());
    return summary;
}

void EndGameDialog::Open(StackRef stack, LiveVM& root) {
    if (!root.Links.Us()) {
        return;
    }
    // The chart and the figures need the whole history; a failed download is reported by the history itself.
    root.PastTurns().LoadAllTurns(true, {}, root.Bind([stack, &root] {
        if (!root.IsDisposed() && root.IsLoaded()) {
            ShowDialog<EndGameDialog>(GenericContainerOf(stack), stack, EndGameSummary::From(root));
        }
    }));
}

EndGameDialog::EndGameDialog(StackRef stack, EndGameSummary summary) : Dialog(stack), _summary(std::move(summary)) {}

void EndGameDialog::Build() {
    const EndGameWindowVM::HistoryStats& stats = _summary.Stats;
    DialogWindow(_summary.HeaderText,
                 Row(IconTile(_summary.Won ? "emoji_events" : "flag", _summary.Won ? Tone::Success : Tone::Neutral, 48),
                     Column(Paragraph(_summary.SubText),
                            Caption(std::to_string(_summary.NumTurns) + (_summary.NumTurns == 1 ? " turn" : " turns")))
                         .Gap(4)
                         .Grow())
                     .Gap(Theme::kGapLarge),
                 Grid(140, Stat(std::to_string(stats.HighestIncome), "Highest income"),
                      Stat(std::to_string(stats.ArmiesProduced), "Armies deployed"),
                      Stat(std::to_string(stats.ArmiesKilled), "Armies killed"),
                      Stat(std::to_string(stats.ArmiesLost), "Armies lost")),
                 Section("Armies controlled", LineChartWithLegend(Graph, _summary.Armies, 240)),
                 Actions(PrimaryButton("Close", [this] { Close(); })))
        .Width(Theme::kWideDialogWidth);
}

}  // namespace quorvel
