/*
 * Runs short Lua scripts against read-write and read-only proxies and compares what each script
 * printed or raised with an expected text. The fixture hosts a small two-player game and registers
 * a standing, an attack result and the settings as Lua globals, keeping a shared pointer to each.
 * A write from Lua can therefore be checked from C++, and a change made in C++ shows in the next
 * script. Most tests feed a table of script and expectation pairs through one fixture, so a value
 * stored by one case is still there for the cases after it.
 */
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/mods/proxies/order_proxies.hpp"
#include "shared/mods/proxies/settings_proxies.hpp"
#include "shared/mods/proxies/state_proxies.hpp"
#include "shared/mods/proxies/unit_proxies.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::mods {
namespace {

using namespace quorvel::test;
using testing::HasSubstr;

// The checks that a read-write proxy makes before it stores what a mod wrote, each met from Lua as a mod meets it.
struct WriteChecks {
    // A line of three territories, of which player 1 owns the first and player 2 the second. The
    // lambda runs in place because the built game is needed twice, once to be hosted and once to
    // build the standing that goes with it.
    ServerGameSP Game = [] {
        const GameZk game = GameBuilder(MapBuilder::Line(3))
                                .Player(1)
                                .Player(2)
                                .Card(CardGameReinforcement(4, 1, 1, 0, ReinforcementCardMode::Fixed, 0, 5))
                                .Card(CardGameSpy(4, 1, 1, 0, 1, false));
        return HostGame(game, StandingBuilder(game).Own(1, {1}, 5).Own(2, {2}, 5));
    }();
    // Holds the address of Game, so Game must be declared before it and outlive it.
    std::shared_ptr<ModToken> Token = std::make_shared<ModToken>(ModToken{.Game = &Game});
    std::vector<std::string> Printed;
    // The callback captures this and appends to Printed, so Printed and Token are declared first:
    // they exist before the script host does and are destroyed after it.
    LuaScript Script{{.LinePrinted = [this](const std::string& line) { Printed.push_back(line); }, .Token = Token}};
    // Built from the latest turn's standing but a separate object, so scripts write to this one
    // and not to the standing that the hosted game points at.
    std::shared_ptr<GameStanding> Standing = std::make_shared<GameStanding>(*Game.LatestTurnStanding);
    std::shared_ptr<GameOrderAttackTransferResult> Result = std::make_shared<GameOrderAttackTransferResult>();
    // Shared by the globals g and ro, which makes a write through g readable through ro.
    std::shared_ptr<GameSettings> Settings = std::make_shared<GameSettings>(Game.Settings());
    int Runs = 0;

    // Fills in the token's map and registers the globals before any script runs, since every
    // script in the tests reaches its objects through them.
    WriteChecks() {
        Token->Map = &Game.Map();
        Script.RegisterGlobalObject("s", ModProxyRW(Standing, Script));
        Script.RegisterGlobalObject("r", ModProxyRW(Result, Script));
        Script.RegisterGlobalObject("g", ModProxyRW(Settings, Script));
        // The same settings object as g behind a pointer to const. Reads agree with g, while a
        // write is refused with a message that names the type and the key.
        Script.RegisterGlobalObject("ro", ModProxyRO(std::shared_ptr<const GameSettings>(Settings), Script));
    }

