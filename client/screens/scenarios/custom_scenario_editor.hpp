#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

namespace quorvel {

class AddSpecialUnitDialog;
class ScenarioMap;
class SpecialUnit;
struct BonusDetails;

/// Decides, territory by territory, how a map starts: the slot that owns each territory or none, its armies, and the
/// special units on it. It edits a copy of the scenario on the map, and hands the copy back only once it passes the
/// checks.
class CustomScenarioEditor final : public Screen {
public:
    using SaveFn = std::function<void(const CustomScenario&)>;
    using ResolveBonusFn = std::function<std::string(const BonusDetails&)>;

    /// Builds the editor and shows it on `stack` once its map is drawn. A scenario of another map is not used.
    static CustomScenarioEditor& Init(std::shared_ptr<const MapDetails> map, const CustomScenario* startWith,
                                      SaveFn save, ResolveBonusFn resolveBonus, bool isAutomaticDistribution,
                                      bool isLevel, StackRef stack);

    CustomScenarioEditor(StackRef stack, std::shared_ptr<const MapDetails> map, const CustomScenario* startWith,
                         SaveFn save, ResolveBonusFn resolveBonus, bool isAutomaticDistribution, bool isLevel);
    ~CustomScenarioEditor() override;

    engine::ObjectRef MapArea;
    engine::ObjectRef Panel;
    engine::ButtonRef SaveBtn;
    engine::ButtonRef CancelBtn;
    engine::LabelRef SelectedObjectLabel;
    engine::InputFieldRef ArmiesBox;
    engine::DropdownRef SlotDropdown;
    engine::ObjectRef SpecialUnitsContainer;
    engine::ButtonRef AddSpecialUnitBtn;
    engine::ButtonRef CopyToAllBtn;
    engine::ToggleRef MultiSelectToggle;

    /// The scenario being edited, which stays the editor's own.
    CustomScenario Scenario;

    const HashSet<TerritoryIDType>& Selection() const { return _selection; }
    bool MultiSelectMode() const;
    ScenarioMap& Map() const { return *_map; }

    void SelectTerritory(TerritoryIDType territoryID);
    void SelectBonus(const BonusDetails& bonus);
    void UnhandledClick(ModifierKeys keys);
    /// Option 0 is neutral, option n is slot n - 1.
    void SlotChanged(int option);
    void ArmiesBoxChanged(const std::string& text);
    void CopyToAllClicked();
    void AddSpecialUnitClicked();
    /// Whether the unit went onto the one territory selected.
    bool AddSpecialUnit(const std::shared_ptr<const SpecialUnit>& unit);
    void RemoveSpecialUnit(TerritoryIDType territoryID, const SpecialUnit* unit);
    void SaveClicked();

private:
    void Build() override;
    void LateUpdate() override;
    void OnDestroy() override;
    engine::Node PanelNode();
    void StartLoading();
    void MapLoaded();
    void UpdateTerritory(TerritoryIDType territoryID);
    void UpdateControlsForMultiSelection();
    void RefreshSelection(bool justChanged);
    void AddHotkeys();
    /// Writes into the controls without their handlers taking it for the player's change.
    void WhileUpdatingControls(const std::function<void()>& write);
    void ShowSlot(std::optional<SlotType> slot);

    std::shared_ptr<const MapDetails> _mapDetails;
    SaveFn _save;
    ResolveBonusFn _resolveBonus;
    bool _isAutomaticDistribution;
    bool _isLevel;
    std::unique_ptr<ScenarioMap> _map;
    HashSet<TerritoryIDType> _selection;
    bool _updatingControls = false;
    engine::Handle<AddSpecialUnitDialog> _addDialog;
};

}  // namespace quorvel
