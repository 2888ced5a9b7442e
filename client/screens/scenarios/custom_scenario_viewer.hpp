#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

namespace quorvel {

class GameZk;
class MapInspectorManager;
class ScenarioMap;
struct BonusDetails;
struct GamePlayer;

/// Shows a custom scenario on its map, without changing it: who is given each territory, with how many armies and
/// which special units, and the scenario's slots with the players who hold them.
class CustomScenarioViewer final : public Screen {
public:
    /// Builds the viewer and shows it on `stack` once its map is drawn. With a game, its players are named.
    static CustomScenarioViewer& Init(std::shared_ptr<const MapDetails> map, const CustomScenario& scenario,
                                      std::shared_ptr<const GameZk> gameOpt, StackRef stack);

    CustomScenarioViewer(StackRef stack, std::shared_ptr<const MapDetails> map, const CustomScenario& scenario,
                         std::shared_ptr<const GameZk> gameOpt);
    ~CustomScenarioViewer() override;

    engine::ObjectRef MapArea;
    engine::ObjectRef Panel;
    engine::ObjectRef SlotsContainer;
    engine::LabelRef SelectedObjectText;

    const CustomScenario Scenario;
    const std::shared_ptr<const GameZk> GameOpt;

    ScenarioMap& Map() const { return *_map; }
    /// The first player of the game, in its order, who still holds the slot.
    const GamePlayer* PlayerOfSlot(SlotType slot) const;
    /// "3 armies per turn"
    std::string BonusText(BonusIDType bonusID) const;
    /// The bonus's worth in the game, or as the map has it.
    std::string DetermineBonusAmount(const BonusDetails& bonus) const;
    /// "Slot B: Ann"
    std::string SlotLabel(SlotType slot) const;

    void SelectTerritory(TerritoryIDType territoryID);
    void SelectBonus(const BonusDetails& bonus);
    void UnhandledClick(ModifierKeys keys);

private:
    void Build() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void StartLoading();
    void MapLoaded();
    std::string OwnerText(const CustomScenarioTerritory& territory) const;
    void OpenInInspector(const std::function<void(MapInspectorManager&)>& open);

    std::shared_ptr<const MapDetails> _mapDetails;
    std::unique_ptr<ScenarioMap> _map;
    std::unique_ptr<MapInspectorManager> _inspector;
};

}  // namespace quorvel
