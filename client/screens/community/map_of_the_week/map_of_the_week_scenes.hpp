#pragma once

#include <functional>

#include "client/ui/navigation/screen.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/protocol/maps/map_of_the_week.hpp"

namespace quorvel {

/// One candidate of a week: its map and rating, and either the vote button or, once the week is decided, its
/// votes as a bar.
class MapOfTheWeekItem final : public engine::View {
public:
    static constexpr float kBarWidth = 120;

    MapOfTheWeekItem(SceneStack& stack, MotwMap map, MapOfTheWeekData& data, int maxVotes, Action beforeVote,
                     Action afterVote);

    engine::ButtonRef VoteBtn, ViewMapBtn;
    engine::ObjectRef VotedLabel, VotesBar, VoteBtnContainer, BarContainer;
    engine::ImageRef MapThumbnail;
    engine::LabelRef MapNameLabel, CreatedByLabel, RatingLabel, VotesLabel;

    /// The bar's width for `votes` of the most: 0 when nobody has voted, not a division by zero.
    static float BarWidth(int votes, int maxVotes);
    void ResetVoteButton();

private:
    void Build() override;
    void VoteClicked();

    SceneStack& _stack;
    MotwMap _map;
    MapOfTheWeekData& _data;
    int _maxVotes;
    Action _beforeVote, _afterVote;
};

/// One week's candidates, most votes first once the week is decided.
class MapOfTheWeekScene final : public Screen {
public:
    MapOfTheWeekScene(StackRef stack, MapOfTheWeekData data);

    engine::LabelRef HeaderLabel;
    engine::ObjectRef MapsContainer;

    /// Loads the week and shows it; an unknown week is said so and shows nothing.
    static void Open(StackRef stack, int weekNumber);

    void RefreshHeader();
    const MapOfTheWeekData& Data() const { return _data; }

private:
    void Build() override;

    MapOfTheWeekData _data;
};

/// Every week, newest first, 20 to a page.
class MapOfTheWeeksScene final : public Screen {
public:
    static constexpr int kWeeksPerPage = 20;

    MapOfTheWeeksScene(StackRef stack, std::vector<MapOfTheWeekInfo> weeks);

    engine::ObjectRef WeeksContainer;
    engine::Handle<Paging> PagingContainer;

    static void Open(StackRef stack);

private:
    void Build() override;
    void AddWeek(const MapOfTheWeekInfo& week);

    std::vector<MapOfTheWeekInfo> _weeks;
};

}  // namespace quorvel
