/*
 * Runs the screen on which the players of a new game are put into teams, by button or by dragging
 * bubbles between the teams and the tabs beneath them. Each player is one shared bubble: the team
 * containers hold those in the game, the pools hold what the tabs offer, and IsInGame tells which
 * of the two shows it. Moves change these lists first and then redraw through Render. The scene's
 * view model fills the teams and asks for the final list, while ManagePlayers, at the end, ties
 * the scene to the create-game screen and its template.
 */
#include "client/screens/create/players/manage_players_scene.hpp"

#include <algorithm>
#include <deque>
#include <utility>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/players/slot_picker_dialog.hpp"
#include "client/screens/create/slots/level_data_dialog.hpp"
#include "client/screens/create/teams/configure_teams_dialog.hpp"
#include "client/ui/animation/tween.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/input/input_handler.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/layout_pass.hpp"
#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/accounts/account_checks.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/invite_screen_vm.hpp"
#include "shared/viewmodels/profiles/mini_profile_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

using namespace engine;
using RichTextUtility::Literal;

namespace {

constexpr int kBubbleNameLength = 15;
/// Room for the longest name a bubble shows, its icons and its buttons.
constexpr float kBubbleWidth = 200;
/// The mark of a friend seen in the last few minutes.
constexpr float kOnlineDot = 10;
/// A player's tag stands after the name, fainter than it.
constexpr float kTagAlpha = 0.65f;
/// A faint edge keeps a bubble as dark or as light as the page apart from it.
constexpr float kBubbleEdgeAlpha = 0.25f;
// Offsets into the friends list are multiples of this, so the pages start at 0, 150, 300 and so
// on.
constexpr int kFriendsPageSize = 150;
/// How often the friends filter looks whether typing has paused, and for how long a pause counts.
constexpr double kFilterPollSeconds = 0.5;
// Together with the poll above, a filter takes effect between 0.2 and roughly 0.7 seconds after
// the last change. A tick 0.1 seconds after it does nothing, and the next one, at 0.6 seconds,
// rebuilds the list.
constexpr TimeSpan kFilterPause = TimeSpan::FromMilliseconds(200);
constexpr float kAddToGameSeconds = 0.3f;
// The least height of the gap shown while dragging, used as it stands when the dragged bubble has
// no object on the screen to measure.
constexpr float kPlaceholderHeight = 30;

/// Puts an object that lies outside every layout with its centre on a point of the window.
void CentreOn(Object& object, Object& parent, Vector2 screenPoint) {
    // With the anchors and the pivot in the middle, the position set last is that of the object's
    // centre. A pivot left at a corner would put the object off the point by half its size.
    object.RectTransform().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    object.RectTransform().SetPivot({0.5f, 0.5f});
    object.Transform().SetLocalPosition({parent.RectTransform().ScreenToLocal(screenPoint), 0});
}

/// Lifts an object out of its list and over everything else, where it was on the screen.
void LiftOnto(Object& object, Object& top) {
    // Place and size are read before the parent changes, because the old list's layout stops
    // holding the object once it leaves. Ignoring the layout keeps the new parent from arranging
    // it, so the size has to be set by hand.
    const Rect was = object.RectTransform().ScreenRect();
    const Vector2 size = object.RectTransform().Size();
    object.SetParent(&top);
    object.GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    object.RectTransform().SetSize(size);
    CentreOn(object, top, was.Center());
}

/// The player bubbles among the children before a child's index, which is where a bubble dropped there goes.
std::size_t BubblesBefore(const Object& container, int siblingIndex) {
    // Children with other names, such as the gap shown while dragging, are skipped, so the result
    // is an index into a list of bubbles and not into the children. With a bubble, the gap and a
    // bubble, the gap's sibling index 1 gives 1, and an index of 3 gives 2. An index past the end
    // counts all the bubbles. BubbleNode must go on using this name.
    std::size_t count = 0;
    const auto& children = container.Children();
    for (int i = 0; i < siblingIndex && i < static_cast<int>(children.size()); ++i) {
        count += children[static_cast<std::size_t>(i)]->Name() == "PlayerBubble" ? 1 : 0;
    }
    return count;
}

/// Deals the queue into the containers in rounds, each taking the next player at its end.
void Deal(std::deque<BubblePtr> queue, std::vector<TeamContainer>& into) {
    // Needs at least one container, or a queue with players in it would never empty. Five players
    // dealt into two empty teams give the first team players 1, 3 and 5 and the second players 2
    // and 4. Players already in a container keep their places ahead of those dealt.
    while (!queue.empty()) {
        for (TeamContainer& team : into) {
            if (queue.empty()) {
                break;
            }
            team.Bubbles.push_back(queue.front());
            queue.pop_front();
        }
    }
}

}  // namespace

// The view model gets callbacks into the scene: one fills the teams with the players it starts
// from, the other reads the list back. The first draws into containers that Build makes, so it can
// run only once Build has.
ManagePlayersScene::ManagePlayersScene(StackRef stack, std::function<int()> getNumFixedTeams,
                                       LaunchScenarioViewer launchViewer, EditSlotData editSinglePlayerSlotDataOpt)
    : Screen(stack, "Manage Players"),
      VM(
          stack, [this](ManagePlayersVM::Bubbles players) { PopulateDefaultBubbles(std::move(players)); }, [] {},
          [this] { return GetFinalList(); }),
      _getNumFixedTeams(std::move(getNumFixedTeams)),
      _launchCustomScenarioViewer(std::move(launchViewer)),
      _editSinglePlayerSlotDataOpt(std::move(editSinglePlayerSlotDataOpt)) {}

ManagePlayersScene::~ManagePlayersScene() = default;

