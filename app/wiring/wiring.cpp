/*
 * Runs each area's wiring once, in a fixed order. An area left out here would keep its hooks and
 * openers unfilled.
 */
#include "app/wiring/wiring.hpp"

namespace quorvel::Wiring {

void WireAll() {
    WireDevice();
    WireGames();
    WireLevels();
    WireNotices();
    WireCommunityTab();
    WireMaps();
    WireMenu();
    WireMods();
    WireLiveDialogs();
    WireCreate();
    WireAccount();
    WireCommunity();
    WireIdle();
    WireIdlePanels();
    WireQuickmatch();
    WireIdleCampsAndAdvancements();
    WireIdleDialogs();
}

}  // namespace quorvel::Wiring
