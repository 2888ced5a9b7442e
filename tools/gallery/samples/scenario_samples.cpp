/*
 * Stages the scenario editor, its dialog for adding a special unit, and the scenario viewer. Each
 * sample installs the packaged maps, takes the map of the default template, calls Init and waits
 * until the screen is showing, because it may not be up when Init returns. Only then is a
 * territory selected. FourSlots supplies the scenario for both the editor and the viewer, and both
 * select the territory where it put its first commander.
 */
#include "client/map/view/map_render_root.hpp"
#include "client/screens/scenarios/add_special_unit_dialog.hpp"
#include "client/screens/scenarios/custom_scenario_editor.hpp"
#include "client/screens/scenarios/custom_scenario_viewer.hpp"
#include "client/screens/scenarios/scenario_map.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/units/special_unit.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestClient;

// The map is looked up through the built-in template, so these samples follow that template if its
// map changes.
std::shared_ptr<const MapDetails> DefaultMap() {
    return test::PackagedMap(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().MapID);
}

/// Four slots on the territories of four bonuses, with a commander on the first territory of each.
CustomScenario FourSlots(const MapDetails& map) {
    CustomScenario scenario(map);
    int slot = 0;
    for (const BonusDetails& bonus : Values(map.Bonuses)) {
        // Stops after slots 0 to 3. A map with fewer than four bonuses would fill fewer slots.
        if (slot == 4) {
            break;
        }
        // A territory that lies in two of these bonuses ends up with the later slot, since the
        // second pass overwrites the first.
        for (TerritoryIDType id : bonus.Territories) {
            CustomScenarioTerritory& territory = scenario.Territories.at(id);
            territory.Slot = SlotType(slot);
            territory.InitialArmies = 5;
        }
        // Needs a bonus with at least one territory, as front() is undefined on an empty list.
        scenario.Territories.at(bonus.Territories.front())
            .EditUnits()
            .push_back(SpecialUnit::CreateForScenario(SpecialUnitKind::Commander));
        ++slot;
    }
    return scenario;
}

CustomScenarioEditor& OpenEditor(Driver& ui, TestClient& client) {
    test::InstallPackagedMaps();
    const auto map = DefaultMap();
    // Init gets a pointer to the scenario, so the driver keeps the object alive after this
    // function has returned.
    const CustomScenario& scenario = ui.Keep<CustomScenario>(FourSlots(*map));
    CustomScenarioEditor::Init(
        map, &scenario, [](const CustomScenario&) {},
        [](const BonusDetails& bonus) { return std::to_string(bonus.Amount); }, true, false, client.Stack());
    ui.WaitUntil([&] { return client.Showing<CustomScenarioEditor>() != nullptr; });
    client.Settle();
    CustomScenarioEditor& editor = client.Shown<CustomScenarioEditor>();
    // The first territory of the first bonus, with its commander.
    editor.SelectTerritory((*Values(map->Bonuses).begin()).Territories.front());
    client.Settle();
    return editor;
}

const Sample kEditor("scenarios/editor", [](Driver& ui) { OpenEditor(ui, ui.Keep<TestClient>(ui)); });

const Sample kAddSpecialUnit("scenarios/add-special-unit", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    const auto map = DefaultMap();
    // A null scenario starts the editor without one, and the last flag differs from OpenEditor.
    // With no bonus to go by, the first key of the map's territories is selected before the button
    // is clicked.
    CustomScenarioEditor::Init(
        map, nullptr, [](const CustomScenario&) {},
        [](const BonusDetails& bonus) { return std::to_string(bonus.Amount); }, true, true, client.Stack());
    ui.WaitUntil([&] { return client.Showing<CustomScenarioEditor>() != nullptr; });
    client.Settle();
    CustomScenarioEditor& editor = client.Shown<CustomScenarioEditor>();
    editor.SelectTerritory(*Keys(map->Territories).begin());
    client.Click(editor.AddSpecialUnitBtn);
});

const Sample kViewer("scenarios/viewer", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    const auto map = DefaultMap();
    // The game of a lobby, whose players hold three of the four slots.
    GameZk lobby = test::GameBuilder(*map).Player(1).Player(2).Player(3).State(GameState::WaitingForPlayers);
    int slot = 0;
    for (const char* name : {"Aurelia", "Bram", "Cosima"}) {
        // Player IDs start at 1 and slots at 0, so Aurelia is player 1 in slot 0 and Cosima player
        // 3 in slot 2. The increment comes last because the ID above still needs the old value.
        GamePlayer& player = lobby.Players.at(PlayerIDType(slot + 1));
        player.Player.value().DisplayName = name;
        player.Slot = SlotType(slot++);
    }
    // The lobby is moved into a const object, so names and slots have to be set before this.
    CustomScenarioViewer::Init(map, FourSlots(*map), std::make_shared<const GameZk>(std::move(lobby)), client.Stack());
    ui.WaitUntil([&] { return client.Showing<CustomScenarioViewer>() != nullptr; });
    client.Settle();
    CustomScenarioViewer& viewer = client.Shown<CustomScenarioViewer>();
    viewer.SelectTerritory((*Values(map->Bonuses).begin()).Territories.front());
    // Waits for the map to stop moving, so that the picture does not catch it halfway.
    ui.WaitUntil([&] { return !viewer.Map().RootOpt()->IsAnimating(); });
    client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
