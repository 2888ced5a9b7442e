/*
 * Opens the create screen, fresh or from a template, and the custom scenario viewer, by turning
 * each opener's arguments into the order and form the scenes take.
 */
#include "client/platform/openers/create.hpp"

#include "app/wiring/wiring.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/scenarios/custom_scenario_viewer.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel::Wiring {

void WireCreate() {
    Open::CreateGame.Fill([](StackRef stack, bool singlePlayer) {
        CreateGame::Open(stack, singlePlayer ? CreateMode::CustomSinglePlayerGame : CreateMode::MultiPlayer, nullptr,
                         false, false);
    });
    Open::CreateGameFromTemplate.Fill(
        [](StackRef stack, CreateMode mode, const GameTemplate& from, bool customized, bool editTemplate) {
            // The template goes by address and so is never null here, unlike in `CreateGame`,
            // which starts without one.
            CreateGame::Open(stack, mode, &from, customized, editTemplate);
        });
    Open::CustomScenarioViewer.Fill([](StackRef stack, std::shared_ptr<const MapDetails> map,
                                       const CustomScenario& scenario, std::shared_ptr<const GameZk> gameOpt) {
        // The map and the game are moved on, while the scenario stays a reference to the caller's
        // object.
        CustomScenarioViewer::Init(std::move(map), scenario, std::move(gameOpt), stack);
    });
}

}  // namespace quorvel::Wiring
