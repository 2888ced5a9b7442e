#include "app/wiring/wiring.hpp"
#include "client/live/cards/other_cards_dialogs.hpp"
#include "client/live/colors/local_colors_persistence.hpp"
#include "client/live_dialogs/analysis/analyze_dialogs.hpp"
#include "client/live_dialogs/autopilot/autopilot_dialog.hpp"
#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/live_dialogs/info/info_dialogs.hpp"
#include "client/live_dialogs/players/player_popup.hpp"
#include "client/live_dialogs/statistics/statistics_dialog.hpp"
#include "client/platform/openers/live_game.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel::Wiring {
namespace {

/// A game's dialogs open only over a game that still runs: the reply or timer that asks for one may come after the
/// game has closed, and the dialogs themselves then never look at whether it has.
template <class... Args>
auto OverRunningGame(void (*open)(StackRef, LiveVM&, Args...)) {
    return [open](StackRef stack, LiveVM& game, Args... args) {
        if (game.Token().Alive()) {
            open(std::move(stack), game, std::forward<Args>(args)...);
        }
    };
}

}  // namespace

void WireLiveDialogs() {
    BalloonManagerImplementation::Init();
    Open::GameStatistics.Fill(OverRunningGame(StatisticsDialog::Open));
    Open::AttackAnalysis.Fill(OverRunningGame(AnalyzeAttackDialog::Open));
    Open::VoteToEnd.Fill(OverRunningGame(VoteToEndDialog::Open));
    Open::MoveOrder.Fill(OverRunningGame(ShowCycleDialog::Open));
    Open::EndOfGame.Fill(OverRunningGame(EndGameDialog::Open));
    Open::GameSummary.Fill(OverRunningGame(EndGameDialog::OpenSummary));
    Open::Autopilot.Fill(OverRunningGame(AutopilotDialog::Toggle));
    Open::OtherPlayersCards.Fill(OverRunningGame(ViewAnotherPlayersCardsDialog::Open));
    PlayerPopup::SaveLocalColor() = [](GameIDType game, PlayerIDType player, GameColor color) {
        LocalColorsPersistence::Save(game, player, color);
    };
}

}  // namespace quorvel::Wiring
