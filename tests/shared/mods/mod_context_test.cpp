#include "shared/mods/context/mod_context.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "tests/shared/mods/lua_mod.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::mods {
namespace {

using testing::HasSubstr;
using namespace quorvel::test;

TEST(ModContext, AnswersACustomMessageAndKeepsItsData) {
    LuaMod mod({{"Server_GameCustomMessage.lua",
                 {R"(
function Server_GameCustomMessage(game, playerID, payload, setReturn)
    local data = Mod.PublicGameData
    data.count = (data.count or 0) + payload.add
    Mod.PublicGameData = data
    local private = Mod.PrivateGameData
    private.last = playerID
    Mod.PrivateGameData = private
    Mod.PlayerGameData = {[playerID] = {seen = true}}
    print('count', data.count)
    setReturn({total = data.count, echo = payload.text})
end)",
                  ""}}});
    ServerGameSP game = Hosted();
    const std::string payload =
        SerializeModTable("CustomMessage", {{{std::string("add"), 2.0}, {std::string("text"), std::string("hi")}}});
    game.GameCustomMessage(Pid(1), kModID, payload);
    const ModTable answer = DeserializeModTable(game.GameCustomMessage(Pid(1), kModID, payload));
    EXPECT_EQ(answer.Entries.at(std::string("total")), ModValue(4.0));
    EXPECT_EQ(answer.Entries.at(std::string("echo")), ModValue(std::string("hi")));
    EXPECT_THAT(mod.Printed, testing::ElementsAre("count\t2", "count\t4"));
    EXPECT_EQ(DeserializeModTable(game.PrivateModDataSerialized.at(kModID)).Entries.at(std::string("last")),
              ModValue(1.0));
    EXPECT_TRUE(game.PlayerModData.at(kModID).contains(Pid(1)));
}

TEST(ModContext, ReportsAScriptErrorAsTheModsFailureAndLeavesTheGame) {
    LuaMod mod({{"Server_GameCustomMessage.lua",
                 {"function Server_GameCustomMessage(game, playerID, payload, setReturn)\n"
                  "  Mod.PublicGameData = {x = 1}\n  Mod.PlayerGameData = {[99] = {}}\nend",
                  ""}}});
    ServerGameSP game = Hosted();
    try {
        game.GameCustomMessage(Pid(1), kModID, "<m/>");
        FAIL();
    } catch (const ServerException& error) {
        EXPECT_EQ(error.ErrorType, ErrorTypes::ModFailed);
        EXPECT_THAT(error.what(), HasSubstr("PlayerGameData can only contain players in the game"));
        EXPECT_THAT(error.what(), HasSubstr("Hook=Server_GameCustomMessage"));
    }
    EXPECT_FALSE(game.Game.PublicModDataSerialized.contains(kModID));
}

TEST(ModContext, RefusesKeysThatModDoesNotHaveAndDataThatCannotBeStored) {
    // Every refusal of a mod's value is the mod's failure, at its line.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Mod.Settings = {}", "Key Settings does not exist for writing on Mod", true},
        {"local x = Mod.Data", "Key Data does not exist on Mod", true},
        {"Mod.PublicGameData = {f = print}",
         "Server_GameCustomMessage.lua:1: Mod data can hold texts, numbers, Booleans and tables, not a function", true},
    };
    for (const auto& [code, message, reported] : cases) {
        const std::string file =
            std::string("function Server_GameCustomMessage(game, playerID, payload, setReturn) ") + code + " end";
        LuaMod mod({{"Server_GameCustomMessage.lua", {file, ""}}});
        ServerGameSP game = Hosted();
        try {
            game.GameCustomMessage(Pid(1), kModID, "<m/>");
            ADD_FAILURE() << code;
        } catch (const ServerException& error) {
            EXPECT_TRUE(reported) << code;
            EXPECT_EQ(error.ErrorType, ErrorTypes::ModFailed) << code;
            EXPECT_THAT(error.what(), HasSubstr(message)) << code;
        } catch (const std::exception& error) {
            EXPECT_FALSE(reported) << code;
            EXPECT_THAT(error.what(), HasSubstr(message)) << code;
        }
        EXPECT_FALSE(game.Game.PublicModDataSerialized.contains(kModID)) << code;
    }
}

