/*
 * Runs a bot in the player's place in two deferred steps. Play checks the player and the game, may
 * ask before overwriting, and then requests the distribution standing. When that arrives,
 * TryRunBot shows a wait and runs the bot from a timer. The resulting orders go back through a
 * callback that loads them into the building state and may commit them. Callbacks capture the
 * LiveVM and not the AutopilotVM, which need not live that long.
 */
#include "shared/viewmodels/live/autopilot/autopilot_vm.hpp"

#include <set>

#include "shared/ai/ai_log.hpp"
#include "shared/ai/bot.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kLog = "AutopilotVM";

}  // namespace

std::vector<Bot> AutopilotVM::AIs() {
    return {Bot::Prod1_0, Bot::Prod2_0, Bot::Prod2_0Random, Bot::Veduridevev, Bot::Malvik};
}

void AutopilotVM::Play(StackRef stack, Bot botType, bool alsoCommit, bool skipOverwritePrompt) {
    // Marks the log lines of one run, so that runs can be told apart. A confirmed prompt calls
    // Play again and so draws a new number.
    const int logToken = RandomUtility::RandomNumber(2147483647);
    GameLinks& links = Root.Links;
    const int turns = links.GameDetails().NumberOfTurns;
    // A wait that is already showing means other work is under way, so the request is dropped with
    // a log line and no popup.
    if (WaitDialogVM::IsActive(stack)) {
        return LoggingVM::Log(kLog, "{} Skipping due to wait dialog.  NumTurns={}", logToken, turns);
    }
    const GamePlayer* us = links.Us();
    if (!us || us->State != GamePlayerState::Playing || us->HumanTurnedIntoAI) {
        AlertVM::DoPopup(
            stack, fmt::format("Autopilot cannot play for you since you're not in the game.  NumTurns={}", turns));
        return;
    }
    if (us->HasCommittedOrders) {
        AlertVM::DoPopup(stack, fmt::format("Autopilot can only be used when it is your turn.  NumTurns={}", turns));
        return;
    }
    // Both conditions must hold: with zero logical turns but a standing already there, the bot may
    // still run.
    if (links.GameDetails().NumberOfLogicalTurns() == 0 && !links.LatestStandingOpt()) {
        AlertVM::DoPopup(stack, "Autopilot cannot run since the game has not yet begun");
        return;
    }
    BuildingTurnState& building = Root.BuildingTurn();
    // Only orders that would be lost unasked lead to the prompt. Five orders made by hand do,
    // while an empty list, or orders that the last autopilot run left, are replaced at once.
    if (!building.Orders().empty() && !skipOverwritePrompt && !building.CurrentOrdersWereGeneratedByAutopilot) {
        LiveVM& root = Root;
        AlertVM::DoPrompt(stack,
                          "Running autopilot will overwrite your current orders.  Are you sure you wish to proceed?",
                          {"Yes", "Cancel"}, root.Bind([&root, stack, botType, alsoCommit](int button) {
                              // Button 0 is "Yes". A fresh AutopilotVM is used because this one
                              // may be gone by the time the player answers. The last argument
                              // prevents a second prompt, while the earlier checks run again, as
                              // the game may have moved on meanwhile.
                              if (button == 0) {
                                  AutopilotVM(root).Play(stack, botType, alsoCommit, true);
                              }
                          }));
        return;
    }

    LoggingVM::Log(kLog, "{} Getting distribution standing. Turn={}", logToken, turns);
    LiveVM& root = Root;
    root.PastTurns().GetDistributionStanding(
        root.Bind([&root, stack, botType, alsoCommit, logToken](std::optional<GameStanding> distribution) {
            const int turns = root.Links.GameDetails().NumberOfTurns;
            LoggingVM::Log(kLog, "{} Got distribution standing. Turn={}", logToken, turns);
            // Time has passed since Play made its checks, so the wait is tested again, and a
            // LiveVM that is now in the Static state is left alone.
            if (WaitDialogVM::IsActive(stack) || root.IsIn(LiveStateKind::Static)) {
                return LoggingVM::Log(kLog, "{} Skipping due to wait dialog or state", logToken);
            }
            root.ChangeState(root.BuildingTurn());
            Assert::Fatal(root.Links.IsDonePopulating(), "Root.Links is null a");
            // The bot borrows what it is shown for the length of its run, which comes a frame later.
            auto held = std::make_shared<std::optional<GameStanding>>(std::move(distribution));
            // The ID is taken by value, so the view does not depend on the player object still
            // being there a frame later.
            const PlayerIDType us = root.Links.RequireUs().ID();
            // Called only when the bot starts, so it reads the details and the latest standing of
            // that moment, while the stopwatch is made here, before the wait. Copies of the lambda
            // share the one held standing. Without a distribution standing the bot is given null.
            auto view = [&root, held, us, timer = Stopwatch()] {
                const GameStanding* standing = held->has_value() ? &**held : nullptr;
                return BotFactory::CreateView(us, root.Links.GameDetails(), *root.Links.Latest, standing, timer);
            };
            AutopilotVM(root).TryRunBot(
                stack, logToken, BotFactory::Construct(botType), view, [&root, alsoCommit, logToken](OrderList orders) {
                    const int turns = root.Links.GameDetails().NumberOfTurns;
                    BuildingTurnState& building = root.BuildingTurn();
                    building.AutopilotUsed = true;
                    LoggingVM::Log(kLog, "{} Loading {} orders. Turn={}", logToken, orders.size(), turns);
                    building.LoadOrders(orders);
                    building.CurrentOrdersWereGeneratedByAutopilot = true;
                    // While territories are being distributed the phase stays as it is; otherwise
                    // the turn moves on to confirmation, now that its orders are in place.
                    if (!root.Links.IsDistributing()) {
                        building.SetPhase(building.Confirmation, false, false);
                    }
                    if (alsoCommit) {
                        LoggingVM::Log(kLog, "{} Committing. Turn={}", logToken, turns);
                        // Has to follow the load, or the commit would send the orders that were
                        // there before.
                        building.Commit(true);
                    }
                    LoggingVM::Log(kLog, "{} Done. Turn={}", logToken, turns);
                });
        }));
}