// The order of the tabs matters beyond their looks, since Init2 hides Open Seats and AI by their
// positions 1 and 3. A tab added or moved here needs those numbers changed as well.
void ManagePlayersScene::Build() {
    const auto tab = [](Nodes content) { return Column.Make(content).Gap(Theme::kItemGap); };
    ScreenPage(
        Section({},
                CardPanel(Row(Subheading(PlayersInGameHeader, "0 Players in Game").Grow(),
                              Row(Caption(NumberOfTeamsLabel, ""), SecondaryButton(ChangeTeamsBtn, "Change").Small())
                                  .Gap(Theme::kItemGap)
                                  .As(ChangeTeamsContainer))
                              .Gap(Theme::kItemGap),
                          Column().Gap(Theme::kGroupGap).As(TeamsContainer))),
        Section(
            "Add players",
            Column(CardPanel(MakeGrid(kBubbleWidth, {}).As(SinglePlayerTabContents)),
                   TabPages(Tabs,
                            std::vector<TabPage>{
                                {"Friends", tab({Row(SearchField(FilterFriendsBox, "Filter friends").Grow(),
                                                     SecondaryButton(SortFriendsBtn, "Sort").WithIcon("sort"))
                                                     .Gap(Theme::kItemGap),
                                                 Caption(NoFriendsLabel, "You have no friends listed yet.").Hidden(),
                                                 MakeGrid(kBubbleWidth, {}).As(FriendsBubbles), Embed(FriendsPaging)})},
                                {"Open Seats",
                                 tab({Paragraph("Adding open seats allows anybody in Quorvel to join your game."),
                                      MakeGrid(kBubbleWidth, {}).As(OpenSeatBubbles)})},
                                {"Search", tab({Paragraph("Search for existing Quorvel players by name:"),
                                                Row(TextField(SearchBox, "Player name").Grow(),
                                                    SecondaryButton(SearchBtn, "Search"))
                                                    .Gap(Theme::kItemGap),
                                                MakeGrid(kBubbleWidth, {}).As(SearchBubbles)})},
                                {"AI", tab({MakeGrid(kBubbleWidth, {}).As(AIBubbles)})},
                                {"E-mail", tab({Paragraph("Invite a friend who does not play yet:"),
                                                Row(TextField(EmailBox, "E-mail address").Grow(),
                                                    SecondaryButton(EmailBtn, "Invite"))
                                                    .Gap(Theme::kItemGap),
                                                MakeGrid(kBubbleWidth, {}).As(EmailBubbles)})}})
                       .As(MultiPlayerTabs))
                .Gap(Theme::kGroupGap)
                .As(TabContentsContainer)),
        Footer(GhostButton(CancelBtn, "Cancel").Cancels(), PrimaryButton(OkayBtn, "OK").Default()));
    // Five tabs side by side fit the width of a phone only with narrower sides.
    for (int tab = 0; tab < Tabs->Count(); ++tab) {
        Node(Tabs->Tab(tab).Owner()).Padding(Theme::kItemGap, Theme::kItemGap);
    }
    CancelBtn->Clicked.Add([this] { Close(); });
    EmailBtn->Clicked.Add([this] { EmailClicked(); });
    SortFriendsBtn->Clicked.Add([this] { SortFriendsClicked(); });
    SearchBtn->Clicked.Add([this] { SearchClicked(); });
    // Enter in a box does what its own button does, rather than the screen's OK, which would close it.
    SearchBox->Submitted.Add([this](const std::string&) { SearchClicked(); });
    EmailBox->Submitted.Add([this](const std::string&) { EmailClicked(); });
    // Each change starts a new stopwatch in place of the last one, so the time measured is since
    // the latest keystroke. FilterInterval reads it and does the filtering, which spares a rebuild
    // of the list for each letter.
    FilterFriendsBox->ValueChanged.Add([this](const std::string&) { _lastCharacterTyped.emplace(); });
}

// Finishes the scene once its owner is ready: it picks the tabs that apply, fills them, wires the
// buttons that belong to the owner, and draws before the screen is pushed. Without a handler for
// changing teams, the label and button for it are hidden together.
void ManagePlayersScene::Init2(std::function<void()> okayClicked, std::function<void()> changeTeamsClickedOpt) {
    // The parent is the card around the grid, so the whole card goes and not just its contents.
    SinglePlayerTabContents->Parent()->SetActive(VM.SinglePlayer);
    MultiPlayerTabs->SetActive(!VM.SinglePlayer);
    if (!VM.SinglePlayer) {
        // A permission that has no value counts as not given, and its tab stays hidden.
        Tabs->Tab(1).Owner().SetActive(VM.AllowOpenSeats.value_or(false));
        Tabs->Tab(3).Owner().SetActive(VM.AllowAIs.value_or(false));
    }
    FillTabsOnce();
    if (!VM.SinglePlayer) {
        // The friends filter exists only in the tabs of a multiplayer game, so a game on the
        // device needs no polling.
        PmqExtenz::StartInterval(*this, kFilterPollSeconds, [this] { return FilterInterval(); });
    }
    OkayBtn->Clicked.Add(std::move(okayClicked));
    if (changeTeamsClickedOpt) {
        ChangeTeamsBtn->Clicked.Add(std::move(changeTeamsClickedOpt));
    } else {
        ChangeTeamsContainer->SetActive(false);
    }
    Render();
    Push();
}

// Makes the stock of bubbles the tabs offer. A later call returns at once, since running it again
// would double the AIs and open seats.
void ManagePlayersScene::FillTabsOnce() {
    if (std::exchange(_tabsFilled, true)) {
        return;
    }
    // As many AIs or open seats are made as the game can take players, so that a whole game can be
    // filled with one kind. With a limit of 5, a game on the device offers the local player and 5
    // AIs.
    const int limit = VM.MaxPlayersCanInvite();
    if (VM.SinglePlayer) {
        _singlePlayerPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateLocal(&VM), false));
        for (int i = 0; i < limit; ++i) {
            _singlePlayerPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateAI(&VM), false));
        }
        return;
    }
    FullRebuild();
    for (int i = 0; i < limit; ++i) {
        _openSeatPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateOpenSeat(&VM), false));
        _aiPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateAI(&VM), false));
    }
}

// Hands out one bubble per player, so that the same person met as a friend and as a player of the
// game is one object with one IsInGame. Players with a profile are found by ID and the signed-out
// local player by his invite string; other kinds get a new bubble on each call. When a bubble is
// found, the view model passed in is dropped and the older one keeps its label, slot and source.
BubblePtr ManagePlayersScene::GetOrCreateBubbleManager(PlayerBubbleVM bubble, bool noShare) {
    Assert::Fatal(!bubble.InviteString.empty(), "vm.InviteString is null");
    // The create screen lists the invites by these names.
    CreateVM::InviteeNames()[bubble.InviteString] = bubble.MainLabel;
    if (!noShare) {
        if (bubble.AllowProfile) {
            if (const auto found = _bubblesByPlayerID.find(bubble.PlayerIDForProfile.GetValue());
                found != _bubblesByPlayerID.end()) {
                return found->second;
            }
        } else if (bubble.InviteString == PlayerInvite::LocalNonSignedInPlayer && _localNonSignedInBubbleOpt) {
            return _localNonSignedInBubbleOpt;
        }
    }
    auto made = std::make_shared<BubbleManager>(BubbleManager{.VM = std::move(bubble)});
    // A bubble made with noShare is not remembered either, so a later shared request for the same
    // player cannot return it.
    if (!noShare) {
        if (made->VM.AllowProfile) {
            _bubblesByPlayerID.emplace(made->VM.PlayerIDForProfile.GetValue(), made);
        } else if (made->VM.InviteString == PlayerInvite::LocalNonSignedInPlayer) {
            _localNonSignedInBubbleOpt = made;
        }
    }
    return made;
}

