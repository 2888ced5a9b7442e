/*
 * Gives the community levels and level details openers their scenes, so that code holding only the
 * opener can show either screen.
 */
#include "app/wiring/wiring.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/levels/community/community_levels_scene.hpp"
#include "client/screens/levels/details/level_details_scene.hpp"
#include "client/screens/levels/level_openers.hpp"

namespace quorvel::Wiring {

void WireLevels() {
    Open::CommunityLevels.Fill(CommunityLevelsScene::Open);
    Open::LevelDetails.Fill(LevelDetailsScene::Open);
}

}  // namespace quorvel::Wiring
