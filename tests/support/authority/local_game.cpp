/*
 * Builds local games for tests, plays turns in them and stands in for a mod's scripts.
 * StartLocalGame goes through the simulator's setup, HostGame fills in a hosted game by hand from
 * a given standing, and PlayTurn sends orders to either. FakeMod enters its record and its context
 * factory in the current LocalHost, which all games on that host share, so one FakeMod at a time
 * can be in place.
 */
#include "tests/support/authority/local_game.hpp"

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "tools/sim/core/game_setup.hpp"

namespace quorvel::test {
namespace {

class FakeModContext : public IModContext {
public:
    FakeModContext(const Dictionary<ModHook, FakeMod::Hook>& hooks, ModContextOptions options)
        : _hooks(hooks), _options(std::move(options)) {}

    bool InvokeHook(ServerGame& game, ModHook hook, const ModHookArguments& arguments,
                    std::optional<ModIDType> onlyThisModOpt) override {
        // A call that names no mod counts as meant for this one. With kID 7, a call for mod 8
        // answers false, as does a hook without a function.
        if (!_hooks.contains(hook) || onlyThisModOpt.value_or(FakeMod::kID) != FakeMod::kID) {
            return false;
        }
        try {
            _hooks.at(hook)(game, arguments);
        } catch (const ScriptError& error) {
            // A script's failure is reported and the hook still counts as run; an exception of
            // another type goes on to the caller.
            _options.ErrorOccurred(*_options.Mods.at(0), error.what());
        }
        return true;
    }

private:
    // A reference to the FakeMod's own table: functions added by On after the context was made are
    // found too, and the context must not be used once the FakeMod is gone.
    const Dictionary<ModHook, FakeMod::Hook>& _hooks;
    ModContextOptions _options;
};

}  // namespace

ServerGameSP StartLocalGame(const GameTemplate& rules, MapDetails map, int players) {
    if (!map.FamilyForClient) {
        map.FamilyForClient.emplace();
    }
    const auto shared = std::make_shared<MapDetails>(std::move(map));
    return sim::StartGame(rules.MapID == shared->ID ? rules : sim::MoveToMap(rules, *shared), shared, players);
}

ServerGameSP HostGame(GameZk game, GameStanding standing) {
    // The settings are copied before SinglePlayer is set, so whoever else holds the game's linked
    // settings sees no change.
    const auto settings = std::make_shared<GameSettings>(game.LinkedSettings());
    settings->SinglePlayer = true;
    game.LinkSettings(settings);

    ServerGameSP hosted;
    hosted.Game = std::move(game);
    for (const auto& [playerID, player] : hosted.Game.Players) {
        hosted.ClientPlayers[playerID] = {.IsAI = player.IsAI()};
        // Each player's state goes into the standing before it is stored as both turn zero and the
        // latest, so the two start out equal.
        standing.PlayerState[playerID] = player.State;
    }
    hosted.TurnZeroStanding = std::make_shared<GameStanding>(standing);
    hosted.LatestTurnStanding = std::move(standing);
    hosted.CyclicMoveOrder = SharedUtility::ToVector(Keys(hosted.Game.Players));
    hosted.ActiveTurnOrders.emplace();
    hosted.PendingStateTransitions.emplace();
    return hosted;
}

const GameTurn& PlayTurn(ServerGameSP& game, const OrderList& orders) {
    // Read once before the loop, so that all orders go to the same turn even if sending them moves
    // the game on.
    const int turnNumber = game.Game.TurnNumber();
    for (const PlayerIDType playerID : SharedUtility::Select(game.Game.PlayingPlayers(), &GamePlayer::ID)) {
        // A playing player with no orders still sends an empty list, while orders of someone no
        // longer playing are dropped without a word.
        game.SendOrders(playerID, turnNumber, SharedUtility::Where(orders, [&](const OrderPtr& order) {
                            return order->PlayerID == playerID;
                        }));
    }
    return *game.LatestTurn();
}

OrderPtr Deploy(int player, int armies, int territory) {
    return std::make_shared<GameOrderDeploy>(Pid(player), armies, Tid(territory));
}

OrderPtr Move(int player, int from, int to, int armies, SpecialUnitList units) {
    return std::make_shared<GameOrderAttackTransfer>(
        Pid(player), Tid(from), Tid(to), AttackTransferEnum::AttackTransfer, false, Armies(armies, std::move(units)));
}

FakeMod::FakeMod() {
    LocalHost& host = LocalHost::Current();
    host.ModCache[kID] =
        std::make_shared<Mod>(Mod::Create(kID, Pid(1), "Test mod", "https://code.example.org/ada/test-mod"));
    host.CreateModContext = [this](ModContextOptions options) {
        return std::make_unique<FakeModContext>(_hooks, std::move(options));
    };
}

FakeMod::~FakeMod() {
    LocalHost::Current().ModCache.erase(kID);
    // The factory holds a pointer to this object, so it must not outlast it.
    LocalHost::Current().CreateModContext = nullptr;
}

void FakeMod::AddTo(GameSettingsBase& settings) {
    settings.Mods[kID] = {kID};
}

// Valid only while a FakeMod is in scope, as its destructor erases the entry.
const Mod& FakeMod::Record() {
    return *LocalHost::Current().ModCache.at(kID);
}

}  // namespace quorvel::test