// Puts the players the game starts with into their teams. It does not check the limit on players,
// and a player whose team has no container, such as team 3 where only teams 0 and 1 exist, ends it
// with an exception.
void ManagePlayersScene::PopulateDefaultBubbles(ManagePlayersVM::Bubbles players) {
    // The containers must exist before players are looked up by team below.
    RefreshTeams();
    for (auto& [vm, team] : players) {
        // The slot is copied out before the view model is moved from. It is set again further down
        // because the bubble returned may be an older one that does not carry it.
        const std::optional<SlotType> slot = vm.Slot;
        BubblePtr bubble = GetOrCreateBubbleManager(std::move(vm), false);
        bubble->IsInGame = true;
        bubble->VM.SetSlot(slot);
        const auto container = std::ranges::find(_teams, team, &TeamContainer::TeamID);
        if (container == _teams.end()) {
            throw std::logic_error(fmt::format("No container for team {}", team.GetValue()));
        }
        container->Bubbles.push_back(std::move(bubble));
    }
    // The player at the device comes first in the tab of a game on the device; the AIs are made fresh.
    if (VM.SinglePlayer && _localNonSignedInBubbleOpt == nullptr) {
        for (const TeamContainer& team : _teams) {
            for (const BubblePtr& bubble : team.Bubbles) {
                if (bubble->VM.Source == PlayerBubbleSource::LocalSignedIn ||
                    bubble->VM.Source == PlayerBubbleSource::LocalSignedOut) {
                    _localNonSignedInBubbleOpt = bubble;
                }
            }
        }
    }
    Render();
}

// The list runs team by team, and within a team in the order shown. The team comes from the
// container that holds the bubble, so moving a bubble between containers is enough to change its
// invite.
std::vector<PlayerInvite> ManagePlayersScene::GetFinalList() const {
    std::vector<PlayerInvite> invites;
    for (const TeamContainer& team : _teams) {
        for (const BubblePtr& bubble : team.Bubbles) {
            invites.push_back(bubble->VM.MakeInvite(team.TeamID));
        }
    }
    return invites;
}

// Fits the containers to the number of fixed teams while keeping every player in the game.
// Afterwards there are either that many teams, numbered from 0, or, without fixed teams, a single
// container. MoveIntoGame relies on there being at least one.
void ManagePlayersScene::RefreshTeams() {
    const int fixed = _getNumFixedTeams();
    const auto makeTeams = [](int from, int to) {
        std::vector<TeamContainer> made;
        for (int t = from; t < to; ++t) {
            made.push_back({.TeamID = TeamIDType(t)});
        }
        return made;
    };
    if (fixed > 0) {
        // Going from no teams to fixed ones, the single container's players are queued before the
        // containers are replaced, then dealt out in turn.
        if (!_teams.empty() && _teams.front().TeamID == PlayerInvite::NoTeam) {
            Assert::Fatal(_teams.size() == 1, "A game without teams has one container");
            std::deque<BubblePtr> queue(_teams.front().Bubbles.begin(), _teams.front().Bubbles.end());
            _teams = makeTeams(0, fixed);
            Deal(std::move(queue), _teams);
        } else if (static_cast<int>(_teams.size()) < fixed) {
            // New teams are numbered on from those present and start empty: going from 2 to 4 adds
            // teams 2 and 3, and nobody is moved.
            for (TeamContainer& added : makeTeams(static_cast<int>(_teams.size()), fixed)) {
                _teams.push_back(std::move(added));
            }
        } else if (static_cast<int>(_teams.size()) > fixed) {
            // Players of the teams that go are queued before the resize drops their containers.
            // Going from 4 teams to 2, those of team 2 and then of team 3 are dealt in turn to
            // teams 0 and 1, behind the players already there.
            std::deque<BubblePtr> queue;
            for (auto surplus = _teams.begin() + fixed; surplus != _teams.end(); ++surplus) {
                queue.insert(queue.end(), surplus->Bubbles.begin(), surplus->Bubbles.end());
            }
            _teams.resize(static_cast<std::size_t>(fixed));
            Deal(std::move(queue), _teams);
        }
    } else if (_teams.size() != 1 || _teams.front().TeamID != PlayerInvite::NoTeam) {
        // Without fixed teams the players are joined in one container in the order of their teams.
        // One that is already in that state is left as it is.
        TeamContainer all;
        for (const TeamContainer& team : _teams) {
            all.Bubbles.insert(all.Bubbles.end(), team.Bubbles.begin(), team.Bubbles.end());
        }
        _teams = {std::move(all)};
    }
    // The teams can be refreshed before Build has made the containers, when there is nothing to
    // draw into yet.
    if (TeamsContainer) {
        Render();
    }
}

// Tells whether one more player may join. The same person already in the game gives a silent no,
// while a full game also shows a message: with a limit of 5, four players leave room and five do
// not. Bubbles without a profile, such as AIs, are not compared with each other, so several can
// join.
bool ManagePlayersScene::CanAddBubbleToGame(const PlayerBubbleVM& adding) {
    int count = 0;
    for (const TeamContainer& team : _teams) {
        for (const BubblePtr& bubble : team.Bubbles) {
            if (adding.AllowProfile && bubble->VM.AllowProfile &&
                bubble->VM.PlayerIDForProfile == adding.PlayerIDForProfile) {
                return false;
            }
            ++count;
        }
    }
    const int limit = VM.MaxPlayersCanInvite();
    if (count < limit) {
        return true;
    }
    AlertVM::DoPopup(Stack(), fmt::format("You may only invite up to {} players to a game.", limit));
    return false;
}

// Adds a bubble to the game or moves it within the game, then redraws. It returns false only
// before anything has changed, so the caller still finds the bubble where it was. Without a team
// given, the smallest takes it, and RefreshTeams must have run so that there is one.
bool ManagePlayersScene::MoveIntoGame(const BubblePtr& bubble, std::optional<TeamIDType> teamOpt,
                                      std::optional<std::size_t> indexOpt) {
    // A player who changes teams is lifted out of his own first, so that he neither counts against the limit nor
    // stands in his own way.
    const bool changingPlaces = bubble->IsInGame;
    if (changingPlaces) {
        for (TeamContainer& team : _teams) {
            std::erase(team.Bubbles, bubble);
        }
    } else if (!CanAddBubbleToGame(bubble->VM)) {
        return false;
    }
    auto target = _teams.begin();
    if (teamOpt) {
        target = std::ranges::find(_teams, *teamOpt, &TeamContainer::TeamID);
        Assert::Fatal(target != _teams.end(), "No such team");
    } else {
        // The first of equally small teams wins. A player being moved is already out of his team
        // here, so of two teams of 2, the one he left counts as 1 and gets him back. An index
        // given by the caller meant a place in some chosen team, so it is dropped and he goes to
        // the end.
        target = std::ranges::min_element(_teams, {}, [](const TeamContainer& team) { return team.Bubbles.size(); });
        indexOpt = std::nullopt;
    }
    bubble->IsInGame = true;
    // The index is held to the length of the team, since lifting the player out above may have
    // made it shorter.
    const std::size_t at = std::min(indexOpt.value_or(target->Bubbles.size()), target->Bubbles.size());
    target->Bubbles.insert(target->Bubbles.begin() + static_cast<std::ptrdiff_t>(at), bubble);
    // Slots follow the settings: a game that does not use them clears the slot, and a player who
    // has one keeps it when he changes teams. Only a player without a slot is given one, chosen
    // against those the others hold. Where he has to share, the warning is shown.
    if (!VM.Settings().UsesSlots()) {
        bubble->VM.SetSlot(std::nullopt);
    } else if (!bubble->VM.Slot) {
        std::vector<SlotType> taken;
        for (const TeamContainer& team : _teams) {
            for (const BubblePtr& other : team.Bubbles) {
                if (other->VM.Slot) {
                    taken.push_back(*other->VM.Slot);
                }
            }
        }
        const ManagePlayersVM::JoiningSlot joining = VM.SlotForNewcomer(taken);
        bubble->VM.SetSlot(joining.Slot);
        if (joining.Shared) {
            ShowSlotWarning();
        }
    }
    Render();
    return true;
}

