// The tournament page's screens of people: its players, the teams to join, inviting more, and its chat.

#include <algorithm>

#include <fmt/format.h>

#include "client/chat/messages/chat_input_field.hpp"
#include "client/chat/messages/chat_message.hpp"
#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/screens/settings_view/full_settings.hpp"
#include "client/screens/tournaments/tournament_scene.hpp"
#include "client/ui/layout/adaptive.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/players/manage_players_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/settings_info/game_setting_info.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Page size for the two paged lists, players by state and players to invite. The main list of
// playing players doesn't use it and shows them all at once.
constexpr int kPlayersPerPage = 50;
// One more than kChatShown: Init asks for 21 lines and shows at most 20, so a full reply of 21
// tells it to offer the button for older messages.
constexpr int kChatFirstPage = 21;
constexpr int kChatShown = 20;
// The largest 32-bit int, passed where the first load passes kChatFirstPage, so that a refresh is
// bounded by the last known ID and not by a page size.
constexpr int kAllChat = 2147483647;
constexpr int kOlderChat = 2000000000;
/// The ranks take one width, "#100" at the most, so that the names after them line up.
constexpr float kRankWidth = 40;
/// Every clan's invite button takes one width, so that the rows' buttons stand in a column.
constexpr float kInviteWidth = 150;

// Both PlayerInvite::NoTeam and the smallest int count as having no team. In either case
// PlayerLine hides the team label and doesn't ask TeamName for a name.
bool HasTeam(TeamIDType team) {
    return team != PlayerInvite::NoTeam && team.GetValue() != std::numeric_limits<int>::min();
}

/// A player's line: the name with the clan and level, beside the rank and team that the lists show.
Node PlayerLine(StackRef stack, const TournamentPlayer& player, bool finished, Object*& profileRow) {
    ObjectRef row;
    const bool ranked = player.WinningRank.has_value();
    // A player ranked third gets "#3". Without a rank the label holds "-", which shows only once
    // the tournament is finished; before that the label is hidden.
    Node line = ListRow(Line(ranked ? fmt::format("#{}", *player.WinningRank) : std::string("-"))
                            .Bold()
                            .Width(kRankWidth)
                            .Named("RankLabel")
                            .Hidden(!ranked && !finished),
                        Row().As(row).Gap(Theme::kTightGap).Grow().Named("PlayerContainer"),
                        Caption(HasTeam(player.TeamID) ? GamePlayer::TeamName(player.TeamID) : std::string())
                            .Named("TeamLabel")
                            .Hidden(!HasTeam(player.TeamID)))
                    .Named("TournamentPlayersPlayer");
    // Hands out a plain pointer to the inner row, which the caller fills with the profile. It
    // carries no ownership, so it is good only as long as the line itself exists.
    profileRow = row.Get();
    (void)stack;
    return line;
}

}  // namespace

// Has external linkage, unlike the helpers around it, so other translation units can call it too.
// In this one it serves both the player rows and the members on the team cards.
void AddTournamentProfile(Screen& screen, const TournamentPlayer& player, Object& row) {
    // The inspect button opens the player's card over this screen.
    MiniProfile::AddAll(
        screen.Stack(), player.PlayerID, &player.Player, row,
        {.GenericContainerOpt = &screen.GenericContainer(), .AllowWrapping = true, .IncludeClan = true});
}

namespace {

void AddPlayerRow(Screen& screen, Object& container, const TournamentPlayer& player, bool finished) {
    Object* profile = nullptr;
    // PlayerLine sets `profile` while it builds the line, so the pointer may be dereferenced only
    // after this statement. The line goes into the container first and its profile is filled in
    // there.
    PlayerLine(screen.Stack(), player, finished, profile).AddTo(container);
    AddTournamentProfile(screen, player, *profile);
}

}  // namespace

// Players.

TournamentPlayersScene::TournamentPlayersScene(StackRef stack, Tournament tourn)
    : Screen(stack, "Tournament Players"), _tourn(std::move(tourn)) {}

// Orders by rank, then team, then name. Ranks 2, none, 1 come out as 1, 2, none. The sort is
// stable, so players equal in all three keep the order they came in.
void TournamentPlayersScene::SortPlayers(std::vector<TournamentPlayer>& players) {
    std::ranges::stable_sort(players, [](const TournamentPlayer& a, const TournamentPlayer& b) {
        // Exactly one of the two has a rank here, and that one goes first, so everyone without a
        // rank ends up below the ranked players.
        if (a.WinningRank.has_value() != b.WinningRank.has_value()) {
            return a.WinningRank.has_value();
        }
        // Past the test above, either both players have a rank or neither does, so checking `a`
        // alone is enough for both dereferences. Equal ranks fall through, so two players who
        // share rank 1 are ordered by team and then by name.
        if (a.WinningRank && *a.WinningRank != *b.WinningRank) {
            return *a.WinningRank < *b.WinningRank;
        }
        if (a.TeamID != b.TeamID) {
            return a.TeamID < b.TeamID;
        }
        return SharedUtility::CompareStrings(a.Player.Name, b.Player.Name) < 0;
    });
}

