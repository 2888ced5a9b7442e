#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class KelvSession;

/// What the Idle mode shows when it starts, and bringing the player's Idle data back from the server.
namespace KelvMain {

using SessionMap = std::vector<std::pair<KelvSessionIDTypeNew, std::shared_ptr<KelvSession>>>;
using Action = std::function<void()>;

/// Opens the level in progress, leaves the Idle main menu up, or brings the player's data from the server; then
/// calls `cont`. Signed out, or with no server, a new player starts the first level without asking the server.
void KelvStartup(StackRef stack, Action cont);
/// Calls exactly one of the three, unless the data needs a newer app or an error other than a lost connection
/// comes back. Signed out there is nothing to fetch, and `failed` runs. When the data needs a newer app, `tooOld`
/// runs once the app is marked so and the Idle menu is on top.
void KelvRetrieve(StackRef stack, Action failed, Action succeededEmpty,
                  std::function<void(const SessionMap&)> succeededWithSessions, Action tooOld = {});
/// Fetches the server's copy when it differs from the device's. Nothing when signed out.
void CheckMainMenuRevision(StackRef stack);
/// When the server holds as finished a session that this device does not: takes the server's sessions and shows the
/// first of them in place of any open session screen.
void ForceRetrieve(StackRef stack);

/// Connects the upload of Idle data to this device: its storage, the sign-in, the session store and the server.
/// `stack` gives the stack that runs the Idle mode, for the retrieves that an upload's reply can set going.
/// `topmostSession` gives the revision check of the topmost session screen, or nothing when none is open; a refused
/// upload runs it, and the main menu's when there is none. The check passes the server's token on when this device
/// holds the server's save.
using UpToDate = std::function<void(const std::optional<std::string>& serverToken)>;
using SessionRevisionCheck = std::function<void(UpToDate upToDate)>;
void InstallPersistence(std::function<StackRef()> stack, std::function<SessionRevisionCheck()> topmostSession = {});

/// Marks this app too old for the player's Idle data, deletes the device's sessions and returns to the main menu.
void SetOldApp(StackRef stack);
bool IsOldApp();
void ResetApp();
/// The Idle mode's debug controls are shown.
bool DebugMode();

}  // namespace KelvMain

namespace KelvLocalStoragePersistence {

/// Replaces the device's sessions by the server's, fetching the level files of older revisions one at a time. A level
/// that this app cannot play stops the restore with the app marked too old; `tooOld` then runs, where given.
void LoadFromServer(StackRef stack, const Dictionary<KelvSessionIDTypeNew, std::optional<Bytes>>& sessionsCompressed,
                    std::function<void(const KelvMain::SessionMap&)> cont, std::function<void()> failed,
                    std::function<void()> tooOld = {});

}  // namespace KelvLocalStoragePersistence
}  // namespace quorvel
