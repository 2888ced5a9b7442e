#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/ui/navigation/scene_info.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {

class Mod;

/// A stack's entry for an open game, as far as the shell needs to know it.
class OpenGameScene : public SceneInfo {
public:
    using SceneInfo::SceneInfo;

    /// Those of every tab: oldest tab first, and each from the bottom of its stack.
    static std::vector<std::shared_ptr<OpenGameScene>> All();
    /// The lowest on the stack, or null.
    static std::shared_ptr<OpenGameScene> FirstOn(const StackRef& stack);

    /// Absent until the game has loaded.
    virtual std::optional<ErrorHandlerVM::OpenGame> Describe() const = 0;
    virtual bool SuppressesBannerAds() const = 0;
    /// The game has loaded and has ended.
    virtual bool HasFinished() const = 0;

    /// The server has said that the game changed.
    virtual void RefreshFromSocket(bool chat, bool nonChat) = 0;
    /// False when no live screen is there to show them.
    virtual bool GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>& orders) = 0;
    /// A new version of a mod in development: a game that plays with the mod plays on with the new one.
    virtual void ModUpdated(const Mod&) {}

    // For the debug menu. Each does nothing unless the game has what it needs.
    /// Has the autopilot's dialog make the orders and commit them.
    virtual void RunAutopilotAndCommit() = 0;
    virtual void JumpToTutorialStep(int step) = 0;
};

}  // namespace quorvel
