#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/messages/friend_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/invite_screen_vm.hpp"
#include "shared/viewmodels/players/manage_players_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr MapIDType kMap{52};

PlayerInvite Invite(std::string who, int team = NoTeam.GetValue(), std::optional<int> slot = std::nullopt) {
    return {.InviteString = std::move(who),
            .Team = TeamIDType(team),
            .Slot = slot ? std::optional(SlotType(*slot)) : std::nullopt};
}

TEST(Bubbles, TurnIntoTheInvitesOfTheFinalList) {
    PlayerBubbleVM ai = PlayerBubbleVM::CreateAI(nullptr);
    int redrawn = 0;
    ai.SetSlot(SlotType(2));
    ai.Init([&] { ++redrawn; });
    EXPECT_EQ(redrawn, 1);
    EXPECT_EQ(ai.MakeInvite(TeamIDType(1)), Invite(PlayerInvite::AIPlayer, 1, 2));
    EXPECT_EQ(ai.Color, 0x4EFFFF);
    EXPECT_TRUE(ai.IsItalics);
}

TEST(Bubbles, ShowFriendsWithoutAColourInGreyAndTheRootAccountFirst) {
    PlayerInfo info;
    info.PlayerID = PlayerIDType(4569);
    info.Name = "Root";
    info.TimesPlayedWithYou = 3;
    const PlayerBubbleVM root = PlayerBubbleVM::CreateFriend(nullptr, info);
    EXPECT_EQ(root.Color, 0x666666);
    EXPECT_EQ(root.PlayerIDForSorting, -500);
    EXPECT_FALSE(root.IsOnline) << "Nobody is online while the server's time is unknown";
    EXPECT_THAT(*root.ToolTip, testing::StartsWith("Number of games played with you: 3\n"));
}

struct Players : testing::Test, FakeClient {
    MapDetails Map = CreateGridMap({.Territories = 12, .ID = kMap});
    CreateVM Create;
    ManagePlayersVM::Bubbles Shown;
    std::unique_ptr<ManagePlayersVM> Manage;
    std::unique_ptr<InviteScreenVM> Invites;

    Players() {
        Map.FamilyForClient = MapFamily{};
        Resources[fmt::format("Maps/{}.map", kMap)] = SerializeBinaryHelper(Map);
        SignInAs(7, "Ada");
    }
    ~Players() override { EXPECT_THAT(Waits, IsEmpty()); }

    void Open(CreateMode mode, std::vector<PlayerInvite> invites) {
        GameTemplate t;
        t.ID = TemplateIDType(90'001);
        t.MapID = kMap;
        t.InvitedPlayers = std::move(invites);
        Create.Init(Stack, mode, &t, false);
        Create.Settings().InvitedPlayers = t.InvitedPlayers;
        Advance();
        Manage = std::make_unique<ManagePlayersVM>(
            Stack, [this](ManagePlayersVM::Bubbles b) { Shown = std::move(b); }, Action(),
            [this] {
                std::vector<PlayerInvite> list;
                for (const auto& [bubble, team] : Shown) {
                    list.push_back(bubble.MakeInvite(team));
                }
                return list;
            });
        Invites = std::make_unique<InviteScreenVM>(&Create, Manage.get());
    }
    std::vector<std::string> ShownStrings() const {
        std::vector<std::string> strings;
        for (const auto& [bubble, team] : Shown) {
            strings.push_back(fmt::format("{}@{}", bubble.InviteString, team));
        }
        return strings;
    }
};

TEST_F(Players, ASinglePlayerGameShowsOnlyThePlayerAndTheAIs) {
    Open(CreateMode::CustomSinglePlayerGame,
         {Invite("friend@mail.example"), Invite(PlayerInvite::LocalNonSignedInPlayer), Invite("9"),
          Invite(PlayerInvite::AIPlayer)});
    Advance();
    EXPECT_THAT(ShownStrings(), ElementsAre("7@-1", std::string(PlayerInvite::AIPlayer) + "@-1"));
    EXPECT_TRUE(Invites->FinishedStartingUp());
}

TEST_F(Players, FetchesTheFriendsOnceAndLooksUpTheRest) {
    ManagePlayersVM::ClearInviteListCache();
    Open(CreateMode::MultiPlayer,
         {Invite("8"), Invite("9"), Invite("3"), Invite("new@mail.example"), Invite(PlayerInvite::OpenSeat)});
    PlayerInfo friendInfo;
    friendInfo.PlayerID = PlayerIDType(8);
    friendInfo.Name = "Bo";
    Server.Take(Message::GetFriendsAsync)
        .Answer(GetFriendsReturn{.Players = {friendInfo}, .ServerTime = TimeZk::UtcNow()});
    const auto search = Server.Take(Message::PlayerSearchByIDAsync);
    EXPECT_THAT(std::get<1>(search.Arguments), ElementsAre(PlayerIDType(9), PlayerIDType(3)))
        << "Players are looked up in the template's order";
    PlayerSearchResult nine;
    nine.PlayerID = PlayerIDType(9);
    nine.Name = "Cy";
    search.Answer(PlayerSearchReturn{.Results = {nine}});
    EXPECT_THAT(ShownStrings(),  // 3 is not a player the server knows
                ElementsAre("8@-1", "new@mail.example@-1", std::string(PlayerInvite::OpenSeat) + "@-1", "9@-1"));
    InviteScreenVM again(&Create, Manage.get());
    Advance();
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::PlayerSearchByID)) << "The friends were kept";
    Server.Take(Message::PlayerSearchByIDAsync).Answer(PlayerSearchReturn{});
}

