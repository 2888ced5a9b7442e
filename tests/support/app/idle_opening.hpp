#pragma once

#include <string>
#include <vector>

namespace quorvel {
class KelvSessionScene;
}

namespace quorvel::test {
class FakeServer;
class TestApp;

/// The Idle mode opened by the main menu's button, on the first level that it starts a new player on, with the
/// tutorial's balloon that leads on to the next level not yet shown.
KelvSessionScene& OpenIdleLevelOne(TestApp& app);
/// The same for a signed-in player, against a server that holds no Idle player yet, once the level has settled.
KelvSessionScene& OpenIdleLevelOne(TestApp& app, FakeServer& server);
/// Every level of the main path won by the current Idle player, who holds the AP that an ascend takes, and stored.
void WinThePathWithTheAPToAscend();
/// The headers of the Idle balloons that show anywhere on the application's tabs, whatever screen they belong to.
std::vector<std::string> IdleBalloonsShowing();

}  // namespace quorvel::test