    /// What the code raised, or what it printed when it raised nothing.
    std::string Run(const std::string& code) {
        // Without this, a script that prints nothing would return a line left by the script before
        // it.
        Printed.clear();
        try {
            // The counter gives each script its own name, check1.lua, then check2.lua and so on,
            // so the place in an error tells which run raised it.
            Script.LoadScript(code, "check" + std::to_string(++Runs) + ".lua");
        } catch (const std::exception& error) {
            // An error wins over output: lines printed before the script raised are dropped from
            // the answer.
            return error.what();
        }
        // Only the first printed line is returned, so a case that checks several values has to put
        // them into one print. An empty answer means that the script neither raised nor printed,
        // or that its first line was empty.
        return Printed.empty() ? "" : Printed.front();
    }
};

TEST(ModWriteChecks, RefuseWhatTheGameCannotHoldAndKeepWhatItCan) {
    // Many cases come in pairs on both sides of a limit: 100000 armies are stored and 100001
    // refused, 3 special units fit on a territory and 4 do not, 3 pieces of card 1 are held and 4
    // are too many. Zero differs by member: a structure count of 0 still makes HasStructures true
    // and SetOwnerOpt takes 0 as neutral, but a damage entry of 0 and an OwnerID of 0 are refused.
    const std::pair<const char*, const char*> cases[] = {
        // Territories.
        {"s.Territories[1].NumArmies = Zk.Armies.Create(100000) print(s.Territories[1].NumArmies.NumArmies)", "100000"},
        {"s.Territories[1].NumArmies = Zk.Armies.Create(100001)", "Armies cannot be greater than 100000"},
        {"local c = Zk.Commander.Create(1) s.Territories[1].NumArmies = Zk.Armies.Create(1, {c, c, c}) "
         "print(#s.Territories[1].NumArmies.SpecialUnits)",
         "3"},
        {"local c = Zk.Commander.Create(1) s.Territories[1].NumArmies = Zk.Armies.Create(1, {c, c, c, c})",
         "Territories cannot have more than 3 special units"},
        {"s.Territories[1].Structures = {[16] = 0} print(s.Territories[1].HasStructures)", "true"},
        {"s.Territories[1].Structures = {[16] = -1}", "Structures cannot be negative"},
        // Cards held.
        {"s.Cards = {[2] = Zk.PlayerCards.Create(1)}", "Player IDs in PlayerCards do not line up"},
        {"s.Cards = {[9] = Zk.PlayerCards.Create(9)}", "Player 9 is not in this game"},
        {"local c = Zk.PlayerCards.Create(1) c.Pieces = {[1] = 3} s.Cards = {[1] = c} print(s.Cards[1].Pieces[1])",
         "3"},
        {"local c = Zk.PlayerCards.Create(1) c.Pieces = {[1] = 4}", "has too many pieces"},
        {"local c = Zk.PlayerCards.Create(1) c.Pieces = {[7] = 1}", "cardID is invalid"},
        {"local c = Zk.PlayerCards.Create(1) local i = Zk.NoParameterCardInstance.Create(1) c.WholeCards = {[i.ID] = "
         "i}",
         "Card must be ReinforcementCardInstance"},
        {"local c = Zk.PlayerCards.Create(1) local i = Zk.ReinforcementCardInstance.Create(3) c.WholeCards = "
         "{[NewGuid()] = i}",
         "ID does not match"},
        {"local c = Zk.PlayerCards.Create(1) local i = Zk.ReinforcementCardInstance.Create(1001) c.WholeCards = "
         "{[i.ID] = i}",
         "Reinforcement card cannot be greater than 1000"},
        // A fight.
        {"r.OffenseLuck = 0 print(r.OffenseLuck)", "0"},
        {"r.OffenseLuck = -0.5", "Cannot be negative"},
        {"r.DefenseLuck = nil print(r.DefenseLuck)", "nil"},
        {"r.DamageToSpecialUnits = {[NewGuid()] = 0}",
         "Damage cannot be zero or negative. To write no damage, just "
         "omit the entry"},
        {"r.DamageToSpecialUnits = {[NewGuid()] = 0.5}", "Damage cannot be zero or negative"},
        {"r.IsSuccessful = true", "Key IsSuccessful is not writable on GameOrderAttackTransferResult"},
        // What an event does to a territory.
        {"local m = Zk.TerritoryModification.Create(1) m.SetOwnerOpt = 9",
         "TerritoryModification SetOwner can only be assigned to a player or neutral"},
        {"local m = Zk.TerritoryModification.Create(1) m.SetOwnerOpt = 0 print(m.SetOwnerOpt)", "0"},
        {"local m = Zk.TerritoryModification.Create(1) m.SetArmiesTo = -1", "SetArmiesTo cannot be negative"},
        {"local m = Zk.TerritoryModification.Create(1) m.SetStructuresOpt = {[16] = -1}",
         "Cannot have negative structures"},
        {"local c = Zk.Commander.Create(1) local m = Zk.TerritoryModification.Create(1) m.AddSpecialUnits = {c, c, c, "
         "c} print(#m.AddSpecialUnits)",
         "4"},
        {"local c = Zk.Commander.Create(1) local m = Zk.TerritoryModification.Create(1) m.AddSpecialUnits = {c, c, c, "
         "c, c}",
         "Cannot add more than 4 special units"},
        // A special unit that a mod designs.
        {"local b = Zk.CustomSpecialUnitBuilder.Create(1) b.AttackPower = 0 print(b.AttackPower)", "0"},
        {"local b = Zk.CustomSpecialUnitBuilder.Create(1) b.AttackPower = -1", "AttackPower must be >= 0"},
        {"local b = Zk.CustomSpecialUnitBuilder.Create(1) b.DefensePowerPercentage = -0.5",
         "DefensePowerPercentage must be >= 0"},
        {"local b = Zk.CustomSpecialUnitBuilder.Create(1) b.DamageToKill = -1", "DamageToKill must be >= 0"},
        {"local b = Zk.CustomSpecialUnitBuilder.Create(1) b.OwnerID = 0", "0 is not a valid PlayerID"},
        {"local b = Zk.CustomSpecialUnitBuilder.Create(1) b.Other = 0",
         "Key Other is not writable on CustomSpecialUnitBuilder"},
    };
    WriteChecks checks;
    for (const auto& [code, expected] : cases) {
        // A substring match, because a raised message also carries the script's name and line.
        EXPECT_THAT(checks.Run(code), HasSubstr(expected)) << code;
    }
}

// The settings that a mod may rewrite while a game is being created, and how each kind of value takes nil.
TEST(ModWriteChecks, SettingsTakeEachKindOfValueAsTheGameStoresIt) {
    // Nil is refused by plain numbers, booleans and times, but clears ArmyCap, Name,
    // PersonalMessage and CommerceArmyCostMultiplier. Dictionary keys may be written as a number
    // or as its text, so '1' and 1 find the same bonus, while x is refused as no integer. The last
    // case joins true, false and 49, then 83 after the space: ro still lists 49 writable keys
    // although it takes no write, and a key added to or removed from GameSettings changes these
    // counts.
    const std::pair<const char*, const char*> cases[] = {
        {"g.DirectBootTime = 120 print(g.DirectBootTime .. ' ' .. g.ForceJoinTime)", "120 300"},
        {"g.DirectBootTime = 'soon'", "Cannot take a string as a number of seconds"},
        {"g.MaxCardsHold = nil", "Int32 cannot be nil"},
        {"g.MultiAttack = nil", "Boolean cannot be nil"},
        {"g.LuckModifier = nil", "Double cannot be nil"},
        {"g.InitialBank = nil", "TimeSpan cannot be nil"},
        {"g.MoveOrder = nil", "Byte cannot be nil"},
        {"g.FogLevel = 9", "9 is not a valid FogLevel"},
        {"g.FogLevel = 4 print(tostring(g.FogLevel) .. ' ' .. tostring(g.HasAnySortOfFog))", "4 true"},
        {"g.ArmyCap = 2 g.ArmyCap = nil print(g.ArmyCap)", "nil"},
        {"g.Name = 5 print(type(g.Name) .. ' ' .. g.Name)", "string 5"},
        {"g.Name = nil print(g.Name)", "nil"},
        {"g.Name = '' print(type(g.Name) .. '[' .. g.Name .. ']')", "string[]"},
        {"g.PersonalMessage = nil print(tostring(g.PersonalMessage) .. ' ' .. tostring(ro.PersonalMessage))",
         "nil nil"},
        {"g.PersonalMessage = '' print(type(g.PersonalMessage) .. '[' .. g.PersonalMessage .. ']')", "string[]"},
        {"g.PersonalMessage = nil g.PersonalMessage = 'Hi' print(g.PersonalMessage)", "Hi"},
        {"g.CommerceArmyCostMultiplier = 2 print(g.CommerceGame)", "true"},
        {"g.CommerceArmyCostMultiplier = nil print(g.CommerceGame)", "false"},
        {"g.OffenseKillRate = 0.6 g.DefenseKillRate = 0.7 print(g.KillRatesAreModified)", "false"},
        {"g.OverriddenBonuses = {[1] = 5} print(g.OverriddenBonuses['1'] .. ' ' .. g.OverriddenBonuses[1])", "5 5"},
        {"g.OverriddenBonuses = {[1] = 5} print(g.OverriddenBonuses[2])", "nil"},
        {"print(g.OverriddenBonuses.x)", "expected Integer"},
        {"g.OverriddenBonuses = 5", "Expected table, found Double"},
        {"g.Cards[2].Duration = 7 print(g.Cards['2'].Duration)", "7"},
        {"g.CustomScenario = {}", "Passed table does not contain a proxy ID"},
        {"g.MapID = 3", "Key MapID is not writable on GameSettings"},
        {"print(g.Mods)", "Key Mods does not exist for reading on GameSettings"},
        {"print(g.name)", "Key name does not exist for reading on GameSettings"},
        {"ro.Name = 'x'", "GameSettings is not writable (attempted to write to Name)"},
        {"ro.Cards[2].Duration = 3", "CardGameSpy is not writable (attempted to write to Duration)"},
        {"print(tostring(ro.readonly) .. tostring(g.readonly) .. #ro.writableKeys .. ' ' .. #g.readableKeys)",
         "truefalse49 83"},
    };
    WriteChecks checks;
    for (const auto& [code, expected] : cases) {
        EXPECT_THAT(checks.Run(code), HasSubstr(expected)) << code;
    }
    // The later write of 'soon' was refused, so the 120 seconds stored by the first case are still
    // there.
    EXPECT_EQ(checks.Settings->DirectBootTime, TimeSpan::FromSeconds(120));
    // Lua wrote the number 4, which is stored as this enumerator; the 9 tried before it was
    // refused.
    EXPECT_EQ(checks.Settings->FogLevel, GameFogLevel::Foggy);

    // What the mod left is what the game stores: the name as no text, which shows as an empty one.
    EXPECT_EQ(checks.Run("g.Name = nil"), "");
    // Both checks are needed: a null name compares equal to an empty string, so equality alone
    // would not show that nil was stored as null.
    EXPECT_TRUE(checks.Settings->Name.IsNull());
    EXPECT_EQ(checks.Settings->Name, std::string());
    EXPECT_EQ(checks.Run("g.PersonalMessage = ''"), "");
    // The counterpart of the name above: an empty string written by a mod is stored as text and
    // not turned into null.
    EXPECT_FALSE(checks.Settings->PersonalMessage.IsNull());
}

// A scenario's territory tells a list that a mod took away from an empty one, and the game places no units there.
TEST(ModWriteChecks, AScenarioTerritoryKeepsTheSpecialUnitsAModWroteNilAsNil) {
    WriteChecks checks;
    // The scenario is set after g was registered, and the scripts still see it because the proxy
    // reads the shared settings object.
    checks.Settings->CustomScenario = CustomScenario(checks.Game.Map());
    // Gives territory 2 one unit, so that the case copying its list to territory 3 has something
    // to copy.
    checks.Settings->CustomScenario->Territories.at(TerritoryIDType(2))
        .EditUnits()
        .push_back(Commander::CreateForScenario());
    // Territory 1 goes from an empty list to nil, back to empty and at last to nil again, and the
    // checks after the loop rely on that final write. Copying the list of territory 2 to territory
    // 3 prints 1 1, so the source keeps its unit.
    const std::pair<const char*, const char*> cases[] = {
        {"print(#g.CustomScenario.Territories[1].SpecialUnits)", "0"},
        {"local t = g.CustomScenario.Territories[1] t.SpecialUnits = nil print(t.SpecialUnits)", "nil"},
        {"local t = g.CustomScenario.Territories[1] t.SpecialUnits = {} print(#t.SpecialUnits)", "0"},
        {"local all = g.CustomScenario.Territories all[3].SpecialUnits = all[2].SpecialUnits "
         "print(#all[3].SpecialUnits .. ' ' .. #all[2].SpecialUnits)",
         "1 1"},
        {"g.CustomScenario.Territories[1].SpecialUnits = nil", ""},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(checks.Run(code), expected) << code;
    }
    const CustomScenarioTerritory& taken = checks.Settings->CustomScenario->Territories.at(TerritoryIDType(1));
    // The stored optional is empty, while Units() below still gives a list that can be walked.
    EXPECT_FALSE(taken.SpecialUnits.has_value());
    EXPECT_TRUE(taken.Units().empty()) << "the game reads an absent list as no units";
}

// A scenario's entries take new armies, slots and units from a mod, and the scenario works out its slots afresh from
// them at each read; the scenario itself and an entry's territory take no write.
TEST(ModWriteChecks, AScenarioTakesEachEntrysStartAndWorksOutItsSlotsAtEachRead) {
    WriteChecks checks;
    checks.Settings->CustomScenario = CustomScenario(checks.Game.Map());
    // A reference into the stored scenario, used again after the loop. It stays valid because no
    // case replaces the scenario as a whole.
    auto& entries = checks.Settings->CustomScenario->Territories;
    // Slots 2, 0 and 2 on three territories make two distinct slots, which the first case reads in
    // ascending order as 0 and 2. Slot 0 is a slot like any other; only nil means none.
    entries.at(TerritoryIDType(1)).Slot = SlotType(2);
    entries.at(TerritoryIDType(2)).Slot = SlotType(0);
    entries.at(TerritoryIDType(3)).Slot = SlotType(2);
    entries.at(TerritoryIDType(3)).InitialArmies = 7;
    // The order matters: the second case clears the slots of territories 1 and 3, which leaves
    // slot 0 alone. Armies are stored as whole numbers, so 2.7 becomes 2, and -5 is taken as it
    // is. A case that expects a refusal must not contain a print call, since the loop picks its
    // comparison by that; this is why the read of Nothing goes into a local.
    const std::pair<const char*, const char*> cases[] = {
        {"local s = g.CustomScenario.SlotsAvailable print(#s, s[1], s[2])", "2\t0\t2"},
        {"local all = g.CustomScenario.Territories all[1].Slot = nil all[3].Slot = nil "
         "local s = g.CustomScenario.SlotsAvailable print(#s, s[1])",
         "1\t0"},
        {"local t = g.CustomScenario.Territories[1] t.Slot = 3 print(t.Slot)", "3"},
        {"local t = g.CustomScenario.Territories[1] t.Slot = nil print(t.Slot)", "nil"},
        {"local t = g.CustomScenario.Territories[2] t.InitialArmies = -5 print(t.InitialArmies)", "-5"},
        {"local t = g.CustomScenario.Territories[2] t.InitialArmies = 2.7 print(t.InitialArmies)", "2"},
        {"g.CustomScenario.Territories[3].InitialArmies = nil", "Int32 cannot be nil"},
        {"print(g.CustomScenario.Territories[3].InitialArmies)", "7"},
        {"g.CustomScenario.Territories[3].TerritoryID = 2",
         "Key TerritoryID is not writable on CustomScenarioTerritory"},
        {"g.CustomScenario.Territories = {}", "Key Territories is not writable on CustomScenario"},
        {"ro.CustomScenario.Territories = {}", "CustomScenario is not writable (attempted to write to Territories)"},
        {"ro.CustomScenario.Territories[1].Slot = 1",
         "CustomScenarioTerritory is not writable (attempted to write to Slot)"},
        {"print(g.CustomScenario.readonly, #g.CustomScenario.writableKeys, ro.CustomScenario.readonly)",
         "false\t0\ttrue"},
        {"print(g.CustomScenario.Territories[9])", "nil"},
        {"local x = g.CustomScenario.Nothing", "Key Nothing does not exist for reading on CustomScenario"},
        {"local m = Zk.CustomScenario.Create(nil) local n = 0 for _ in pairs(m.Territories) do n = n + 1 end "
         "print(n, #m.SlotsAvailable)",
         "0\t0"},
    };
    for (const auto& [code, expected] : cases) {
        // What a line prints is the whole answer; a refusal comes after the place that it was raised at.
        const bool prints = std::string_view(code).find("print(") != std::string_view::npos;
        const std::string got = checks.Run(code);
        if (prints) {
            // Values given to one print are joined by tabs, hence the \t in the expectations.
            EXPECT_EQ(got, expected) << code;
        } else {
            EXPECT_THAT(got, HasSubstr(expected)) << code;
        }
    }
    EXPECT_EQ(entries.at(TerritoryIDType(3)).InitialArmies, 7) << "a refused write leaves the entry as it was";
    // Left by the write of 2.7, which followed the one of -5.
    EXPECT_EQ(entries.at(TerritoryIDType(2)).InitialArmies, 2);
    // No case wrote this slot, so it is still the one set before the loop.
    EXPECT_EQ(entries.at(TerritoryIDType(2)).Slot, SlotType(0));
}

// A standing lists its income modifiers among its keys and hands out its resource count as a function, not a key.
TEST(ModWriteChecks, AStandingShowsItsIncomeModsAndCountsResourcesByAFunction) {
    WriteChecks checks;
    // Added from C++ after s was registered, so the read below also shows that the proxy looks at
    // the live standing. Lua counts from 1, so the single entry is IncomeMods[1].
    checks.Standing->AddIncomeMods(std::vector<IncomeMod>{{.PlayerID = PlayerIDType(2), .Mod = 4, .Message = "Tax"}});
    EXPECT_EQ(
        checks.Run("print(#s.IncomeMods, s.IncomeMods[1].PlayerID, s.IncomeMods[1].Mod, s.IncomeMods[1].Message)"),
        "1\t2\t4\tTax");
    // Compares the whole list in its order, so a key added, removed or moved fails here.
    // NumResources is absent, although the next check can call it.
    EXPECT_EQ(checks.Run("print(table.concat(s.readableKeys, ','))"),
              "Territories,Cards,ActiveCards,Resources,IncomeMods,proxyType,readonly,readableKeys,writableKeys");
    // Called with a dot and two arguments, without passing s itself. The standing holds none of
    // resource 1 for player 1, so the count is 0 and not nil.
    EXPECT_EQ(checks.Run("print(type(s.NumResources), s.NumResources(1, 1))"), "function\t0");
    // The arguments are converted by the same rule as a written number, so nil is refused and not
    // read as 0.
    EXPECT_THAT(checks.Run("s.NumResources(nil, 1)"), HasSubstr("Int32 cannot be nil"));
    checks.Standing->ClearIncomeMods();
    // The list is empty but not nil once the standing is cleared from C++.
    EXPECT_EQ(checks.Run("print(#s.IncomeMods)"), "0");
}

}  // namespace
}  // namespace quorvel::mods
