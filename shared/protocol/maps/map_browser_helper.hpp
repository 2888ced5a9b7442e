#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/protocol/maps/map_info.hpp"

namespace quorvel {

enum class ClientMapSort : std::uint8_t {
    AlphabeticalOrder = 1,
    NumTerritories = 2,
    AverageRating = 4,
    MyRating = 5,
    DateMadePublic = 6,
};

/// The map browser's filters and sorts. A filter is one of the keys below, or "#" and a tag.
namespace MapBrowserHelper {

inline constexpr std::string_view ClientMapFilter_All = "__all";
inline constexpr std::string_view ClientMapFilter_YourFavoriteMaps = "__fav";
inline constexpr std::string_view ClientMapFilter_NewMaps = "__new";
inline constexpr std::string_view ClientMapFilter_MapsYouHaveNotYetRated = "__norate";
inline constexpr std::string_view ClientMapFilter_TestingMaps = "__test";

/// In the order of the menus.
inline constexpr std::array AllNonTagClientFilters{ClientMapFilter_All, ClientMapFilter_YourFavoriteMaps,
                                                   ClientMapFilter_NewMaps, ClientMapFilter_MapsYouHaveNotYetRated,
                                                   ClientMapFilter_TestingMaps};
inline constexpr std::array AllClientSorts{ClientMapSort::AverageRating, ClientMapSort::MyRating,
                                           ClientMapSort::AlphabeticalOrder, ClientMapSort::NumTerritories,
                                           ClientMapSort::DateMadePublic};

std::string ClientMapFilterFriendlyString(std::string_view filter);
bool MatchesFilter(std::string_view filter, const MapInfo& map);

std::string SortFriendlyString(ClientMapSort sort);
void Sort(ClientMapSort sort, std::vector<MapInfo>& maps);

}  // namespace MapBrowserHelper

}  // namespace quorvel
