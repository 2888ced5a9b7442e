#include "shared/mods/proxies/proxy_keys.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/standing/territory_standing.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/mods/proxies/settings_proxies.hpp"
#include "shared/mods/proxies/state_proxies.hpp"

namespace quorvel::mods {
namespace {

using testing::HasSubstr;

struct Proxies : testing::Test {
    std::vector<std::string> Printed;
    LuaScript Script{{.LinePrinted = [this](const std::string& line) { Printed.push_back(line); }}};
    std::shared_ptr<TerritoryStanding> Territory = std::make_shared<TerritoryStanding>(
        TerritoryStanding{.ID = TerritoryIDType(12), .OwnerPlayerID = PlayerIDType(0), .NumArmies = Armies(7)});
    int _runs = 0;

    std::string Print(const std::string& code) {
        Printed.clear();
        Script.LoadScript("print(" + code + ")", "p" + std::to_string(++_runs) + ".lua");
        return Printed.at(0);
    }
    std::string ErrorOf(const std::string& code) {
        try {
            Script.LoadScript(code, "e" + std::to_string(++_runs) + ".lua");
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST_F(Proxies, AnswerTheirKeysAndMetaKeys) {
    Script.RegisterGlobalObject("t", ModProxyRO(std::shared_ptr<const TerritoryStanding>(Territory), Script));
    EXPECT_EQ(Print("t.ID, t.OwnerPlayerID, t.IsNeutral, t.HasStructures, t.FogLevel, t.NumArmies.NumArmies"),
              "12\t0\ttrue\tfalse\t2\t7");
    EXPECT_EQ(Print("t.proxyType, t.readonly, table.concat(t.readableKeys, ','), table.concat(t.writableKeys, ',')"),
              "TerritoryStanding\ttrue\tFogLevel,IsNeutral,HasStructures,ID,OwnerPlayerID,NumArmies,Structures,"
              "proxyType,readonly,readableKeys,writableKeys\tOwnerPlayerID,NumArmies,Structures");
    EXPECT_EQ(Print("type(rawget(t, '__proxyID')), t.Structures"), "string\tnil");
    EXPECT_THAT(ErrorOf("local x = t.id"), HasSubstr("Key id does not exist for reading on TerritoryStanding"));
    EXPECT_THAT(ErrorOf("local x = t[1]"), HasSubstr("Key 1 does not exist for reading on TerritoryStanding"));
    EXPECT_THAT(ErrorOf("t.OwnerPlayerID = 1"),
                HasSubstr("TerritoryStanding is not writable (attempted to write to OwnerPlayerID)"));
    EXPECT_THAT(ErrorOf("t[1] = 1"), HasSubstr("TerritoryStanding is not writable (attempted to write to )"));
}

TEST_F(Proxies, WriteOnlyWhatTheyListAfterTheirChecks) {
    Script.RegisterGlobalObject("t", ModProxyRW(Territory, Script));
    Script.RegisterGlobalObject("other", ModProxyRO(Armies(3), Script));
    Script.LoadScript("t.NumArmies = other t.Structures = {[1] = 0}", "write.lua");
    EXPECT_EQ(Territory->NumArmies.NumArmies(), 3);
    EXPECT_TRUE(Territory->HasStructures());
    EXPECT_EQ(Print("t.readonly, t.Structures[1], t.NumArmies.Add(other).NumArmies"), "false\t0\t6");
    EXPECT_THAT(ErrorOf("t.ID = 3"), HasSubstr("Key ID is not writable on TerritoryStanding"));
    EXPECT_THAT(ErrorOf("t.proxyType = 3"), HasSubstr("Key proxyType is not writable on TerritoryStanding"));
    EXPECT_THAT(ErrorOf("t.OwnerPlayerID = nil"), HasSubstr("Int32 cannot be nil"));
    EXPECT_THAT(ErrorOf("t.NumArmies = nil"), HasSubstr("Armies cannot be nil"));
    EXPECT_THAT(ErrorOf("t.NumArmies = {}"), HasSubstr("Passed table does not contain a proxy ID"));
    EXPECT_THAT(ErrorOf("t.NumArmies = {__proxyID = '999999'}"), HasSubstr("No proxy object exists with an ID 999999"));
    EXPECT_EQ(Territory->NumArmies.NumArmies(), 3);
}

TEST_F(Proxies, RefuseAForgedIdOfAnotherKind) {
    Script.RegisterGlobalObject("t", ModProxyRW(Territory, Script));
    // The territory's own ID names an object, but not armies.
    EXPECT_THAT(
        [&] { Script.LoadScript("t.NumArmies = {__proxyID = rawget(t, '__proxyID')}", "forge.lua"); },
        testing::ThrowsMessage<LuaScriptError>(HasSubstr("forge.lua:1: TerritoryStanding cannot be used here")));
    EXPECT_EQ(Territory->NumArmies.NumArmies(), 7);
}

TEST_F(Proxies, TakeTheirIdsFromOneCounter) {
    const LuaValue none = ModProxyRO(std::shared_ptr<const TerritoryStanding>(), Script);
    EXPECT_TRUE(IsNil(none));
    Script.RegisterGlobalObject("a", ModProxyRO(Armies(1), Script));
    Script.RegisterGlobalObject("b", ModProxyRO(Armies(1), Script));
    EXPECT_EQ(Print("tonumber(rawget(b, '__proxyID')) - tonumber(rawget(a, '__proxyID')), a == b"), "1\tfalse");
}

TEST_F(Proxies, ReadListedFieldsByNameInTheTablesOrder) {
    const auto keys = ProxyKeys<TerritoryStanding>("TerritoryStanding")
                          .Field("OwnerPlayerID")
                          .FieldAs("Owner", "OwnerPlayerID")
                          .Field("ID");
    Script.RegisterGlobalObject("t", keys.RO(std::shared_ptr<const TerritoryStanding>(Territory), Script));
    EXPECT_EQ(Print("t.ID, t.Owner, table.concat(t.readableKeys, ',')"),
              "12\t0\tOwnerPlayerID,Owner,ID,proxyType,readonly,readableKeys,writableKeys");
    // A name that the record's list lacks, or one that Lua has no form for, is the table's fault.
    for (const char* name : {"Owner", "NumArmies"}) {
        EXPECT_THAT([&] { ProxyKeys<TerritoryStanding>("TerritoryStanding").Field(name); },
                    testing::ThrowsMessage<std::logic_error>(
                        HasSubstr(fmt::format("TerritoryStanding lists no field {} that Lua has a form for", name))));
    }
}

TEST_F(Proxies, ShowAMapWithItsTerritoriesBonusesAndConnections) {
    auto map = std::make_shared<MapDetails>();
    for (int id = 1; id <= 300; ++id) {
        map->Territories[TerritoryIDType(id)].ID = TerritoryIDType(id);
    }
    TerritoryDetails& first = map->Territories.at(TerritoryIDType(1));
    first.ConnectedTo.emplace(TerritoryIDType(2),
                              TerritoryConnection{TerritoryIDType(2), TerritoryConnectionWrap::WrapHorizontally});
    map->Bonuses[BonusIDType(1)] = BonusDetails{.ID = BonusIDType(1), .Color = {}};
    map->Bonuses[BonusIDType(2)] = BonusDetails{.ID = BonusIDType(2), .Color = {10, 20, 30}};
    Script.RegisterGlobalObject("m", ModProxyRO(std::shared_ptr<const MapDetails>(map), Script));

    EXPECT_EQ(Print("m.IsBigMapFor3d, m.OverrideIsBigMapFor3d, #m.readableKeys, #m.writableKeys"), "false\tnil\t15\t9");
    map->Territories[TerritoryIDType(301)].ID = TerritoryIDType(301);
    EXPECT_EQ(Print("m.IsBigMapFor3d"), "true");
    map->OverrideIsBigMapFor3d = false;
    EXPECT_EQ(Print("m.IsBigMapFor3d, m.OverrideIsBigMapFor3d"), "false\tfalse");

    EXPECT_EQ(Print("m.Territories[1].ConnectedTo[2].Wrap, m.Territories[999]"), "1\tnil");
    // A bonus that was stored without a colour has none, not an empty one.
    EXPECT_EQ(Print("m.Bonuses[1].Color, #m.Bonuses[2].Color, m.Bonuses[2].Color[3]"), "nil\t3\t30");
    EXPECT_THAT(ErrorOf("m.CreatedOn = 1"), HasSubstr("MapDetails is not writable (attempted to write to CreatedOn)"));
    EXPECT_THAT(ErrorOf("local x = m.Territories[1].Owner"),
                HasSubstr("Key Owner does not exist for reading on TerritoryDetails"));
    EXPECT_NE(ErrorOf("local x = m.Territories.abc"), "no error");
}

}  // namespace
}  // namespace quorvel::mods