TEST(ModContext, EndsAnEndlessHookAsTheModsTimeOutAtItsLine) {
    LuaMod mod({{"Server_GameCustomMessage.lua",
                 {"function Server_GameCustomMessage()\n Mod.PublicGameData = {x = 1}\n while true do end\nend", ""}}});
    ServerGameSP game = Hosted();
    EXPECT_THAT([&] { game.GameCustomMessage(Pid(1), kModID, "<m/>"); },
                testing::ThrowsMessage<ServerException>(testing::AllOf(
                    HasSubstr("Sorry, the mod \"Lua test mod\" has failed"), HasSubstr("Script timed out after"),
                    HasSubstr("Server_GameCustomMessage.lua:3:"), HasSubstr("Hook=Server_GameCustomMessage"))));
    EXPECT_FALSE(game.Game.PublicModDataSerialized.contains(kModID));
}

TEST(ModContext, SkipsAnOrder) {
    LuaMod mod({{"Server_AdvanceTurn.lua",
                 {"function Server_AdvanceTurn_Order(game, order, result, skip)\n"
                  "  if not skippedOne then skippedOne = true skip(1) end\nend",
                  ""}}});
    ServerGameSP game = Hosted();
    PlayTurn(game, {Move(1, 1, 2, 20)});
    EXPECT_EQ(game.LatestTurnStanding->Territories.at(Tid(2)).OwnerPlayerID, Pid(2));
    EXPECT_EQ(game.LatestTurnStanding->Territories.at(Tid(1)).NumArmies.NumArmies(), 20);
}

}  // namespace
}  // namespace quorvel::mods

namespace quorvel::mods {
namespace {

constexpr ModIDType kFirst{61};
constexpr ModIDType kSecond{62};

/// Two mods of real Lua in one game.
struct TwoMods {
    TwoMods(ModCodeFiles first, ModCodeFiles second) {
        LocalHost& host = LocalHost::Current();
        for (auto [id, files] : {std::pair(kFirst, std::move(first)), std::pair(kSecond, std::move(second))}) {
            Mod mod = Mod::Create(id, Pid(1), fmt::format("Mod {}", id),
                                  fmt::format("https://code.example.org/ada/mod-{}", id));
            mod.SetCodeFiles(std::move(files));
            host.ModCache[id] = std::make_shared<Mod>(std::move(mod));
        }
        host.CreateModContext = CreateModContext;
        host.ModLogHandlerOpt = [this](ModIDType id, const std::string& line) {
            Printed.push_back(fmt::format("{}: {}", id, line));
        };
    }
    ~TwoMods() {
        LocalHost& host = LocalHost::Current();
        host.ModCache.erase(kFirst);
        host.ModCache.erase(kSecond);
        host.CreateModContext = nullptr;
        host.ModLogHandlerOpt = nullptr;
    }

    static ServerGameSP Game() {
        GameBuilder builder(MapBuilder::Line(4));
        builder.Player(1).Player(2);
        builder.Settings([](GameSettings& settings) {
            settings.MinimumArmyBonus = 0;
            settings.Mods[kFirst] = {kFirst};
            settings.Mods[kSecond] = {kSecond, "<m><e k=\"s|Greeting\" v=\"s|hello\"/></m>"};
        });
        const GameZk game = builder;
        return test::HostGame(game, StandingBuilder(game).Own(1, {1}, 20).Own(2, {2, 3, 4}, 5));
    }

