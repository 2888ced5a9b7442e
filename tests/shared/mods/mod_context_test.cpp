#include "shared/mods/context/mod_context.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/server/local/local_host.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/server/local_game.hpp"

namespace quorvel::mods {
namespace {

using testing::HasSubstr;
using namespace quorvel::test;

constexpr ModIDType kModID{41};

/// Installs a mod of real Lua files, and the real host, while it lives.
struct RealMod {
    explicit RealMod(ModCodeFiles files) {
        Mod mod = Mod::Create(kModID, Pid(1), "Lua test mod", std::nullopt);
        mod.SetCodeFiles(std::move(files));
        LocalHost& host = LocalHost::Current();
        host.ModCache[kModID] = std::make_shared<Mod>(std::move(mod));
        host.CreateModContext = CreateModContext;
        host.ModLogHandlerOpt = [this](ModIDType, const std::string& line) { Printed.push_back(line); };
    }
    ~RealMod() {
        LocalHost& host = LocalHost::Current();
        host.ModCache.erase(kModID);
        host.CreateModContext = nullptr;
        host.ModLogHandlerOpt = nullptr;
    }

    std::vector<std::string> Printed;
};

ServerGameSP Hosted() {
    GameBuilder builder(MapBuilder::Line(4));
    builder.Player(1).Player(2);
    builder.Settings([](GameSettings& settings) {
        settings.MinimumArmyBonus = 0;
        settings.Mods[kModID] = {kModID};
    });
    const GameZk game = builder;
    return HostGame(game, StandingBuilder(game).Own(1, {1}, 20).Own(2, {2, 3, 4}, 5));
}

TEST(ModContext, AnswersACustomMessageAndKeepsItsData) {
    RealMod mod({{"Server_GameCustomMessage.lua",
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
    RealMod mod({{"Server_GameCustomMessage.lua",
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

TEST(ModContext, EndsAnEndlessHookAsATimeOutThatIsNotReported) {
    RealMod mod({{"Server_GameCustomMessage.lua",
                  {"function Server_GameCustomMessage() Mod.PublicGameData = {x = 1} while true do end end", ""}}});
    ServerGameSP game = Hosted();
    EXPECT_THROW(game.GameCustomMessage(Pid(1), kModID, "<m/>"), ScriptTimeoutError);
    EXPECT_FALSE(game.Game.PublicModDataSerialized.contains(kModID));
}

TEST(ModContext, SkipsAnOrder) {
    RealMod mod({{"Server_AdvanceTurn.lua",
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