void TournamentPlayersScene::Build() {
    // The Removed button appears only if somebody has been removed, while Invited and Declined are
    // offered even when their lists turn out empty.
    const bool anyRemoved = std::ranges::any_of(
        Values(_tourn.Players), [](const TournamentPlayer& p) { return p.State == TournamentPlayerState::Removed; });
    ScreenPage(Column(List().As(PlayersContainer).Named("PlayersContainer"),
                      Wrap(SecondaryButton(ShowInvitedBtn, "Invited").Named("ShowInvitedBtn"),
                           SecondaryButton(ShowDeclinedBtn, "Declined").Named("ShowDeclinedBtn"),
                           SecondaryButton(ShowRemovedBtn, "Removed").Named("ShowRemovedBtn").Hidden(!anyRemoved))
                          .Gap(Theme::kItemGap))
                   .Gap(Theme::kGroupGap));
    std::vector<TournamentPlayer> playing;
    // Kept in a local so that what Values walks over lives for the whole loop.
    const auto joined = _tourn.PlayingPlayers();
    for (const TournamentPlayer& player : Values(joined)) {
        // Copied into a vector because SortPlayers needs a sequence that it can reorder, which the
        // keyed collection of players is not.
        playing.push_back(player);
    }
    SortPlayers(playing);
    // Looks at playing players only. A tournament with invitations but nobody playing shows this
    // text, and the invited are reached through the buttons.
    if (playing.empty()) {
        EmptyState("group", "No players yet").Named("NoneLabel").AddTo(*PlayersContainer);
    }
    for (const TournamentPlayer& player : playing) {
        AddPlayerRow(*this, *PlayersContainer, player, _tourn.State == TournamentState::Finished);
    }
    // Makes one click handler per state, with the state captured by value. The opened screen takes
    // its own copy of the tournament as it stands at the moment of the click.
    const auto open = [this](TournamentPlayerState state) {
        return [this, state] { PushScreen<TournamentInvitedOrDeclinedScene>(Stack(), _tourn, state); };
    };
    ShowInvitedBtn->Clicked.Add(*this, open(TournamentPlayerState::Invited));
    ShowDeclinedBtn->Clicked.Add(*this, open(TournamentPlayerState::Declined));
    ShowRemovedBtn->Clicked.Add(*this, open(TournamentPlayerState::Removed));
}

TournamentInvitedOrDeclinedScene::TournamentInvitedOrDeclinedScene(StackRef stack, Tournament tourn,
                                                                   TournamentPlayerState state)
    : Screen(stack, HeaderText(state)), _tourn(std::move(tourn)), _state(state) {}

// Runs while the Screen base is being constructed, before _state has been set, so it must work
// from its parameter and not from the member.
std::string TournamentInvitedOrDeclinedScene::HeaderText(TournamentPlayerState state) {
    switch (state) {
        case TournamentPlayerState::Invited: return "Invited Players";
        case TournamentPlayerState::Declined: return "Declined Players";
        case TournamentPlayerState::Removed: return "Removed Players";
        // Playing has no heading because the buttons of TournamentPlayersScene open this screen
        // only for the other three states. With no default case, a compiler that warns about
        // switches can point out a newly added state.
        case TournamentPlayerState::Playing: break;
    }
    return "";
}

void TournamentInvitedOrDeclinedScene::Build() {
    ObjectRef players;
    Handle<Paging> paging;
    ScreenPage(Column(List().As(players).Named("PlayersContainer"), Embed(paging)).Gap(Theme::kItemGap));
    const auto ofState = _tourn.PlayersOfState(_state);
    for (const TournamentPlayer& player : Values(ofState)) {
        // Appends without clearing first, so this counts on Build running once for each screen; a
        // second run would list everybody twice.
        _players.push_back(player);
    }
    // Sorted by name alone, unlike SortPlayers, since rank and team play no part in the order of
    // this list. It has to happen before Paging is given the players, or the pages would follow
    // the collection's order.
    std::ranges::stable_sort(_players, [](const TournamentPlayer& a, const TournamentPlayer& b) {
        return SharedUtility::CompareStrings(a.Player.Name, b.Player.Name) < 0;
    });
    if (_players.empty()) {
        EmptyState("group", "No players").Named("NoneLabel").AddTo(*players);
        // Leaves the embedded Paging without an Init, as there is nothing to divide into pages.
        return;
    }
    paging->Init<TournamentPlayer>(Stack(), "Players", _players, kPlayersPerPage,
                                   [this, players](std::span<const TournamentPlayer> page) {
                                       // Each call brings the rows of one page, so the rows of the
                                       // page shown before have to go first or they would pile up.
                                       players->DestroyChildren();
                                       for (const TournamentPlayer& player : page) {
                                           // Passing false for `finished` hides the rank label of
                                           // players without a rank, so no "-" stands beside them
                                           // even when the tournament is over.
                                           AddPlayerRow(*this, *players, player, false);
                                       }
                                   });
}

// Teams.

SelectTournamentTeamScene::SelectTournamentTeamScene(StackRef stack, Tournament tourn,
                                                     std::function<void(TeamIDType)> finish)
    : Screen(stack, "Select Tournament Team"), _tourn(std::move(tourn)), _finish(std::move(finish)) {}

