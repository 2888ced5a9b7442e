#pragma once

#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/tournaments/tournament_info.hpp"

namespace quorvel {

class Paging;

/// The tournament hub: those the player takes part in, those open to anyone, and the ways to past tournaments and
/// to creating one.
class TournamentsScene final : public Screen {
public:
    explicit TournamentsScene(StackRef stack);

    engine::ButtonRef RefreshMyTournamentsBtn, RefreshOpenTournamentsBtn, CreateTournamentBtn, PastTournamentsBtn;
    engine::ObjectRef MyTournamentsContainer, OpenTournamentsContainer;

    static void Init(StackRef stack);
    static void RefreshMyTournamentsMessage(StackRef stack, std::function<void(MyTournamentsReturn)> cont);
    void RefreshOpenTournamentsMessage(std::function<void(std::vector<TournamentInfo>)> cont);
    void RefreshMyTournaments(const MyTournamentsReturn& reply);
    void RefreshOpenTournaments(const std::vector<TournamentInfo>& list);
    void RefreshMyTournamentsClicked();
    void RefreshOpenTournamentsClicked();
    void PastTournamentsClicked();

    /// Everything on one page.
    static MyTournamentsFilter Filter();

private:
    void Build() override;
    void SceneActivated(SceneAnimation animation) override;
};

/// All of the player's tournaments, a page at a time, filtered and sorted.
class PastTournamentsScene final : public Screen {
public:
    static constexpr int kPerPage = 30;

    explicit PastTournamentsScene(StackRef stack);

    engine::ButtonRef FilterTournamentsBtn, SortTournamentsBtn;
    engine::ObjectRef TournamentsContainer, PagingContainer;
    engine::LabelRef Header;

    static void Init(StackRef stack);
    void Refresh(int offset, Action contOpt);
    void FilterClicked();
    void SortClicked();

    static std::string HeaderText(int count);
    static std::string FilterText(MyTournamentsFilterType filter);

private:
    void Build() override;

    MyTournamentsFilterType _filter = MyTournamentsFilterType::All;
    MyTournamentsSort _sort = MyTournamentsSort::Age;
    /// The pager and the count stay while the player pages; a new filter or sort makes them anew.
    bool _pagerShown = false;
};

}  // namespace quorvel
