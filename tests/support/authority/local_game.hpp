#pragma once

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/model/settings/game_template.hpp"
#include "tests/support/model/builders.hpp"

// Local games for tests: from a template, or in the middle of play from the model's builders.
//
//     ServerGameSP fresh = StartLocalGame(GetBuiltInTemplate(BuiltInTemplate::Default).Template(), CreateGridMap());
//     ServerGameSP staged = HostGame(game, StandingBuilder(game).Own(1, {1}, 10).Own(2, {2}, 5));
//     const GameTurn& turn = PlayTurn(staged, {Move(1, 1, 2, 10)});
namespace quorvel::test {

/// A template made for another map loses what only fits its own. One that invites nobody else gets AI opponents.
ServerGameSP StartLocalGame(const GameTemplate& rules, MapDetails map, int players = 2);

/// A local game that stands so before its first turn. The players move in the order of their seats.
ServerGameSP HostGame(GameZk game, GameStanding standing);

/// Every playing player commits those of the orders that are theirs. Returns the turn that comes of it.
const GameTurn& PlayTurn(ServerGameSP& game, const OrderList& orders = {});

OrderPtr Deploy(int player, int armies, int territory);
OrderPtr Move(int player, int from, int to, int armies, SpecialUnitList units = {});

/// Stands in for the scripts of a mod with this id and the name "Test mod", until it goes out of scope.
class FakeMod {
public:
    static constexpr ModIDType kID{7};
    using Hook = std::function<void(ServerGame& game, const ModHookArguments& arguments)>;

    FakeMod();
    ~FakeMod();

    static void AddTo(GameSettingsBase& settings);
    static const Mod& Record();

    /// A `ScriptError` from the function is reported as the mod's failure.
    template <class Arguments>
    void On(ModHook hook, std::function<void(ServerGame&, const Arguments&)> function) {
        _hooks[hook] = [function](ServerGame& game, const ModHookArguments& arguments) {
            function(game, std::get<Arguments>(arguments));
        };
    }

private:
    Dictionary<ModHook, Hook> _hooks;
};

}  // namespace quorvel::test