void SelectTournamentTeamScene::Build() {
    ScreenPage(Column(Paragraph("Choose the team to join."), Column().As(TeamsContainer).Gap(Theme::kItemGap))
                   .Gap(Theme::kGroupGap));
    // One field holds two meanings. In a round robin it is the number of teams itself; in the
    // other types it is the number of rounds, from which IdealStartTeamCountSEDE works out the
    // teams, with 2 teams a game where TeamsPerGame isn't set.
    const int teams = _tourn.Type == TournamentType::RoundRobin
                          ? _tourn.NumberOfRoundsOrNumberOfTeams
                          : Tournament::IdealStartTeamCountSEDE(_tourn.TeamsPerGame.value_or(2),
                                                                _tourn.NumberOfRoundsOrNumberOfTeams);
    // Groups the playing players by raw team number. The loop below runs from 0 to teams - 1, so a
    // player whose team number lies outside that range appears on no card.
    std::map<int, std::vector<TournamentPlayer>> byTeam;
    const auto joined = _tourn.PlayingPlayers();
    for (const TournamentPlayer& player : Values(joined)) {
        byTeam[player.TeamID.GetValue()].push_back(player);
    }
    for (int team = 0; team < teams; ++team) {
        // For a team nobody has joined, operator[] inserts an empty list, and the card then shows
        // every seat as open. Later insertions into a std::map don't move this element, so the
        // reference stays valid.
        const std::vector<TournamentPlayer>& members = byTeam[team];
        // With a TeamSize of 3 and one member, two seats are open, and the card gets one profile
        // line and two "(open seat)" lines.
        const int open = _tourn.TeamSize - static_cast<int>(members.size());
        // Full teams get no card, so every card on the screen has a Join button that leads to a
        // free seat as far as this copy of the tournament knows. If all teams are full, only the
        // paragraph at the top remains.
        if (open <= 0) {
            continue;
        }
        ButtonRef join;
        ObjectRef players;
        CardPanel(Row(Subheading(GamePlayer::TeamName(TeamIDType(team))).Grow().Named("Header"),
                      PrimaryButton(join, "Join team").Small().Named("JoinTeamBtn")),
                  Column().As(players).Gap(Theme::kTightGap).Named("PlayersContainer"))
            .Named("SelectTournamentTeamTeam")
            .AddTo(*TeamsContainer);
        for (const TournamentPlayer& member : members) {
            ObjectRef line;
            Row().As(line).Gap(Theme::kTightGap).Named("PlayerContainer").AddTo(*players);
            AddTournamentProfile(*this, member, *line);
        }
        for (int seat = 0; seat < open; ++seat) {
            Caption("(open seat)").Named("OpenSeatLabel").AddTo(*players);
        }
        // `team` is captured by value, because the loop variable changes and is gone by the time
        // of a click.
        join->Clicked.Add(*this, [this, team] {
            // The choice is handed over before Close, so _finish runs while this screen is still
            // open.
            _finish(TeamIDType(team));
            Close();
        });
    }
}

// Inviting.

namespace {

/// A player who may be invited, with what the invitation says of them.
void AddInvitePlayer(Screen& screen, const std::shared_ptr<Tournament>& tourn, Object& container, PlayerIDType id,
                     const PlayerInfo2& player, bool canJoinTournaments);

}  // namespace

// The tournament is shared, not copied, with the screens opened from here. When AddInvitePlayer
// records a new invitation in it, rows built later on any of those screens see it and say
// "(already invited)".
TournamentForwardInvitesScene::TournamentForwardInvitesScene(StackRef stack, std::shared_ptr<Tournament> tourn)
    : Screen(stack, "Tournament Forward Invites", "Invite players"), _tourn(std::move(tourn)) {}

void TournamentForwardInvitesScene::Build() {
    ScreenPage(Column(Paragraph("Invite more players to this tournament."),
                      List(NavigationRow(AddFriendsBtn, "group", "Invite friends", "Those you play with most first")
                               .Named("AddFriendsBtn"),
                           NavigationRow(AddClanBtn, "shield", "Invite from a clan", "Any member of a clan you pick")
                               .Named("AddClanBtn"),
                           NavigationRow(SearchBtn, "search", "Search by name", "Anyone, found by their name")
                               .Named("SearchBtn")))
                   .Gap(Theme::kGroupGap));
    AddFriendsBtn->Clicked.Add(*this, [this] { AddFriendsClicked(); });
    AddClanBtn->Clicked.Add(*this, [this] { AddClansClicked(); });
    SearchBtn->Clicked.Add(*this, [this] { SearchClicked(); });
}

void TournamentForwardInvitesScene::AddFriendsClicked() {
    // Passing no clan is what makes Init fetch the friends.
    TournamentInvitePlayersScene::Init(_tourn, std::nullopt, Stack());
}

void TournamentForwardInvitesScene::AddClansClicked() {
    TournamentInviteFromClanScene::Init(_tourn, Stack());
}

void TournamentForwardInvitesScene::SearchClicked() {
    // Opened directly, without an Init, because the search screen has nothing to fetch until a
    // name is entered.
    PushScreen<TournamentInviteSearchScene>(Stack(), _tourn);
}

TournamentInviteFromClanScene::TournamentInviteFromClanScene(StackRef stack, std::shared_ptr<Tournament> tourn)
    : Screen(stack, "Tournament Invite From Clan", "Invite from a clan"), _tourn(std::move(tourn)) {}

// Unlike TournamentInvitePlayersScene::Init, this opens the screen first and fetches afterwards,
// so the list stays empty until the reply arrives and Show fills it.
void TournamentInviteFromClanScene::Init(std::shared_ptr<Tournament> tourn, StackRef stack) {
    TournamentInviteFromClanScene* scene = PushScreen<TournamentInviteFromClanScene>(stack, std::move(tourn));
    // No screen came of the push, so there is nothing to fill and the clans aren't requested.
    if (!scene) {
        return;
    }
    // The handler holds a bare pointer to the scene, which is why it is wrapped by that scene's
    // own Bind.
    Message::GetClansAsync(WaitDialogVM::During(stack, "Getting clans...", "GetClans",
                                                scene->Bind([scene](Reply<std::optional<std::vector<Clan>>> reply) {
                                                    // A separate vector, because Clan::Sort reorders it
                                                    // in place before Show builds the rows in that
                                                    // order.
                                                    std::vector<Clan> clans = reply.Require();
                                                    Clan::Sort(clans);
                                                    scene->Show(clans);
                                                })));
}

void TournamentInviteFromClanScene::Build() {
    ScreenPage(List().As(ClansContainer).Named("ClansContainer"));
}

