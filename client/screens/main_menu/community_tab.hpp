#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/community/community_tab.hpp"

namespace quorvel {

class SceneStack;
class NewsReread;
class SocketSubscription;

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
    explicit CommunityTab(SceneStack& stack);
    ~CommunityTab() override;

    /// Data older than this is asked for again when the tab is shown.
    static constexpr TimeSpan kStaleAfter = TimeSpan::FromTicks(5 * TimeSpan::TicksPerMinute);
    /// The forum row is read again at most this often, however many posts the server tells of meanwhile.
    static constexpr int kForumRereadMilliseconds = 3000;
    /// How often the forum row's "… ago" is written again.
    static constexpr int kForumAgeSeconds = 10;
    /// The threads that the forum row shows, as the tab's own read gives them.
    static constexpr int kForumThreadsShown = 5;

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
    void OnDestroy() override;
    void WireButtons();
    void FollowForums();
    void ReadForum();
    void ShowMapOfTheWeek();
    void ShowBlog();
    void ShowForum();
    std::vector<std::string> ForumLines() const;
    bool AgeForumLines();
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
    std::unique_ptr<SocketSubscription> _forumsChannel;
    std::unique_ptr<NewsReread> _forumNews;
    /// The forum row's lines as last shown, whose "… ago" is written again as time passes.
    std::vector<std::string> _forumLines;
};

}  // namespace quorvel
