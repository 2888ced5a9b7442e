#include "client/platform/openers/create.hpp"

#include "app/wiring/wiring.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/scenarios/custom_scenario_viewer.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"

namespace quorvel::Wiring {

void WireCreate() {
    Open::CreateGame.Fill([](StackRef stack, bool singlePlayer, std::optional<MapIDType> mapID) {
        const CreateMode mode = singlePlayer ? CreateMode::CustomSinglePlayerGame : CreateMode::MultiPlayer;
        if (!mapID) {
            return CreateGame::Open(stack, mode, nullptr, false, false);
        }
        GameTemplate onMap = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
        onMap.TemplateDescription.clear();
        onMap.MapID = *mapID;
        CreateGame::Open(stack, mode, &onMap, true, false);
    });
    Open::CreateGameFromTemplate.Fill(
        [](StackRef stack, CreateMode mode, const GameTemplate& from, bool customized, bool editTemplate) {
            CreateGame::Open(stack, mode, &from, customized, editTemplate);
        });
    Open::CustomScenarioViewer.Fill([](StackRef stack, std::shared_ptr<const MapDetails> map,
                                       const CustomScenario& scenario, std::shared_ptr<const GameZk> gameOpt) {
        CustomScenarioViewer::Init(std::move(map), scenario, std::move(gameOpt), stack);
    });
}

}  // namespace quorvel::Wiring
