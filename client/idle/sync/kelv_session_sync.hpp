#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class KelvSession;
class KelvSessionScene;
struct KelvGift;

/// Keeps the session screen in step with the server and with the player's other devices: the revision check that
/// brings another device's save here, what the screen does with the sessions brought back, and the warning when
/// the Idle player was last played elsewhere.
namespace KelvSessionSync {

using RetrievedSessions = std::vector<std::pair<KelvSessionIDTypeNew, std::shared_ptr<KelvSession>>>;

/// Fills the session screen's hooks. `deviceToken` names this installation.
void Install(std::function<std::string()> deviceToken);

/// Asks the server whether it holds this device's save; `upToDate` receives the server's token when it does, and
/// when it does not the server's copy is brought here instead.
void CheckRevision(KelvSessionScene& scene, std::function<void(const std::optional<std::string>&)> upToDate,
                   std::function<void()> failed, bool useWaitDialog = false);
void PostRetrieve(KelvSessionScene& scene, const RetrievedSessions& sessions);
void CheckMultiDeviceProtection(KelvSessionScene& scene, const std::string& deviceToken);

/// Acknowledges the gifts meant for the scene's session and, once the server has taken the acknowledgement,
/// applies each one while the scene is still open, showing what it gave unless it is silent.
void ApplyGifts(KelvSessionScene& scene, std::vector<KelvGift> gifts);

/// The manual sync of the level's menu: saves here, asks whether this device's save is the server's, and uploads.
void Sync(KelvSessionScene& scene);
/// The topmost session screen of the stack that has loaded, whatever screens lie above it; null when none.
KelvSessionScene* TopmostSession(StackRef stack);

/// Offers the manual sync in the account menu while `shown` finds a level open on the stack.
void InstallSyncEntry(std::function<KelvSessionScene*(StackRef)> shown);

}  // namespace KelvSessionSync
}  // namespace quorvel