    std::vector<std::string> Printed;
};

ModCodeFiles Files(const char* file, const char* code) {
    return {{file, {code, ""}}};
}

TEST(ModContext, SendsACustomMessageToItsModAloneAndGivesEachModItsSettings) {
    const char* answer =
        "function Server_GameCustomMessage(game, playerID, payload, setReturn) "
        "print(Mod.Settings.Greeting) setReturn({}) end";
    TwoMods mods(Files("Server_GameCustomMessage.lua", answer), Files("Server_GameCustomMessage.lua", answer));
    ServerGameSP game = TwoMods::Game();
    game.GameCustomMessage(Pid(1), kSecond, "<m/>");
    game.GameCustomMessage(Pid(1), kFirst, "<m/>");
    EXPECT_THAT(mods.Printed, testing::ElementsAre("62: hello", "61: nil"));
}

TEST(ModContext, ReportsOnlyTheFirstFailingModAndHidesTheGameFromTopLevelCode) {
    TwoMods mods(Files("Server_AdvanceTurn.lua", "print(__game) function Server_AdvanceTurn_End() error('first') end"),
                 Files("Server_AdvanceTurn.lua", "function Server_AdvanceTurn_End() error('second') end"));
    ServerGameSP game = TwoMods::Game();
    try {
        test::PlayTurn(game);
        FAIL();
    } catch (const ServerException& error) {
        EXPECT_THAT(error.what(), HasSubstr("Mod 61"));
        EXPECT_THAT(error.what(), HasSubstr("first"));
        EXPECT_THAT(error.what(), testing::Not(HasSubstr("second")));
    }
    EXPECT_THAT(mods.Printed, testing::Contains("61: nil"));
}

TEST(ModContext, KeepsSettingsProxiesFromReachingTheLiveGameAfterCreation) {
    ModCodeFiles first{{"Server_Created.lua", {"function Server_Created(game, settings) kept = settings end", ""}},
                       {"Server_GameCustomMessage.lua",
                        {"function Server_GameCustomMessage(game, playerID, payload, setReturn) "
                         "print(kept.readonly) kept.Cards[Zk.CardID.Spy].Weight = 5 end",
                         ""}}};
    TwoMods mods(first, Files("Server_AdvanceTurn.lua", "function Server_AdvanceTurn_End() end"));
    GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    rules.SetCard(CardGameSpy(4, 0, 1, 0, 1, false));
    rules.Mods[kFirst] = {kFirst};
    rules.Mods[kSecond] = {kSecond};
    ServerGameSP game = test::StartLocalGame(rules, CreateGridMap());
    EXPECT_THAT([&] { game.GameCustomMessage(Pid(1), kFirst, "<m/>"); },
                testing::ThrowsMessage<ServerException>(
                    HasSubstr("was given to Server_Created, and can be used only while that hook runs")));
    EXPECT_EQ(mods.Printed.at(0), "61: false");
}

TEST(ModContext, SetsResourcesOnlyOfPlayersAndOutsideTurns) {
    const char* code =
        "function Server_GameCustomMessage(game, playerID, payload, setReturn) "
        "game.ServerGame.SetPlayerResource(payload.Player, Zk.ResourceType.Gold, 7) setReturn({}) end";
    TwoMods mods(Files("Server_GameCustomMessage.lua", code), Files("Server_GameCustomMessage.lua", code));
    ServerGameSP game = TwoMods::Game();
    const auto ask = [&](double player) {
        game.GameCustomMessage(Pid(1), kFirst, SerializeModTable("CustomMessage", {{{std::string("Player"), player}}}));
    };
    ask(2);
    EXPECT_EQ(game.LatestTurnStanding->NumResources(Pid(2), ResourceType::Gold), 7);
    EXPECT_THAT([&] { ask(9); }, testing::ThrowsMessage<ServerException>(HasSubstr("9 is not a player in the game")));
}

}  // namespace
}  // namespace quorvel::mods

namespace quorvel::mods {
namespace {

TEST(ModContext, MarksEventsWithTheModThatRunsWhileTwoGamesAreOpen) {
    const char* code =
        "function Server_AdvanceTurn_End(game, addOrder) addOrder(Zk.GameOrderEvent.Create(0, 'mine')) end";
    TwoMods mods(Files("Server_AdvanceTurn.lua", code), Files("Server_AdvanceTurn.lua", code));
    const auto gameOf = [](ModIDType mod) {
        GameBuilder builder(MapBuilder::Line(4));
        builder.Player(1).Player(2);
        builder.Settings([mod](GameSettings& settings) {
            settings.MinimumArmyBonus = 0;
            settings.Mods[mod] = {mod};
        });
        const GameZk game = builder;
        return test::HostGame(game, StandingBuilder(game).Own(1, {1}, 20).Own(2, {2, 3, 4}, 5));
    };
    ServerGameSP first = gameOf(kFirst);
    ServerGameSP second = gameOf(kSecond);
    test::PlayTurn(first);
    test::PlayTurn(second);
    // The older game's context runs after the newer one was made.
    const GameTurn& turn = test::PlayTurn(first);
    EXPECT_EQ(turn.Orders.back()->As<GameOrderEvent>().ModID, kFirst);
    EXPECT_EQ(second.LatestTurn()->Orders.back()->As<GameOrderEvent>().ModID, kSecond);
}

}  // namespace
}  // namespace quorvel::mods
