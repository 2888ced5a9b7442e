#include "shared/viewmodels/lobby/lobby_vm.hpp"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/game_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/color_distance.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/lobby_records.hpp"
#include "shared/protocol/players/invited_address.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/lobby/lobby_players.hpp"
#include "shared/viewmodels/lobby/special_colors.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr GameIDType kGame{12'000'000};

struct Lobby : testing::Test, FakeClient {
    GameZk Game = GameBuilder().Player(7).Player(8).State(GameState::WaitingForPlayers);
    GameSettings Settings;
    std::shared_ptr<GameLinks> Links = std::make_shared<GameLinks>(kGame);
    LobbyVM VM;

    std::vector<LobbyVM::Header> Headers;
    std::vector<LobbyVM::Table> Tables;
    int Closed = 0;
    int Transitions = 0;
    std::vector<std::vector<GameColor>> ColorChoices;
    std::function<void(GameColor)> ChooseColor;
    std::vector<std::vector<TeamIDType>> TeamChoices;
    std::vector<std::pair<std::string, int>> LackOfCoins;

    Lobby() {
        Player& me = SignInAs(7);
        me.DefaultColor = GameColor::FromIndex(5);
        Game.ID = kGame;
        Settings.Name = "Duel";
        Settings.StartedBy = PlayerIDType(8);
        const Stopwatch sent;
        ServerTimeVM::GotServerTime(TimeZk::UtcNow(), sent);
    }
    ~Lobby() override { EXPECT_THAT(Waits, IsEmpty()); }

    GamePlayer& Seat(int id) { return Game.Players.at(PlayerIDType(id)); }
    void AddOpenSeat(int team, std::optional<int> slot = std::nullopt) {
        Game.OpenSeats.push_back({.OpenSeatID = static_cast<int>(Game.OpenSeats.size()) + 1,
                                  .Team = TeamIDType(team),
                                  .Slot = slot ? std::optional(SlotType(*slot)) : std::nullopt});
    }

    void Open(bool autoJoin = false) {
        Settings.MapID = Game.LinkedMap().ID;
        Links->Settings = std::make_shared<GameSettings>(Settings);
        Links->Map = Game.SharedMap();
        Links->UpdateGameReference(Game);
        VM.Init(Stack, Links,
                {
                    .InitLobby = [this](const LobbyVM::Header& h) { Headers.push_back(h); },
                    .Refresh = [this](const LobbyVM::Table& t) { Tables.push_back(t); },
                    .GoBackToMyGames = [this] { ++Closed; },
                    .TransitionToLive = [this] { ++Transitions; },
                    .PromptForColor =
                        [this](std::vector<GameColor> colors, const std::string&, std::function<void(GameColor)> cont) {
                            ColorChoices.push_back(std::move(colors));
                            ChooseColor = std::move(cont);
                        },
                    .PromptForTeamOpt = [this](std::vector<TeamIDType> teams,
                                               std::function<void(TeamIDType)>) { TeamChoices.push_back(teams); },
                    .RedirectToMultiplayerGame = [](GameIDType) {},
                    .LaunchLackOfCoinsMessage = [this](const std::string& m,
                                                       int missing) { LackOfCoins.emplace_back(m, missing); },
                },
                autoJoin);
    }

    void AnswerRefresh(const GameZk& game) {
        Server.Take(Message::GameRefreshAsync).Answer(GameDetailsAndChat{.GameDetails = game});
    }
};

TEST_F(Lobby, TabulatesTeamsInOrderWithTheTeamlessFirst) {
    Seat(7).Team = TeamIDType(2);
    Seat(8).Team = TeamIDType(0);
    AddOpenSeat(1);
    AddOpenSeat(-1);
    Open();
    ASSERT_EQ(Tables.size(), 1u);
    std::vector<int> teams;
    for (const LobbyVMTeam& team : Tables[0].Teams) {
        teams.push_back(team.TeamID.GetValue());
    }
    EXPECT_THAT(teams, ElementsAre(-1, 0, 1, 2));
    EXPECT_EQ(Tables[0].IntroText,
              "Welcome to the game lobby.  Here you can choose to join or decline this game.  Once all open seats are "
              "filled, the game will start.");
    EXPECT_EQ(Tables[0].PersonalStateText, "You have joined this game.  Waiting for other players...");
    ASSERT_EQ(Headers.size(), 1u);
    EXPECT_EQ(Headers[0].DeleteGame, ButtonStateVM::Disabled) << "Only the host may delete it";
}