void TournamentInviteFromClanScene::Show(const std::vector<Clan>& clans) {
    // Starts from an empty list, so a further call replaces the rows and any "No clans" text
    // instead of adding to them.
    ClansContainer->DestroyChildren();
    for (const Clan& clan : clans) {
        ObjectRef row;
        ButtonRef invite;
        ListRow(Row().As(row).Gap(Theme::kTightGap).Grow(),
                PrimaryButton(invite, "Invite from Clan").Small().MinWidth(kInviteWidth))
            .Named("ClanRow")
            .AddTo(*ClansContainer);
        MiniProfile::AddClanIcon(Stack(), clan.ID, clan.Name, clan.IconIncre, *row, false);
        MiniProfile::AddNameLabel(*row, clan.Name);
        // Captures the clan by value. `clan` refers to an element of a vector that is local to the
        // reply handler and is destroyed long before the button is pressed.
        invite->Clicked.Add(*this, [this, clan] { TournamentInvitePlayersScene::Init(_tourn, clan, Stack()); });
    }
    if (clans.empty()) {
        EmptyState("shield", "No clans").Named("NoClansLabel").AddTo(*ClansContainer);
    }
}

TournamentInvitePlayersScene::TournamentInvitePlayersScene(StackRef stack, std::shared_ptr<Tournament> tourn,
                                                           std::optional<Clan> clan, std::vector<PlayerData> candidates)
    : Screen(stack, "Tournament Invite Players", "Invite to the tournament"),
      _tourn(std::move(tourn)),
      _clan(std::move(clan)),
      _candidates(std::move(candidates)) {}

// Collects candidates from one of two sources, a clan's members or the signed-in player's friends,
// and turns both into PlayerData. Each branch ends in FinishInit from its reply handler, so the
// screen opens with its list complete.
void TournamentInvitePlayersScene::Init(std::shared_ptr<Tournament> tourn, std::optional<Clan> clan, StackRef stack) {
    if (clan) {
        Message::GetClanAsync(
            SignIn::AuthOpt(), clan->ID,
            WaitDialogVM::During(stack, "Getting clan members...", "GetClan",
                                 [stack, tourn, clan](Reply<std::optional<ClanForClient>> reply) {
                                     const ClanForClient& members = reply.Require();
                                     // One summary is built from the clan and given to every
                                     // member below, since it is the clan that was asked for and
                                     // so the same for all of them.
                                     const ClanPlayerInfo summary{.ClanID = members.Clan.ID,
                                                                  .Name = members.Clan.Name,
                                                                  .IconIncre = members.Clan.IconIncre};
                                     std::vector<PlayerData> candidates;
                                     for (const PlayerIDType id : members.PlayerIDs) {
                                         // An ID without metadata is passed over, since there
                                         // would be no name or level to show. With 30 IDs and 28
                                         // metadata entries, 28 candidates are offered.
                                         const auto found = members.PlayerMetadata.find(id);
                                         if (found == members.PlayerMetadata.end()) {
                                             continue;
                                         }
                                         const PlayerMetadataForClan& m = found->second;
                                         candidates.push_back({id,
                                                               PlayerInfo2{.Name = m.Name,
                                                                           .Tag = m.Tag,
                                                                           .ProfileToken = m.ProfileToken,
                                                                           .Reserved = m.Reserved,
                                                                           .Level = m.Level,
                                                                           .ClanOpt = summary},
                                                               m.CanJoinTournaments});
                                     }
                                     FinishInit(stack, tourn, clan, std::move(candidates));
                                 }));
        // Keeps the clan case from going on to fetch the friends as well.
        return;
    }
    // Started before the request, so that when the reply comes the watch covers the round trip
    // that goes with the server's time. It is shared because the handler runs after this function
    // has returned.
    auto watch = std::make_shared<Stopwatch>();
    Message::GetFriendsAsync(
        SignIn::AuthOpt(),
        WaitDialogVM::During(
            stack, "Getting friends...", "GetFriends",
            [stack, tourn, watch](Reply<std::optional<GetFriendsReturn>> reply) {
                const GetFriendsReturn& got = reply.Require();
                ServerTimeVM::GotServerTime(got.ServerTime, *watch);
                std::vector<PlayerInfo> friends = got.Players;
                // Most games played together first. Friends with 12, 3 and 3 games keep the
                // server's order between the two with 3.
                std::ranges::stable_sort(friends, std::greater<>(), &PlayerInfo::TimesPlayedWithYou);
                std::vector<PlayerData> candidates;
                for (const PlayerInfo& f : friends) {
                    // A friend whose CanJoinTournaments is missing counts as able to join. Only an
                    // explicit false takes the Invite button away.
                    candidates.push_back({f.PlayerID, RowInfo(f), f.CanJoinTournaments.value_or(true)});
                }
                FinishInit(stack, tourn, std::nullopt, std::move(candidates));
            }));
}

void TournamentInvitePlayersScene::FinishInit(StackRef stack, std::shared_ptr<Tournament> tourn,
                                              std::optional<Clan> clan, std::vector<PlayerData> candidates) {
    const auto me = SignIn::PlayerIDOrNull();
    // Players can't invite themselves, and a clan's member list may well include the signed-in
    // player. When nobody is signed in, `me` is empty and nothing is removed.
    std::erase_if(candidates, [&](const PlayerData& c) { return me && c.ID == *me; });
    PushScreen<TournamentInvitePlayersScene>(stack, std::move(tourn), std::move(clan), std::move(candidates));
}

void TournamentInvitePlayersScene::Build() {
    // The clan's name goes through RichTextUtility::Literal before it becomes a heading; the fixed
    // text for friends is used as it is.
    ScreenPage(
        Column(Row(Heading({Header, _clan ? RichTextUtility::Literal(_clan->Name) : std::string("Invite Friends")})
                       .Grow()
                       .Named("Header"),
                   SecondaryButton(SortBtn, "Sort by name").WithIcon("sort_by_alpha").Small().Named("SortBtn"))
                   .Gap(Theme::kItemGap),
               List().As(PlayersContainer).Named("PlayersContainer"),
               Column().As(PagingContainer).Named("PagingContainer"))
            .Gap(Theme::kGroupGap));
    SortBtn->Clicked.Add(*this, [this] { SortClicked(); });
    // Comes last because it fills PlayersContainer and PagingContainer, which exist only once the
    // page above has been built.
    RefreshPlayersList();
}

