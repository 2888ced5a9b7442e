#pragma once

#include <optional>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/community/community_tab.hpp"

namespace quorvel {

class SceneStack;

/// The community events, each with its link and whether the player may join.
class CommunityEventsScene final : public Screen {
public:
    CommunityEventsScene(StackRef stack, std::vector<CommunityTabEvent> events);

    engine::ObjectRef Rows;

private:
    void Build() override;

    std::vector<CommunityTabEvent> _events;
};

/// The third page of the main menu: the community around the game from one request, the map of the week, blog
/// posts, notable discussions, new maps and levels, events and the ladders, under the strip of a live stream.
class CommunityTab final : public engine::View, public ITabActivated {
public:
    explicit CommunityTab(SceneStack& stack) : _stack(stack) {}

    /// Data older than this is asked for again when the tab is shown.
    static constexpr TimeSpan kStaleAfter = TimeSpan::FromTicks(5 * TimeSpan::TicksPerMinute);

    engine::ButtonRef ViewClansBtn, LivestreamViewBtn, MapOfTheWeekVoteOnNextWeekBtn, ViewMapOfTheWeekBtn,
        ViewAllWeeksBtn, ViewAllBlogPostsBtn, ViewAllForumsBtn, NewLevelsViewBtn, ViewCommunityEventsBtn;
    engine::ObjectRef LivestreamContainer, MapOfTheWeekContainer, BlogContainer, BlogItemsContainer, ForumContainer,
        ForumItemsContainer, NewMapsContainer, NewMapsItemsContainer, NewLevelsContainer, NewLevelsItemsContainer,
        CommunityEventsContainer, LaddersContainer;
    engine::LabelRef LivestreamLabel, LivestreamStreamName, LivestreamViewersLabel, LivestreamLiveForLabel,
        MapOfTheWeekName, MapOfTheWeekVoteSummary, MapOfTheWeekTerritories, MapOfTheWeekRating;
    engine::ImageRef MapOfTheWeekThumbnail;

    void CheckInit();
    void TabActivated() override;
    void Refresh();
    bool RefreshLivestream();

    /// "59:05", "1:02:03".
    static std::string GetHMS(TimeSpan elapsed);
    static std::string Pad0sTo2(std::string text);
    /// The team's name, or "(unknown player)".
    static std::string LadderTeamName(const Dictionary<LadderTeamIDType, std::string>& names, LadderTeamIDType id);
    /// "A defeated B and C", "A vs B".
    static std::string LadderGameText(const LadderGameInfo& game,
                                      const Dictionary<LadderTeamIDType, std::string>& names);

    const std::optional<CommunityTabData>& Data() const { return _data; }

private:
    void Build() override;
    void WireButtons();
    void ShowMapOfTheWeek();
    void ShowBlog();
    void ShowForum();
    void ShowNewMaps();
    void ShowNewLevels();
    void ShowEvents();
    void ShowLadders();

    engine::ObjectRef _body;
    SceneStack& _stack;
    bool _initialized = false;
    std::optional<DateTime> _retrieved;
    std::optional<CommunityTabData> _data;
    std::string _streamLink;
    engine::ObjectRef _offlineNotice;
    engine::ObjectRef _laddersLoader;
};

}  // namespace quorvel
