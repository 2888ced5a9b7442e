#include "client/screens/create/players/manage_players_scene.hpp"

#include <algorithm>
#include <deque>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/players/slot_picker_dialog.hpp"
#include "client/screens/create/slots/level_data_dialog.hpp"
#include "client/screens/create/teams/configure_teams_dialog.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/input/input_handler.hpp"
#include "engine/layout/layout_element.hpp"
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

namespace quorvel {

using namespace engine;
using RichTextUtility::Literal;

namespace {

constexpr int kBubbleNameLength = 15;
/// Room for the longest name a bubble shows, its colour and its buttons.
constexpr float kBubbleWidth = 200;
constexpr float kColorDot = 12;
/// The mark of a friend seen in the last few minutes.
constexpr float kOnlineDot = 10;
/// A player's tag stands greyed after the name.
constexpr Color kTagColor = Theme::kTagText;

/// Deals the queue into the containers in rounds, each taking the next player at its end.
void Deal(std::deque<BubblePtr> queue, std::vector<TeamContainer>& into) {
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
                                                 MakeGrid(kBubbleWidth, {}).As(FriendsBubbles)})},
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
    FilterFriendsBox->ValueChanged.Add([this](const std::string&) { Render(); });
}

void ManagePlayersScene::Init2(std::function<void()> okayClicked, std::function<void()> changeTeamsClickedOpt) {
    SinglePlayerTabContents->Parent()->SetActive(VM.SinglePlayer);
    MultiPlayerTabs->SetActive(!VM.SinglePlayer);
    if (!VM.SinglePlayer) {
        Tabs->Tab(1).Owner().SetActive(VM.AllowOpenSeats.value_or(false));
        Tabs->Tab(3).Owner().SetActive(VM.AllowAIs.value_or(false));
    }
    FillTabsOnce();
    OkayBtn->Clicked.Add(std::move(okayClicked));
    if (changeTeamsClickedOpt) {
        ChangeTeamsBtn->Clicked.Add(std::move(changeTeamsClickedOpt));
    } else {
        ChangeTeamsContainer->SetActive(false);
    }
    Render();
    Push();
}

void ManagePlayersScene::FillTabsOnce() {
    if (std::exchange(_tabsFilled, true)) {
        return;
    }
    const int limit = VM.MaxPlayersCanInvite();
    if (VM.SinglePlayer) {
        _singlePlayerPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateLocal(&VM), false));
        for (int i = 0; i < limit; ++i) {
            _singlePlayerPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateAI(&VM), false));
        }
        return;
    }
    RebuildFriends(ManagePlayersVM::InviteList().value_or(std::vector<PlayerInfo>()));
    for (int i = 0; i < limit; ++i) {
        _openSeatPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateOpenSeat(&VM), false));
        _aiPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateAI(&VM), false));
    }
}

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
    if (!noShare) {
        if (made->VM.AllowProfile) {
            _bubblesByPlayerID.emplace(made->VM.PlayerIDForProfile.GetValue(), made);
        } else if (made->VM.InviteString == PlayerInvite::LocalNonSignedInPlayer) {
            _localNonSignedInBubbleOpt = made;
        }
    }
    return made;
}

void ManagePlayersScene::PopulateDefaultBubbles(ManagePlayersVM::Bubbles players) {
    RefreshTeams();
    for (auto& [vm, team] : players) {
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

std::vector<PlayerInvite> ManagePlayersScene::GetFinalList() const {
    std::vector<PlayerInvite> invites;
    for (const TeamContainer& team : _teams) {
        for (const BubblePtr& bubble : team.Bubbles) {
            invites.push_back(bubble->VM.MakeInvite(team.TeamID));
        }
    }
    return invites;
}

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
        if (!_teams.empty() && _teams.front().TeamID == PlayerInvite::NoTeam) {
            Assert::Fatal(_teams.size() == 1, "A game without teams has one container");
            std::deque<BubblePtr> queue(_teams.front().Bubbles.begin(), _teams.front().Bubbles.end());
            _teams = makeTeams(0, fixed);
            Deal(std::move(queue), _teams);
        } else if (static_cast<int>(_teams.size()) < fixed) {
            for (TeamContainer& added : makeTeams(static_cast<int>(_teams.size()), fixed)) {
                _teams.push_back(std::move(added));
            }
        } else if (static_cast<int>(_teams.size()) > fixed) {
            std::deque<BubblePtr> queue;
            for (auto surplus = _teams.begin() + fixed; surplus != _teams.end(); ++surplus) {
                queue.insert(queue.end(), surplus->Bubbles.begin(), surplus->Bubbles.end());
            }
            _teams.resize(static_cast<std::size_t>(fixed));
            Deal(std::move(queue), _teams);
        }
    } else if (_teams.size() != 1 || _teams.front().TeamID != PlayerInvite::NoTeam) {
        TeamContainer all;
        for (const TeamContainer& team : _teams) {
            all.Bubbles.insert(all.Bubbles.end(), team.Bubbles.begin(), team.Bubbles.end());
        }
        _teams = {std::move(all)};
    }
    if (TeamsContainer) {
        Render();
    }
}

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

