#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class MapInspectorManager;
class ScenarioMap;
struct BonusDetails;
struct DistributionMode;
struct MapDetails;

/// One map to explore: its bonuses and distribution modes as buttons that light their territories, the inspector
/// for a territory or bonus link, and example army numbers.
class MapPreview final : public Screen {
public:
    /// The text that stands for a bonus's value, on its link and in the list.
    using ResolveBonus = std::function<std::string(const BonusDetails&)>;

    /// Fetches the map and shows it once drawn; a map that cannot be had is said so, and nothing is shown.
    static void Open(StackRef stack, MapIDType mapID);
    /// Shows a map at hand, its bonuses valued by `resolveBonus`.
    static MapPreview& Open(StackRef stack, std::shared_ptr<const MapDetails> map, ResolveBonus resolveBonus);

    MapPreview(StackRef stack, std::shared_ptr<const MapDetails> map, ResolveBonus resolveBonus);
    ~MapPreview() override;

    engine::ObjectRef MapArea, Panel, BonusesContainer, DistributionModesContainer;
    engine::LabelRef MapNameLabel, TerritoriesLabel, BonusesLabel, DistributionModesLabel;
    engine::ButtonRef MapPageBtn;
    engine::ToggleRef ShowExampleArmyNumbersToggle;

    ScenarioMap& Map() const { return *_map; }
    /// The territories painted in yellow.
    const std::vector<TerritoryIDType>& Colored() const { return _colored; }

    void DistributionModeSelected(const DistributionMode& mode, std::uint16_t scenario);
    void SelectTerritory(TerritoryIDType id);
    void SelectBonus(const BonusDetails& bonus);
    void BonusButtonClicked(const BonusDetails& bonus);
    void UnhandledClick();
    void ShowExampleArmyNumbers(bool on);

    /// "1 army per turn" of the bonus's own amount, whatever the game makes of it.
    std::string BonusText(BonusIDType bonusID) const;

private:
    static MapPreview& Present(StackRef stack, std::shared_ptr<const MapDetails> map, ResolveBonus resolveBonus);
    void Build() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void StartLoading();
    void MapLoaded();
    void PopulateDistributions();
    void PopulateBonuses();
    void HighlightTerritories(std::vector<TerritoryIDType> territories);
    void Deselect();
    bool IsDrawn() const;

    std::shared_ptr<const MapDetails> _mapDetails;
    ResolveBonus _resolveBonus;
    std::unique_ptr<ScenarioMap> _map;
    std::unique_ptr<MapInspectorManager> _inspector;
    std::vector<TerritoryIDType> _colored;
};

}  // namespace quorvel
