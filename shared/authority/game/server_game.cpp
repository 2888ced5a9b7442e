/*
 * Holds the checks and bookkeeping that the other steps of a game lean on. The guards refuse a
 * request made in the wrong state or by someone without a playing seat, and the clock updates
 * serve both the distribution and the turns. Mod calls go through InvokeModHook, which notes the
 * running hook in _invokingModHook; SetPlayerResource reads that to decide whether it may act, and
 * records its change with UpdateLastTurn.
 */
#include "shared/authority/game/server_game.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/game_order_event.hpp"

namespace quorvel {
namespace {

/// The turn's last event with this message, or a new one at its end, as an order that the turn shares with no other.
GameOrderEvent& EventToAmend(GameTurn& turn, const std::string& message) {
    for (OrderPtr& order : std::views::reverse(turn.Orders)) {
        if (const auto* event = order->TryAs<GameOrderEvent>(); event && event->Message == message) {
            // The turn passed in may be a shallow copy whose orders are still shared with the
            // earlier version, so the event is cloned before it is handed out for changing.
            order = order->Clone();
            return order->As<GameOrderEvent>();
        }
    }
    const auto event =
        std::make_shared<GameOrderEvent>(TerritoryStanding::NeutralPlayerID, message, HashSet<PlayerIDType>());
    event->ResultObj = std::make_shared<GameOrderEventResult>();
    turn.Orders.push_back(event);
    return *event;
}

}  // namespace

std::string PendingStateTransition::ToString() const {
    return fmt::format("PlayerID={}, NewState={}, TurningIntoAI={}, TakingOverForAI={}", PlayerID, EnumName(NewState),
                       LoggingVM::Bool(TurningIntoAI), LoggingVM::Bool(TakingOverForAI));
}

void ServerGame::RequireState(std::initializer_list<GameState> states) const {
    Require(SharedUtility::Contains(states, Game.State), ErrorTypes::InvalidGameState);
}

void ServerGame::RequireStarted() const {
    RequireState({GameState::DistributingTerritories, GameState::Playing, GameState::Finished});
}

GamePlayer& ServerGame::PlayingSeat(PlayerIDType playerID, std::initializer_list<GameState> states) {
    GamePlayer* player = SharedUtility::GetValueOrNull(Game.Players, playerID);
    // An unknown player is reported before a wrong game state, and the player's own state comes
    // last.
    Require(player != nullptr, ErrorTypes::NotInGame);
    RequireState(states);
    Require(player->State == GamePlayerState::Playing, ErrorTypes::InvalidPlayerState);
    return *player;
}

std::optional<PlayerIDType> ServerGame::Seated(std::optional<PlayerIDType> requester) const {
    return requester && Game.Players.contains(*requester) ? requester : std::nullopt;
}

bool ServerGame::AllHaveCommitted() const {
    // Only those still playing are waited for. With nobody playing this is true.
    return std::ranges::all_of(Game.PlayingPlayers(), &GamePlayer::HasCommittedOrders);
}

void ServerGame::Log(std::string_view message) const {
    LoggingVM::LogGame(Game.ID, message);
}

// Times.

void ServerGame::UpdateGameSpeed(std::optional<PlayerIDType> playerThatInvoked) {
    const DateTime now = TimeZk::Now();
    for (GamePlayer& player : Values(Game.Players)) {
        player.TurnSince = now;
        // The player whose commit set things off keeps their base. With no player named, the
        // comparison holds for everyone and all bases restart.
        if (player.ID() != playerThatInvoked) {
            player.SpeedRecordBase = now;
        }
    }
}

void ServerGame::UpdateLastTurnTime(bool gameEnded) {
    Game.LastTurnTime = TimeZk::Now();
    if (gameEnded) {
        for (GamePlayer& player : Values(Game.Players)) {
            player.TurnSince = Game.LastTurnTime;
        }
    }
}

void ServerGame::UpdateLastTurn(const std::function<void(GameTurn&)>& amend) {
    // Anyone who already holds the old turn keeps it unchanged. The copy still shares its orders,
    // so amend must replace an order rather than alter it. If amend throws, the stored turn stays
    // as it was.
    const auto amended = std::make_shared<GameTurn>(*LatestTurn());
    amend(*amended);
    Turns.back() = amended;
    ++Game.LastTurnRevision;
}

// Mods.

bool ServerGame::InvokeModHook(ModHook hook, const ModHookArguments& arguments,
                               std::optional<ModIDType> onlyThisModOpt) {
    _invokingModHook = hook;
    // Clears the note on an exception too, so a failing mod does not leave SetPlayerResource open
    // to calls from outside a hook.
    const LambdaDisposal clearHook([this] { _invokingModHook.reset(); });
    return InvokeModHookInternal(hook, arguments, onlyThisModOpt);
}

std::string ServerGame::GameCustomMessage(PlayerIDType sentBy, ModIDType modID, std::string_view payload) {
    // A mod is told who sent the message, and trusts it: only a player of the game may send one.
    Require(Game.Players.contains(sentBy), ErrorTypes::NotInGame);
    // The answer is stored as the mod gives it, so that one the game cannot keep fails in the mod's call.
    const auto answer = std::make_shared<std::string>(SerializeModTable("GameCustomMessage", ModTable()));
    // The lambda owns a share of answer, so it stays valid even if a mod keeps it beyond this
    // call. The last reply wins, and without one the sender gets an empty table.
    const auto reply = [answer](ModTable table) { *answer = SerializeModTable("GameCustomMessage", table); };
    InvokeModHook(ModHook::Server_GameCustomMessage,
                  CustomMessageHookArguments{sentBy, DeserializeModTable(payload), reply}, modID);
    return *answer;
}

void ServerGame::SetPlayerResource(const Mod& runningMod, PlayerIDType playerID, ResourceType type, int newValue) {
    if (!_invokingModHook) {
        throw std::runtime_error("SetPlayerResource called from outside mod");
    }
    // While a turn is being resolved it is not yet in Turns, so an amendment would land in the
    // turn before it.
    if (_invokingModHook == ModHook::Server_AdvanceTurn_Start ||
        _invokingModHook == ModHook::Server_AdvanceTurn_Order || _invokingModHook == ModHook::Server_AdvanceTurn_End) {
        throw ScriptError(
            "SetPlayerResource cannot be called from an AdvanceTurn hook.  To set resources from these hooks, add a "
            "GameOrderEvent instead.");
    }
    if (!LatestTurnStanding) {
        throw ScriptError("SetPlayerResource cannot be used until after territory distribution.");
    }

    LatestTurnStanding->SetResources(playerID, type, newValue);
    // The change is also written into the newest turn, so that replaying the turns gives the same
    // resources. Before the first turn there is none to amend.
    if (Game.NumberOfTurns > 0) {
        UpdateLastTurn([&](GameTurn& turn) {
            // Repeated calls by one mod gather in one event: setting a player's Gold to 5 and then
            // to 8 leaves a single entry of 8.
            auto& resources =
                EventToAmend(turn, fmt::format("Mod \"{}\" set player resource", runningMod.Name)).SetResourceOpt;
            (resources ? *resources : resources.emplace())[playerID][type] = newValue;
        });
    }
}

}  // namespace quorvel