bool ManagePlayersScene::MoveIntoGame(const BubblePtr& bubble, std::optional<TeamIDType> teamOpt) {
    if (_dragging == bubble) {
        LoggingVM::Log("PlayerBubble", "Ignoring AddToGameClicked due while being dragged.");
        return false;
    }
    if (bubble->IsInGame || !CanAddBubbleToGame(bubble->VM)) {
        return false;
    }
    auto target = _teams.begin();
    if (teamOpt) {
        target = std::ranges::find(_teams, *teamOpt, &TeamContainer::TeamID);
        Assert::Fatal(target != _teams.end(), "No such team");
    } else {
        target = std::ranges::min_element(_teams, {}, [](const TeamContainer& team) { return team.Bubbles.size(); });
    }
    bubble->IsInGame = true;
    target->Bubbles.push_back(bubble);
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

void ManagePlayersScene::MoveOutOfGame(const BubblePtr& bubble) {
    for (TeamContainer& team : _teams) {
        std::erase(team.Bubbles, bubble);
    }
    bubble->IsInGame = false;
    bubble->VM.SetSlot(std::nullopt);
    std::vector<BubblePtr>& pool = PoolOf(*bubble);
    if (std::ranges::find(pool, bubble) == pool.end()) {
        pool.push_back(bubble);
    }
    Render();
}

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
    PlayersInGameHeader->SetText(fmt::format("{} Player{} in Game", count, count == 1 ? "" : "s"));
}

void ManagePlayersScene::ShowSlotWarning() {
    if (std::exchange(_seenSlotWarning, true)) {
        return;
    }
    AlertVM::DoPopup(Stack(), fmt::format("This custom scenario only has room for {} slots.",
                                          VM.Settings().CustomScenario->SlotsAvailable().size()));
}

Node ManagePlayersScene::BubbleNode(const BubblePtr& bubble) {
    const PlayerBubbleVM& vm = bubble->VM;
    std::string name = Literal(SharedUtility::Ellipse(vm.MainLabel, kBubbleNameLength));
    if (vm.Tag) {
        name += Utility::InTone(kTagColor, fmt::format("#{}", *vm.Tag));
    }
    if (vm.IsItalics) {
        name = "<i>" + name + "</i>";
    }
    const Color fill = Color::FromRgb(static_cast<std::uint32_t>(vm.Color));
    const bool slotShown = bubble->IsInGame && vm.Slot.has_value();
    const Node node =
        Row(Blank("PlayerColor").Size(kColorDot).Radius(kColorDot / 2).Background(fill), Line(name).Grow(),
            Glyph("circle", kOnlineDot).Tint(ColorOf(Tone::Success)).Named("OnlineImage").Hidden(!vm.IsOnline),
            IconButton("info", [this, bubble] { ShowMiniProfile(bubble); }).Named("InfoBtn").Hidden(!vm.AllowProfile),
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
                .Named("LevelBtn")
                .Hidden(!slotShown || !_editSinglePlayerSlotDataOpt),
            bubble->IsInGame ? IconButton("close", [this, bubble] { MoveOutOfGame(bubble); }).Named("RemoveBtn")
                             : IconButton("add", [this, bubble] { MoveIntoGame(bubble); }).Named("AddToGameBtn"))
            .Gap(Theme::kItemGap)
            .Padding(Theme::kItemGap, Theme::kTightGap)
            .Background(Theme::kRaised)
            .Border(Theme::kBorder)
            .Radius(Theme::kItemGap)
            .Named("PlayerBubble")
            .With<PointerEvents>();
    if (vm.IsOnline) {
        Utility::SetTooltip(*node.Get().Find("OnlineImage"), "Online now");
    }
    AttachDrag(node.Get(), bubble);
    return node;
}

void ManagePlayersScene::ShowMiniProfile(const BubblePtr& bubble) {
    if (_miniProfile) {
        _miniProfile->CloseDialog();
    }
    const PlayerBubbleVM& vm = bubble->VM;
    _miniProfile = MiniProfile::OpenAtPointer(
        GenericContainer(), Stack(), vm.PlayerIDForProfile, vm.MainLabel, vm.LevelOpt, false, false,
        vm.IsOnVacation() ? MiniProfileVM::VacationString(vm.OnVacationUntil) : std::nullopt, vm.ClanOpt);
}