TEST_F(Lobby, TakesTheHostThroughJoiningWhenTheirSeatIsPending) {
    Settings.StartedBy = PlayerIDType(7);
    Seat(7).State = GamePlayerState::Invited;
    Open();
    EXPECT_EQ(Headers[0].StartGame, ButtonStateVM::Visible);
    const auto accept = Server.Take(Message::AcceptGameAsync);
    EXPECT_EQ(std::get<2>(accept.Arguments), GameColor::FromIndex(5));
    accept.Answer(false);
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::GameRefresh)) << "The lobby shows the joined seat";
    AnswerRefresh(Game);
}

// News from the server and the timer refresh the lobby behind the player's back: no wait covers it and takes the keys
// typed into its chat. Only a refresh that the player asked for shows one.
TEST_F(Lobby, OnlyARefreshThePlayerAskedForShowsTheWait) {
    Open();
    for (const RefreshSource source :
         {RefreshSource::SocketUpdate, RefreshSource::PushNotification, RefreshSource::AutomaticTimer}) {
        VM.Refresh(source, true, false);
        EXPECT_THAT(Waits, IsEmpty()) << static_cast<int>(source);
        AnswerRefresh(Game);
    }
    VM.Refresh(RefreshSource::UserClick, true, false);
    EXPECT_THAT(Waits, ElementsAre("Refreshing..."));
    AnswerRefresh(Game);
}

TEST_F(Lobby, HandsOverToTheLiveGameOnceItHasBegun) {
    Open();
    VM.Refresh(RefreshSource::UserClick, true, true);
    EXPECT_THAT(Waits, ElementsAre("Refreshing..."));
    GameZk started = Game;
    started.State = GameState::Playing;
    AnswerRefresh(started);
    EXPECT_EQ(Transitions, 1);
    VM.Refresh(RefreshSource::AutomaticTimer, true, true);
    AnswerRefresh(started);
    EXPECT_EQ(Transitions, 1);
}

TEST_F(Lobby, DropsRepliesThatArriveAfterItClosed) {
    Open();
    VM.Refresh(RefreshSource::AutomaticTimer, true, true);
    VM.Dispose();
    EXPECT_NO_THROW(AnswerRefresh(Game));
    EXPECT_EQ(Tables.size(), 1u);
}

TEST_F(Lobby, ClosesWhenTheGameIsGone) {
    Open();
    VM.Refresh(RefreshSource::UserClick, true, true);
    Server.Take(Message::GameRefreshAsync).Fail(ErrorTypes::ServerGameKeyNotFound);
    EXPECT_THAT(Popups, ElementsAre("This game has been deleted."));
    EXPECT_EQ(Closed, 1);
}

TEST_F(Lobby, ADeclineThatNoLongerAppliesIsQuiet) {
    Seat(7).State = GamePlayerState::Invited;
    Open();
    VM.UserClickedDeclineBtn();
    Server.Take(Message::DeclineGameAsync).Fail(ErrorTypes::NotInGame);
    EXPECT_THAT(Popups, IsEmpty());
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(Lobby, StartsEarlyOnlyWithEnoughPlayers) {
    Settings.StartedBy = PlayerIDType(7);
    Settings.AtStartDivideIntoTeamsOf = 2;
    Game = GameBuilder().Player(7).Player(8).Player(9).Player(10).State(GameState::WaitingForPlayers);
    Game.ID = kGame;
    Seat(10).State = GamePlayerState::Invited;
    Open();
    VM.UserClickedStartGame();
    EXPECT_THAT(Popups, ElementsAre("The game needs at least 4 players to start"));
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(Lobby, StartsAGameOfInviteCodesWithoutAsking) {
    Settings.StartedBy = PlayerIDType(7);
    Settings.GameInviteCode = "abc";
    Open();
    EXPECT_EQ(Headers[0].AddRemovePlayers, ButtonStateVM::Hidden);
    VM.UserClickedStartGame();
    EXPECT_THAT(Prompts, IsEmpty());
    Server.Take(Message::StartGameAsync).Answer(false);
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("Open seats have been added to make the teams even.")));
    AnswerRefresh(Game);
}

TEST_F(Lobby, OffersTheTeamsThatHaveOpenSeats) {
    SignInAs(9).DefaultColor = GameColor::FromIndex(6);
    AddOpenSeat(3);
    AddOpenSeat(1);
    AddOpenSeat(3);
    Open();
    EXPECT_TRUE(Tables[0].JoinEnabled);
    VM.UserClickedJoinBtn();
    EXPECT_THAT(TeamChoices, ElementsAre(ElementsAre(TeamIDType(1), TeamIDType(3))));
}

