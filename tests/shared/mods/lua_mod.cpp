#include "tests/shared/mods/lua_mod.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "shared/authority/local/local_host.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/mods/context/mod_context.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::mods {

using quorvel::test::GameBuilder;
using quorvel::test::MapBuilder;
using quorvel::test::Pid;
using quorvel::test::StandingBuilder;

LuaMod::LuaMod(ModCodeFiles files) {
    // Published, as a mod must be to reach a game that anyone may create.
    Mod mod = Mod::Create(kModID, Pid(1), "Lua test mod", "https://code.example.org/ada/lua-test-mod");
    mod.SetCodeFiles(std::move(files));
    LocalHost& host = LocalHost::Current();
    host.ModCache[kModID] = std::make_shared<Mod>(std::move(mod));
    host.CreateModContext = CreateModContext;
    // The log handler lives in the host, which outlives this object: the destructor takes it back.
    host.ModLogHandlerOpt = [this](ModIDType, const std::string& line) { Printed.push_back(line); };
}

LuaMod::~LuaMod() {
    LocalHost& host = LocalHost::Current();
    host.ModCache.erase(kModID);
    host.CreateModContext = nullptr;
    host.ModLogHandlerOpt = nullptr;
}

ServerGameSP Hosted(bool withMod) {
    GameBuilder builder(MapBuilder::Line(4));
    builder.Player(1).Player(2);
    builder.Settings([&](GameSettings& settings) {
        settings.MinimumArmyBonus = 0;
        if (withMod) {
            settings.Mods[kModID] = {kModID};
        }
    });
    const GameZk game = builder;
    return quorvel::test::HostGame(game, StandingBuilder(game).Own(1, {1}, 20).Own(2, {2, 3, 4}, 5));
}

}  // namespace quorvel::mods