void TournamentInvitePlayersScene::RefreshPlayersList() {
    PlayersContainer->DestroyChildren();
    // The paging view made by the previous call lives in here. Without this, each sort would leave
    // another one below the list.
    PagingContainer->DestroyChildren();
    if (_candidates.empty()) {
        EmptyState("group", "No players").Named("NoPlayersLabel").AddTo(*PlayersContainer);
        return;
    }
    // A new Paging is made on every refresh, so that its pages are cut from _candidates in the
    // present order.
    CreateView<Paging>(PagingContainer.Get())
        .Init<PlayerData>(Stack(), "Players", _candidates, kPlayersPerPage, [this](std::span<const PlayerData> page) {
            PlayersContainer->DestroyChildren();
            for (const PlayerData& c : page) {
                AddInvitePlayer(*this, _tourn, *PlayersContainer, c.ID, c.Player, c.CanJoinTournaments);
            }
        });
}

void TournamentInvitePlayersScene::SortClicked() {
    AlertVM::DoPrompt(Stack(), "Do you want to sort the players by their name?", {"Yes", "Cancel"},
                      Bind([this](int choice) {
                          // `choice` is the position in the button list: 0 is "Yes", and every
                          // other value leaves the order alone.
                          if (choice != 0) {
                              return;
                          }
                          // Reorders the member itself, so the order by games played is gone for
                          // as long as this screen is open. Opening it again brings that order
                          // back.
                          std::ranges::stable_sort(_candidates, [](const PlayerData& a, const PlayerData& b) {
                              return SharedUtility::CompareStrings(a.Player.Name, b.Player.Name) < 0;
                          });
                          RefreshPlayersList();
                      }));
}

TournamentInviteSearchScene::TournamentInviteSearchScene(StackRef stack, std::shared_ptr<Tournament> tourn)
    : Screen(stack, "Tournament Invite Search", "Find players"), _tourn(std::move(tourn)) {}

void TournamentInviteSearchScene::Build() {
    ScreenPage(Column(Row(SearchField(PlayerNameInput, "Player's name").Grow().Named("PlayerNameInput"),
                          PrimaryButton(SearchBtn, "Search").WithIcon("search").Named("SearchBtn"))
                          .Gap(Theme::kItemGap),
                      List().As(PlayersContainer).Named("PlayersContainer").As(PlayersOuterContainer))
                   .Gap(Theme::kGroupGap));
    // PlayersOuterContainer and PlayersContainer name the same list. It stays hidden until the
    // first search has answered, so no empty panel stands under the search field.
    PlayersOuterContainer->SetActive(false);
    SearchBtn->Clicked.Add(*this, [this] { SearchClicked(); });
    PlayerNameInput->Submitted.Add(*this, [this](const std::string&) { SearchClicked(); });
}

void TournamentInviteSearchScene::SearchClicked() {
    ManagePlayersVM::SearchPlayers(
        Stack(), PlayerNameInput->Text(), Bind([this](const std::vector<PlayerSearchResult>& results) {
            // Done for an empty result too, as the "No players matched" text is placed inside this
            // same list.
            PlayersOuterContainer->SetActive(true);
            PlayersContainer->DestroyChildren();
            if (results.empty()) {
                EmptyState("search", "No players matched your search.")
                    .Named("NoPlayersLabel")
                    .AddTo(*PlayersContainer);
            }
            for (const PlayerSearchResult& r : results) {
                AddInvitePlayer(*this, _tourn, *PlayersContainer, r.PlayerID, RowInfo(r), r.CanJoinTournaments);
            }
        }));
}

