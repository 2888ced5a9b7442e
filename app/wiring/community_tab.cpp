/*
 * Connects the two map of the week openers to their scenes, so that callers need not include the
 * scenes' header.
 */
#include "app/wiring/wiring.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/community/map_of_the_week/map_of_the_week_scenes.hpp"
#include "client/screens/main_menu/main_menu_openers.hpp"

namespace quorvel::Wiring {

void WireCommunityTab() {
    Open::MapOfTheWeek.Fill(MapOfTheWeekScene::Open);
    Open::MapsOfTheWeek.Fill(MapOfTheWeeksScene::Open);
}

}  // namespace quorvel::Wiring