// Takes a bubble out of the game and puts it back in the list of the tab it belongs to. It also
// serves for a bubble that was not in the game, to change its place in the tab or just to have it
// drawn again after a drag. Its slot is given up either way.
void ManagePlayersScene::MoveOutOfGame(const BubblePtr& bubble, std::optional<std::size_t> indexOpt) {
    for (TeamContainer& team : _teams) {
        std::erase(team.Bubbles, bubble);
    }
    bubble->IsInGame = false;
    bubble->VM.SetSlot(std::nullopt);
    std::vector<BubblePtr>& pool = PoolOf(*bubble);
    if (&pool == &_friendsPool) {
        // A friend goes back to his place in the friends list, on the page that is open.
        if (std::ranges::find(pool, bubble) == pool.end()) {
            pool.push_back(bubble);
        }
        // The rebuild has to come before Render, which draws friends from the filtered list and
        // would not find him there. If the filter box holds text that matches neither his name nor
        // his clan, he stays out of sight until it changes.
        FullRebuild(_friendsOffset);
        Render();
        return;
    }
    // The bubble is taken out before its new place is sought, so that it does not count itself.
    std::erase(pool, bubble);
    auto at = pool.end();
    if (indexOpt) {
        // The index counts the bubbles that wait in the tab, which the pool holds among those in the game.
        std::size_t waiting = 0;
        // The counter advances only at bubbles that wait. In a pool of A in the game, then B and C
        // waiting, index 1 finds C, and the bubble goes in between B and C. An index past the last
        // one finds the end.
        at = std::ranges::find_if(pool,
                                  [&](const BubblePtr& each) { return !each->IsInGame && waiting++ == *indexOpt; });
    }
    pool.insert(at, bubble);
    Render();
}

// Adds a bubble to the smallest team and lets it glide there. The move itself is finished before
// the animation starts, so whatever stops the animation leaves the lists right.
void ManagePlayersScene::AddToGameClicked(const BubblePtr& bubble) {
    if (_dragging == bubble) {
        LoggingVM::Log("PlayerBubble", "Ignoring AddToGameClicked due while being dragged.");
        return;
    }
    // The starting point is measured first, because MoveIntoGame redraws the screen and gives the
    // bubble a new object in its team.
    const std::optional<Vector2> from =
        bubble->Inst ? std::optional(bubble->Inst->RectTransform().ScreenRect().Center()) : std::nullopt;
    if (!MoveIntoGame(bubble) || !from || !bubble->Inst) {
        return;
    }
    // The new object has just been made, so its place in the team can be measured only after a
    // layout pass.
    ForceLayoutPass();
    Object& home = *bubble->Inst;
    Object* shown = home.Find("AnimationContainer");
    if (shown == nullptr) {
        return;
    }
    // The bubble keeps its room in the team while what it shows glides there from the tab, over everything else.
    const Vector2 size = home.RectTransform().Size();
    // Its contents are about to leave it, and without a fixed width and height the bubble would
    // shrink and its neighbours would move up.
    home.GetOrAdd<LayoutElement>().SetFixed(kHorizontal, size.x);
    home.GetOrAdd<LayoutElement>().SetFixed(kVertical, size.y);
    // The target is read while the contents still lie in the team, before they are lifted out.
    const Vector2 to = shown->RectTransform().ScreenRect().Center();
    LiftOnto(*shown, GenericContainer());
    const Vector3 start{GenericContainer().RectTransform().ScreenToLocal(*from), 0};
    const Vector3 end{GenericContainer().RectTransform().ScreenToLocal(to), 0};
    shown->Transform().SetLocalPosition(start);
    if (!bubble->AddToGameTween) {
        bubble->AddToGameTween = std::make_shared<TweenRunnerZk>();
    }
    // Handles are kept instead of references because a redraw during the glide can destroy the
    // bubble in the team. Each step checks both: the flying part lies outside the lists that
    // Render replaces, so it has to be destroyed here when its home is gone.
    const ObjectRef flying = *shown;
    const ObjectRef homeRef = home;
    bubble->AddToGameTween->StartTween(Vector3TweenZk(kAddToGameSeconds, EaseType::EaseOutQuad, start, end,
                                                      [flying, homeRef](Vector3 at) {
                                                          if (!flying) {
                                                              return;
                                                          }
                                                          if (!homeRef) {
                                                              // The screen was drawn anew beneath it.
                                                              flying->Destroy();
                                                              return;
                                                          }
                                                          flying->Transform().SetLocalPosition(at);
                                                      })
                                           .Then([flying, homeRef] {
                                               if (!flying) {
                                                   return;
                                               }
                                               if (!homeRef) {
                                                   flying->Destroy();
                                                   return;
                                               }
                                               // On landing, the contents go back under their
                                               // bubble, join its layout again and fill it, which
                                               // leaves the bubble built as BubbleNode made it.
                                               flying->SetParent(homeRef.Get());
                                               flying->GetOrAdd<LayoutElement>().SetIgnoreLayout(false);
                                               flying->RectTransform().Stretch();
                                           }),
                                       this);
}

// Finds the pool by where the bubble came from. The result is the member itself and not a copy,
// since MoveOutOfGame changes it and compares its address with the friends pool.
// OutOfGameContainer must pair each source with the grid in which Render draws this pool.
std::vector<BubblePtr>& ManagePlayersScene::PoolOf(const BubbleManager& bubble) {
    switch (bubble.VM.Source) {
        case PlayerBubbleSource::AI: return VM.SinglePlayer ? _singlePlayerPool : _aiPool;
        case PlayerBubbleSource::OpenSeat: return _openSeatPool;
        case PlayerBubbleSource::NewPlayer: return _emailPool;
        case PlayerBubbleSource::Friend:
        case PlayerBubbleSource::Person: return _friendsPool;
        case PlayerBubbleSource::LocalSignedOut:
        case PlayerBubbleSource::LocalSignedIn:
            Assert::Fatal(VM.SinglePlayer, "Not single player");
            return _singlePlayerPool;
        case PlayerBubbleSource::SearchResult: return _searchPool;
    }
    throw std::logic_error("Source");
}

std::vector<BubblePtr> ManagePlayersScene::OutOfGameBubbles() const {
    std::vector<BubblePtr> out;
    for (const auto* pool : {&_singlePlayerPool, &_friendsPool, &_openSeatPool, &_aiPool, &_emailPool, &_searchPool}) {
        for (const BubblePtr& bubble : *pool) {
            // Pools keep their bubbles while these are in the game, so membership of a pool alone
            // does not mean that a player is waiting.
            if (!bubble->IsInGame) {
                out.push_back(bubble);
            }
        }
    }
    return out;
}