TEST_F(Lobby, PicksAnotherColourWhenTheServerSaysItIsTaken) {
    SignInAs(9).DefaultColor = GameColor::FromIndex(6);
    AddOpenSeat(-1, 2);
    Open();
    VM.UserClickedJoinBtn();
    EXPECT_THAT(Waits, ElementsAre("Joining game..."));
    const auto first = Server.Take(Message::AcceptOpenSeatAsync);
    EXPECT_EQ(std::get<2>(first.Arguments), GameColor::FromIndex(6));
    EXPECT_EQ(std::get<4>(first.Arguments), SlotType(2));
    first.Fail(ErrorTypes::ColorInUse);
    ASSERT_EQ(ColorChoices.size(), 1u);
    EXPECT_THAT(ColorChoices[0], testing::Not(testing::Contains(GameColor::FromIndex(6))));
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::GameRefresh));
    AnswerRefresh(Game);
    ChooseColor(ColorChoices[0].front());
    const auto second = Server.Take(Message::AcceptOpenSeatAsync);
    EXPECT_EQ(std::get<2>(second.Arguments), ColorChoices[0].front());
    second.Answer(AcceptOpenSeatReturn{});
    AnswerRefresh(Game);
}

// A player whose own colour looks like one on the map already (two greens, dark and light blue) joins without it,
// and the server gives one that stands apart.
TEST_F(Lobby, JoinsWithoutTheirColourWhereItLooksLikeOneTakenForTheServerToGiveOneApart) {
    const auto colors = GameColor::AllColors();
    std::optional<std::pair<GameColor, GameColor>> alike;
    for (std::size_t i = 0; i < colors.size() && !alike; ++i) {
        for (std::size_t j = i + 1; j < colors.size() && !alike; ++j) {
            if (colors[i].Index != colors[j].Index && ColorDifference(colors[i], colors[j]) < kColorsLookAlike) {
                alike = std::pair(colors[i], colors[j]);
            }
        }
    }
    ASSERT_TRUE(alike.has_value());
    Player& me = SignInAs(9);
    me.DefaultColor = alike->second;
    Seat(8).Color = alike->first;
    AddOpenSeat(-1);
    Open();
    VM.UserClickedJoinBtn();
    const auto join = Server.Take(Message::AcceptOpenSeatAsync);
    EXPECT_EQ(std::get<2>(join.Arguments), std::nullopt);
    EXPECT_THAT(ColorChoices, IsEmpty()) << "nothing to pick: the server chooses";
    join.Answer(AcceptOpenSeatReturn{});
    AnswerRefresh(Game);
}

// An invited player whose colours are both taken picks one, which becomes their own colour only when they have none;
// one whose colour the host locked in joins in it without being asked and without naming a colour.
TEST_F(Lobby, AnInvitedPlayerWhoseColoursAreTakenPicksOneUnlessTheHostLockedItIn) {
    Seat(7).State = GamePlayerState::Invited;
    Player& me = SignIn::CurrentPlayer();
    me.DefaultColor = Seat(8).Color;
    me.AlternateColor = Seat(7).Color;
    Open();
    const auto pickAndJoin = [&](GameColor picked) {
        VM.UserClickedJoinBtn();
        ASSERT_FALSE(ColorChoices.empty());
        EXPECT_THAT(ColorChoices.back(), testing::Not(testing::Contains(*Seat(8).Color)));
        ChooseColor(picked);
        const auto accept = Server.Take(Message::AcceptGameAsync);
        EXPECT_EQ(std::get<2>(accept.Arguments), picked);
        accept.Answer(false);
        AnswerRefresh(Game);
    };
    pickAndJoin(GameColor::FromIndex(9));
    EXPECT_THAT(Server.Pending(), IsEmpty()) << "they keep the colour of their own that they have";

    me.DefaultColor.reset();
    pickAndJoin(GameColor::FromIndex(10));
    const auto remembered = Server.Take(Message::ChangeDefaultColorAsync);
    EXPECT_EQ(std::get<1>(remembered.Arguments), GameColor::FromIndex(10));
    EXPECT_EQ(std::get<2>(remembered.Arguments), std::nullopt);
    remembered.Answer();
    EXPECT_EQ(me.DefaultColor, GameColor::FromIndex(10));

    me.DefaultColor = Seat(8).Color;
    Seat(7).ColorLockedIn = true;
    Links->UpdateGameReference(Game);
    const std::size_t asked = ColorChoices.size();
    VM.UserClickedJoinBtn();
    EXPECT_EQ(ColorChoices.size(), asked);
    const auto locked = Server.Take(Message::AcceptGameAsync);
    EXPECT_EQ(std::get<2>(locked.Arguments), std::nullopt);
    locked.Answer(false);
    AnswerRefresh(Game);
}