void ManagePlayersScene::AttachDrag(Object& object, const BubblePtr& bubble) {
    auto& events = *object.Get<PointerEvents>();
    events.DragBegan.Add([this, bubble, handle = ObjectRef(object)](const PointerEvent& event) {
        if (!handle || _dragging) {
            return;
        }
        _dragging = bubble;
        // Lifted out of its list, it follows the pointer over everything else until it is dropped.
        const Vector2 size = handle->RectTransform().Size();
        handle->SetParent(&GenericContainer());
        handle->GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
        handle->RectTransform().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        handle->RectTransform().SetPivot({0.5f, 0.5f});
        handle->RectTransform().SetSize(size);
        handle->Transform().SetLocalPosition({GenericContainer().RectTransform().ScreenToLocal(event.Position), 0});
    });
    events.Dragged.Add([this, bubble, handle = ObjectRef(object)](const PointerEvent& event) {
        if (handle && _dragging == bubble) {
            handle->Transform().SetLocalPosition({GenericContainer().RectTransform().ScreenToLocal(event.Position), 0});
        }
    });
    events.DragEnded.Add([this, bubble, handle = ObjectRef(object)](const PointerEvent& event) {
        if (_dragging != bubble) {
            return;
        }
        _dragging = nullptr;
        if (handle) {
            handle->Destroy();
        }
        DropBubble(bubble, event.Position);
    });
}

void ManagePlayersScene::DropBubble(const BubblePtr& bubble, Vector2 screenPoint) {
    // Over a team's box, even where it draws nothing, such as around the text of an empty team.
    std::optional<std::size_t> team;
    const auto& boxes = TeamsContainer->Children();
    for (std::size_t i = 0; i < boxes.size() && !team; ++i) {
        if (boxes[i]->IsActiveInHierarchy() && boxes[i]->RectTransform().ScreenRect().Contains(screenPoint)) {
            team = i;
        }
    }
    const bool overTabs = TabContentsContainer->RectTransform().ScreenRect().Contains(screenPoint);
    if (team && *team < _teams.size()) {
        TeamContainer& target = _teams[*team];
        if (!bubble->IsInGame) {
            if (!MoveIntoGame(bubble, target.TeamID)) {
                MoveOutOfGame(bubble);
            }
            return;
        }
        // From one team to another, keeping its slot.
        for (TeamContainer& each : _teams) {
            std::erase(each.Bubbles, bubble);
        }
        target.Bubbles.push_back(bubble);
        Render();
        return;
    }
    if (bubble->IsInGame && !overTabs) {
        Render();
        return;
    }
    MoveOutOfGame(bubble);
}

void ManagePlayersScene::Render() {
    const bool fixedTeams = !_teams.empty() && _teams.front().TeamID != PlayerInvite::NoTeam;
    ReplaceChildren(*TeamsContainer, Each(_teams, [&](const TeamContainer& team) {
        return Column(Caption(fixedTeams ? GamePlayer::TeamName(team.TeamID) : std::string()).Hidden(!fixedTeams),
                      team.Bubbles.empty()
                          ? Caption("No players yet").Named("EmptyTeam")
                          : MakeGrid(kBubbleWidth,
                                     {Each(team.Bubbles, [&](const BubblePtr& b) { return BubbleNode(b); })}))
            .Gap(Theme::kItemGap)
            .Named("TeamContainer");
    }));
    const auto waiting = [&](const std::vector<BubblePtr>& pool, const std::string& filter = {}) {
        std::vector<BubblePtr> shown;
        for (const BubblePtr& bubble : pool) {
            if (!bubble->IsInGame &&
                (filter.empty() || ToLower(bubble->VM.MainLabel).find(filter) != std::string::npos ||
                 (bubble->VM.ClanOpt && ToLower(bubble->VM.ClanOpt->Name).find(filter) != std::string::npos))) {
                shown.push_back(bubble);
            }
        }
        return Each(shown, [&](const BubblePtr& b) { return BubbleNode(b); });
    };
    ReplaceChildren(*SinglePlayerTabContents, waiting(_singlePlayerPool));
    ReplaceChildren(*FriendsBubbles, waiting(_friendsPool, ToLower(Trim(FilterFriendsBox->Text()))));
    NoFriendsLabel->Owner().SetActive(ManagePlayersVM::InviteList() && ManagePlayersVM::InviteList()->empty());
    ReplaceChildren(*OpenSeatBubbles, waiting(_openSeatPool));
    ReplaceChildren(*AIBubbles, waiting(_aiPool));
    ReplaceChildren(*EmailBubbles, waiting(_emailPool));
    ReplaceChildren(*SearchBubbles, waiting(_searchPool));
    RefreshPlayersInGameHeader();
}