namespace {

// Builds one row that ends in one of three ways: already in the tournament, not able to join, or
// offered an Invite button. The invitation screens all use it, so a change here shows for friends,
// clan members and search results alike.
void AddInvitePlayer(Screen& screen, const std::shared_ptr<Tournament>& tourn, Object& container, PlayerIDType id,
                     const PlayerInfo2& player, bool canJoinTournaments) {
    ObjectRef profile;
    ButtonRef invite;
    LabelRef status;
    ListRow(Row().As(profile).Gap(Theme::kTightGap).Grow().Named("PlayerContainer"),
            Caption({status, ""}).Named("StatusLabel"), PrimaryButton(invite, "Invite").Small().Named("InviteBtn"))
        .Named("TournamentInvitePlayer")
        .AddTo(container);
    // The inspect button opens the player's card over this screen, to see who they are before inviting them.
    MiniProfile::AddAll(screen.Stack(), id, &player, *profile,
                        {.GenericContainerOpt = &screen.GenericContainer(), .AllowWrapping = true});
    // Looks only for a record, whatever its state, so players who declined or were removed also
    // read "(already invited)". This test comes first and so wins over the note about not being
    // able to join.
    if (tourn->Players.contains(id)) {
        invite->Owner().SetActive(false);
        status->SetText("(already invited)");
        return;
    }
    if (!canJoinTournaments) {
        invite->Owner().SetActive(false);
        status->SetText("(cannot join tournaments)");
        return;
    }
    // The empty status label stays out of the row until a click gives it something to say.
    status->Owner().SetActive(false);
    // `player` is captured by value because the caller's object may not last: the search screen
    // passes the temporary made by RowInfo. The shared pointer keeps the tournament alive until
    // the reply has been handled.
    invite->Clicked.Add(screen, [&screen, tourn, id, player, invite, status] {
        // Hidden before the request is sent, so a second tap can't send the same invitation again
        // while the first is under way.
        invite->Owner().SetActive(false);
        status->Owner().SetActive(true);
        status->SetText(".....");
        Message::InvitePlayerToTournamentAsync(
            SignIn::AuthOpt(), tourn->ID, std::vector{id},
            screen.Bind([&screen, tourn, id, player, status](Reply<> reply) {
                if (reply.Error) {
                    // Turns the refusals that can be explained to the player into words. Every
                    // other error gives no text and is treated as unexpected below.
                    const auto popup = [&]() -> std::optional<std::string_view> {
                        switch (reply.Error->ErrorType) {
                            case ErrorTypes::PlayerAlreadyInvited:
                                return "That player has already been invited to this tournament.";
                            case ErrorTypes::TournamentKeyNotFound: return "Sorry, the tournament has been deleted.";
                            case ErrorTypes::TooManyPlayersInvitedToTournament:
                                return "Sorry, this tournament has reached its limit on the number of players that "
                                       "can be invited.";
                            default: return std::nullopt;
                        }
                    }();
                    if (!popup) {
                        // Set before ThrowIfError, because an error is present here and nothing
                        // after that call runs. The throw is also what makes the dereference of
                        // `popup` further down valid.
                        status->SetText("Error!");
                        reply.ThrowIfError();
                    }
                    status->SetText("");
                    AlertVM::DoPopup(screen.Stack(), std::string(*popup), 20);
                    return;
                }
                status->SetText("Invited");
                // Mirrors the new invitation in the shared tournament without fetching it again. A
                // friend invited from the friends list therefore reads "(already invited)" if the
                // search finds them afterwards.
                TournamentPlayer record;
                record.PlayerID = id;
                record.Player = player;
                record.State = TournamentPlayerState::Invited;
                record.InvitedBy = SignIn::PlayerIDOrNull();
                record.TeamID = PlayerInvite::NoTeam;
                record.TournamentID = tourn->ID;
                // Replaces any record that has appeared for this player since the row was built,
                // where a plain insert would keep the older one.
                tourn->Players.insert_or_assign(id, std::move(record));
            }));
    });
}

}  // namespace

// Chat.

namespace {

// The chats now open, held as handles that don't keep a scene alive. Every call first drops the
// handles of destroyed scenes, so closing a chat needs no step of its own. Since a call may erase
// entries, it must not be made from inside a loop over the returned list.
std::vector<Handle<TournamentChatScene>>& OpenChats() {
    static std::vector<Handle<TournamentChatScene>> open;
    std::erase_if(open, [](const auto& scene) { return !scene; });
    return open;
}

}  // namespace

TournamentChatScene::TournamentChatScene(StackRef stack, Tournament tourn)
    : Screen(stack, "Tournament Chat"), _tourn(std::move(tourn)) {}

// Defined here, where SocketSubscription is a complete type, as the std::unique_ptr in _following
// needs for its destruction. The subscription ends up destroyed together with the scene.
TournamentChatScene::~TournamentChatScene() = default;

// Refreshes quietly every open chat of this tournament and tells whether there was one, so the
// caller knows if the news reached a screen. It doesn't stop at the first match, since the same
// chat can be open more than once.
bool TournamentChatScene::RefreshOpen(int tournamentID) {
    bool any = false;
    for (const auto& scene : OpenChats()) {
        if (scene->_tourn.ID == tournamentID) {
            scene->Refresh(true);
            any = true;
        }
    }
    return any;
}

void TournamentChatScene::Init(Tournament tourn, StackRef stack) {
    const auto me = SignIn::PlayerIDOrNull();
    const auto record = me ? tourn.Players.find(*me) : tourn.Players.end();
    // The highest message ID that the player's record says was read, or 0 when nobody is signed in
    // or the player has no record. It is the starting point of the request, so only newer lines
    // are asked for.
    const std::int64_t seen = record != tourn.Players.end() ? record->second.HighestChatIDSeen : 0;
    // Read out before the call below, where `tourn` is moved into the handler. The order in which
    // arguments are evaluated isn't fixed, so reading tourn.ID there could find it already moved
    // from.
    const int id = tourn.ID;
    Message::GetTournamentChatAsync(
        SignIn::AuthOpt(), id, seen, kChatFirstPage,
        WaitDialogVM::During(stack, "Getting chat...", "GetTournamentChat",
                             [stack, tourn = std::move(tourn), seen](Reply<std::optional<std::vector<GameMessage>>> r) {
                                 // A deleted tournament is an expected answer, so it gets a popup
                                 // and no chat screen; other errors are left to Require.
                                 if (r.Is(ErrorTypes::TournamentKeyNotFound)) {
                                     AlertVM::DoPopup(stack, "This tournamnet has been deleted", 20);
                                     return;
                                 }
                                 const std::vector<GameMessage> messages = r.Require();
                                 TournamentChatScene* scene = PushScreen<TournamentChatScene>(stack, tourn);
                                 if (!scene) {
                                     return;
                                 }
                                 // What others write comes in while the chat is open.
                                 scene->_following = std::make_unique<SocketSubscription>(
                                     fmt::format("Tournament_{}", scene->_tourn.ID));
                                 // From here on RefreshOpen can find this chat. It is added only
                                 // after the screen has really been opened.
                                 OpenChats().emplace_back(*scene);
                                 for (std::size_t i = 0; i < messages.size() && i < kChatShown; ++i) {
                                     scene->AddMessage(messages[i], false);
                                 }
                                 // Decides whether the row for writing is shown, which Build
                                 // leaves open.
                                 scene->EndRefresh();
                                 // Older lines exist if the page came back full, or if some were
                                 // read before and so not asked for. With nothing read and 7
                                 // messages the button is hidden; with 340 read and 2 new messages
                                 // it is shown.
                                 scene->ShowOlderChatBtn->Owner().SetActive(
                                     messages.size() == static_cast<std::size_t>(kChatFirstPage) || seen > 0);
                                 // Lines read before are not shown again, but they are there.
                                 if (seen > 0) {
                                     // Visible only when no line was added, as AddMessage hides
                                     // this label.
                                     scene->NoMessagesLabel->SetText("No new messages since you last read the chat.");
                                 }
                                 scene->ScrollToBottom();
                             }));
}

