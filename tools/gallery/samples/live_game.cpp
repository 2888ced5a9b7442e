#include "tools/gallery/samples/live_game.hpp"

#include <stdexcept>

#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel::gallery {

Live& Screen(test::TestApp& game) {
    return game.Shown<Live>();
}

std::pair<TerritoryIDType, TerritoryIDType> Front(Live& live) {
    const GameLinks& links = live.VM()->Links;
    const GameStanding& standing = links.LatestStanding();
    for (const auto& [id, territory] : standing.Territories) {
        if (territory.OwnerPlayerID == links.RequireUs().ID()) {
            for (const TerritoryIDType next : Keys(links.Map->Territories.at(id).ConnectedTo)) {
                if (standing.Territories.at(next).OwnerPlayerID != territory.OwnerPlayerID) {
                    return {id, next};
                }
            }
        }
    }
    throw std::runtime_error("The player has no border");
}

void WaitUntilPlayable(test::TestApp& game) {
    game.Ui.WaitUntil([&game] { return game.Showing<Live>() && Screen(game).IsLoaded(); });
    game.Settle();
    // The balloon holds the game back until the player goes on.
    if (Screen(game).VM()->BalloonsActive()) {
        game.Ui.WaitUntil([&game] { return game.Ui.Has("Play"); }, TimeSpan::FromSeconds(10));
        game.Click("Play");
        game.Ui.WaitUntil([&game] { return !Screen(game).VM()->BalloonsActive(); });
        game.Settle();
    }
    // The first turn flies to the player's territories.
    game.Advance(3000);
}

void ClickOn(test::TestApp& game, TerritoryIDType id) {
    game.Settle();
    // As a player would pan to it, the camera goes to a territory that is out of sight or under a panel.
    const engine::Object* hit = engine::HitTest(Screen(game).Map().ScreenPointOf(id).value());
    if (!hit || hit->Name() != "MapArea") {
        const PointVM middle = Screen(game).VM()->MapRender.MiddlePointOf(id);
        bool arrived = false;
        Screen(game).VM()->MapRender.AnimateTo({middle.X - 50, middle.Y - 50, middle.X + 50, middle.Y + 50},
                                               [&arrived] { arrived = true; });
        game.Ui.WaitUntil([&arrived] { return arrived; });
    }
    game.Ui.ClickAt(Screen(game).Map().ScreenPointOf(id).value());
    game.Settle();
}

void PlayADeploymentTurn(test::TestApp& game) {
    const TerritoryIDType front = Front(Screen(game)).first;
    for (int army = 0; army < 5; ++army) {
        ClickOn(game, front);
    }
    game.Click("Commit");
    game.Click("Yes, I don't need to attack this turn");
    game.Ui.WaitUntil([&game] { return Screen(game).VM()->IsIn(LiveStateKind::BuildingTurn); },
                      TimeSpan::FromSeconds(60));
}

}  // namespace quorvel::gallery