void ManagePlayersScene::RebuildFriends(const std::vector<PlayerInfo>& friends) {
    _friendsPool.clear();
    for (const PlayerInfo& info : friends) {
        _friendsPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateFriend(&VM, info), false));
    }
}

void ManagePlayersScene::SortFriendsClicked() {
    AlertVM::DoPrompt(Stack(), ManagePlayersVM::SortMessage, ManagePlayersVM::SortOptions, Bind([this](int choice) {
                          std::vector<PlayerInfo> friends =
                              ManagePlayersVM::InviteList().value_or(std::vector<PlayerInfo>());
                          if (ManagePlayersVM::SortInviteList(friends, choice)) {
                              RebuildFriends(friends);
                              Render();
                          }
                      }));
}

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
    if (std::ranges::any_of(GetFinalList(),
                            [&](const PlayerInvite& invite) { return invite.InviteString == address; })) {
        AlertVM::DoPopup(Stack(), "You've already invited this e-mail address.");
        return;
    }
    BubblePtr bubble = GetOrCreateBubbleManager(PlayerBubbleVM::CreateNewPlayer(&VM, address), false);
    _emailPool.push_back(bubble);
    MoveIntoGame(bubble);
    EmailBox->SetText("");
    Render();
}

void ManagePlayersScene::SearchClicked() {
    ManagePlayersVM::SearchPlayers(
        Stack(), SearchBox->Text(), Bind([this](const std::vector<PlayerSearchResult>& results) {
            std::erase_if(_searchPool, [](const BubblePtr& b) { return !b->IsInGame; });
            for (const PlayerSearchResult& result : results) {
                _searchPool.push_back(GetOrCreateBubbleManager(PlayerBubbleVM::CreateSearchResult(&VM, result), true));
            }
            Render();
        }));
}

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
    auto owner = std::make_shared<std::unique_ptr<ManagePlayers>>();
    if (mode == CreateMode::SinglePlayerLevel) {
        slotData = [owner](SlotType slot, bool isHuman) { (*owner)->EditSinglePlayerSlotDataClicked(slot, isHuman); };
    }
    auto& scene = MakeScreen<ManagePlayersScene>(
        StackRef(create.Stack()), [&create] { return create.BuildingSettings->NumberOfFixedTeams; },
        create.Bind([&create](std::function<void(const CustomScenario&)> onSave) {
            const GameTemplate& settings = *create.BuildingSettings;
            create.LaunchCustomScenarioEditor(
                settings.AutomaticTerritoryDistribution, create.Create().Mode == CreateMode::SinglePlayerLevel,
                settings.CustomScenario ? std::make_shared<const CustomScenario>(*settings.CustomScenario) : nullptr,
                create.Bind([&create, onSave = std::move(onSave)](const CustomScenario& saved) {
                    create.BuildingSettings->CustomScenario = saved;
                    create.SetDirty(true);
                    onSave(saved);
                }));
        }),
        std::move(slotData));
    *owner = std::make_unique<ManagePlayers>(create, scene);
    scene.OwnerKeepAlive = owner;
}

ManagePlayers::ManagePlayers(CreateGame& create, ManagePlayersScene& manager) : Manager(manager), _create(create) {
    VM = std::make_unique<InviteScreenVM>(&create.Create(), &manager.VM);
    VM->CreationContinuation = [this] { Manager.Init2([this] { OkayClicked(); }, [this] { ChangeTeamsClicked(); }); };
    RefreshTeams();
}

ManagePlayers::~ManagePlayers() = default;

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

void ManagePlayers::ChangeTeamsClicked() {
    ShowSoleDialog<ConfigureTeamsDialog>(Manager.GenericContainer(), StackRef(_create.Stack()),
                                         *_create.BuildingSettings,
                                         _create.Create().Mode != CreateMode::SinglePlayerLevel, std::nullopt, [this] {
                                             RefreshTeams();
                                             Manager.RefreshTeams();
                                         });
}

void ManagePlayers::EditSinglePlayerSlotDataClicked(SlotType slot, bool isHuman) {
    ShowSoleDialog<LevelDataDialog>(Manager.GenericContainer(), StackRef(_create.Stack()), slot, isHuman,
                                    *_create.BuildingSettings);
}

void ManagePlayers::OkayClicked() {
    VM->Submit([this] {
        _create.RefreshPlayers();
        _create.SetDirty(true);
        Manager.Close();
    });
}

}  // namespace quorvel