void ManagePlayersScene::RefreshPlayersInGameHeader() {
    std::size_t count = 0;
    for (const TeamContainer& team : _teams) {
        count += team.Bubbles.size();
    }
    // The plural is used for anything but one: 0 Players, 1 Player, 2 Players.
    PlayersInGameHeader->SetText(fmt::format("{} Player{} in Game", count, count == 1 ? "" : "s"));
}

// Shown once in the life of the scene, however many players come to share a slot.
void ManagePlayersScene::ShowSlotWarning() {
    if (std::exchange(_seenSlotWarning, true)) {
        return;
    }
    AlertVM::DoPopup(Stack(), fmt::format("This custom scenario only has room for {} slots.",
                                          VM.Settings().CustomScenario->SlotsAvailable().size()));
}

// Draws one bubble and makes the new object its Inst. The names given to the parts are looked up
// elsewhere: AddToGameClicked finds AnimationContainer, and BubblesBefore counts PlayerBubble. The
// buttons hold the shared bubble itself, so they still work on the right player after the lists
// have changed.
Node ManagePlayersScene::BubbleNode(const BubblePtr& bubble) {
    const PlayerBubbleVM& vm = bubble->VM;
    // The bubble wears the player's colour, and its text whichever of black and white reads on it.
    const Color fill = Color::FromRgb(static_cast<std::uint32_t>(vm.Color));
    const Color ink = Color::FromRgb(static_cast<std::uint32_t>(SharedUtility::GetContrastColor(vm.Color)));
    // A player's name is kept to the length names have; an address invited reads as far as the bubble's room goes,
    // so that the inviter can check what was typed.
    std::string name =
        Literal(vm.Source == PlayerBubbleSource::NewPlayer ? vm.MainLabel
                                                           : SharedUtility::Ellipse(vm.MainLabel, kBubbleNameLength));
    if (vm.Tag) {
        name += Utility::InTone(ink.WithAlpha(kTagAlpha), fmt::format("#{}", *vm.Tag));
    }
    if (vm.IsItalics) {
        name = "<i>" + name + "</i>";
    }
    // The slot is read for its letters only when this is true, and the button that edits slot
    // data, which also reads it, is hidden otherwise.
    const bool slotShown = bubble->IsInGame && vm.Slot.has_value();
    const Node topRow =
        Row(Line(name).Tint(ink).Named("MainLabel").Grow(),
            Glyph("circle", kOnlineDot).Tint(ColorOf(Tone::Success)).Named("OnlineImage").Hidden(!vm.IsOnline),
            IconButton("info", [this, bubble] { ShowMiniProfile(bubble); })
                .Tint(ink)
                .Named("InfoBtn")
                .Hidden(!vm.AllowProfile),
            SecondaryButton(slotShown ? SharedUtility::ToHumanLetters(vm.Slot->GetValue()) : std::string(),
                            [this, bubble] { ShowSlotPicker(bubble); })
                .Small()
                .Named("SlotBtn")
                .Hidden(!slotShown),
            IconButton("tune",
                       [this, bubble] {
                           _editSinglePlayerSlotDataOpt(*bubble->VM.Slot,
                                                        bubble->VM.InviteString != PlayerInvite::AIPlayer);
                       })
                .Tint(ink)
                .Named("LevelBtn")
                .Hidden(!slotShown || !_editSinglePlayerSlotDataOpt),
            bubble->IsInGame
                ? IconButton("close", [this, bubble] { MoveOutOfGame(bubble); }).Tint(ink).Named("RemoveBtn")
                : Row(IconButton("add", [this, bubble] { AddToGameClicked(bubble); }).Tint(ink).Named("AddToGameBtn"))
                      .Named("AddToGameBtnContainer"))
            .Gap(Theme::kItemGap)
            .Padding(Theme::kItemGap, Theme::kTightGap)
            .Background(fill)
            .Border(ink.WithAlpha(kBubbleEdgeAlpha))
            .Radius(Theme::kItemGap)
            .Named("AnimationContainer");
    Object& row = topRow.Get();
    Object& label = *row.Find("MainLabel");
    if (Object* clan = MiniProfile::AddClanOpt(Stack(), vm.ClanOpt, row)) {
        // Taking over the label's index puts the clan's icon just before the name.
        clan->SetSiblingIndex(label.SiblingIndex());
    }
    if (vm.AllowProfile && ConfigurationVM::Settings().IsPlayerBlacklisted(vm.PlayerIDForProfile)) {
        Object& blocked = MiniProfile::AddBlacklistIcon(row);
        Node(blocked).Tint(ink);
        // The mark for a blocked player takes the index of the slot button, which puts it after
        // the name and in front of the buttons for slot and removal.
        blocked.SetSiblingIndex(row.Find("SlotBtn")->SiblingIndex());
    }
    const Node node = Column(topRow).Named("PlayerBubble").With<PointerEvents>();
    // Who the entry is: a friend's games with the player and turn speeds, what an AI or an open seat stands for.
    if (vm.ToolTip) {
        Utility::SetTooltip(node.Get(), *vm.ToolTip);
    }
    if (vm.IsOnline) {
        Utility::SetTooltip(*node.Get().Find("OnlineImage"), "Online now");
    }
    bubble->Inst = node.Get();
    AttachDrag(node.Get(), bubble);
    return node;
}

void ManagePlayersScene::ShowMiniProfile(const BubblePtr& bubble) {
    // A profile still open is closed first, so that one at most is shown for this scene.
    if (_miniProfile) {
        _miniProfile->CloseDialog();
    }
    const PlayerBubbleVM& vm = bubble->VM;
    _miniProfile = MiniProfile::OpenAtPointer(
        GenericContainer(), Stack(), vm.PlayerIDForProfile, vm.MainLabel, vm.LevelOpt, false, false,
        vm.IsOnVacation() ? MiniProfileVM::VacationString(vm.OnVacationUntil) : std::nullopt, vm.ClanOpt);
}

// Wires the three stages of a drag. The handle is checked because a redraw can destroy the object
// in the middle of a drag; the moves then do nothing, but the end still drops the bubble by the
// pointer's position.
void ManagePlayersScene::AttachDrag(Object& object, const BubblePtr& bubble) {
    auto& events = *object.Get<PointerEvents>();
    events.DragBegan.Add([this, bubble, handle = ObjectRef(object)](const PointerEvent& event) {
        // One drag at a time: while a bubble is held, the start of another is ignored, and the
        // check on the moves and the end below keeps that other one from disturbing it.
        if (!handle || _dragging) {
            return;
        }
        _dragging = bubble;
        // Lifted out of its list, it follows the pointer over everything else until it is dropped, held where the
        // pointer took it.
        _dragOffset = handle->RectTransform().ScreenRect().Center() - event.PressPosition;
        LiftOnto(*handle, GenericContainer());
        // The offset keeps the grip: pressed 10 to the right of its centre, a bubble has an offset
        // of -10, so a pointer at 300 puts the centre at 290.
        const Vector2 at = event.Position + _dragOffset;
        CentreOn(*handle, GenericContainer(), at);
        DragUpdate(bubble, at);
    });
    events.Dragged.Add([this, bubble, handle = ObjectRef(object)](const PointerEvent& event) {
        if (handle && _dragging == bubble) {
            const Vector2 at = event.Position + _dragOffset;
            CentreOn(*handle, GenericContainer(), at);
            DragUpdate(bubble, at);
        }
    });
    events.DragEnded.Add([this, bubble, handle = ObjectRef(object)](const PointerEvent& event) {
        if (_dragging != bubble) {
            return;
        }
        // The drag is over before the drop is handled. The lifted object is destroyed here because
        // it lies outside the lists and Render would not clear it away; the redraw during the drop
        // makes a new one.
        _dragging = nullptr;
        if (handle) {
            handle->Destroy();
        }
        DropBubble(bubble, event.Position + _dragOffset);
    });
}

