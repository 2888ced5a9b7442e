/*
 * Runs short pieces of Lua against the global table Zk and compares the printed text, or the
 * message of the raised error, with the expected one. A fixture hosts a small game, ties a script
 * to it through a shared token and collects the lines that the script prints. Both tests are built
 * from tables: one loop evaluates expressions that must work, the next runs code that must be
 * refused, and each names the Lua text when a row fails. The first test reads enumerations, ids
 * and proxies, the second builds orders, cards, units and armies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/mods/host/lua_conversion.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/mods/proxies/state_proxies.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::mods {
namespace {

using namespace quorvel::test;
using testing::HasSubstr;

/// A script working for a game that plays Spy cards in 4 pieces.
struct ZkScript {
    // Members are initialised in the order they are declared, and that order matters: Token holds
    // the address of Game, and Script copies Token and appends to Printed from its callback.
    // Script therefore has to stay after all three, which also means that it is destroyed before
    // them. The stored addresses would be wrong in a copy of this struct.
    ServerGameSP Game = [] {
        const GameZk game =
            GameBuilder(MapBuilder::Line(3)).Player(1).Player(2).Card(CardGameSpy(4, 1, 1, 0, 1, false));
        return HostGame(game, StandingBuilder(game).Own(1, {1}, 5));
    }();
    std::shared_ptr<ModToken> Token = std::make_shared<ModToken>(ModToken{.Game = &Game});
    std::vector<std::string> Printed;
    LuaScript Script{{.LinePrinted = [this](const std::string& line) { Printed.push_back(line); }, .Token = Token}};
    int Runs = 0;

    // Wraps the expression in print, so several values separated by commas come back as one line
    // joined by tabs. Printed is cleared first so that index 0 is the line of this run, and at()
    // throws if the script printed nothing. Errors of the script are not caught here.
    std::string Print(const std::string& expression) {
        Printed.clear();
        Script.LoadScript("print(" + expression + ")", "zk" + std::to_string(++Runs) + ".lua");
        return Printed.at(0);
    }
    // Takes whole statements, not an expression, which is why the refusals read a field through
    // "local x =". Code that runs through gives "no error", so a refusal that did not happen shows
    // up as a plain mismatch of texts.
    std::string ErrorOf(const std::string& code) {
        try {
            Script.LoadScript(code, "zk" + std::to_string(++Runs) + ".lua");
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST(Zk, PublishesTheGamesEnumerationsAndIds) {
    ZkScript zk;
    const std::pair<const char*, const char*> reads[] = {
        {"Zk.GameState.Playing, Zk.GamePlayerState.Playing", "3\t2"},
        {"Zk.StructureType.Attack, Zk.AttackTransferEnum.Attack", "16\t1"},
        {"Zk.GameState.ToString(3), Zk.StandingFogLevel.ToString(4), Zk.ResourceType.ToString(2)",
         "Playing\tFogged\t2"},
        {"Zk.TurnPhase.ToString(50), Zk.TurnPhase.ToString(7)", "Attacks\t7"},
        {"Zk.ModOrderControl.SkipAndSupressSkippedMessage, Zk.CancelClickIntercept", "2\t303030"},
        {"Zk.CardID.Reinforcement, Zk.CardID.Bomb, Zk.CardID.EmergencyBlockade, Zk.PlayerID.Neutral", "1\t13\t3\t0"},
        {"Zk.IsVersionOrHigher('v5.23'), Zk.IsVersionOrHigher('5.23.0'), Zk.IsVersionOrHigher('5.23.1'), "
         "Zk.IsVersionOrHigher('5.23.0.1')",
         "true\ttrue\tfalse\tfalse"},
        {"Zk.GameState == Zk.GameState, (function() local t = Zk.GameState t.Playing = 9 return Zk.GameState.Playing "
         "end)()",
         "false\t3"},
        {"(function() local n = 0 for k in pairs(Zk.GameFogLevel) do n = n + 1 end return n end)(), next(Zk)",
         "7\tnil"},
        {"#uuid(), uuid() ~= NewGuid()", "36\ttrue"},
        {"TestProxy2(42).StringField, TestProxy2(42).readonly, table.concat(TestProxy2('a').writableKeys)",
         "42\ttrue\tStringField"},
        {"TestProxy2(true).StringField, TestProxy2('a').proxyType, #TestProxy2('a').readableKeys",
         "True\tTestProxy2\t5"},
    };
    for (const auto& [expression, printed] : reads) {
        EXPECT_EQ(zk.Print(expression), printed) << expression;
    }
    // Keys are case sensitive, and a missing one raises an error instead of giving nil, so
    // gamestate fails where GameState works.
    const std::pair<const char*, const char*> refusals[] = {
        {"local x = Zk.gamestate", "Key gamestate does not exist in Zk"},
        {"Zk.GameState = 1", "Zk cannot be assigned into"},
        {"Zk.GameState.ToString(nil)", "Int32 cannot be nil"},
        {"local x = Zk.Commander.Destroy", "Key Destroy does not exist in Commander"},
        {"Zk.Armies.Create = 1", "Armies is not writable"},
        {"TestProxy2('a').StringField = 'b'", "TestProxy2 is not writable (attempted to write to StringField)"},
        {"local x = TestProxy2('a').Other", "Key Other does not exist for reading on TestProxy2"},
        {"TestProxy2(nil)", "Found nil, expected string"},
    };
    // Only a part of the message is compared, so text around it, such as a script position, does
    // not matter.
    for (const auto& [code, message] : refusals) {
        EXPECT_THAT(zk.ErrorOf(code), HasSubstr(message)) << code;
    }
}

TEST(Zk, BuildsObjectsWithTheirDefaultsAndChecks) {
    ZkScript zk;
    // Arguments left out take defaults: a deploy order without its fourth argument is Free. Two
    // card instances made alike get different ids, while a boss made for a scenario has the
    // all-zero id. Subtracting 5 armies from 3 stops at 0 instead of going negative.
    // CardGameAbandon reports card id 3, the number that the other test reads as
    // Zk.CardID.EmergencyBlockade.
    const std::pair<const char*, const char*> builds[] = {
        {"Zk.GameOrderDeploy.Create(1, 5, 12).Free, Zk.GameOrderDeploy.Create(1, 5, 12, false).Free", "true\tfalse"},
        {"Zk.Boss3.Create(2, 4).Stage, Zk.Boss3.CreateForScenario().Stage, Zk.Boss3.CreateForScenario().ID",
         "4\t1\t00000000-0000-0000-0000-000000000000"},
        {"Zk.NoParameterCardInstance.Create(5).ID ~= Zk.NoParameterCardInstance.Create(5).ID", "true"},
        {"#Zk.Armies.Create(3).SpecialUnits, #Zk.CustomScenario.Create(nil).SlotsAvailable", "0\t0"},
        {"Zk.CardGameAbandon.Create(1, 0, 1, 0, 2).CardID, Zk.CardGameBomb.Create(1, 0, 1, 0).ID", "3\t13"},
        {"Zk.GameOrderCustom.Create(1, string.rep('m', 512), '').proxyType", "GameOrderCustom"},
        {"Zk.GameOrderReceiveCard.Create(1, {}, {[2] = 3}).CardIDs[2]", "3"},
        {"Zk.GameOrderEvent.Create(1, 'x').readonly, Zk.GameOrderDeploy.Create(1, 1, 1).readonly", "false\ttrue"},
        {"Zk.Boss2.Create(1).Power, Zk.Boss3.Create(2, 3).Power, Zk.Boss4.Create(1).Power == "
         "Zk.Boss4.Create(1).Health, "
         "Zk.Boss4.Create(1).CombatOrder",
         "20\t80\ttrue\t4004"},
        {"Zk.Armies.Create(3).Subtract(Zk.Armies.Create(5)).NumArmies, "
         "Zk.Armies.Create(3).Add(Zk.Armies.Create(2)).NumArmies",
         "0\t5"},
    };
    for (const auto& [expression, printed] : builds) {
        EXPECT_EQ(zk.Print(expression), printed) << expression;
    }
    // Several rows sit just past a limit that the table above still accepts: 513 characters
    // against 512, and 5 pieces of card 2 against the 4 that the fixture's game divides it into.
    // In Lua 1/0 is infinity and not an error, so it is the rectangle that has to refuse it.
    const std::pair<const char*, const char*> refusals[] = {
        {"Zk.GameOrderDeploy.Create(1, nil, 12)", "Int32 cannot be nil"},
        {"Zk.GameOrderAttackTransfer.Create(1, 4, 5, 3, false, nil, false)", "Armies cannot be nil"},
        {"Zk.GameOrderAttackTransfer.Create(1, 4, 4, 3, false, Zk.Armies.Create(1), false)",
         "From and to are identical"},
        {"Zk.GameOrderDiscard.Create(NewGuid(), 1)", "expected Integer"},
        {"Zk.GameOrderReceiveCard.Create(1, {}, {[9] = 1})",
         "GameOrderReceiveCard was passed card 9 which is not in the game"},
        {"Zk.GameOrderReceiveCard.Create(1, {}, {[2] = -1})", "Pieces cannot be negative"},
        {"Zk.GameOrderReceiveCard.Create(1, {}, {[2] = 5})",
         "GameOrderReceiveCard was passed 5 pieces of card 2, but it's only divided into 4 pieces"},
        {"Zk.GameOrderCustom.Create(1, string.rep('m', 513), '')", "StringTooLong"},
        {"Zk.GameOrderEvent.Create(1, 'x').JumpToActionSpotOpt = Zk.RectangleVM.Create(0, 0, 1/0, 1)",
         "The sides of a rectangle must be finite numbers"},
        {"Zk.CardGameReinforcement.Create(1, 0, 1, 0, 7, 0, 1)", "7 is not a ReinforcementCardMode"},
        {"Zk.CardGameSpy.Create(1, 0, 1, 0, 1, true).NumPieces = 1", "The method or operation is not implemented."},
        // A boss made in a stage that it does not have has no power to read.
        {"local p = Zk.Boss3.Create(2, 4).Power", "Stage"},
        {"Zk.Armies.Create(1).Add(nil)", "Armies cannot be nil"},
    };
    for (const auto& [code, message] : refusals) {
        EXPECT_THAT(zk.ErrorOf(code), HasSubstr(message)) << code;
    }
}

}  // namespace
}  // namespace quorvel::mods
