#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/maps/map_browser_helper.hpp"
#include "shared/protocol/maps/map_info.hpp"

namespace quorvel {

class Paging;

/// Every map there is, fifty to a page, narrowed by a category, a search and the player's ratings, to pick one.
class MapBrowserScene final : public Screen {
public:
    static constexpr std::string_view HeaderPrefix = "Pick the map you want to use for your game.";
    static constexpr int kMapsPerPage = 50;

    /// Shows the screen once the list of maps is in.
    static void Open(StackRef stack, std::function<void(MapIDType)> mapSelected);

    MapBrowserScene(StackRef stack, std::function<void(MapIDType)> mapSelected, std::vector<MapInfo> allMaps);

    engine::LabelRef Header;
    engine::ObjectRef MapsContainer;
    engine::Handle<Paging> PagingContainer;
    engine::InputFieldRef SearchBox;
    engine::ButtonRef CategoryBtn;
    engine::ButtonRef SortBtn;
    engine::ToggleRef HidePoorlyRatedMapsToggle;

    /// What the list shows now, in order.
    const std::vector<MapInfo>& Shown() const { return _shown; }

    bool CheckTextChange();
    void RebuildMapList(int startingOffset);
    void SetSort(ClientMapSort sort);
    void SortClicked();
    void SetCategory(std::string category);
    void CategoryClicked();
    void MapSelected(MapIDType mapID);

private:
    void Build() override;
    void CategoryClicked2(const std::vector<std::string>& allTags);
    void ShowPage(std::span<const MapInfo> page);
    engine::Node MapRow(const MapInfo& map);

    std::function<void(MapIDType)> _mapSelected;
    std::vector<MapInfo> _allMaps;
    std::vector<MapInfo> _shown;
    /// Since the last edit of the search box, on the clock that a player cannot set.
    std::optional<Stopwatch> _changedSearch;
    ClientMapSort _currentSort = ClientMapSort::AverageRating;
    std::string _currentCategory;
};

}  // namespace quorvel