// Moves the gap to where the bubble would land, or takes it away when the point is over no list.
void ManagePlayersScene::DragUpdate(const BubblePtr& bubble, Vector2 screenPoint) {
    Object* target = ContainerWouldDropInTo(*bubble, screenPoint);
    if (target == nullptr) {
        if (_draggingPlaceholder) {
            _draggingPlaceholder->Destroy();
        }
        return;
    }
    if (!_draggingPlaceholder) {
        // As tall as the bubble that would fill it, so that nothing jumps when it lands.
        const float height = std::max(kPlaceholderHeight, bubble->Inst ? bubble->Inst->RectTransform().Height() : 0.f);
        _draggingPlaceholder = Blank("DraggingPlaceholder")
                                   .MinHeight(height)
                                   .Background(Theme::kAccentVeil)
                                   .Border(Theme::kAccent)
                                   .Radius(Theme::kItemGap)
                                   .Get();
    }
    if (_draggingPlaceholder->Parent() != target) {
        _draggingPlaceholder->SetParent(target);
    }
    // Moving the gap into a list shifts the bubbles in it, so they must be laid out again before
    // the point is compared with their places.
    ForceLayoutPass();
    int index = Utility::GetSiblingIndexOfPosition(*target, screenPoint);
    // Where the gap stands now counts as taken by it.
    if (index > _draggingPlaceholder->SiblingIndex()) {
        // With the gap at 1 and the point falling at 3, taking the gap out moves what follows one
        // place down, so the gap belongs at 2.
        --index;
    }
    _draggingPlaceholder->SetSiblingIndex(std::min(index, target->ChildCount() - 1));
}

// Teams are tried before the tabs. Over the tabs, the answer depends on the bubble and not on the
// tab that is open: a friend held over the AI tab still belongs to the friends.
Object* ManagePlayersScene::ContainerWouldDropInTo(const BubbleManager& bubble, Vector2 screenPoint) const {
    for (Object* team : TeamsContainer->Children()) {
        if (Utility::IsOver(screenPoint, *team)) {
            return team->Find("BubblesContainer");
        }
    }
    if (Utility::IsOver(screenPoint, *TabContentsContainer)) {
        return &OutOfGameContainer(bubble);
    }
    return nullptr;
}

Object& ManagePlayersScene::OutOfGameContainer(const BubbleManager& bubble) const {
    switch (bubble.VM.Source) {
        case PlayerBubbleSource::AI: return VM.SinglePlayer ? *SinglePlayerTabContents : *AIBubbles;
        case PlayerBubbleSource::OpenSeat: return *OpenSeatBubbles;
        case PlayerBubbleSource::NewPlayer: return *EmailBubbles;
        case PlayerBubbleSource::Friend:
        case PlayerBubbleSource::Person: return *FriendsBubbles;
        case PlayerBubbleSource::LocalSignedOut:
        case PlayerBubbleSource::LocalSignedIn:
            Assert::Fatal(VM.SinglePlayer, "Not single player");
            return *SinglePlayerTabContents;
        case PlayerBubbleSource::SearchResult: return *SearchBubbles;
    }
    throw std::logic_error("Source");
}

// Ends a drag: over a team the bubble joins it, over the tabs it goes back to its own list, and
// elsewhere it returns to where it belongs. Each way ends in a redraw, which the bubble needs
// because its object was destroyed when it was let go.
void ManagePlayersScene::DropBubble(const BubblePtr& bubble, Vector2 screenPoint) {
    // Where the gap was shown, if it was shown in that list, else where the point falls among its bubbles.
    const auto placeIn = [&](const Object& list) {
        if (_draggingPlaceholder && _draggingPlaceholder->Parent() == &list) {
            return BubblesBefore(list, _draggingPlaceholder->SiblingIndex());
        }
        return BubblesBefore(list, Utility::GetSiblingIndexOfPosition(list, screenPoint));
    };
    const auto& boxes = TeamsContainer->Children();
    // Over a team's box, even where it draws nothing, such as around the text of an empty team.
    std::optional<std::size_t> team;
    // Render draws one box for each team in order, so the index of a box is also the index of its
    // team.
    for (std::size_t i = 0; i < boxes.size() && !team; ++i) {
        if (Utility::IsOver(screenPoint, *boxes[i])) {
            team = i;
        }
    }
    std::optional<std::size_t> at;
    const bool overTabs = Utility::IsOver(screenPoint, *TabContentsContainer);
    if (team && *team < _teams.size()) {
        // The place is worked out before the gap is destroyed just below, since the gap's position
        // decides it.
        at = placeIn(*boxes[*team]->Find("BubblesContainer"));
    } else if (overTabs) {
        at = placeIn(OutOfGameContainer(*bubble));
    }
    if (_draggingPlaceholder) {
        _draggingPlaceholder->Destroy();
    }
    if (team && *team < _teams.size()) {
        // A player already in the game is not refused, so a refusal concerns one from the tabs,
        // who is drawn there again.
        if (!MoveIntoGame(bubble, _teams[*team].TeamID, at)) {
            MoveOutOfGame(bubble);
        }
        return;
    }
    // Let go over nothing, a player in the game goes back to it, to the end of the smallest team.
    if (!overTabs && bubble->IsInGame) {
        MoveIntoGame(bubble);
        return;
    }
    MoveOutOfGame(bubble, at);
}

