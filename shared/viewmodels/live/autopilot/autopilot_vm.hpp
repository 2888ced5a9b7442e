#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shared/model/orders/game_order.hpp"
#include "shared/model/templates/bot.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class ISendrakAI;
class LiveVM;
struct BotView;

/// Lets one of the built-in bots build the signed-in player's orders, or picks, for the turn at hand, on this device.
/// It holds nothing between runs: make one for each.
class AutopilotVM {
public:
    explicit AutopilotVM(LiveVM& root) : Root(root) {}

    LiveVM& Root;

    /// The bots offered, in the order in which they are listed.
    static std::vector<Bot> AIs();

    /// Checks that the player may use it, asks before replacing orders that it did not make, runs the bot, and puts
    /// its orders in the turn. `alsoCommit` then commits them.
    void Play(StackRef stack, Bot botType, bool alsoCommit, bool skipOverwritePrompt = false);
    /// Runs the bot on a later frame, once the wait shows, and hands its orders to `cont`. A bot that fails hands
    /// over nothing.
    void TryRunBot(StackRef stack, int logToken, std::shared_ptr<ISendrakAI> ai, std::function<BotView()> view,
                   std::function<void(OrderList)> cont) const;

    /// Leaves the first of each pair of source and target, and every other order.
    static OrderList DropRepeatedAttacks(OrderList orders);
    /// The popup for a bot that threw.
    static std::string FailureText(std::string_view error);
};

}  // namespace quorvel