TEST_F(Players, RefusesATemplateThatInvitesAPlayerTwice) {
    ManagePlayersVM::ClearInviteListCache();
    Open(CreateMode::MultiPlayer, {Invite("9"), Invite("9")});
    EXPECT_ANY_THROW(Server.Take(Message::GetFriendsAsync).Answer(GetFriendsReturn{}));
    EXPECT_TRUE(Shown.empty());
}

TEST_F(Players, KeepsTeamsFromZeroWithoutGaps) {
    ManagePlayersVM::ClearInviteListCache();
    Open(CreateMode::MultiPlayer,
         {Invite(PlayerInvite::AIPlayer, 0), Invite(PlayerInvite::AIPlayer, 1), Invite(PlayerInvite::OpenSeat, 4)});
    Create.Settings().NumberOfFixedTeams = 2;
    Server.Take(Message::GetFriendsAsync).Answer(GetFriendsReturn{});
    std::vector<int> teams;
    for (const auto& [bubble, team] : Shown) {
        teams.push_back(team.GetValue());
    }
    EXPECT_THAT(teams, ElementsAre(0, 1, 2));
    EXPECT_EQ(Create.Settings().NumberOfFixedTeams, 3);
}

TEST_F(Players, GivesEachSeatOfAScenarioItsOwnSlot) {
    ManagePlayersVM::ClearInviteListCache();
    Open(CreateMode::MultiPlayer, {Invite(PlayerInvite::AIPlayer, -1, 0), Invite(PlayerInvite::AIPlayer, -1, 0),
                                   Invite(PlayerInvite::AIPlayer, -1, 0)});
    GameTemplate& settings = Create.Settings();
    settings.DistributionModeID = DistributionMode::CustomScenario;
    settings.CustomScenario = CustomScenario();
    settings.CustomScenario->Populate(1, 0, 3);
    settings.CustomScenario->Populate(2, 1, 3);
    Server.Take(Message::GetFriendsAsync).Answer(GetFriendsReturn{});
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[0].first.Slot, SlotType(0));
    EXPECT_EQ(Shown[1].first.Slot, SlotType(1));
}

TEST_F(Players, ValidatesTheListBeforeItIsKept) {
    ManagePlayersVM::ClearInviteListCache();
    Open(CreateMode::MultiPlayer, {});
    Server.Take(Message::GetFriendsAsync).Answer(GetFriendsReturn{});
    Create.Settings().NumberOfFixedTeams = 2;
    Create.Settings().RankedGame = true;
    Shown = {{PlayerBubbleVM::CreateAI(Manage.get()), TeamIDType(0)},
             {PlayerBubbleVM::CreateAI(Manage.get()), TeamIDType(0)},
             {PlayerBubbleVM::CreateOpenSeat(Manage.get()), TeamIDType(1)}};
    int submitted = 0;
    Invites->Submit([&] { ++submitted; });
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_THAT(Prompts.front().Message, testing::StartsWith("Assuming all players accept, the teams will be uneven."));
    Choose("Cancel");
    EXPECT_EQ(submitted, 0);
    EXPECT_TRUE(Create.Settings().InvitedPlayers.empty());
    EXPECT_FALSE(Create.Settings().RankedGame) << "A game with AIs is never ranked";
    Invites->Submit([&] { ++submitted; });
    Choose("Yes - it's fine if the teams are uneven");
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(Create.Settings().InvitedPlayers.size(), 3u);
}

TEST_F(Players, SearchesByName) {
    std::vector<PlayerSearchResult> found;
    ManagePlayersVM::SearchPlayers(Stack, "   ", [&](const auto& results) { found = results; });
    EXPECT_THAT(Popups, ElementsAre("Please enter the player's name you wish to search for"));
    ManagePlayersVM::SearchPlayers(Stack, " Bo ", [&](const auto& results) { found = results; });
    const auto call = Server.Take(Message::PlayerSearchAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), "Bo");
    call.Answer(PlayerSearchReturn{.Results = {PlayerSearchResult{.Name = "Bo"}}});
    EXPECT_EQ(found.size(), 1u);
}

}  // namespace
}  // namespace quorvel::test