// Draws the teams and tabs anew from the lists. Objects of bubbles from before the call are
// replaced, so a caller that needs an old position must measure it first. The friends' filtered
// list and its paging are left as FullRebuild made them.
void ManagePlayersScene::Render() {
    const bool fixedTeams = !_teams.empty() && _teams.front().TeamID != PlayerInvite::NoTeam;
    ReplaceChildren(*TeamsContainer, Each(_teams, [&](const TeamContainer& team) {
        return Column(Caption(fixedTeams ? GamePlayer::TeamName(team.TeamID) : std::string())
                          .Named("TeamNameLabel")
                          .Hidden(!fixedTeams),
                      Caption("No players yet").Named("EmptyTeam").Hidden(!team.Bubbles.empty()),
                      MakeGrid(kBubbleWidth, {Each(team.Bubbles, [&](const BubblePtr& b) { return BubbleNode(b); })})
                          .Named("BubblesContainer"))
            .Gap(Theme::kItemGap)
            .Named("TeamContainer");
    }));
    // Bubbles in the game are left out here, which is how adding a player removes him from his tab
    // without touching the pool.
    const auto waiting = [&](const std::vector<BubblePtr>& pool) {
        std::vector<BubblePtr> shown;
        for (const BubblePtr& bubble : pool) {
            if (!bubble->IsInGame) {
                shown.push_back(bubble);
            }
        }
        return Each(shown, [&](const BubblePtr& b) { return BubbleNode(b); });
    };
    ReplaceChildren(*SinglePlayerTabContents, waiting(_singlePlayerPool));
    // Friends are drawn from the filtered list a page at a time, as the pool itself can be much
    // longer.
    RenderFriendsPage(_friendsOffset);
    ReplaceChildren(*OpenSeatBubbles, waiting(_openSeatPool));
    ReplaceChildren(*AIBubbles, waiting(_aiPool));
    ReplaceChildren(*EmailBubbles, waiting(_emailPool));
    ReplaceChildren(*SearchBubbles, waiting(_searchPool));
    RefreshPlayersInGameHeader();
}

// Puts the pool in the order of the friends list and keeps the others behind. With friends A and B
// and an old pool of A and X, the result is A, B, X. Bubbles are shared, so A is the same object
// as before and is not added twice.
void ManagePlayersScene::RebuildFriends(const std::vector<PlayerInfo>& friends) {
    std::vector<BubblePtr> was = std::move(_friendsPool);
    _friendsPool.clear();
    for (const PlayerInfo& info : friends) {
        _friendsPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateFriend(&VM, info), false));
    }
    // A player of the game who is no friend waits here too once taken out of it, after the friends.
    for (BubblePtr& bubble : was) {
        if (std::ranges::find(_friendsPool, bubble) == _friendsPool.end()) {
            _friendsPool.push_back(std::move(bubble));
        }
    }
}

// Brings the friends tab up to date with the invite list, the filter and who is in the game, and
// opens the page that holds the offset. While the invite list is not there yet, it changes
// nothing.
void ManagePlayersScene::FullRebuild(int offset) {
    const std::optional<std::vector<PlayerInfo>>& friends = ManagePlayersVM::InviteList();
    if (!friends) {
        return;
    }
    RebuildFriends(*friends);
    // Filter and names are compared in lower case, and a match anywhere in the player's name or
    // his clan's is enough. An empty filter matches everybody.
    _friendsFilter = ToLower(Trim(FilterFriendsBox->Text()));
    _friendsShown.clear();
    for (const BubblePtr& bubble : _friendsPool) {
        if (!bubble->IsInGame &&
            (ToLower(bubble->VM.MainLabel).find(_friendsFilter) != std::string::npos ||
             (bubble->VM.ClanOpt && ToLower(bubble->VM.ClanOpt->Name).find(_friendsFilter) != std::string::npos))) {
            _friendsShown.push_back(bubble);
        }
    }
    // The page that was open, or the last one where the list has grown shorter.
    const int count = static_cast<int>(_friendsShown.size());
    // The start of the last page: 301 friends give 300, while 300 friends give 150, since taking
    // one off first avoids an empty page at the end. An offset of 200 is then rounded down to 150
    // and held between 0 and this.
    const int lastPage = count == 0 ? 0 : (count - 1) / kFriendsPageSize * kFriendsPageSize;
    _friendsOffset = std::clamp(offset / kFriendsPageSize * kFriendsPageSize, 0, lastPage);
    FriendsPaging->Init<BubblePtr>(
        Stack(), "Friends", _friendsShown, kFriendsPageSize,
        [this](std::span<const BubblePtr> page) {
            // The offset is the distance between the page's first element and the start of the
            // list, which holds only while the page is a view into this very list. An empty page
            // has no element to measure from, so it counts as 0.
            _friendsOffset = page.empty() ? 0 : static_cast<int>(page.data() - _friendsShown.data());
            RenderFriendsPage(_friendsOffset);
        },
        true, false, std::nullopt, _friendsOffset);
}

void ManagePlayersScene::RenderFriendsPage(int offset) {
    std::vector<BubblePtr> page;
    const auto from = static_cast<std::size_t>(std::max(offset, 0));
    for (std::size_t i = from; i < _friendsShown.size() && i < from + kFriendsPageSize; ++i) {
        // The filtered list is not remade when a player joins the game, so he is skipped here. The
        // page is then one shorter until the next rebuild, and nobody moves up from the next page.
        if (!_friendsShown[i]->IsInGame) {
            page.push_back(_friendsShown[i]);
        }
    }
    ReplaceChildren(*FriendsBubbles, Each(page, [&](const BubblePtr& b) { return BubbleNode(b); }));
    // The note depends on the invite list being there and empty. A filter that matches nobody, or
    // a list still to come, does not bring it up.
    NoFriendsLabel->Owner().SetActive(ManagePlayersVM::InviteList() && ManagePlayersVM::InviteList()->empty());
}

bool ManagePlayersScene::FilterInterval() {
    if (_lastCharacterTyped && _lastCharacterTyped->Elapsed() > kFilterPause) {
        // Clearing the stopwatch makes one pause in typing cause one rebuild; later ticks find
        // nothing to do until the text changes again.
        _lastCharacterTyped.reset();
        FullRebuild();
    }
    return true;
}

void ManagePlayersScene::SortFriendsClicked() {
    AlertVM::DoPrompt(Stack(), ManagePlayersVM::SortMessage, ManagePlayersVM::SortOptions, Bind([this](int choice) {
                          // The new order reaches the tab through the rebuild, which reads the
                          // invite list again. A choice for which the sort returns false leaves
                          // the tab as it is.
                          if (ManagePlayersVM::SortInviteList(choice)) {
                              FullRebuild();
                          }
                      }));
}

// Checks the address and adds its owner straight to the game. An empty, invalid or already invited
// address gets a message, and the text stays in the box to be corrected.
void ManagePlayersScene::EmailClicked() {
    const std::string address = Trim(EmailBox->Text());
    if (address.empty()) {
        AlertVM::DoPopup(Stack(), "Please type your friend's e-mail address.");
        return;
    }
    if (!ZkUtility::EmailIsValid(address)) {
        AlertVM::DoPopup(Stack(), "The e-mail address is not valid.  Please check the e-mail address for typos.");
        return;
    }
    // The comparison is with those in the game, since the final list does not hold bubbles that
    // wait in the tabs.
    if (std::ranges::any_of(GetFinalList(),
                            [&](const PlayerInvite& invite) { return invite.InviteString == address; })) {
        AlertVM::DoPopup(Stack(), "You've already invited this e-mail address.");
        return;
    }
    BubblePtr bubble = GetOrCreateBubbleManager(PlayerBubbleVM::CreateNewPlayer(&VM, address), false);
    // The bubble enters the pool before the move, so if the game is full it waits in the e-mail
    // tab. The redraw at the end is for that case, as a refused move draws nothing.
    _emailPool.push_back(bubble);
    MoveIntoGame(bubble);
    EmailBox->SetText("");
    Render();
}