// A game opened by an invite code has no open seats: the player takes one without a team, and none at all is left of
// a public game whose last seat went while the player looked.
TEST_F(Lobby, AGameOfInviteCodesIsJoinedWithoutATeamAndAGameWithoutSeatsNotAtAll) {
    SignInAs(9).DefaultColor = GameColor::FromIndex(6);
    Settings.GameInviteCode = "abc";
    Open();
    VM.UserClickedJoinBtn();
    const auto seat = Server.Take(Message::AcceptOpenSeatAsync);
    EXPECT_EQ(std::get<3>(seat.Arguments), NoTeam);
    EXPECT_EQ(std::get<4>(seat.Arguments), std::nullopt) << "no slots outside a custom scenario";
    seat.Answer(AcceptOpenSeatReturn{});
    AnswerRefresh(Game);

    Settings.GameInviteCode.reset();
    Links->Settings = std::make_shared<GameSettings>(Settings);
    VM.UserClickedJoinBtn();
    EXPECT_THAT(Popups, ElementsAre("Oops! Sorry, the last open seat was just taken by someone else."));
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(Lobby, OffersTheSpecialColoursThePlayerUnlockedThatNoOneInTheGameHolds) {
    Player& me = SignInAs(9);
    me.DefaultColor = GameColor::FromIndex(6);
    me.Flags.Enable(PlayerFlags::CanUseColorSmokyBlack);
    me.Flags.Enable(PlayerFlags::CanUseColorSendrak);
    Seat(8).Color = GameColor::FromIndex(55);
    AddOpenSeat(-1);
    Open();
    VM.UserClickedJoinBtn();
    Server.Take(Message::AcceptOpenSeatAsync).Fail(ErrorTypes::ColorInUse);
    AnswerRefresh(Game);
    ASSERT_EQ(ColorChoices.size(), 1u);
    const std::vector<GameColor>& offered = ColorChoices[0];
    EXPECT_THAT(offered, testing::Contains(GameColor::FromIndex(49)));
    EXPECT_THAT(offered, testing::Not(testing::Contains(GameColor::FromIndex(55)))) << "another player holds it";
    EXPECT_THAT(offered, testing::Not(testing::Contains(GameColor::FromIndex(25)))) << "not unlocked";
    EXPECT_EQ(std::ranges::count(offered, GameColor::FromIndex(49)), 1);
}

TEST(SpecialColors, EachIsUnlockedByItsOwnFlagAndOrdinaryColoursByNone) {
    EXPECT_EQ(SpecialColors::UnlockingFlag(GameColor::FromIndex(25)), PlayerFlags::CanUseColorTyrianPurple);
    EXPECT_EQ(SpecialColors::UnlockingFlag(GameColor::FromIndex(36)), PlayerFlags::CanUseColorPinkLace);
    EXPECT_EQ(SpecialColors::UnlockingFlag(GameColor::FromIndex(59)), PlayerFlags::CanUseColorArcherGreen);
    for (const int ordinary : {0, 23, 24, 26, 48, 60, 409}) {
        EXPECT_EQ(SpecialColors::UnlockingFlag(GameColor::FromIndex(ordinary)), std::nullopt) << ordinary;
    }
    EXPECT_THAT(SpecialColors::UnlockedBy(nullptr), IsEmpty());
}

TEST_F(Lobby, ChecksTheCoinsOfAGameWithAnEntryFee) {
    SignInAs(9).DefaultColor = GameColor::FromIndex(6);
    Settings.CoinEntryFee = 50;
    AddOpenSeat(-1);
    Open();
    VM.UserClickedJoinBtn();
    Server.Take(Message::GetCoinsAvailableAsync).Answer(30);
    ASSERT_EQ(LackOfCoins.size(), 1u);
    EXPECT_EQ(LackOfCoins[0].second, 20);
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(Lobby, OffersForceJoinInLadderGamesOnceFiveMinutesHavePassed) {
    Settings.LadderID = LadderIDType(3);
    Settings.DirectBootTime = TimeSpan::FromMinutes(2);
    Settings.Created = DateTime(TimeSpan::FromDays(500).Ticks());
    Seat(8).State = GamePlayerState::Invited;
    Game.ServerTime = Settings.Created + TimeSpan::FromMinutes(4);
    Open();
    EXPECT_FALSE(LobbyPlayerVM(Seat(8), VM).CanForceJoin);
    GameZk later = Links->GameDetails();
    later.ServerTime = Settings.Created + TimeSpan::FromMinutes(5);
    Links->UpdateGameReference(later);
    EXPECT_TRUE(LobbyPlayerVM(Links->GameDetails().Players.at(PlayerIDType(8)), VM).CanForceJoin);
    EXPECT_FALSE(LobbyPlayerVM(Links->GameDetails().Players.at(PlayerIDType(7)), VM).CanForceJoin) << "Not oneself";
}

TEST_F(Lobby, TheHostMayChangePlayersButNotDropThoseWhoAccepted) {
    Settings.StartedBy = PlayerIDType(7);
    Seat(8).Color.reset();
    Open();
    ManagePlayersVM::Bubbles shown;
    ManagePlayersVM manage(
        Stack, [&](ManagePlayersVM::Bubbles b) { shown = std::move(b); }, Action(),
        [&] {
            std::vector<PlayerInvite> list;
            for (const auto& [bubble, team] : shown) {
                list.push_back(bubble.MakeInvite(team));
            }
            return list;
        });
    ManagePlayersVM::ClearInviteListCache();
    LobbyManagePlayersVM change(
        Stack, Links, manage, [] {}, [] {});
    Server.Take(Message::GetFriendsAsync).Answer(GetFriendsReturn{.ServerTime = TimeZk::UtcNow()});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].first.Color, 255) << "A player without a colour";
    shown.pop_back();
    int changed = 0;
    change.Submit([&] { ++changed; });
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("You cannot remove a player who has accepted the game.")));
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

