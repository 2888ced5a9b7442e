#include "shared/ai/ai_log.hpp"
#include "shared/authority/game/server_game.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/games/latest_game_info.hpp"

namespace quorvel {
namespace {

/// Recording costs time, so it starts only once a bot has failed, for the sake of the next report.
struct BotFailures {
    bool RecordLog = false;
};

}  // namespace

void ServerGame::MakeAIOrders(const BotMaker& makeBot, std::span<const std::string> directives) {
    auto waiting = SharedUtility::Where(Game.PlayingPlayers(), [](const GamePlayer* player) {
        return player->IsAIOrHumanTurnedIntoAI() && !player->HasCommittedOrders;
    });
    RandomUtility::RandomizeOrder(waiting);
    const Stopwatch timer;
    for (const GamePlayer* player : waiting) {
        PlaySeat(player->ID(), *makeBot(), timer, directives);
    }
}

void ServerGame::PlaySeat(PlayerIDType playerID, ISendrakAI& bot, Stopwatch timer,
                          std::span<const std::string> directives) {
    const LatestGameInfo latest = GetLatestGameInfo(playerID);
    const BotView view = BotFactory::CreateView(playerID, Game, latest, DistributionStanding.get(), timer, directives);

    // While the log is recorded for a report, the bot's lines go to that report only. Afterwards the slot goes
    // back to whoever held it before: the client writes the bots' lines to its own log for the whole run.
    std::optional<std::string> log;
    AILog::Capture before = AILog::CurrentCapture();
    if (RunState<BotFailures>().RecordLog) {
        AILog::SetCaptureLog([&lines = log.emplace()](std::string_view area, std::string_view message) {
            lines += fmt::format("{}: {}\n", area, message);
        });
    }
    const LambdaDisposal stopCapture([&before] { AILog::SetCaptureLog(std::move(before)); });

    try {
        if (Game.State == GameState::DistributingTerritories) {
            ServerGame::TerritoriesPicked(playerID, bot.GetPicks(view));
        } else {
            ServerGame::SendOrders(playerID, Game.TurnNumber(), bot.GetOrders(view));
        }
    } catch (const std::exception& error) {
        // A mod that fails in the turn that a bot's orders complete is the mod's failure, not the bot's.
        if (const auto* server = dynamic_cast<const ServerException*>(&error);
            server && server->ErrorType == ErrorTypes::ModFailed) {
            throw;
        }
        RunState<BotFailures>().RecordLog = true;
        throw std::runtime_error(fmt::format("AI {} failed with {}{}", playerID, SharedUtility::FormatException(error),
                                             log ? "  \n\nAILog: " + *log : ""));
    }
}

}  // namespace quorvel