void ManagePlayersScene::SearchClicked() {
    ManagePlayersVM::SearchPlayers(
        Stack(), SearchBox->Text(), Bind([this](const std::vector<PlayerSearchResult>& results) {
            // Results of the last search that still wait make room for the new ones; those already
            // in the game stay in the pool.
            std::erase_if(_searchPool, [](const BubblePtr& b) { return !b->IsInGame; });
            for (const PlayerSearchResult& result : results) {
                // Results are not shared with a friend's bubble, so each keeps its own source and
                // goes back to the search tab when removed. That one person does not join through
                // both is seen to by CanAddBubbleToGame, which compares the players' IDs.
                _searchPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateSearchResult(&VM, result), true));
            }
            Render();
        }));
}

// Without a custom scenario there are no slots to choose from, and nothing opens.
void ManagePlayersScene::ShowSlotPicker(const BubblePtr& bubble) {
    const GameSettingsBase& settings = VM.Settings();
    if (!settings.CustomScenario) {
        return;
    }
    ShowSoleDialog<SlotPickerDialog>(GenericContainer(), StackRef(Stack()), bubble->VM.MainLabel,
                                     settings.CustomScenario->SlotsAvailable(), _launchCustomScenarioViewer,
                                     [this, bubble](SlotType slot) {
                                         // Taken out of the game meanwhile, the player has no slot to change.
                                         if (bubble->IsInGame) {
                                             bubble->VM.SetSlot(slot);
                                             Render();
                                         }
                                     });
}

// The owner on the create-game screen.

void ManagePlayers::Open(CreateGame& create) {
    const CreateMode mode = create.Create().Mode;
    ManagePlayersScene::EditSlotData slotData;
    // The closure below needs the owner before it exists, so it holds a shared box that is filled
    // once the scene is made. It must not be called before then.
    auto owner = std::make_shared<std::unique_ptr<ManagePlayers>>();
    if (mode == CreateMode::SinglePlayerLevel) {
        slotData = [owner](SlotType slot, bool isHuman) { (*owner)->EditSinglePlayerSlotDataClicked(slot, isHuman); };
    }
    // The number of teams is read from the template on each call, so the scene sees what the team
    // dialog has written without being told the number.
    auto& scene = MakeScreen<ManagePlayersScene>(
        StackRef(create.Stack()), [&create] { return create.BuildingSettings->NumberOfFixedTeams; },
        create.Bind([&create](std::function<void(const CustomScenario&)> onSave) {
            const GameTemplate& settings = *create.BuildingSettings;
            create.LaunchCustomScenarioEditor(
                settings.AutomaticTerritoryDistribution, create.Create().Mode == CreateMode::SinglePlayerLevel,
                settings.CustomScenario ? std::make_shared<const CustomScenario>(*settings.CustomScenario) : nullptr,
                create.Bind([&create, onSave = std::move(onSave)](const CustomScenario& saved) {
                    // The saved scenario goes into the template before onSave runs, so what that
                    // does next already finds the new slots there.
                    create.BuildingSettings->CustomScenario = saved;
                    create.SetDirty(true);
                    onSave(saved);
                }));
        }),
        std::move(slotData));
    *owner = std::make_unique<ManagePlayers>(create, scene);
    // The owner now lives at least as long as the scene, which its own callbacks and its reference
    // to the scene depend on.
    scene.OwnerKeepAlive = owner;
}

// The handlers for OK and for changing teams are handed over when the invite view model calls its
// continuation, and that is also what shows the scene, since Init2 pushes it. The labels are
// written at once, so the scene must be built by now.
ManagePlayers::ManagePlayers(CreateGame& create, ManagePlayersScene& manager) : Manager(manager), _create(create) {
    VM = std::make_unique<InviteScreenVM>(&create.Create(), &manager.VM);
    VM->CreationContinuation = [this] { Manager.Init2([this] { OkayClicked(); }, [this] { ChangeTeamsClicked(); }); };
    RefreshTeams();
}

ManagePlayers::~ManagePlayers() = default;

// Writes the label and the button for the kind of teams in the template. The players themselves
// are moved by the scene's method of the same name.
void ManagePlayers::RefreshTeams() {
    const GameTemplate& settings = *_create.BuildingSettings;
    switch (settings.TeamGame()) {
        case TeamConfiguration::NoTeams:
            Manager.NumberOfTeamsLabel->SetText("No teams (FFA)");
            Manager.ChangeTeamsBtn->SetText("Team Game");
            return;
        case TeamConfiguration::RandomTeams:
            Manager.NumberOfTeamsLabel->SetText(
                fmt::format("Randomly divide players into teams of {}", settings.AtStartDivideIntoTeamsOf));
            Manager.ChangeTeamsBtn->SetText("Change");
            return;
        case TeamConfiguration::FixedTeams:
            Manager.NumberOfTeamsLabel->SetText(fmt::format("{} teams", settings.NumberOfFixedTeams));
            Manager.ChangeTeamsBtn->SetText("Change");
            return;
    }
    throw std::logic_error("TeamGame");
}

// Both numbers are copied before the dialog opens, because it changes the template in place and
// there would be nothing left to compare with afterwards.
void ManagePlayers::ChangeTeamsClicked() {
    const GameTemplate& settings = *_create.BuildingSettings;
    ShowSoleDialog<ConfigureTeamsDialog>(
        Manager.GenericContainer(), StackRef(_create.Stack()), *_create.BuildingSettings,
        _create.Create().Mode != CreateMode::SinglePlayerLevel, std::nullopt,
        [this, before = std::pair(settings.NumberOfFixedTeams, settings.AtStartDivideIntoTeamsOf)] {
            // The label is written first, then the scene moves its players into the new set of
            // teams.
            RefreshTeams();
            Manager.RefreshTeams();
            // The dialog wrote the teams into the template, where they stay even if this scene is cancelled.
            const GameTemplate& now = *_create.BuildingSettings;
            // Only a real change marks the game as edited. Going from 2 teams to 3 does;
            // confirming the same 2 does not.
            if (before != std::pair(now.NumberOfFixedTeams, now.AtStartDivideIntoTeamsOf)) {
                _create.RefreshPlayers();
                _create.SetDirty(true);
            }
        });
}

// Reached through the closure that Open makes for a single-player level. In other modes the
// closure is empty, and BubbleNode hides the button that would call it.
void ManagePlayers::EditSinglePlayerSlotDataClicked(SlotType slot, bool isHuman) {
    ShowSoleDialog<LevelDataDialog>(Manager.GenericContainer(), StackRef(_create.Stack()), slot, isHuman,
                                    *_create.BuildingSettings);
}

// The scene closes from inside the callback and not right after Submit, so it stays open with its
// players in place until the view model reports back.
void ManagePlayers::OkayClicked() {
    VM->Submit([this] {
        _create.RefreshPlayers();
        _create.SetDirty(true);
        Manager.Close();
    });
}

}  // namespace quorvel
