#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "engine/math/vector.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/players/manage_players_vm.hpp"

namespace quorvel {

class CreateGame;
class CustomScenario;
class InviteScreenVM;
class Paging;
class TweenRunnerZk;

/// One player of the arrangement: in the game, on a team, or waiting in the tab it came from.
struct BubbleManager {
    PlayerBubbleVM VM;
    bool IsInGame = false;
    /// Where the bubble is drawn now; the screen draws it anew whenever the arrangement changes.
    engine::ObjectRef Inst;
    /// The glide from the tab to the team after its add button, one at a time.
    std::shared_ptr<TweenRunnerZk> AddToGameTween;
};
using BubblePtr = std::shared_ptr<BubbleManager>;

/// The players of one team, or of a game without fixed teams.
struct TeamContainer {
    TeamIDType TeamID = PlayerInvite::NoTeam;
    std::vector<BubblePtr> Bubbles;
};

/// Who plays in a game: the teams above, and below the tabs that offer players to add (friends, open seats, a
/// search, AIs and new players by e-mail, or for a game on the device the player and the AIs).
class MiniProfile;

class ManagePlayersScene final : public Screen {
public:
    using EditSlotData = std::function<void(SlotType slot, bool isHuman)>;
    using LaunchScenarioViewer = std::function<void(std::function<void(const CustomScenario&)> onSave)>;

    ManagePlayersScene(StackRef stack, std::function<int()> getNumFixedTeams, LaunchScenarioViewer launchViewer,
                       EditSlotData editSinglePlayerSlotDataOpt);
    ~ManagePlayersScene() override;

    engine::LabelRef PlayersInGameHeader;
    engine::LabelRef NumberOfTeamsLabel;
    engine::ObjectRef ChangeTeamsContainer;
    engine::ButtonRef ChangeTeamsBtn;
    engine::ButtonRef CancelBtn;
    engine::ButtonRef OkayBtn;
    engine::ObjectRef TeamsContainer;
    engine::ObjectRef TabContentsContainer;
    engine::ObjectRef SinglePlayerTabContents;
    engine::ObjectRef MultiPlayerTabs;
    engine::TabStripRef Tabs;
    engine::ObjectRef FriendsBubbles;
    engine::Handle<Paging> FriendsPaging;
    engine::LabelRef NoFriendsLabel;
    engine::InputFieldRef FilterFriendsBox;
    engine::ButtonRef SortFriendsBtn;
    engine::ObjectRef OpenSeatBubbles;
    engine::ObjectRef AIBubbles;
    engine::InputFieldRef EmailBox;
    engine::ButtonRef EmailBtn;
    engine::ObjectRef EmailBubbles;
    engine::InputFieldRef SearchBox;
    engine::ButtonRef SearchBtn;
    engine::ObjectRef SearchBubbles;

    ManagePlayersVM VM;
    /// Whatever opened the scene and answers its buttons; it lives as long as the scene.
    std::shared_ptr<void> OwnerKeepAlive;

    /// Shows the scene. Without `changeTeamsClickedOpt` the teams cannot be changed here.
    void Init2(std::function<void()> okayClicked, std::function<void()> changeTeamsClickedOpt);
    void PopulateDefaultBubbles(ManagePlayersVM::Bubbles players);
    std::vector<PlayerInvite> GetFinalList() const;

