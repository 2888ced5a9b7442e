#include "shared/viewmodels/singleplayer/spe_message.hpp"

#include <deque>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {
namespace {

using SPEIdentity::IsSinglePlayer;

ServerGameSP& GetGame(const LocalGamePtr& gameOpt, GameIDType gameID) {
    Assert::Fatal(gameOpt, "GameLinks does not have the single player game");
    Assert::Fatal(gameOpt->Game.ID == gameID, "GameLinks has the wrong single player game");
    return *gameOpt;
}

/// Delivers the replies of local games. Each waits until the work that asked for it has returned, as a server's
/// would. One asked for while another is being delivered follows that one at once, in the same pass of the timers
/// instead of a frame later: the reply to a commit asks for the new game, and that reply for the new turn, so the
/// turn is on screen in the frame of the click.
class LocalReplies {
public:
    void Post(std::string name, Action deliver) {
        if (_delivering && _chained < kLongestChain) {
            ++_chained;
            _followUps.push_back({std::move(name), std::move(deliver)});
        } else {
            TimerVM::Delay(std::move(name), 0,
                           [deliver = std::move(deliver)] { RunState<LocalReplies>().DeliverWithFollowUps(deliver); });
        }
    }

private:
    struct Pending {
        std::string Name;
        Action Deliver;
    };

    /// A chain that asked for replies without end would otherwise hold up the frame for good.
    static constexpr int kLongestChain = 64;

    void DeliverWithFollowUps(const Action& first) {
        if (_delivering) {
            // The timers ran inside a reply, as a test's steps may: this one simply comes now.
            return first();
        }
        _delivering = true;
        _chained = 0;
        try {
            first();
            while (!_followUps.empty()) {
                const Pending next = std::move(_followUps.front());
                _followUps.pop_front();
                ErrorHandlerVM::SetMarker1(next.Name);
                next.Deliver();
            }
        } catch (...) {
            PostponeFollowUps();
            throw;
        }
        PostponeFollowUps();
    }

    /// After a reply that threw, those that it asked for still come, at the next pass.
    void PostponeFollowUps() {
        _delivering = false;
        for (Pending& left : std::exchange(_followUps, {})) {
            Post(std::move(left.Name), std::move(left.Deliver));
        }
    }

    std::deque<Pending> _followUps;
    int _chained = 0;
    bool _delivering = false;
};

/// Does at once what the server would do, and replies later as it would.
template <class Result, class Handler>
void AnswerLocally(std::string_view request, const LocalGamePtr& gameOpt, GameIDType gameID,
                   MessageReply<Result> callback, const Handler& handler) {
    Reply<Result> reply;
    try {
        if constexpr (std::is_void_v<Result>) {
            handler(GetGame(gameOpt, gameID));
        } else {
            reply.Value = handler(GetGame(gameOpt, gameID));
        }
    } catch (const ServerException& refusal) {
        reply.Error = refusal;
    } catch (const std::exception& fault) {
        reply.Error.emplace(ErrorTypes::ServerError, SharedUtility::FormatException(fault));
    }
    RunState<LocalReplies>().Post(
        fmt::format("SPE Callback {}", request),
        [callback = std::move(callback), reply = std::move(reply)]() mutable { callback(std::move(reply)); });
}

PlayerIDType Sender(const ServerGameSP& game) {
    const std::optional<PlayerIDType> human = HumanOf(game);
    Assert::Fatal(human, "The game has no human player");
    return *human;
}

void RequireUpToDate(const ServerGameSP& game) {
    if (!SPEManager::CanPlayGame(game)) {
        throw ServerException(ErrorTypes::SinglePlayerGameOutOfSync);
    }
}

/// The counters that check a replay are the host's own: a standing from the server comes without them.
std::optional<GameStanding> Bridge(std::optional<GameStanding> standing) {
    if (standing) {
        standing->debug_TurnNumber = standing->debug_OrdersApplied = GameStanding::UnsetCounter;
    }
    return standing;
}

/// A copy of a turn as the server would send it. A fogged turn's orders carry what the player saw change, which a
/// plain clone leaves out, and without which the turn cannot be replayed over the player's fogged standing.
GameTurn AsSent(const GameTurn& turn) {
    GameTurn copy = turn.Clone();
    for (std::size_t i = 0; i < copy.Orders.size(); ++i) {
        copy.Orders[i]->StandingUpdates = turn.Orders[i]->StandingUpdates;
    }
    return copy;
}

/// What the reply to a commit says: a local game has no vacation for it to end.
constexpr bool kVacationEnded = false;

}  // namespace

