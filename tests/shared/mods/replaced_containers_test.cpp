#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/mods/proxies/state_proxies.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::mods {
namespace {

using namespace quorvel::test;
using testing::HasSubstr;

// A mod that keeps what it took from a dictionary, replaces the dictionary through its owner and then uses what it
// kept: the old elements are gone, so each use must be a clear error of the mod's own.
struct KeptChildren {
    ServerGameSP Game = [] {
        const GameZk game = GameBuilder(MapBuilder::Line(3))
                                .Player(1)
                                .Player(2)
                                .Card(CardGameReinforcement(4, 1, 1, 0, ReinforcementCardMode::Fixed, 0, 5));
        return HostGame(game, StandingBuilder(game).Own(1, {1}, 5).Own(2, {2}, 5));
    }();
    std::shared_ptr<ModToken> Token = std::make_shared<ModToken>(ModToken{.Game = &Game});
    std::vector<std::string> Printed;
    LuaScript Script{{.LinePrinted = [this](const std::string& line) { Printed.push_back(line); }, .Token = Token}};
    std::shared_ptr<GameStanding> Standing = std::make_shared<GameStanding>(*Game.LatestTurnStanding);
    int Runs = 0;

    KeptChildren() {
        Token->Map = &Game.Map();
        Standing->CardsOf(Pid(1)).AddWholeCard(ReinforcementCardInstance::Create(3));
        Standing->CardsOf(Pid(2)).AddWholeCard(ReinforcementCardInstance::Create(2));
        Script.RegisterGlobalObject("s", ModProxyRW(Standing, Script));
    }

    /// What the code raised, or what it printed, one line after another, when it raised nothing.
    std::string Run(const std::string& code) {
        Printed.clear();
        try {
            Script.LoadScript(code, "kept" + std::to_string(++Runs) + ".lua");
        } catch (const std::exception& error) {
            return error.what();
        }
        std::string printed;
        for (const std::string& line : Printed) {
            printed += line + ";";
        }
        return printed;
    }
};

constexpr const char* kTakeCard =
    "local cards = s.Cards[1] local card for id, c in pairs(cards.WholeCards) do card = c end ";
constexpr const char* kGone = "was taken from a dictionary or list that has since been replaced";

TEST(ReplacedContainers, WhatWasTakenFromAReplacedDictionaryCanNoLongerBeUsed) {
    const std::string replaceCards = "s.Cards = {[1] = Zk.PlayerCards.Create(1), [2] = Zk.PlayerCards.Create(2)} ";
    const std::string replaceWhole = "cards.WholeCards = {} ";
    const std::pair<std::string, std::string> cases[] = {
        // The cards of a player, from the standing's dictionary.
        {replaceCards + "print(cards.IsEmpty)", kGone},
        {replaceCards + "cards.Pieces = {[1] = 1}", kGone},
        {replaceCards + "print(cards.WholeCards)", kGone},
        {replaceCards + "s.Cards = {[1] = cards}", kGone},
        // A card, whose own dictionary or whose player's is replaced.
        {replaceCards + "print(card.Armies)", kGone},
        {replaceCards + "card.Armies = 4", kGone},
        {replaceWhole + "print(card.Armies)", kGone},
        {replaceWhole + "card.Armies = 4", kGone},
        {replaceWhole + "cards.WholeCards = {[card.ID] = card}", kGone},
        // A dictionary taken from what was replaced, and a walk of it that was under way.
        {"local whole = cards.WholeCards " + replaceCards + "for id, c in pairs(whole) do end", kGone},
        {"local whole = cards.WholeCards " + replaceCards + "print(whole[card.ID])", kGone},
        {"for id, c in pairs(cards.WholeCards) do " + replaceCards + "end print('walked')", kGone},
        // A dictionary that an optional member holds, emptied or replaced.
        {"local m = Zk.TerritoryModification.Create(1) m.SetStructuresOpt = {[16] = 1} local v = m.SetStructuresOpt "
         "m.SetStructuresOpt = nil print(v[16])",
         kGone},
        {"local m = Zk.TerritoryModification.Create(1) m.AddStructuresOpt = {[16] = 1} local v = m.AddStructuresOpt "
         "m.AddStructuresOpt = {} for k, n in pairs(v) do end",
         kGone},
    };
    for (const auto& [code, expected] : cases) {
        KeptChildren kept;
        const std::string error = kept.Run(kTakeCard + code);
        EXPECT_THAT(error, HasSubstr(expected)) << code;
        EXPECT_THAT(error, HasSubstr("kept1.lua:1:")) << code;
    }
}

TEST(ReplacedContainers, WhatIsTakenAfreshAndWhatNothingReplacedStillWorks) {
    const std::pair<std::string, std::string> cases[] = {
        // The dictionary itself stays the standing's, and shows what replaced its elements.
        {"local all = s.Cards s.Cards = {[1] = Zk.PlayerCards.Create(1), [2] = Zk.PlayerCards.Create(2)} "
         "local n = 0 for id, c in pairs(all[1].WholeCards) do n = n + 1 end print(n)",
         "0;"},
        {"local c = Zk.PlayerCards.Create(1) c.Pieces = {[1] = 3} s.Cards = {[1] = c, [2] = Zk.PlayerCards.Create(2)} "
         "print(s.Cards[1].Pieces[1]) print(c.Pieces[1])",
         "3;3;"},
        // A card kept while another player's cards or the pieces were written.
        {"s.Cards[2].WholeCards = {} print(card.Armies) card.Armies = 4 print(card.Armies)", "3;4;"},
        {"cards.Pieces = {[1] = 1} print(card.Armies) print(cards.Pieces[1])", "3;1;"},
        // A card put back where it was, then taken again.
        {"cards.WholeCards = {[card.ID] = card} for id, c in pairs(s.Cards[1].WholeCards) do print(c.Armies) end",
         "3;"},
    };
    for (const auto& [code, expected] : cases) {
        KeptChildren kept;
        EXPECT_EQ(kept.Run(kTakeCard + code), expected) << code;
    }
}

}  // namespace
}  // namespace quorvel::mods
