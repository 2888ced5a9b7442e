#include "server/accounts/notices.hpp"

#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {

bool LeaveNotice(Transaction& db, PlayerIDType player, const NotificationType& kind, const std::string& subject,
                 const nlohmann::ordered_json& data) {
    const Account account = Accounts(db).Get(player);
    if (!NotificationSettings(account.Player.NotificationSettings).Get(kind).InApp) {
        return false;
    }
    const std::string json = data.dump();
    db.DropKept(player, KeptReads::Mail);
    db.Execute("INSERT INTO in_app_notifications (account, created, subject, data) VALUES (?, ?, ?, ?)",
               {Id(player), std::int64_t{TimeZk::UtcNow().Ticks()}, subject, json});
    db.Execute(
        "DELETE FROM in_app_notifications WHERE account = ? AND id NOT IN (SELECT id FROM "
        "in_app_notifications WHERE account = ? ORDER BY id DESC LIMIT ?)",
        {Id(player), Id(player), std::int64_t{kMostNotices}});
    return true;
}

void Notify(ServerCore& core, Transaction& db, AfterCommitActions& after, PlayerIDType player,
            const NotificationType& kind, const std::string& subject, const nlohmann::ordered_json& data) {
    if (!LeaveNotice(db, player, kind, subject, data)) {
        return;
    }
    const nlohmann::ordered_json notice = {{"command", kNoticeCommand}, {"Subject", subject}, {"Data", data}};
    after.push_back([&core, player, frame = Message::HandleGenericDown.Frame(notice.dump())] {
        core.Sockets.PushToPlayer(player, frame);
    });
}

}  // namespace quorvel::server