// Play's callback is reached only through here. The bot and `cont` run one after the other inside
// the same timer action, so nothing else on the main thread comes between them.
void AutopilotVM::TryRunBot(StackRef stack, int logToken, std::shared_ptr<ISendrakAI> ai, std::function<BotView()> view,
                            std::function<void(OrderList)> cont) const {
    LiveVM& root = Root;
    WaitDialogVM::Start(stack, "Running AI...", {.MessageForLog = "TryRunBot"});
    LoggingVM::Log(kLog, "{} TryRunBot waiting a frame. Turn={}", logToken, root.Links.GameDetails().NumberOfTurns);
    // The wait is stopped whether or not the game is still open when the timer fires.
    const LifetimeToken alive = root.Token();
    // A delay of zero still waits for the next pass of the main loop, which gives the wait dialog
    // a chance to appear before the bot occupies the thread. The root is captured by reference and
    // must not be touched until the token has been checked.
    TimerVM::Delay("AutopilotVM.TryRunBot", 0, [&root, alive, stack, logToken, ai, view, cont] {
        WaitDialogVM::Stop(stack, "TryRunBot");
        if (!alive.Alive()) {
            return;
        }
        const GameLinks& links = root.Links;
        const int turns = links.GameDetails().NumberOfTurns;
        LoggingVM::Log(kLog, "{} TryRunBot starting. Turn={}", logToken, turns);
        AILog::Log("Autopilot", "Starting bot {} on turn {} of game {} as player {}", ai->Name(), turns,
                   links.GameID.GetValue(), links.RequireUs().ID().GetValue());
        // Stays empty only if the bot fails. A bot that returns no orders yields an empty list,
        // which still goes to `cont` and replaces the present orders.
        std::optional<OrderList> orders;
        // Covers building the view as well as the bot's own run. `cont` is called outside, so an
        // error while loading or committing is not reported as a crash of the bot.
        try {
            const BotView shown = view();
            if (links.IsDistributing()) {
                OrderList picks;
                int index = 0;
                // The index keeps the bot's order of preference: picks A, B and C become orders 0,
                // 1 and 2.
                for (const TerritoryIDType territory : ai->GetPicks(shown)) {
                    picks.push_back(std::make_shared<GameOrderPick>(shown.PlayerID, territory, index++));
                }
                orders = std::move(picks);
            } else {
                orders = DropRepeatedAttacks(ai->GetOrders(shown));
            }
            AILog::Log("Autopilot", "Bot complete");
        } catch (const std::exception& error) {
            AILog::Log("Autopilot", "Bot failed with the following unhandled exception: {}", error.what());
            AlertVM::DoPopup(stack, FailureText(error.what()));
        }
        LoggingVM::Log(kLog, "{} TryRunBot done", logToken);
        if (orders) {
            cont(std::move(*orders));
        }
    });
}

OrderList AutopilotVM::DropRepeatedAttacks(OrderList orders) {
    // The predicate refers to this set instead of owning it, because std::erase_if may copy the
    // predicate and the copies must share what was seen.
    std::set<std::pair<int, int>> seen;
    std::erase_if(orders, [&seen](const OrderPtr& order) {
        const auto* attack = order ? order->TryAs<GameOrderAttackTransfer>() : nullptr;
        // The insertion fails when the pair is already there, and that marks a repeat. With
        // attacks 5 to 7, 7 to 5 and again 5 to 7, only the third goes, since direction counts.
        // Null entries and orders of other types are kept.
        return attack && !seen.emplace(attack->From.GetValue(), attack->To.GetValue()).second;
    });
    return orders;
}

std::string AutopilotVM::FailureText(std::string_view error) {
    // The exception arrives here as text only, so a timeout is recognised by either of these
    // substrings, matched with exact case. Other errors get the general message.
    if (error.find("ScriptTimeoutError") != std::string_view::npos ||
        error.find("Error #1502") != std::string_view::npos) {
        return "Sorry, this AI took too long to execute, and has timed out.  This AI can only be used on smaller maps, "
               "or simpler situations.";
    }
    return "Whoops!  This bot crashed.  You can try again, but if the problem persists then it's likely that this bot "
           "doesn't support your settings or situation, or just has a bug.";
}

}  // namespace quorvel
