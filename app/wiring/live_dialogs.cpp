#include "app/wiring/wiring.hpp"
#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "client/live_dialogs/statistics/statistics_dialog.hpp"
#include "client/platform/openers/openers.hpp"

namespace quorvel::Wiring {

void WireLiveDialogs() {
    BalloonManagerImplementation::Init();
    Open::GameStatistics.Fill(StatisticsDialog::Open);
}

}  // namespace quorvel::Wiring
