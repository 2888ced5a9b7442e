#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/end_game_records.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/list_captions.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/games/lobby_records.hpp"
#include "shared/protocol/games/player_invite_queue.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using test::ExpectWire;
using test::Hex;
using testing::ElementsAre;

TEST(GameRecords, WireForms) {
    ExpectWire(CreateGameReturn{GameIDType(300)}, "2C010000 00");
    ExpectWire(AcceptOpenSeatReturn{true}, "01 00");
    ExpectWire(MyGamesFilters(), "04 0A000000 02");
    ExpectWire(MyTournamentsFilter{MyTournamentsFilterType::UnreadChat, 20, MyTournamentsSort::Name}, "#5 #20 #1");
    ExpectWire(GameMessage{.FromPlayerID = PlayerIDType(7), .ID = 5'000'000'000, .Message = "gg", .TurnNumber = 3},
               "FFFFFFFFFFFFEFFF #7 00 01 '5000000000' 01 'gg' #-1 00 00 01 #3");

    const char* row =
        "#0 ~60000 00 #1 #2 ~0 04 #5 ~0 #6 #7 00 01 'Weekly Lotto' #0 01 #1 #-1 "
        "01 #1 01 00 00 01 #0 00 01 'Ann' #7 02 #1 00  00 01 00 00 00 #3 00 ~0 01 00 01 #44 ~0";
    const auto info = DeserializeBinaryHelper<GameInfo>(Hex(row));
    ExpectWire(info, row);
    EXPECT_EQ(info.AutoBoot, TimeSpan::FromMinutes(1));
    EXPECT_EQ(info.Players.at(0).State, GamePlayerState::Playing);
    EXPECT_EQ(info.TournamentOpt.value().TournamentID, 44);
    EXPECT_TRUE(info.IsLottery() && info.PublicChatWaiting);
    EXPECT_FALSE(GameInfo{.Name = "Lot to play"}.IsLottery());
}

TEST(GameInfo, SummarisesALocalGame) {
    GameSettings settings;
    settings.Name = "Skirmish";
    settings.TournamentID = 44;
    MapDetails map;
    map.VisionRevision = 6;
    GameZk game;
    game.OpenSeats.push_back({.Team = TeamIDType(2)});
    game.AddPlayer({.AIPlayerID = PlayerIDType(-1000)});
    game.AddPlayer({.PlayerID = PlayerIDType(7)});

    const GameInfo info = GameInfo::CreateWithoutChatInfo(game, settings, "1;r", map, {}, 0, 0,
                                                          [](const GamePlayer& p) { return p.ID().ToString(); });
    EXPECT_EQ(std::tuple(info.Name, info.MapRev, info.TurnNumber()), std::tuple("Skirmish", 6, 1));
    EXPECT_EQ(info.SettingsOpt.value().CachedSettingsString, "1;r");
    EXPECT_EQ(info.TournamentOpt.value().TournamentID, 44);
    EXPECT_THAT(info.OpenSeats, ElementsAre(TeamIDType(2)));
    EXPECT_TRUE(info.Players.at(0).IsAI);
    EXPECT_EQ(info.Players.at(1).Name, "7");
}

TEST(GameLinksReturn, CarriesAGameWithItsSettings) {
    GameSettings settings;
    settings.Name = "Skirmish";
    GameLinksReturn links{.Settings = std::make_shared<GameSettings>(settings)};
    links.GameDetails.AddPlayer({.PlayerID = PlayerIDType(7)});

    const auto read = DeserializeBinaryHelper<GameLinksReturn>(SerializeBinaryHelper(links));
    EXPECT_EQ(read.Settings->Name, "Skirmish");
    EXPECT_EQ(read.GameDetails.Players.at(PlayerIDType(7)).Parent, &read.GameDetails);
}

TEST(EndGameWindowData, SortsOutItsAwards) {
    EndGameWindowData data;
    data.PointsEarned.push_back({.ID = 1, .Metadata = {PointsAwardedMetadataAchievement()}});
    EXPECT_EQ(data.PointAwardFromGameWinOpt(), nullptr);
    data.PointsEarned.push_back(
        {.ID = 2, .Metadata = {PointsAwardedMetadataGame(), PointsAwardedMetadataFromPlayer()}});
    EXPECT_EQ(data.PointAwardFromGameWinOpt(), &data.PointsEarned[1]);
    EXPECT_THAT(data.AchievementsEarned(), ElementsAre(testing::Field(&PointsAwarded::ID, 1)));
}

TEST(GameLists, Texts) {
    const auto skipped = [](int games, int rate) {
        return GetOpenGamesResult{rate, {}, games}.GamesSkippedMessageOpt();
    };
    EXPECT_EQ(skipped(1, 5), "1 game is being hidden due to your 5% boot rate");
    EXPECT_EQ(skipped(3, 20), "3 games are being hidden due to your 20% boot rate");
    EXPECT_FALSE(skipped(1, 4) || skipped(0, 50));

    const std::pair<std::vector<int>, const char*> makeups[] = {
        {{-1, -1}, "1v1"}, {{-1, -1, -1}, "3 player FFA"}, {{1, 0, 1}, "2v1"}, {{0, -1}, "1v1"}, {{}, ""}};
    for (const auto& [teams, text] : makeups) {
        EXPECT_EQ(CommonGame{.TeamIDs = std::vector<TeamIDType>(teams.begin(), teams.end())}.TeamMakeup(), text);
    }
}

// A filter kept in an old setting may have no caption any more: the error names the number.
TEST(GameLists, CaptionsRefuseAValueWithoutOne) {
    using namespace ZkUtility;
    EXPECT_EQ(ToFriendlyStringFilterType(MyGamesFilterType::YourTurnOrPendingChat),
              "Games where it is my turn or have unread chat messages + real time");
    EXPECT_EQ(ToFriendlyStringTournamentFilterType(MyTournamentsFilterType::ActiveTournamentsIDidNotDecline),
              "Active tournaments I did not decline");
    const auto refusal = [](auto caption) {
        try {
            caption();
        } catch (const InvalidOperationException& error) {
            return std::string(error.what());
        }
        return std::string("no refusal");
    };
    EXPECT_EQ(refusal([] { ToFriendlyStringFilterType(MyGamesFilterType{6}); }), "Filter 6");
    EXPECT_EQ(refusal([] { ToFriendlyStringSortType(MyGamesSort{9}); }), "Sort 9");
    EXPECT_EQ(refusal([] { ToFriendlyStringTournamentFilterType(MyTournamentsFilterType{9}); }), "TournamentFilter");
    EXPECT_EQ(refusal([] { ToFriendlyStringTournamentSortType(MyTournamentsSort{9}); }), "Sort");
}

TEST(PlayerInviteQueue, HandsOutEachInvitationOnce) {
    const PlayerIDType me(99);
    PlayerInviteQueue queue({{.InviteString = "12"},
                             {.InviteString = "5"},
                             {.InviteString = "8"},
                             {.InviteString = PlayerInvite::LocalNonSignedInPlayer},
                             {.InviteString = "a@b.invalid"}});
    EXPECT_ANY_THROW(queue.Add({.InviteString = "12"}));
    EXPECT_FALSE(queue.TryGetByPlayerID(me, std::nullopt));
    EXPECT_TRUE(queue.TryGetByPlayerID(me, me) && queue.TryGetByPlayerID(PlayerIDType(5), me));
    EXPECT_FALSE(queue.TryGetByPlayerID(me, me) || queue.TryGetByPlayerID(PlayerIDType(5), me));

    std::vector<std::string> rest;
    while (queue.PlayersRemaining()) {
        rest.push_back(queue.GetAny().InviteString);
    }
    EXPECT_THAT(rest, ElementsAre("a@b.invalid", "12", "8"));
    EXPECT_ANY_THROW(queue.GetAny());
}

}  // namespace
}  // namespace quorvel
