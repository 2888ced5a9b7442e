/*
 * Lets the player pick one map from a fetched list that can be filtered, searched, sorted and
 * paged. The maps are fetched before the screen is pushed, so the first list can be built along
 * with the controls. A change to any control ends in `RebuildMapList`, which derives `_shown` from
 * `_allMaps` and hands it to the paging footer. The footer calls `ShowPage` with a slice of
 * `_shown`, and `MapRow` turns each map of it into a row. Selecting a row passes the map's ID to
 * the callback given to `Open`, then closes the screen.
 */
#include "client/screens/create/maps/map_browser_scene.hpp"

#include <fmt/format.h>

#include "client/platform/openers/maps.hpp"
#include "client/screens/common/map_rating.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/viewmodels/caches/maps_cache.hpp"

namespace quorvel {

using namespace engine;
using RichTextUtility::Literal;

namespace {

constexpr float kBrowserThumbnailWidth = 96;
constexpr float kBrowserThumbnailAspect = 1.6f;
/// The list follows the search box once typing pauses for this long.
constexpr double kSearchPauseMilliseconds = 200;

/// Shared by every browser for as long as the game runs, once the server has named them.
struct MapTags {
    // Empty until a reply has been stored. An empty vector is different: the server answered
    // without tags, and it isn't asked again.
    std::optional<std::vector<std::string>> Tags;
};

// Returns a reference, so that assigning to the result fills the shared store.
std::optional<std::vector<std::string>>& AllTags() {
    return RunState<MapTags>().Tags;
}

}  // namespace

void MapBrowserScene::Open(StackRef stack, std::function<void(MapIDType)> mapSelected) {
    // Only the second list of the reply is used. The stack and the callback are captured by value,
    // since the reply may come after this function has returned.
    MapsCacheManager::GetMaps(stack, true, [stack, mapSelected](std::vector<MapInfo>, std::vector<MapInfo> all) {
        PushScreen<MapBrowserScene>(stack, mapSelected, std::move(all));
    });
}

MapBrowserScene::MapBrowserScene(StackRef stack, std::function<void(MapIDType)> mapSelected,
                                 std::vector<MapInfo> allMaps)
    : Screen(std::move(stack), "Map Browser"), _mapSelected(std::move(mapSelected)), _allMaps(std::move(allMaps)) {}

void MapBrowserScene::Build() {
    ScreenPage(Subheader(Column(SearchField(SearchBox, "Search maps by name"),
                                Wrap(SecondaryButton(CategoryBtn).WithIcon("filter_list").Small(),
                                     SecondaryButton(SortBtn).WithIcon("sort").Small(),
                                     CheckBox(HidePoorlyRatedMapsToggle, "Hide maps I rated poorly"))
                                    .Gap(Theme::kItemGap))
                             .Gap(Theme::kItemGap)),
               Caption(Header, ""), List().As(MapsContainer), Embed(PagingContainer));
    // The sort and the category only set state and button text, so both must be in place before
    // the first rebuild reads them.
    SetSort(ClientMapSort::AverageRating);
    SetCategory(std::string(MapBrowserHelper::ClientMapFilter_All));
    RebuildMapList(0);
    SortBtn->Clicked.Add([this] { SortClicked(); });
    CategoryBtn->Clicked.Add([this] { CategoryClicked(); });
    HidePoorlyRatedMapsToggle->ValueChanged.Add([this](bool) { RebuildMapList(0); });
    // Each edit replaces the running clock, which starts the pause afresh.
    SearchBox->ValueChanged.Add([this](const std::string&) { _changedSearch.emplace(); });
    PmqExtenz::StartInterval(*this, 0.1, [this] {
        CheckTextChange();
        return true;
    });
}

bool MapBrowserScene::CheckTextChange() {
    // With edits at 0 and 150 ms, the clock restarts at 150, so the list is rebuilt no earlier
    // than 350 ms. The clock is cleared first, or every later tick would rebuild the list again.
    if (_changedSearch && _changedSearch->Elapsed().TotalMilliseconds() > kSearchPauseMilliseconds) {
        _changedSearch.reset();
        RebuildMapList(0);
    }
    return true;
}

// `startingOffset` is an index into the newly built `_shown`, not a page number. Changed criteria
// pass 0, while a refetch passes the place where the player was.
void MapBrowserScene::RebuildMapList(int startingOffset) {
    const std::string search = Trim(SearchBox->Text());
    const bool hidePoorlyRated = HidePoorlyRatedMapsToggle->IsOn();
    _shown.clear();
    for (const MapInfo& map : _allMaps) {
        // A rating of 0 means the player hasn't rated the map, so it stays. With the box ticked, 1
        // and 2 are hidden and 3 is kept. A search of blanks alone is trimmed to nothing and
        // matches every name.
        if (MapBrowserHelper::MatchesFilter(_currentCategory, map) &&
            (!hidePoorlyRated || map.MyRating == 0 || map.MyRating > 2) &&
            (search.empty() || ContainsIgnoreCase(map.Name, search))) {
            _shown.push_back(map);
        }
    }
    // Sorting comes before paging, because the pages are cut from `_shown` in its final order.
    MapBrowserHelper::Sort(_currentSort, _shown);
    // With 12 of 340 maps left the text reads "Showing 12 of 340 maps"; with none filtered out,
    // "Showing 340 maps".
    std::string header = fmt::format("{} Showing {}", HeaderPrefix, _shown.size());
    if (_shown.size() != _allMaps.size()) {
        header += fmt::format(" of {}", _allMaps.size());
    }
    Header->SetText(header + " maps");
    // The footer shows even for a single page, so that the count of maps stands where it always does.
    PagingContainer->Init<MapInfo>(
        Stack(), "Maps", _shown, kMapsPerPage, [this](std::span<const MapInfo> page) { ShowPage(page); }, true, false,
        std::nullopt, startingOffset);
    Paging::TryScrollToTop(*MapsContainer);
}

// `page` must point into `_shown` itself, because the offset for a refetch is worked out from the
// two addresses: a page that starts at the 41st map gives 40.
void MapBrowserScene::ShowPage(std::span<const MapInfo> page) {
    if (!MapsCacheManager::IsLoaded()) {
        // The cache was emptied meanwhile: fetch the list again and come back to this page.
        const int offset = page.empty() ? 0 : static_cast<int>(page.data() - _shown.data());
        // Returning here leaves the old rows up until the reply arrives. The rebuild then applies
        // the current filter, search and sort to the new maps.
        return MapsCacheManager::GetMaps(Stack(), true,
                                         Bind([this, offset](std::vector<MapInfo>, std::vector<MapInfo> all) {
                                             _allMaps = std::move(all);
                                             RebuildMapList(offset);
                                         }));
    }
    MapsContainer->DestroyChildren();
    for (const MapInfo& map : page) {
        MapRow(map).AddTo(*MapsContainer);
    }
}

Node MapBrowserScene::MapRow(const MapInfo& map) {
    ImageRef thumbnail;
    ButtonRef inspect;
    ButtonRef family;
    ButtonRef select;
    std::string rating = MapRatingText(map.AverageRating);
    if (map.MyRating > 0) {
        rating += fmt::format("  (yours: {})", map.MyRating);
    }
    const Node row =
        ListRow(
            Picture(thumbnail).Width(kBrowserThumbnailWidth).Aspect(kBrowserThumbnailAspect),
            Column(Line(Literal(map.Name)), Caption("Created by " + Literal(map.CreatorName)), Caption(rating))
                .Gap(Theme::kTightGap)
                .Grow(),
            Wrap(IconButton(inspect, "zoom_in"), IconButton(family, "info"), PrimaryButton(select, "Select").Small())
                .Gap(Theme::kItemGap))
            .Named("MapBrowserMap");
    // The image and the buttons can be used only from here on, since building the row is what
    // fills their references.
    ShowFogMapImage(*thumbnail, map.MapID, map.VisionRevision);
    // The click handlers keep copies of the IDs, because `map` refers to an element of `_shown`,
    // which the next rebuild clears.
    const MapIDType mapID = map.MapID;
    const MapFamilyIDType familyID = map.FamilyID;
    inspect->Clicked.Add([this, mapID] { Open::MapPreview(Stack(), mapID); });
    family->Clicked.Add([this, familyID] { Open::MapPage(Stack(), familyID); });
    select->Clicked.Add([this, mapID] { MapSelected(mapID); });
    return row;
}

// Doesn't touch the list; the caller rebuilds it afterwards.
void MapBrowserScene::SetSort(ClientMapSort sort) {
    _currentSort = sort;
    SortBtn->SetText("Sort: " + MapBrowserHelper::SortFriendlyString(sort));
}

void MapBrowserScene::SortClicked() {
    std::vector<std::string> buttons;
    for (ClientMapSort sort : MapBrowserHelper::AllClientSorts) {
        buttons.push_back(MapBrowserHelper::SortFriendlyString(sort));
    }
    buttons.emplace_back("Cancel");
    AlertVM::DoPrompt(Stack(), "How would you like the sort the maps?", buttons, Bind([this](int chosen) {
                          // The buttons stand in the order of `AllClientSorts`, so the chosen
                          // index picks the sort directly. "Cancel" comes last, at an index equal
                          // to the size, and falls outside the range.
                          if (chosen >= 0 && chosen < static_cast<int>(MapBrowserHelper::AllClientSorts.size())) {
                              SetSort(MapBrowserHelper::AllClientSorts[static_cast<std::size_t>(chosen)]);
                              RebuildMapList(0);
                          }
                      }));
}

void MapBrowserScene::SetCategory(std::string category) {
    _currentCategory = std::move(category);
    // Reads the member, as `category` has just been moved from.
    CategoryBtn->SetText("Filter: " + Literal(MapBrowserHelper::ClientMapFilterFriendlyString(_currentCategory)));
}

void MapBrowserScene::CategoryClicked() {
    if (AllTags()) {
        return CategoryClicked2(*AllTags());
    }
    Message::GetTagsAsync(
        "MapFamily",
        WaitDialogVM::During(Stack(), "Getting tags...", "GetTags",
                             Bind([this](Reply<std::optional<std::vector<std::string>>> reply) {
                                 // Without a connection the prompt still opens, with the filters
                                 // that need no tags. Nothing is stored, so the next click asks
                                 // the server again.
                                 if (reply.Error && reply.Error->ErrorType == ErrorTypes::CouldNotConnect) {
                                     return CategoryClicked2({});
                                 }
                                 reply.ThrowIfError();
                                 // A reply without a value is stored as an empty list, which
                                 // counts as fetched.
                                 AllTags() = reply.Value.value_or(std::vector<std::string>());
                                 CategoryClicked2(*AllTags());
                             })));
}

void MapBrowserScene::CategoryClicked2(const std::vector<std::string>& allTags) {
    std::vector<std::string> choices(MapBrowserHelper::AllNonTagClientFilters.begin(),
                                     MapBrowserHelper::AllNonTagClientFilters.end());
    for (const std::string& tag : allTags) {
        // The "#" marks a tag within the filter string, so a tag "islands" becomes the filter
        // "#islands".
        choices.push_back("#" + tag);
    }
    std::vector<std::string> buttons;
    for (const std::string& choice : choices) {
        // Only the button gets the friendly text. `choices` keeps the raw filter at the same
        // index, which is what `SetCategory` needs.
        buttons.push_back(Literal(MapBrowserHelper::ClientMapFilterFriendlyString(choice)));
    }
    buttons.emplace_back("Cancel");
    // `choices` is captured by copy, since the answer may come after this function's locals are
    // gone.
    AlertVM::DoPrompt(Stack(), "Select category to filter by", buttons, Bind([this, choices](int chosen) {
                          if (chosen >= 0 && chosen < static_cast<int>(choices.size())) {
                              SetCategory(choices[static_cast<std::size_t>(chosen)]);
                              RebuildMapList(0);
                          }
                      }));
}

void MapBrowserScene::MapSelected(MapIDType mapID) {
    // The callback runs before the screen starts to close, while the member that holds it is still
    // alive.
    _mapSelected(mapID);
    Close();
}

}  // namespace quorvel
