#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/turn_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_game.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/viewmodels/live/autopilot/autopilot_vm.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/players/nudge_boot_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/players/surrender_prompt.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

PlayerIDType Pid(int id) {
    return PlayerIDType(id);
}

std::vector<std::pair<int, std::vector<int>>> Grouped(const GameZk& game) {
    std::vector<const GamePlayer*> players;
    for (const GamePlayer& player : Values(game.Players)) {
        players.push_back(&player);
    }
    std::vector<std::pair<int, std::vector<int>>> teams;
    for (const auto& [team, members] : PlayersSummaryVM::GroupAndSort(players)) {
        std::vector<int> ids;
        for (const GamePlayer* player : members) {
            ids.push_back(player->ID().GetValue());
        }
        teams.emplace_back(team.GetValue(), ids);
    }
    return teams;
}

TEST(PlayersSummary, GroupsByTeamWithTheInvitedFirstThenThePlayingByIDThenThoseOut) {
    GameZk game = GameBuilder().Player(9, 1).Player(4, 1).Player(6, 0).Player(2, 1).Player(3, 1).Player(8, 1);
    game.Players.at(Pid(2)).State = GamePlayerState::Eliminated;
    game.Players.at(Pid(3)).State = GamePlayerState::Invited;
    game.Players.at(Pid(8)).State = GamePlayerState::Declined;
    EXPECT_THAT(Grouped(game), ElementsAre(Pair(0, ElementsAre(6)), Pair(1, ElementsAre(3, 4, 9, 2))));

    // Without teams there is one group, of all who were not removed in the lobby.
    GameZk free = GameBuilder().Player(5).AI(1).Player(3);
    free.Players.at(Pid(3)).State = GamePlayerState::RemovedByHost;
    EXPECT_THAT(Grouped(free), ElementsAre(Pair(-1, ElementsAre(1, 5))));
}

TEST(NudgeBoot, TheRulesTextSaysWhenPlayersCanBeBooted) {
    GameSettings settings;
    settings.DirectBootTime = TimeSpan::FromDays(2);
    EXPECT_EQ(NudgeBootVM::BootRulesText(settings),
              "Players who have abandoned the game can be booted. Players can be directly booted by any player if "
              "they don't move for 2 days.");
    settings.DirectBootTime = TimeSpan::MaxValue;
    settings.BankingBootTimes = 30;
    EXPECT_EQ(NudgeBootVM::BootRulesText(settings),
              "Players who have abandoned the game can be booted.  Please note that \"banking boot times\" is "
              "enabled, meaning that players can bank additional time and may not all be bootable at the same time.");
}

TEST(NudgeBoot, TheSpeedStatisticsSpeakOfAtLeastFiftyTurns) {
    GameZk game = GameBuilder().Player(1);
    GamePlayer& player = game.Players.at(Pid(1));
    GameSettings settings;
    EXPECT_EQ(NudgeBootPlayerVM::TimingData(settings, player),
              "This shows how fast Player 1 has been playing this game over the last 50 turns.\n\nNo data yet.\n\n");
    player.SpeedSamplesForBoot = {60, 180, 3600};
    settings.BankingBootTimes = 30;
    settings.AutoBootTime = TimeSpan::MaxValue;
    player.TimeBanked = TimeSpan::FromMinutes(5);
    EXPECT_EQ(NudgeBootPlayerVM::TimingData(settings, player),
              "This shows how fast Player 1 has been playing this game over the last 50 turns.\n\n"
              "Average: 21 minutes\nBanked (direct boot): 5 minutes\n\n  1 minute\n  3 minutes\n  1 hour\n");
    player.SpeedSamplesForBoot.assign(60, 60);
    EXPECT_THAT(NudgeBootPlayerVM::TimingData(settings, player), testing::HasSubstr("over the last 60 turns."));
}

/// Ada (1) watches a game of three, with a spectator's view when she is signed out.
struct NudgeBootRows : testing::Test, FakeClient {
    GameZk Game = GameBuilder().Player(1).Player(2).Player(3).Settings(
        [](GameSettings& settings) { settings.DirectBootTime = TimeSpan::FromDays(1); });
    GameLinks Links{GameIDType(12'000'000)};

    NudgeBootRows() {
        SignInAs(1);
        const Stopwatch sent;
        ServerTimeVM::GotServerTime(TimeZk::UtcNow(), sent);
        Game.ServerTime = TimeZk::Now();
        for (auto it = Game.Players.begin(); it != Game.Players.end(); ++it) {
            it.value().TurnSince = TimeZk::Now() - TimeSpan::FromHours(30);
            it.value().Player->LastNudge = TimeZk::Now() - TimeSpan::FromDays(2);
        }
    }

    std::pair<bool, std::string> Nudge(int id) {
        Link();
        return NudgeBootPlayerVM::NudgeState(Links, Links.GameDetails().Players.at(Pid(id)));
    }
    std::pair<bool, std::string> Boot(int id) {
        Link();
        return NudgeBootPlayerVM::DirectBootState(Links, Links.GameDetails().Players.at(Pid(id)));
    }
    void Link() {
        Links.Settings = Game.SharedSettings();
        Links.Map = Game.SharedMap();
        Links.UpdateGameReference(Game);
    }
};

TEST_F(NudgeBootRows, AnUncommittedPlayerCanBeNudgedAndBootedButNotOneself) {
    EXPECT_THAT(Nudge(2), Pair(true, ""));
    EXPECT_THAT(Boot(2), Pair(true, "Can directly boot"));
    EXPECT_THAT(Nudge(1), Pair(false, ""));
    EXPECT_THAT(Boot(1), Pair(false, ""));
}

