#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/screen.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/viewmodels/mygames/open_games_filters.hpp"

namespace quorvel {

/// Edits the open-games filters; every change is stored and reported at once.
class OpenGamesFiltersDialog final : public Dialog {
public:
    OpenGamesFiltersDialog(StackRef stack, OpenGamesFilters& filters, std::function<void()> changed);

    engine::ToggleRef RealTimeBtn, MultiDayBtn, BothPacesBtn;
    engine::ObjectRef ModsContainer;
    engine::ToggleRef ModsOnlyBtn, NoModsBtn, AllModsBtn;
    engine::ToggleRef HideLotteryGamesToggle, HideEntryFeesToggle, HideNoPrizeToggle;

private:
    void Build() override;
    void OnTurnedOn(engine::ToggleRef& toggle, std::function<void()> then);

    OpenGamesFilters& _filters;
    std::function<void()> _changed;
};

/// The games that the server offers the player to join, filtered on the device, 20 to a page. A click on a game
/// opens its lobby.
class OpenGamesScene final : public Screen {
public:
    static constexpr int kGamesPerPage = 20;

    explicit OpenGamesScene(StackRef stack);

    engine::LabelRef Header, GamesMissingLabel;
    engine::ObjectRef GamesContainer, GamesMissingContainer;
    engine::ButtonRef HaveCodeBtn, FilterBtn, RefreshBtn;
    engine::Handle<Paging> PagingContainer;

    /// Loads the list, and shows the screen once it has come.
    static void Open(StackRef stack);

    void Refresh(std::function<void()> contOpt);
    /// Filters the last list again.
    void RefreshGames();
    /// "1 Open Game", "0 Open Games".
    static std::string HeaderText(int count);

    OpenGamesFilters& Filters() { return _filters; }
    const std::vector<GameInfo>& Games() const { return _games; }

private:
    void Build() override;
    void SceneActivated(SceneAnimation animation) override;
    void RefreshClicked();
    void FilterClicked();

    OpenGamesFilters _filters;
    std::vector<GameInfo> _games;
    std::vector<GameInfo> _shown;
    engine::Handle<OpenGamesFiltersDialog> _filtersDialog;
    Paging::ClientPager<GameInfo>* _pager = nullptr;
};

}  // namespace quorvel