void TournamentChatScene::Build() {
    FixedScreenPage(
        HeaderTools(IconButton(RefreshBtn, "refresh").Named("RefreshBtn")),
        Column(Scroll(SecondaryButton(ShowOlderChatBtn, "Show older messages").Small().Named("ShowOlderChatBtn"),
                      Caption({NoMessagesLabel, "No messages yet.  Say hello!"}).Centered().Named("NoMessagesLabel"),
                      Column().As(ChatContainer).Gap(Theme::kItemGap).Named("ChatContainer"))
                   .As(MessageScroller)
                   .GrowHeight(),
               ChatSendRow(
                   SendChatMessage, SendChatBtn, "Message", [this] { SendChatClicked(); }, [this] { EnterPressed(); })
                   .As(SendRow))
            .Gap(Theme::kItemGap)
            .GrowHeight());
    SetPageWidth(Theme::kWideDialogWidth);
    // The field itself stops at 1000 characters, so SendChatClicked makes no check of the length.
    SendChatMessage->SetCharacterLimit(1000);
    SendChatMessage->Owner().SetName("SendChatMessage");
    SendChatBtn->Owner().SetName("SendChatBtn");
    RefreshBtn->Clicked.Add(*this, [this] { RefreshClicked(); });
    ShowOlderChatBtn->Clicked.Add(*this, [this] { ShowOlderChatClicked(); });
}

// Every line of the chat has to be added through here, because HighestSeen and LowestSeen are what
// the refresh, send and older-message handlers use to leave out lines already on screen.
void TournamentChatScene::AddMessage(const GameMessage& message, bool addToTop) {
    HighestSeen = std::max(HighestSeen, message.ID);
    LowestSeen = std::min(LowestSeen, message.ID);
    Object& row = CreateView<ChatMessage>(ChatContainer.Get(), Stack(), message, nullptr, &_tourn, nullptr,
                                          Theme::kText, ChatMessage::HasAmpleSpace())
                      .Owner();
    // New rows land at the bottom by default. Older ones are moved to the top, which is why
    // ShowOlderChatClicked adds them newest first.
    if (addToTop) {
        row.SetAsFirstSibling();
    }
    NoMessagesLabel->Owner().SetActive(false);
}

void TournamentChatScene::EndRefresh() {
    const auto me = SignIn::PlayerIDOrNull();
    // Only someone with a record in the tournament, in whatever state, gets the row for writing.
    // Others can read the chat but see no field.
    SendRow->SetActive(me && _tourn.Players.contains(*me));
}

std::int64_t TournamentChatScene::Known() const {
    const auto me = SignIn::PlayerIDOrNull();
    const auto record = me ? _tourn.Players.find(*me) : _tourn.Players.end();
    return record != _tourn.Players.end() ? std::max(HighestSeen, record->second.HighestChatIDSeen) : HighestSeen;
}

void TournamentChatScene::ScrollToBottom() {
    TimerVM::Delay("TournamentChatScene", 1, Bind([this] {
                       // The scroll happens later, from a timer, so the scroller is checked again
                       // at that point.
                       if (MessageScroller) {
                           MessageScroller->ScrollToBottom();
                       }
                   }));
}

void TournamentChatScene::RefreshClicked() {
    Refresh(false);
}

// Fetches everything after Known() and adds it below. The quiet form shows no wait dialog, so
// lines that arrive by themselves don't interrupt someone typing; the button's form does show one.
void TournamentChatScene::Refresh(bool quietly) {
    auto shown = Bind([this](Reply<std::optional<std::vector<GameMessage>>> reply) {
        const auto& messages = reply.Require();
        // A refresh that crossed another one adds nothing twice.
        const std::int64_t highest = HighestSeen;
        for (const GameMessage& message : messages) {
            // Compared with the value from before the loop, as AddMessage raises HighestSeen on
            // the way. With 50 on screen and a reply of 53 then 52, comparing with the live value
            // would lose 52.
            if (message.ID > highest) {
                AddMessage(message, false);
            }
        }
        ScrollToBottom();
    });
    if (quietly) {
        // Only one of the two branches runs, so `shown` is moved from just once.
        Message::GetTournamentChatAsync(SignIn::AuthOpt(), _tourn.ID, Known(), kAllChat, std::move(shown));
    } else {
        Message::GetTournamentChatAsync(
            SignIn::AuthOpt(), _tourn.ID, Known(), kAllChat,
            WaitDialogVM::During(Stack(), "Refreshing...", "GetTournamentChat", std::move(shown)));
    }
}

// Returns true when a message went out to be sent, not when it has arrived. EnterPressed uses this
// to decide whether to put the focus back in the field.
bool TournamentChatScene::SendChatClicked() {
    const std::string text = Trim(SendChatMessage->Text());
    // The text is trimmed first, so a message of nothing but spaces is not sent, and the field
    // keeps what it holds.
    if (text.empty()) {
        return false;
    }
    // Sends Known() along with the text, and the reply is a list of messages that is merged just
    // as in Refresh. Whatever in it is newer than the screen is added in one go, without a second
    // request.
    Message::SendTournamentChatAsync(
        SignIn::AuthOpt(), _tourn.ID, text, Known(),
        WaitDialogVM::During(Stack(), "Sending message...", "SendTournamentChat",
                             Bind([this](Reply<std::optional<std::vector<GameMessage>>> reply) {
                                 const auto& messages = reply.Require();
                                 const std::int64_t highest = HighestSeen;
                                 for (const GameMessage& message : messages) {
                                     if (message.ID > highest) {
                                         AddMessage(message, false);
                                     }
                                 }
                                 // Reached only once the reply has been accepted, so the text
                                 // isn't cleared at the moment of sending.
                                 SendChatMessage->SetText("");
                                 ScrollToBottom();
                             })));
    return true;
}

