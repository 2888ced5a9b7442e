#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/event.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class LiveVM;
class TerritorySvgObjectVM;
struct BonusDetails;
struct GamePlayer;

/// What is selected on the map: at most one territory, bonus, player or team. Select through `LiveVM`.
class SelectedInfoVM {
public:
    using TerritoryIDs = std::vector<TerritoryIDType>;

    explicit SelectedInfoVM(LiveVM& root) : _root(root) {}

    Event<> SelectionChanged;

    bool AnythingSelected() const { return _selection.has_value(); }
    TerritorySvgObjectVM* Terr() const { return _selection ? _selection->Terr : nullptr; }
    const BonusDetails* Bonus() const { return _selection ? _selection->Bonus : nullptr; }
    const GamePlayer* Player() const;
    std::optional<std::string> TeamName() const;
    TerritoryIDs TerrIDs() const { return _selection ? _selection->TerrIDs : TerritoryIDs(); }

    void ShowTerritory(TerritorySvgObjectVM& territory);
    void ShowBonus(const BonusDetails& bonus);
    void ShowPlayer(PlayerIDType playerID, TerritoryIDs territories);
    void ShowTeam(TeamIDType team, TerritoryIDs territories);
    void Clear() { Show(std::nullopt); }
    /// Tells the screen, then an open card's target picker, so that card targets follow the map.
    void FireSelectionChanged();

private:
    struct Selection {
        TerritorySvgObjectVM* Terr = nullptr;
        const BonusDetails* Bonus = nullptr;
        std::optional<PlayerIDType> Player;
        std::optional<TeamIDType> Team;
        TerritoryIDs TerrIDs;
    };

    void Show(std::optional<Selection> selection);

    LiveVM& _root;
    std::optional<Selection> _selection;
};

}  // namespace quorvel
