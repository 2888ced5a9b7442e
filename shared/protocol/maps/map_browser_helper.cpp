#include "shared/protocol/maps/map_browser_helper.hpp"

#include <algorithm>
#include <stdexcept>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/map_family.hpp"

namespace quorvel {

namespace MapBrowserHelper {
namespace {

struct FixedFilter {
    std::string_view Key;
    std::string_view Label;
    bool (*Matches)(const MapInfo&);
};

constexpr FixedFilter kFilters[] = {
    {ClientMapFilter_All, "All Maps", [](const MapInfo&) { return true; }},
    {ClientMapFilter_YourFavoriteMaps, "Favorited Maps", [](const MapInfo& map) { return map.IsFavorited; }},
    {ClientMapFilter_NewMaps, "New Maps", [](const MapInfo& map) { return map.IsNew(); }},
    {ClientMapFilter_MapsYouHaveNotYetRated, "Maps you have not yet rated",
     [](const MapInfo& map) { return map.MyRating == 0; }},
    {ClientMapFilter_TestingMaps, "Your Testing Maps",
     [](const MapInfo& map) { return map.State == MapState::Testing; }},
};

const FixedFilter* FindFilter(std::string_view key) {
    return SharedUtility::FirstOrNull(kFilters, [&](const FixedFilter& filter) { return filter.Key == key; });
}

bool ComesFirst(ClientMapSort sort, const MapInfo& a, const MapInfo& b) {
    const auto isBetterRated = [&] { return SharedUtility::CompareDoubles(a.AverageRating, b.AverageRating) > 0; };
    switch (sort) {
        case ClientMapSort::AlphabeticalOrder: return SharedUtility::CompareStrings(a.Name, b.Name) < 0;
        case ClientMapSort::NumTerritories: return a.NumberOfTerritories > b.NumberOfTerritories;
        case ClientMapSort::AverageRating: return isBetterRated();
        case ClientMapSort::MyRating: return a.MyRating != b.MyRating ? a.MyRating > b.MyRating : isBetterRated();
        case ClientMapSort::DateMadePublic: return a.DateMadePublic > b.DateMadePublic;
    }
    throw std::invalid_argument("sort");
}

}  // namespace

std::string ClientMapFilterFriendlyString(std::string_view filter) {
    const FixedFilter* fixed = FindFilter(filter);
    return std::string(fixed ? fixed->Label : filter);
}

bool MatchesFilter(std::string_view filter, const MapInfo& map) {
    if (const FixedFilter* fixed = FindFilter(filter)) {
        return fixed->Matches(map);
    }
    return filter.starts_with('#') && SharedUtility::Contains(map.Tags, filter.substr(1));
}

std::string SortFriendlyString(ClientMapSort sort) {
    switch (sort) {
        case ClientMapSort::AlphabeticalOrder: return "Alphabetical";
        case ClientMapSort::NumTerritories: return "Number of Territories";
        case ClientMapSort::AverageRating: return "Average Rating";
        case ClientMapSort::MyRating: return "Your Rating";
        case ClientMapSort::DateMadePublic: return "Map age";
    }
    throw std::invalid_argument("sort");
}

void Sort(ClientMapSort sort, std::vector<MapInfo>& maps) {
    std::ranges::stable_sort(maps, [sort](const MapInfo& a, const MapInfo& b) { return ComesFirst(sort, a, b); });
}

}  // namespace MapBrowserHelper

}  // namespace quorvel
