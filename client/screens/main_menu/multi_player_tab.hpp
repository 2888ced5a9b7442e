#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/tables/paging.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/viewmodels/mygames/my_games_vm.hpp"

namespace quorvel {

class SceneStack;
class SocketSubscription;
struct MyGamesReturn;

/// One game in a list of games: its map, name, state, players and clock. A click opens it.
class MyGamesGame final : public engine::View {
public:
    MyGamesGame(SceneStack& stack, GameInfo game, MyGamesGameVMMode mode, bool myGamesPage);

    engine::ImageRef MapThumbnail;
    engine::LabelRef GameNameLabel, InfoLabel, YourTurnLabel, TextInPlaceOfBoxesLabel, BootTimeLabel, CoinsLabel;
    engine::ObjectRef BoxesContainer, SettingsIconsContainer;

    /// The row's model, filled when the row is built.
    MyGamesGameVM VM;

    /// "Entry fee: Free!  Prize: 500 coins.", or nothing for a game without coins.
    static std::string CoinsText(int entryFee, int prize);
    /// The notices under the name, each in its colour: the turn, then unread chat and messages.
    static std::string NoticeLine(const MyGamesGameVM& vm, bool myGamesPage);

private:
    void Build() override;
    void PopulateBoxes();

    SceneStack& _stack;
    GameInfo _game;
    MyGamesGameVMMode _mode;
    bool _myGamesPage;
};

/// The middle page of the main menu: the player's multi-player games as the server orders them, the open game and
/// tournament it suggests, and the ways to create, find and filter games.
class MultiPlayerTab final : public engine::View, public ITabActivated {
public:
    static constexpr int kGamesPerPage = 15;
    /// How long news of changed games gathers before the list is loaded again.
    static constexpr int kPushedReloadMilliseconds = 250;

    explicit MultiPlayerTab(SceneStack& stack);
    ~MultiPlayerTab() override;

    engine::ButtonRef OpenGamesBtn, PastGamesBtn, CreateMPGameBtn, RefreshBtn, FilterBtn, QuickmatchBtn, TournamentsBtn;
    engine::ObjectRef MyGamesGames, PagingContainer, QuickmatchBtnContainer, QuickmatchBtnHighlight,
        TournamentsHighlight;
    engine::LabelRef TournamentsHighlightNumber;
    engine::ObjectRef OpenTournamentRow, OpenTournamentContainer, OpenGameRow, OpenGameContainer;

    /// Loads the list; `cont` runs once the first load has been shown.
    void Init(std::function<void()> cont);
    void Refresh(bool isActive, bool isReturningFromRightScene);
    void TabActivated() override;
    /// Without `showWait`, as news from the server does, nothing covers the menu meanwhile.
    void RefreshMyGames(bool isReturningFromRightScene, std::function<void()> contOpt, bool saveFilter,
                        bool showWait = true);

    bool InAnyGames = false;

private:
    void Build() override;
    void OnDestroy() override;
    /// While a player with a name is signed in, the server tells the tab of changes to the player's games, such as
    /// an invitation, on a channel of the player's own.
    void ListenForMyGames();
    void WireButtons();
    void EndRefresh(const std::optional<ServerException>& error, const MyGamesReturn* games,
                    bool isReturningFromRightScene, const std::function<void()>& contOpt);
    void ShowPages(int startingOffset);
    void RenderPage(std::span<const GameInfo> page);
    void RefreshPastGamesButton();
    void FilterClicked();
    void RefreshClicked();
    /// Asks a player without a name for one first; then does it.
    void NeedsName(const std::string& forAnalytics, std::function<void()> then);

    SceneStack& _stack;
    std::vector<GameInfo> _games;
    engine::Handle<Paging> _paging;
    /// Lives as long as `_paging`.
    Paging::ClientPager<GameInfo>* _pager = nullptr;
    bool _dirty = false;
    bool _reloadPending = false;
    std::unique_ptr<SocketSubscription> _myGamesChannel;
    std::optional<std::string> _myGamesChannelName;
};

}  // namespace quorvel
