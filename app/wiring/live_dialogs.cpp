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

namespace quorvel::Wiring {

void WireLiveDialogs() {
    BalloonManagerImplementation::Init();
    Open::GameStatistics.Fill(StatisticsDialog::Open);
    Open::AttackAnalysis.Fill(AnalyzeAttackDialog::Open);
    Open::VoteToEnd.Fill(VoteToEndDialog::Open);
    Open::MoveOrder.Fill(ShowCycleDialog::Open);
    Open::EndOfGame.Fill(EndGameDialog::Open);
    Open::GameSummary.Fill(EndGameDialog::OpenSummary);
    Open::Autopilot.Fill(AutopilotDialog::Toggle);
    Open::OtherPlayersCards.Fill(ViewAnotherPlayersCardsDialog::Open);
    PlayerPopup::SaveLocalColor() = [](GameIDType game, PlayerIDType player, GameColor color) {
        LocalColorsPersistence::Save(game, player, color);
    };
}

}  // namespace quorvel::Wiring
