#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"

// In-app notices: what the server tells a player that happened while they were elsewhere, such as an invitation or
// a new post in a thread that they watch. They wait in the player's notifications, and devices that are connected
// hear of each at once.

namespace quorvel {
struct NotificationType;
}

namespace quorvel::server {

class ServerCore;
/// What a request leaves to run once its change is committed, as the request layer declares it.
using AfterCommitActions = std::vector<std::function<void()>>;

/// The command of the pushed notice, which carries "Subject" and "Data".
inline constexpr const char* kNoticeCommand = "Notified";
/// How many notices a player keeps: a new one beyond it forgets the oldest.
inline constexpr int kMostNotices = 200;

/// Leaves the notice unless the player turned notices of that kind off, and once the change is committed pushes it
/// to the player's connected devices. `data` is a JSON object that names what the notice is about ("GameID",
/// "TournamentID", "ClanID", "DiscussionID"), with the game's own link to it ("Url") and its button's words
/// ("UrlText").
void Notify(ServerCore& core, Transaction& db, AfterCommitActions& after, PlayerIDType player,
            const NotificationType& kind, const std::string& subject, const nlohmann::ordered_json& data);
/// Only leaves the notice, for work that has no devices to tell at once; the player finds it in their list. True
/// when it was left.
bool LeaveNotice(Transaction& db, PlayerIDType player, const NotificationType& kind, const std::string& subject,
                 const nlohmann::ordered_json& data);

}  // namespace quorvel::server