// With Shift held nothing is sent, because the test stops before SendChatClicked is called. Empty
// text doesn't move the focus either.
void TournamentChatScene::EnterPressed() {
    // The next line can be typed at once.
    if (!Utility::ShiftDown() && SendChatClicked()) {
        Input().Focus().MoveTo(SendChatMessage.Get(), FocusReason::Code);
    }
}

void TournamentChatScene::ShowOlderChatClicked() {
    // Asks from ID 0, so lines read in earlier visits, which Init skipped, come back too. Those
    // already on screen are left out below.
    Message::GetTournamentChatAsync(
        SignIn::AuthOpt(), _tourn.ID, std::int64_t{0}, kOlderChat,
        WaitDialogVM::During(Stack(), "Getting chat...", "GetTournamentChat",
                             Bind([this](Reply<std::optional<std::vector<GameMessage>>> reply) {
                                 const auto& messages = reply.Require();
                                 const std::int64_t lowest = LowestSeen;
                                 for (auto m = messages.rbegin(); m != messages.rend(); ++m) {
                                     if (m->ID < lowest) {
                                         AddMessage(*m, true);
                                     }
                                 }
                                 // The request reached back to the start of the chat, so there is
                                 // nothing further for the button to fetch.
                                 ShowOlderChatBtn->Owner().SetActive(false);
                             })));
}

// Settings.

TournamentSettingsScene::TournamentSettingsScene(StackRef stack, Tournament tourn,
                                                 std::shared_ptr<const MapDetails> map, Dictionary<ModIDType, Mod> mods)
    : Screen(stack, "Tournament Settings"), _tourn(std::move(tourn)), _map(std::move(map)), _mods(std::move(mods)) {}

// Defined here, where FullSettingsContents is a complete type, as destroying the std::unique_ptr
// in _content requires.
TournamentSettingsScene::~TournamentSettingsScene() = default;

// Waits for the map, then for the mods, and opens the screen only when it has both, since Build
// dereferences _map and reads _mods straight away. The tournament is captured by value, as the
// caller's reference may be gone when the downloads finish.
void TournamentSettingsScene::Init(const Tournament& tourn, StackRef stack) {
    MapDetailsCacheManager::TryGetMapWaiting(
        stack, "Downloading map...", tourn.Settings->MapID,
        [stack, tourn](std::shared_ptr<const MapDetails> map) {
            GetMods(
                tourn,
                [stack, tourn, map](Dictionary<ModIDType, Mod> mods) {
                    PushScreen<TournamentSettingsScene>(stack, tourn, map, std::move(mods));
                },
                stack);
        },
        MapDetailsCacheManager::Raise);
}

// Gives `cont` the tournament's mods by ID. Without mods it calls `cont` at once, before
// returning; otherwise it does so later, from the reply. Callers must be ready for both.
void TournamentSettingsScene::GetMods(const Tournament& tourn, std::function<void(Dictionary<ModIDType, Mod>)> cont,
                                      StackRef stack) {
    if (tourn.Settings->Mods.empty()) {
        return cont({});
    }
    std::vector<ModIDType> ids;
    for (const ModIDType id : Keys(tourn.Settings->Mods)) {
        ids.push_back(id);
    }
    Message::GetModsByIDAsync(SignIn::AuthOpt(), ids,
                              WaitDialogVM::During(stack, "Getting mods...", "GetModsByID",
                                                   [cont](Reply<std::optional<std::vector<Mod>>> reply) {
                                                       Dictionary<ModIDType, Mod> mods;
                                                       for (Mod& mod : reply.Require()) {
                                                           // Copied out before the mod is moved, so the key
                                                           // doesn't refer into the object being given away.
                                                           const ModIDType id = mod.ID;
                                                           mods.emplace(id, std::move(mod));
                                                       }
                                                       cont(std::move(mods));
                                                   }));
}

void TournamentSettingsScene::Build() {
    ObjectRef inner;
    ScreenPage(Column(Column().As(Contents).Named("Contents")).As(inner).Named("Inner"));
    SetPageWidth(Theme::kWideDialogWidth);
    // The contents are given the address of _mods and are built from the map and tournament held
    // by this scene, so those members should not be replaced while _content is in use.
    _content = std::make_unique<FullSettingsContents>(
        Stack(), GenericContainer(), SettingsPanelData::CreateTournament(_tourn, *_map, &_mods),
        ScriptedModSettings(Stack(), GenericContainer(), _tourn.Settings->Mods, ModScriptOutsideGame));
    // The page may not have been laid out yet, in which case its width is 0 and the dialog's
    // standard width stands in. The handler below corrects the columns when the real width is
    // known.
    _content->Init(*Contents,
                   inner->RectTransform().Width() > 0 ? inner->RectTransform().Width() : Theme::kWideDialogWidth);
    // The columns follow the width, as the window turns or is resized.
    inner->Add<SizeChangedTrigger>().SizeChanged = [this, inner] {
        // A size change can arrive when the contents or the inner column are no longer there, so
        // both are checked each time.
        if (_content && inner) {
            _content->RefreshLayout(inner->RectTransform().Width(), "SizeChangedTrigger");
        }
    };
}

}  // namespace quorvel