TEST_F(NudgeBootRows, ACommittedPlayerShowsNothingWhateverElseHolds) {
    Game.Players.at(Pid(2)).HasCommittedOrders = true;
    Game.Players.at(Pid(1)).State = GamePlayerState::Eliminated;
    EXPECT_THAT(Nudge(2), Pair(false, ""));
    EXPECT_THAT(Boot(2), Pair(false, ""));
}

TEST_F(NudgeBootRows, SaysWhyNot) {
    Game.Players.at(Pid(2)).Player->LastNudge = TimeZk::Now() - TimeSpan::FromHours(23);
    EXPECT_THAT(Nudge(2), Pair(false, "Player was nudged 23 hours ago"));
    Game.Players.at(Pid(2)).TurnSince = TimeZk::Now() - TimeSpan::FromHours(3);
    Game.Players.at(Pid(3)).TurnSince = TimeZk::Now() - TimeSpan::FromHours(3);
    EXPECT_THAT(Boot(3), Pair(false, "Cannot directly boot yet"));

    Game.Players.at(Pid(3)).Player->OnVacationUntil = TimeZk::Now() + TimeSpan::FromDays(4);
    EXPECT_THAT(Boot(3).second, testing::StartsWith("On vacation until "));
    Game.LinkSettings([&] {
        auto settings = std::make_shared<GameSettings>(Game.LinkedSettings().Clone());
        settings->AllowVacations = false;
        settings->DirectBootTime = TimeSpan::MaxValue;
        return settings;
    }());
    EXPECT_THAT(Boot(3), Pair(false, "Direct booting disabled"));

    Game.Players.at(Pid(1)).State = GamePlayerState::Eliminated;
    EXPECT_THAT(Nudge(3), Pair(false, "Cannot nudge since you are not active in the game"));
    EXPECT_THAT(Boot(3), Pair(false, "Cannot boot because you are not active in the game"));
}

TEST_F(NudgeBootRows, ASpectatorCanDoNeither) {
    Game.Players.erase(Pid(1));
    EXPECT_THAT(Nudge(2), Pair(false, "Cannot nudge since you are not in the game"));
    EXPECT_THAT(Boot(3), Pair(false, "Cannot boot since you are not in the game"));
}

TEST(GameLinksMods, AModTheGameNamesWithoutItsFilesIsTakenToHookTheMessage) {
    GameZk game = GameBuilder().Player(1).Player(2).Settings([](GameSettings& settings) {
        settings.Mods.insert({ModIDType(7), ModGame{ModIDType(7)}});
    });
    GameLinks links{GameIDType(12'000'000)};
    links.Settings = game.SharedSettings();
    EXPECT_TRUE(links.UsesMods(MessageTypes::SendOrders));

    Mod mod = Mod::Create(ModIDType(7), PlayerIDType(9), "Tanks", std::nullopt);
    mod.SetCodeFiles({{"Client_PresentMenuUI.lua", {"", "v1"}}});
    links.Mods.insert({ModIDType(7), mod});
    EXPECT_FALSE(links.UsesMods(MessageTypes::SendOrders));
    mod.SetCodeFiles({{"Server_AdvanceTurn.lua", {"", "v1"}}});
    links.Mods[ModIDType(7)] = mod;
    EXPECT_TRUE(links.UsesMods(MessageTypes::SendOrders));
}

TEST(SurrenderPrompt, NamesOneOrManyPlayers) {
    const GameZk game = GameBuilder().Player(1).Player(2).Player(3).Player(4);
    EXPECT_EQ(SurrenderPrompt::Question(game, {Pid(2)}),
              "Player 2 has surrendered.  Do you want to accept their surrender?");
    EXPECT_EQ(SurrenderPrompt::Question(game, {Pid(2), Pid(4)}),
              "2 players have surrendered: Player 2 and Player 4.  Do you want to accept their surrenders?");
    EXPECT_EQ(SurrenderPrompt::MarkKey(GameIDType(5), Pid(77)), "SP_5_77");
}

TEST(Autopilot, DropsRepeatedAttacksBetweenTheSamePairOnly) {
    const auto attack = [](int from, int to) {
        return std::make_shared<GameOrderAttackTransfer>(Pid(1), TerritoryIDType(from), TerritoryIDType(to),
                                                         AttackTransferEnum::AttackTransfer, false, Armies(3));
    };
    const OrderList orders{std::make_shared<GameOrderDeploy>(Pid(1), 5, TerritoryIDType(5)), attack(5, 7), attack(5, 7),
                           attack(7, 5), std::make_shared<GameOrderDeploy>(Pid(1), 1, TerritoryIDType(5))};
    const OrderList kept = AutopilotVM::DropRepeatedAttacks(orders);
    EXPECT_THAT(kept, ElementsAre(orders[0], orders[1], orders[3], orders[4]));
}

TEST(Autopilot, ATimeOutIsToldApartFromACrash) {
    EXPECT_THAT(AutopilotVM::FailureText("Lua: Error #1502 in loop"),
                testing::StartsWith("Sorry, this AI took too long"));
    EXPECT_THAT(AutopilotVM::FailureText("ScriptTimeoutError"), testing::StartsWith("Sorry, this AI took too long"));
    EXPECT_THAT(AutopilotVM::FailureText("vector::at"), testing::StartsWith("Whoops!  This bot crashed."));
    EXPECT_THAT(AutopilotVM::AIs(),
                ElementsAre(Bot::Prod1_0, Bot::Prod2_0, Bot::Prod2_0Random, Bot::Veduridevev, Bot::Malvik));
}

}  // namespace
}  // namespace quorvel::test