// A seat that waits for its address to sign up: the host, who typed the address, is shown it and keeps it in the
// list sent back; to others it has no name but what it is. It is never nudged, and its invitation is mailed again only
// where the server sends mail.
TEST_F(Lobby, ASeatThatWaitsForItsAddressToSignUpIsNamedAndMailedAgainOnlyWhereTheServerSendsMail) {
    Settings.StartedBy = PlayerIDType(7);
    Game.ServerTime = DateTime(TimeSpan::FromDays(500).Ticks());
    Settings.Created = Game.ServerTime - TimeSpan::FromDays(2);
    const PlayerIDType waiting(InvitedAddress::UpperBound);
    GamePlayer& seat =
        Game.AddPlayer(GamePlayer::Create(0, waiting, Game, NoTeam, false, false, std::optional(SlotType(1))));
    Open();
    const auto profile = [&](const std::string& name) {
        GameZk game = Game;
        Links->UpdateGameReference(game, std::vector<GamePlayerPlayer>{{.PlayerID = waiting, .DisplayName = name}});
        return LobbyPlayerVM(Links->GameDetails().Players.at(waiting), VM);
    };
    for (const auto& [sent, shown] : {std::pair{std::string("dan@example.org"), std::string("dan@example.org")},
                                      std::pair{std::string(), std::string("Invited by e-mail")}}) {
        const LobbyPlayerVM row = profile(sent);
        EXPECT_EQ(row.PlayerName, shown);
        EXPECT_EQ(row.NudgeButtonLabel, std::nullopt) << shown;
        EXPECT_EQ(row.SlotText, "Slot B");
    }
    Deployment().ServerSendsMail = true;
    {
        const auto restore = std::shared_ptr<void>(nullptr, [](void*) { Deployment().ServerSendsMail = false; });
        EXPECT_EQ(profile("dan@example.org").NudgeButtonLabel, "Re-send invite e-mail");
        GameZk game = Game;
        Links->UpdateGameReference(
            game, std::vector<GamePlayerPlayer>{
                      {.PlayerID = waiting, .LastNudge = Game.ServerTime, .DisplayName = "dan@example.org"}});
        EXPECT_EQ(LobbyPlayerVM(Links->GameDetails().Players.at(waiting), VM).NudgeButtonLabel, std::nullopt)
            << "mailed within the day";
    }
    EXPECT_EQ(seat.State, GamePlayerState::Invited);

    profile("dan@example.org");
    ManagePlayersVM::Bubbles shown;
    ManagePlayersVM manage(
        Stack, [&](ManagePlayersVM::Bubbles b) { shown = std::move(b); }, Action(),
        [] { return std::vector<PlayerInvite>(); });
    ManagePlayersVM::ClearInviteListCache();
    LobbyManagePlayersVM change(
        Stack, Links, manage, [] {}, [] {});
    Server.Take(Message::GetFriendsAsync).Answer(GetFriendsReturn{.ServerTime = TimeZk::UtcNow()});
    std::vector<std::string> invites;
    for (const auto& [bubble, team] : shown) {
        invites.push_back(bubble.MakeInvite(team).InviteString);
    }
    EXPECT_THAT(invites, testing::Contains("dan@example.org"));
}

}  // namespace
}  // namespace quorvel::test