namespace SPEMessage {

void GameRefresh(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, bool getChat, bool getNonChat,
                 std::int64_t highestPublicChatIDSeen, std::int64_t highestTeamChatIDSeen, bool getPlayerReferences,
                 std::optional<Dictionary<PlayerIDType, std::int64_t>> pmChatViews,
                 MessageReply<std::optional<GameDetailsAndChat>> callback) {
    if (!IsSinglePlayer(gameID)) {
        return Message::GameRefreshAsync(auth, gameID, getChat, getNonChat, highestPublicChatIDSeen,
                                         highestTeamChatIDSeen, getPlayerReferences, pmChatViews, callback);
    }
    AnswerLocally("GameRefresh", gameOpt, gameID, callback,
                  [&](const ServerGameSP& game) { return Intercept::GameRefresh(game, getPlayerReferences); });
}

void RegisterTurnWatched(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, int turnNumber) {
    if (!IsSinglePlayer(gameID)) {
        return Message::RegisterTurnWatchedAsync(auth, gameID, turnNumber);
    }
    // A one-way note with nobody to answer: a local game that is not at hand has no seat to note it in.
    if (!gameOpt || gameOpt->Game.ID != gameID) {
        return;
    }
    ServerGameSP& game = *gameOpt;
    const std::optional<PlayerIDType> human = HumanOf(game);
    if (!human) {
        return;
    }
    GamePlayer& seat = game.Game.Players.at(*human);
    if (turnNumber <= seat.HighestTurnWatched || turnNumber > game.Game.NumberOfTurns) {
        return;
    }
    seat.HighestTurnWatched = turnNumber;
    if (SavedSPE::CanSaveGame(game) && SavedSPE::TryGetSaveFromGame(game)) {
        SavedSPE::SaveGame(game);
    }
}

void GetLatestGameInfoAuthenticated(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID,
                                    MessageReply<std::optional<LatestGameInfo>> callback) {
    if (!IsSinglePlayer(gameID)) {
        return Message::GetLatestGameInfoAuthenticatedAsync(auth, gameID, callback);
    }
    AnswerLocally("GetLatestGameInfoAuthenticated", gameOpt, gameID, callback, [](const ServerGameSP& game) {
        LatestGameInfo latest = game.GetLatestGameInfo(HumanOf(game));
        latest.LatestStanding = Bridge(std::move(latest.LatestStanding));
        latest.PreviousTurnStanding = Bridge(std::move(latest.PreviousTurnStanding));
        return latest;
    });
}

void GameCustomMessage(const LocalGamePtr& gameOpt, const Auth& authOpt, GameIDType gameID, ModIDType modID,
                       bool useMods, const std::string& payload, MessageReply<std::optional<std::string>> callback) {
    if (!IsSinglePlayer(gameID)) {
        return Message::GameCustomMessageAsync(authOpt, gameID, modID, useMods, payload, callback);
    }
    AnswerLocally("GameCustomMessage", gameOpt, gameID, callback,
                  [&](ServerGameSP& game) { return game.GameCustomMessage(Sender(game), modID, payload); });
}

void Surrender(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, bool surrender, bool useMods,
               MessageReply<> callback) {
    if (!IsSinglePlayer(gameID)) {
        return Message::SurrenderAsync(auth, gameID, surrender, useMods, callback);
    }
    AnswerLocally("Surrender", gameOpt, gameID, callback,
                  [&](ServerGameSP& game) { game.Surrender(Sender(game), surrender); });
}

void SendOrders(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, const OrderList& orders,
                int turnNumber, bool autopilotUsed, bool useMods, MessageReply<bool> callback) {
    if (!IsSinglePlayer(gameID)) {
        return Message::SendOrdersAsync(auth, gameID, orders, turnNumber, autopilotUsed, useMods, callback);
    }
    AnswerLocally("SendOrders", gameOpt, gameID, callback, [&](ServerGameSP& game) {
        LoggingVM::Log("Intercept", "Sending {} orders to game {} on turn {}", orders.size(), gameID, turnNumber);
        RequireUpToDate(game);
        game.SendOrders(Sender(game), turnNumber, orders, autopilotUsed);
        return kVacationEnded;
    });
}

void SendTerritoryPicks(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID,
                        const std::vector<TerritoryIDType>& picks, bool autopilotUsed, bool useMods,
                        MessageReply<bool> callback) {
    if (!IsSinglePlayer(gameID)) {
        return Message::SendTerritoryPicksAsync(auth, gameID, picks, autopilotUsed, useMods, callback);
    }
    AnswerLocally("SendTerritoryPicks", gameOpt, gameID, callback, [&](ServerGameSP& game) {
        RequireUpToDate(game);
        game.TerritoriesPicked(Sender(game), picks, autopilotUsed);
        return kVacationEnded;
    });
}

void GetTerritoryPicks(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, PlayerIDType targetPlayerID,
                       MessageReply<std::optional<std::vector<TerritoryIDType>>> callback) {
    if (!IsSinglePlayer(gameID)) {
        return Message::GetTerritoryPicksAsync(auth, gameID, targetPlayerID, callback);
    }
    AnswerLocally("GetTerritoryPicks", gameOpt, gameID, callback,
                  [&](const ServerGameSP& game) { return game.GetTerritoryPicks(HumanOf(game), targetPlayerID); });
}

void GetTurnsAuthenticated(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID,
                           const std::vector<int>& turnNumbers,
                           MessageReply<std::optional<std::vector<std::optional<GameTurn>>>> callback) {
    if (!IsSinglePlayer(gameID)) {
        return Message::GetTurnsAuthenticatedAsync(auth, gameID, turnNumbers, callback);
    }
    AnswerLocally("GetTurnsAuthenticated", gameOpt, gameID, callback, [&](const ServerGameSP& game) {
        return SharedUtility::Select(game.GetTurns(turnNumbers, HumanOf(game)),
                                     [](const GameTurnPtr& turn) { return std::optional(AsSent(*turn)); });
    });
}

void GetGameStandingsAuthenticated(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID,
                                   const std::vector<int>& turnNumbers,
                                   MessageReply<std::optional<std::vector<std::optional<GameStanding>>>> callback) {
    if (!IsSinglePlayer(gameID)) {
        return Message::GetGameStandingsAuthenticatedAsync(auth, gameID, turnNumbers, callback);
    }
    AnswerLocally("GetGameStandingsAuthenticated", gameOpt, gameID, callback, [&](const ServerGameSP& game) {
        const auto standings = game.GetGameStandingsForPlayer(turnNumbers, HumanOf(game));
        return standings ? std::optional(SharedUtility::Select(*standings, Bridge)) : std::nullopt;
    });
}

}  // namespace SPEMessage

GameDetailsAndChat Intercept::GameRefresh(const ServerGameSP& game, bool getPlayerReferences) {
    const std::optional<PlayerIDType> human = HumanOf(game);
    GameDetailsAndChat refreshed{.Chat = std::vector<GameMessage>(),
                                 .GameDetails = game.GetGameDetailsForClient(human)};
    if (getPlayerReferences) {
        refreshed.PlayerReferences = SharedUtility::Select(
            Keys(game.ClientPlayers), [&](PlayerIDType id) { return game.Game.Players.at(id).Player.value(); });
    }
    if (human) {
        refreshed.PlayerModDataOpt = game.GetPlayerModData(*human);
    }
    return refreshed;
}

std::shared_ptr<const GameSettings> Intercept::SPEGameSettings(const ServerGameSP& game) {
    if (!SignIn::IsSignedIn()) {
        return game.Game.SharedSettings();
    }
    const auto settings = std::make_shared<GameSettings>(game.Settings());
    settings->StartedByInfo = std::make_shared<PlayerInfo2>(SignIn::MakePlayerInfo2WithoutClan());
    return settings;
}

}  // namespace quorvel