    const std::vector<TeamContainer>& TeamContainers() const { return _teams; }
    /// Matches the containers to the number of fixed teams, dealing the players of containers that go.
    void RefreshTeams();
    bool CanAddBubbleToGame(const PlayerBubbleVM& adding);
    /// False when the player may not join. Without a team the player goes to the end of the smallest; with one, to
    /// `indexOpt` among its players (its end without). A player already in the game changes places.
    bool MoveIntoGame(const BubblePtr& bubble, std::optional<TeamIDType> teamOpt = std::nullopt,
                      std::optional<std::size_t> indexOpt = std::nullopt);
    /// Back to its tab, at `indexOpt` among the players waiting there, else at its own place in the tab's list.
    void MoveOutOfGame(const BubblePtr& bubble, std::optional<std::size_t> indexOpt = std::nullopt);
    /// The add button: into the smallest team, gliding there from the tab.
    void AddToGameClicked(const BubblePtr& bubble);
    /// Every bubble waiting in the tabs, as they are shown.
    std::vector<BubblePtr> OutOfGameBubbles() const;
    void SortFriendsClicked();
    /// The friends tab anew from the friends list and the filter typed, from the page at `offset`.
    void FullRebuild(int offset = 0);
    void EmailClicked();
    void SearchClicked();
    void ShowSlotPicker(const BubblePtr& bubble);
    /// The small card of a bubble's player, the one open at a time.
    void ShowMiniProfile(const BubblePtr& bubble);

private:
    void Build() override;
    BubblePtr GetOrCreateBubbleManager(PlayerBubbleVM bubble, bool noShare);
    void RefreshPlayersInGameHeader();
    void ShowSlotWarning();
    void Render();
    engine::Node BubbleNode(const BubblePtr& bubble);
    /// A bubble is dragged between the tabs and the teams, and dropped into the team or the tab that it is over.
    void AttachDrag(engine::Object& object, const BubblePtr& bubble);
    /// Shows where the dragged bubble would land.
    void DragUpdate(const BubblePtr& bubble, engine::Vector2 screenPoint);
    void DropBubble(const BubblePtr& bubble, engine::Vector2 screenPoint);
    /// The list of bubbles of the team over which the point lies, else the tab of the bubble when the point is over
    /// the tabs, else null.
    engine::Object* ContainerWouldDropInTo(const BubbleManager& bubble, engine::Vector2 screenPoint) const;
    engine::Object& OutOfGameContainer(const BubbleManager& bubble) const;
    std::vector<BubblePtr>& PoolOf(const BubbleManager& bubble);
    void FillTabsOnce();
    /// The friends' bubbles in the friends list's order; a friend already in the game keeps his.
    void RebuildFriends(const std::vector<PlayerInfo>& friends);
    void RenderFriendsPage(int offset);
    /// A filter is applied once typing has paused, not at each key.
    bool FilterInterval();

    std::function<int()> _getNumFixedTeams;
    LaunchScenarioViewer _launchCustomScenarioViewer;
    EditSlotData _editSinglePlayerSlotDataOpt;
    std::vector<TeamContainer> _teams;
    std::map<int, BubblePtr> _bubblesByPlayerID;
    BubblePtr _localNonSignedInBubbleOpt;
    std::vector<BubblePtr> _singlePlayerPool, _friendsPool, _openSeatPool, _aiPool, _emailPool, _searchPool;
    bool _tabsFilled = false;
    bool _seenSlotWarning = false;
    /// The bubble that follows the pointer, while one does, and where the pointer holds it.
    BubblePtr _dragging;
    engine::Vector2 _dragOffset{0, 0};
    /// The gap that opens where a dragged bubble would land.
    engine::ObjectRef _draggingPlaceholder;
    /// The waiting friends that the filter keeps, paged through.
    std::vector<BubblePtr> _friendsShown;
    std::string _friendsFilter;
    int _friendsOffset = 0;
    std::optional<Stopwatch> _lastCharacterTyped;
    engine::Handle<MiniProfile> _miniProfile;
};

/// Opens the players of a game being created, and writes them back on OK.
class ManagePlayers {
public:
    static void Open(CreateGame& create);

    ManagePlayers(CreateGame& create, ManagePlayersScene& manager);
    ~ManagePlayers();

    void RefreshTeams();
    void ChangeTeamsClicked();
    void OkayClicked();
    void EditSinglePlayerSlotDataClicked(SlotType slot, bool isHuman);

    ManagePlayersScene& Manager;
    std::unique_ptr<InviteScreenVM> VM;

private:
    CreateGame& _create;
};

}  // namespace quorvel
